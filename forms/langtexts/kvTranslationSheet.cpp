/*
 * Turns a grid of texts into one worksheet and reads it back, leaving the file work to kvoffice.
 * Both directions build the sheet name from the target language id, so an import has to ask for
 * the id used in the export.
 */
#include "forms/langtexts/kvTranslationSheet.h"

#include "platform/office/Workbook.h"

namespace kv::langtexts {

// Language 3 gives "Translation to 3"; with another wording, workbooks exported earlier would no
// longer be found.
QString TranslationSheetName(int ATargetLanguage) {
    return QStringLiteral("Translation to %1").arg(ATargetLanguage);
}

bool ExportTranslationSheet(const QString& APath, int ATargetLanguage, const QList<QStringList>& ACells,
                            QString* AError) {
    kvoffice::Worksheet sheet;
    sheet.name = TranslationSheetName(ATargetLanguage);
    for (const QStringList& row : ACells) {
        QVariantList cells;
        for (const QString& text : row)
            cells << text;
        sheet.rows << cells;
    }
    return kvoffice::writeWorkbook(APath, {sheet}, AError);
}

bool ImportTranslationSheet(const QString& APath, int ATargetLanguage, QList<QStringList>& ACells,
                            QString* AError) {
    return kvoffice::readWorksheet(APath, TranslationSheetName(ATargetLanguage), ACells, AError);
}

} // namespace kv::langtexts
