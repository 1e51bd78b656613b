#pragma once
// Writes a record view's visible columns and all its records: as plain text (cells separated by
// blanks padded to the column, no separators or line prefixes), an HTML table, our XML form
// (README.md) or an .xlsx workbook. Grid-mode views read the remaining rows first. A view that
// does not show its records as cells (a chart) gives its data as an ExportTable instead.
#include "platform/office/Workbook.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kvgrid {

class RecordView;

enum class ExportFormat { Text, Html, Xlsx, Xml };

// The cells to write: per column its field name (our XML names it) and caption, per row the
// stored values and the texts shown for them (a spreadsheet keeps numbers and booleans as
// values, every other format writes the texts; a Null value is marked in XML).
struct ExportTable {
    QString name; // the worksheet's
    QStringList fields;
    QStringList captions;
    QList<QVariantList> values;
    QList<QStringList> texts;
};

QString exportTable(const ExportTable& table, ExportFormat format);
kvoffice::Worksheet exportTableSheet(const ExportTable& table);
bool exportTableToFile(const ExportTable& table, ExportFormat format, const QString& path,
                       QString* error = nullptr);
// The table of a view's visible columns and all its records.
ExportTable exportViewTable(RecordView& view);

// The document of a text format (Text, Html, Xml; empty for Xlsx); throws what the dataset
// throws while reading the rows.
QString exportView(RecordView& view, ExportFormat format);
// The worksheet of the workbook: the column captions (bold), then one row per record with the
// stored value of numeric and boolean cells and the display text of the others.
kvoffice::Worksheet exportSheet(RecordView& view);
// Writes it to `path` (text formats in UTF-8); false with `error` (naming the file) set when the
// file cannot be written.
bool exportViewToFile(RecordView& view, ExportFormat format, const QString& path, QString* error = nullptr);

} // namespace kvgrid
