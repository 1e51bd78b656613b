#include "platform/grid/GridExport.h"

#include "platform/grid/RecordView.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamWriter>

namespace kvgrid {

namespace {

QString captionOf(RecordView& view, GridColumn* c) {
    if (!c->caption().isEmpty()) return c->caption();
    kvdata::Field* f = view.fieldOf(c);
    return f ? f->displayLabel() : c->fieldName();
}

QString asText(RecordView& view, const QList<GridColumn*>& columns) {
    // Column widths in characters: the longest text of each column.
    QList<int> widths;
    for (GridColumn* c : columns)
        widths << int(captionOf(view, c).size());
    const int rows = view.rowCount();
    for (int r = 0; r < rows; ++r)
        for (int i = 0; i < columns.size(); ++i)
            widths[i] = qMax(widths[i], int(view.cellText(r, columns[i]).size()));
    auto line = [&](const std::function<QString(int)>& cell) {
        QString s;
        for (int i = 0; i < columns.size(); ++i) {
            const QString text = cell(i);
            s += i + 1 < columns.size() ? text.leftJustified(widths[i] + 1) : text;
        }
        return s;
    };
    QStringList lines;
    lines << line([&](int i) { return captionOf(view, columns[i]); });
    for (int r = 0; r < rows; ++r)
        lines << line([&](int i) { return view.cellText(r, columns[i]); });
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString asHtml(RecordView& view, const QList<GridColumn*>& columns) {
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n"
                                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    for (GridColumn* c : columns)
        html += QStringLiteral("<th>%1</th>").arg(captionOf(view, c).toHtmlEscaped());
    html += QStringLiteral("</tr>\n");
    for (int r = 0; r < view.rowCount(); ++r) {
        html += QStringLiteral("<tr>");
        for (GridColumn* c : columns)
            html += QStringLiteral("<td>%1</td>").arg(view.cellText(r, c).toHtmlEscaped());
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n</body></html>\n");
}

QString asXml(RecordView& view, const QList<GridColumn*>& columns) {
    QByteArray xml; // written as bytes, so the declaration names the encoding (UTF-8)
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("records"));
    w.writeStartElement(QStringLiteral("columns"));
    for (GridColumn* c : columns) {
        w.writeEmptyElement(QStringLiteral("column"));
        w.writeAttribute(QStringLiteral("field"), c->fieldName());
        w.writeAttribute(QStringLiteral("caption"), captionOf(view, c));
    }
    w.writeEndElement();
    for (int r = 0; r < view.rowCount(); ++r) {
        w.writeStartElement(QStringLiteral("record"));
        for (GridColumn* c : columns) {
            w.writeStartElement(QStringLiteral("value"));
            w.writeAttribute(QStringLiteral("field"), c->fieldName());
            if (view.cellValue(r, c).isNull())
                w.writeAttribute(QStringLiteral("null"), QStringLiteral("true"));
            w.writeCharacters(view.cellText(r, c));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return QString::fromUtf8(xml);
}

bool typedCell(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

void readAllRows(RecordView& view) {
    if (kvdata::DataSet* ds = view.dataSet(); ds && ds->isActive()) ds->fetchAll();
}

} // namespace

QString exportView(RecordView& view, ExportFormat format) {
    readAllRows(view);
    const QList<GridColumn*> columns = view.visibleColumns();
    switch (format) {
    case ExportFormat::Text:
        return asText(view, columns);
    case ExportFormat::Html:
        return asHtml(view, columns);
    case ExportFormat::Xml:
        return asXml(view, columns);
    case ExportFormat::Xlsx:
        break;
    }
    return {};
}

kvoffice::Worksheet exportSheet(RecordView& view) {
    readAllRows(view);
    const QList<GridColumn*> columns = view.visibleColumns();
    kvoffice::Worksheet sheet;
    sheet.name = view.dataSet() ? view.dataSet()->name : QString();
    sheet.boldRows = 1;
    QVariantList titles;
    for (GridColumn* c : columns)
        titles << captionOf(view, c);
    sheet.rows << titles;
    for (int r = 0; r < view.rowCount(); ++r) {
        QVariantList row;
        for (GridColumn* c : columns) {
            const QVariant value = view.cellValue(r, c);
            row << (typedCell(value) ? value : QVariant(view.cellText(r, c)));
        }
        sheet.rows << row;
    }
    return sheet;
}

bool exportViewToFile(RecordView& view, ExportFormat format, const QString& path, QString* error) {
    if (format == ExportFormat::Xlsx) return kvoffice::writeWorkbook(path, {exportSheet(view)}, error);
    const QByteArray bytes = exportView(view, format).toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = QStringLiteral("The file %1 cannot be written: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace kvgrid
