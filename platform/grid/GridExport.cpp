/*
 * Turns a record view into an ExportTable and that table into a document, a worksheet or a file.
 * exportViewTable() is the one step that reads the view; the writers after it work from the table
 * alone, so data from elsewhere can take the same path. The table's lists are parallel: position i
 * means the same column in fields, captions and in a row's values and texts. The captions set the
 * column count, and missing cells in a shorter row come out empty.
 */
#include "platform/grid/GridExport.h"

#include "platform/grid/RecordView.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QCoreApplication>
#include <QSaveFile>
#include <QStringList>
#include <QXmlStreamWriter>

namespace kvgrid {

namespace {

// Falls back from the column's own caption to the field's label, then to the field name when the
// view finds no field for the column.
QString captionOf(RecordView& view, GridColumn* c) {
    if (!c->caption().isEmpty()) return c->caption();
    kvdata::Field* f = view.fieldOf(c);
    return f ? f->displayLabel() : c->fieldName();
}

// Works in two passes, since a line can be padded only once the longest text of each column is
// known.
QString asText(const ExportTable& table) {
    // Column widths in characters: the longest text of each column.
    QList<int> widths;
    for (const QString& caption : table.captions)
        widths << int(caption.size());
    // The caption counts too: "Id" over the texts "7" and "120" gives a width of 3.
    for (const QStringList& row : table.texts)
        for (int i = 0; i < widths.size(); ++i)
            widths[i] = qMax(widths[i], int(row.value(i).size()));
    auto line = [&](const QStringList& cells) {
        QString s;
        for (int i = 0; i < widths.size(); ++i) {
            const QString text = cells.value(i);
            // One blank is added to the width, so a column of width 3 takes 4 characters and its
            // longest text still stands clear of the next cell. The last column is left unpadded,
            // which avoids trailing blanks.
            s += i + 1 < widths.size() ? text.leftJustified(widths[i] + 1) : text;
        }
        return s;
    };
    QStringList lines;
    lines << line(table.captions);
    for (const QStringList& row : table.texts)
        lines << line(row);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString asHtml(const ExportTable& table) {
    QString html = QStringLiteral("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"></head><body>\n"
                                  "<table border=\"1\" cellspacing=\"0\" cellpadding=\"2\">\n<tr>");
    for (const QString& caption : table.captions)
        html += QStringLiteral("<th>%1</th>").arg(caption.toHtmlEscaped());
    html += QStringLiteral("</tr>\n");
    for (const QStringList& row : table.texts) {
        html += QStringLiteral("<tr>");
        // Loops over the captions, not the row's own texts, so a short row still gets its full
        // number of cells. Captions and texts are escaped, as a "<" or "&" in the data would
        // otherwise be read as markup.
        for (int i = 0; i < table.captions.size(); ++i)
            html += QStringLiteral("<td>%1</td>").arg(row.value(i).toHtmlEscaped());
        html += QStringLiteral("</tr>\n");
    }
    return html + QStringLiteral("</table>\n</body></html>\n");
}

QString asXml(const ExportTable& table) {
    QByteArray xml; // written as bytes, so the declaration names the encoding (UTF-8)
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeStartElement(QStringLiteral("records"));
    w.writeStartElement(QStringLiteral("columns"));
    for (int i = 0; i < table.captions.size(); ++i) {
        w.writeEmptyElement(QStringLiteral("column"));
        w.writeAttribute(QStringLiteral("field"), table.fields.value(i));
        w.writeAttribute(QStringLiteral("caption"), table.captions[i]);
    }
    w.writeEndElement();
    for (int r = 0; r < table.texts.size(); ++r) {
        w.writeStartElement(QStringLiteral("record"));
        for (int i = 0; i < table.captions.size(); ++i) {
            w.writeStartElement(QStringLiteral("value"));
            w.writeAttribute(QStringLiteral("field"), table.fields.value(i));
            // The text alone can't tell Null from an empty string, so Null gets its own attribute.
            // A cell with no entry in values yields an invalid QVariant and is marked as Null as
            // well.
            if (table.values.value(r).value(i).isNull())
                w.writeAttribute(QStringLiteral("null"), QStringLiteral("true"));
            w.writeCharacters(table.texts[r].value(i));
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return QString::fromUtf8(xml);
}

// Decides which cells a worksheet keeps as values. Types outside this list, dates among them, are
// written as the text the view shows.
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

// Does nothing for a view without a dataset or with a closed one; the export then covers the rows
// the view already has.
void readAllRows(RecordView& view) {
    if (kvdata::DataSet* ds = view.dataSet(); ds && ds->isActive()) ds->fetchAll();
}

} // namespace

ExportTable exportViewTable(RecordView& view) {
    // Must come before rowCount() is read below, or the records fetched here would be left out of
    // the table.
    readAllRows(view);
    // Taken once, so the field names, captions, values and texts share one column order.
    const QList<GridColumn*> columns = view.visibleColumns();
    ExportTable table;
    table.name = view.dataSet() ? view.dataSet()->name : QString();
    for (GridColumn* c : columns) {
        table.fields << c->fieldName();
        table.captions << captionOf(view, c);
    }
    const int rows = view.rowCount();
    table.values.reserve(rows);
    table.texts.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        QVariantList values;
        QStringList texts;
        for (GridColumn* c : columns) {
            values << view.cellValue(r, c);
            texts << view.cellText(r, c);
        }
        table.values << values;
        table.texts << texts;
    }
    return table;
}

QString exportTable(const ExportTable& table, ExportFormat format) {
    switch (format) {
    case ExportFormat::Text:
        return asText(table);
    case ExportFormat::Html:
        return asHtml(table);
    case ExportFormat::Xml:
        return asXml(table);
    case ExportFormat::Xlsx:
        // A workbook is not text, so this format leaves with an empty string; exportTableToFile()
        // sends it to the workbook writer before getting here.
        break;
    }
    return {};
}

kvoffice::Worksheet exportTableSheet(const ExportTable& table) {
    kvoffice::Worksheet sheet;
    sheet.name = table.name;
    // The one bold row is the captions, which are appended first.
    sheet.boldRows = 1;
    QVariantList titles;
    for (const QString& caption : table.captions)
        titles << caption;
    sheet.rows << titles;
    for (int r = 0; r < table.texts.size(); ++r) {
        QVariantList row;
        for (int i = 0; i < table.captions.size(); ++i) {
            const QVariant value = table.values.value(r).value(i);
            row << (typedCell(value) ? value : QVariant(table.texts[r].value(i)));
        }
        sheet.rows << row;
    }
    return sheet;
}

bool exportTableToFile(const ExportTable& table, ExportFormat format, const QString& path, QString* error) {
    if (format == ExportFormat::Xlsx) return kvoffice::writeWorkbook(path, {exportTableSheet(table)}, error);
    const QByteArray bytes = exportTable(table, format).toUtf8();
    QSaveFile file(path);
    // The order matters: commit() is reached only when the file opened and took all the bytes.
    // QSaveFile writes to a temporary file and replaces the target on commit, so a failure before
    // that leaves an existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error)
            *error = QCoreApplication::translate("kvgrid::GridExport", "The file %1 cannot be written: %2")
                         .arg(path, file.errorString());
        return false;
    }
    return true;
}

QString exportView(RecordView& view, ExportFormat format) {
    return exportTable(exportViewTable(view), format);
}

kvoffice::Worksheet exportSheet(RecordView& view) {
    return exportTableSheet(exportViewTable(view));
}

bool exportViewToFile(RecordView& view, ExportFormat format, const QString& path, QString* error) {
    return exportTableToFile(exportViewTable(view), format, path, error);
}

} // namespace kvgrid
