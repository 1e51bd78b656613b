#include "platform/grid/GridExport.h"

#include "platform/grid/RecordView.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QSaveFile>
#include <QStringList>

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

} // namespace

QString exportView(RecordView& view, ExportFormat format) {
    if (kvdata::DataSet* ds = view.dataSet(); ds && ds->isActive()) ds->fetchAll();
    const QList<GridColumn*> columns = view.visibleColumns();
    return format == ExportFormat::Html ? asHtml(view, columns) : asText(view, columns);
}

bool exportViewToFile(RecordView& view, ExportFormat format, const QString& path, QString* error) {
    const QByteArray bytes = exportView(view, format).toUtf8();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        if (error) *error = file.errorString();
        return false;
    }
    return true;
}

} // namespace kvgrid
