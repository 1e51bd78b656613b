// Session language: code pages, character sets, locale names and collation wrappers.
#include "core/services/kvLanguage.h"

#include "core/interfaces/kvAppInterfaces.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvLocaleFormats.h"
#include "core/util/kvTypes.h"
#include "platform/data/DataSet.h"

#include <unicode/uloc.h>

namespace kv {

quint8 CharsetOfCodePage(int ACodePage) {
    switch (ACodePage) {
    case 1251:
        return 204;
    case 1252:
        return 0;
    case 1254:
        return 162;
    case 1257:
        return 186;
    // Code pages 1250 and 0 both come here, which agrees with GetCodePage reading 0 as 1250.
    default:
        return 238;
    }
}

QLocale LocaleOfLCID(int ALangID) {
    char name[ULOC_FULLNAME_CAPACITY] = {};
    UErrorCode status = U_ZERO_ERROR;
    // ICU turns the number into a name such as cs_CZ for 1029, which QLocale can parse. The
    // returned length, not the buffer size, bounds the text taken from it.
    const int32_t length = uloc_getLocaleForLCID(uint32_t(ALangID), name, sizeof(name), &status);
    if (U_FAILURE(status) || length <= 0) return QLocale::c();
    return QLocale(QString::fromLatin1(name, length));
}

int LCIDOfLocale(const QLocale& ALocale) {
    // The temporary byte array lives until the end of the full expression, so the pointer stays
    // valid during the call.
    return int(uloc_getLCID(ALocale.name().toLatin1().constData()));
}

quint8 TkvLanguageSettings::GetFontCharset() const {
    return FontSettings()->Charset;
}

void TkvLanguageSettings::LoadCodePages() {
    // Set before the list is checked, so loading is tried once; if the list is missing or closed,
    // the cache stays empty and GetLangCodePage queries the table on each call.
    m_cacheLoaded = true;
    kvdata::DataSet* languages = DB()->GetLanguages();
    if (!languages || !languages->isActive()) return;
    // Walks the language list itself, moving its current row and leaving it at the end.
    languages->first();
    while (!languages->eof()) {
        const QString id = languages->fieldByName(QStringLiteral("lngID")).asString();
        // A missing code page counts as 0 (the default code page).
        const int codePage = languages->fieldByName(QStringLiteral("lngCodePage")).asInteger();
        // With duplicate ids the first row wins.
        if (!m_langCodePages.contains(id)) m_langCodePages.insert(id, codePage);
        languages->next();
    }
}

int TkvLanguageSettings::GetLangCodePage(int ALangID) {
    if (!m_cacheLoaded) LoadCodePages();
    // Keys are decimal text, so 1029 is looked up as "1029". A language not found is queried
    // below, and that answer is not cached.
    const auto it = m_langCodePages.constFind(QString::number(ALangID));
    if (it != m_langCodePages.constEnd()) return it.value();
    return DB()->QueryInteger(
        Format(QStringLiteral("SELECT lngCodePage FROM [_Language] WHERE lngID=%d"), {ALangID}));
}

// The two halves go around a column and must be requested for the same language. The prefix opens
// three parentheses, and the postfix closes those three plus its own around MAX. Without a
// collation both halves are empty, so the column stays as it was.
QString TkvLanguageSettings::GetCollateWrapper(bool APostfix, int ALangID) const {
    if (ALangID == 0) ALangID = m_langID;
    kvdata::DataSet* languages = DB()->GetLanguages();
    if (!languages || !languages->isActive()) return QString();
    const QString collation =
        VarToText(languages->lookup(QStringLiteral("lngID"), {ALangID}, QStringLiteral("lngCollation")))
            .trimmed();
    if (collation.isEmpty()) return QString();
    if (APostfix) return QStringLiteral(" AS varbinary(MAX))))");
    return QStringLiteral("(SELECT value FROM KV_") + collation +
           QStringLiteral(".dbo.ChangeCollation(CAST(");
}

void TkvLanguageSettings::SetLanguage(int ALangID) {
    m_langID = ALangID;
    m_codePage = GetLangCodePage(ALangID);
    // The character set comes from the stored code page, while the next line uses GetCodePage, so
    // a stored 0 reaches the font settings as 1250. Both need m_codePage assigned first.
    FontSettings()->Charset = CharsetOfCodePage(m_codePage);
    FontSettings()->CodePage = GetCodePage();

    // Qt never reloads these settings behind the program's back, so nothing needs
    // switching off here. Only the names follow the language; the other formats stay
    // those of the user's locale.
    TkvLocaleFormats* formats = LocaleFormats();
    if (ALangID != LCIDOfLocale(m_userLocale)) formats->CopyNamesFrom(LocaleOfLCID(ALangID));

    const QString& shortDate = formats->ShortDateFormat;
    // A separator that does not occur in the short date format is replaced by one that does, the
    // dot being tried first: with "d.M.yyyy" and "/", it becomes ".".
    if (!shortDate.contains(formats->DateSeparator)) {
        if (shortDate.contains(QLatin1Char('.')))
            formats->DateSeparator = QLatin1Char('.');
        else if (shortDate.contains(QLatin1Char('-')))
            formats->DateSeparator = QLatin1Char('-');
        else if (shortDate.contains(QLatin1Char(',')))
            formats->DateSeparator = QLatin1Char(',');
        else
            formats->DateSeparator = QLatin1Char(' ');
    }
    formats->ShortTimeFormat = QStringLiteral("hh:mm");
    formats->LongTimeFormat = QStringLiteral("hh:mm:ss");
    // Comes last, so whoever reacts to the change finds names, separator and time formats already
    // in place.
    formats->NotifyChanged();
}

} // namespace kv
