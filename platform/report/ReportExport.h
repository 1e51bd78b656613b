#pragma once
// Writes a prepared report into files: PDF, HTML and ODT (the texts in reading order, one
// paragraph per line of the page), a spreadsheet (each text in the cell of its line and its
// column), and page images (BMP, JPEG, TIFF, SVG) one file per page. File names are the base
// name followed by the format's suffix; page images carry a four-digit page number before
// the extension ("Sales - 0001.BMP"). HTML is written in UTF-8.
#include <QString>

namespace kvreport {

class PreparedReport;

// The numbers are those a caller passes to ask for a format (any other number means PDF).
enum class ExportFormat { Pdf = 0, Html = 1, Odt = 2, Spreadsheet = 3, Bmp = 4, Jpeg = 5, Tiff = 6, Svg = 7 };

ExportFormat exportFormatOf(int code);
// ".PDF", ".HTM", ".ODT", ".XLSX", " - .BMP", " - .JPG", " - .TIF", " - .SVG".
QString exportSuffix(ExportFormat format);
bool writesPagePerFile(ExportFormat format);

struct ExportResult {
    QString path; // the file written (the first page's for page images); empty on failure
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Exports into `folder` under `baseName`. Earlier files of that name (all pages' for page
// images) are deleted first; when one cannot be, nothing is written and the error says
// "Close previous export!".
ExportResult exportReport(const PreparedReport& report, ExportFormat format, const QString& folder,
                          const QString& baseName);

} // namespace kvreport
