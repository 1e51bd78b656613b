#pragma once
// Spreadsheet workbooks in the Office Open XML format (.xlsx): a new workbook written from
// worksheets of cells, and one worksheet of an existing workbook read back as texts.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kvoffice {

struct Worksheet {
    QString name;             // at most 31 characters, none of []:*?/\ (the format's limits)
    QList<QVariantList> rows; // cells by row; see writeWorkbook for how values are written
    int boldRows = 0;         // the first rows (column titles) in bold
};

// A name the format accepts for a worksheet: the characters it refuses become blanks, cut to 31.
QString worksheetName(const QString& text);

// Writes a new workbook with `sheets` at `path`. Numbers and booleans become numeric and
// boolean cells, every other value its text; null and empty values leave the cell empty.
// False with `error` set when the file cannot be written.
bool writeWorkbook(const QString& path, const QList<Worksheet>& sheets, QString* error = nullptr);

// Reads the worksheet `sheetName` (the first one when empty) of the workbook at `path` into
// `cells`: rows of texts, missing cells as empty texts. False with `error` set when the file is
// not a readable workbook or has no such worksheet.
bool readWorksheet(const QString& path, const QString& sheetName, QList<QStringList>& cells,
                   QString* error = nullptr);

} // namespace kvoffice
