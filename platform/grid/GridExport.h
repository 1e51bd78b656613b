#pragma once
// Writes a record view's visible columns and all its records as plain text
// (cells separated by blanks padded to the column, no separators or line
// prefixes) or as an HTML table. Grid-mode views read the remaining rows first.
#include <QString>

namespace kvgrid {

class RecordView;

enum class ExportFormat { Text, Html };

// The document; throws what the dataset throws while reading the rows.
QString exportView(RecordView& view, ExportFormat format);
// Writes it to `path` (UTF-8); false with `error` set when the file cannot be written.
bool exportViewToFile(RecordView& view, ExportFormat format, const QString& path, QString* error = nullptr);

} // namespace kvgrid
