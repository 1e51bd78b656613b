#pragma once
// The translators' spreadsheet: a grid of texts in the worksheet "Translation to <language id>"
// of an .xlsx workbook, written and read back cell for cell.
#include <QList>
#include <QString>
#include <QStringList>

namespace kv::langtexts {

QString TranslationSheetName(int ATargetLanguage);

// Writes ACells (rows of texts) into a new workbook at APath. False with AError on failure.
bool ExportTranslationSheet(const QString& APath, int ATargetLanguage, const QList<QStringList>& ACells,
                            QString* AError);
// Reads the worksheet of ATargetLanguage from the workbook at APath into ACells (missing cells
// are empty texts). False with AError when the file or the worksheet cannot be read.
bool ImportTranslationSheet(const QString& APath, int ATargetLanguage, QList<QStringList>& ACells,
                            QString* AError);

} // namespace kv::langtexts
