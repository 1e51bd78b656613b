#pragma once
// The session language of the application object: a Windows locale identifier
// (LCID, also the key lngID of _Language), the code page of the program's 8-bit
// texts, the font character set, the month and day names of the language's locale
// and the collation wrapper of SQL comparisons.
#include <QHash>
#include <QLocale>
#include <QString>

namespace kv {

// The font character set of a code page (1251 Cyrillic 204, 1252 Western 0,
// 1254 Turkish 162, 1257 Baltic 186, any other 238).
quint8 CharsetOfCodePage(int ACodePage);
// The locale of a Windows locale identifier (1029 Czech/Czechia, 1033 English/United
// States ...); the C locale for an identifier Windows does not know.
QLocale LocaleOfLCID(int ALangID);
// The Windows locale identifier of a locale; 0 when it has none.
int LCIDOfLocale(const QLocale& ALocale);

class TkvLanguageSettings {
public:
    // AUserLocale: the user's default locale of the system.
    explicit TkvLanguageSettings(const QLocale& AUserLocale = QLocale::system())
        : m_userLocale(AUserLocale) {}

    int GetLangID() const { return m_langID; }
    // 1250 while the code page is 0.
    int GetCodePage() const { return m_codePage == 0 ? 1250 : m_codePage; }
    quint8 GetFontCharset() const;
    // The lngCodePage of a language: from the open language list (read once into a
    // cache on first use), else by a direct query (-1 when the query fails).
    int GetLangCodePage(int ALangID);
    quint8 GetLangCharset(int ALangID) { return CharsetOfCodePage(GetLangCodePage(ALangID)); }
    // The prefix (APostfix False) or postfix of the expression that makes a column
    // compare in the language's collation; empty for a language without one.
    // ALangID 0 is the current language.
    QString GetCollateWrapper(bool APostfix, int ALangID) const;
    // Switches the session language: code page, font settings, month and day names,
    // date separator and time formats of the process.
    void SetLanguage(int ALangID);

private:
    void LoadCodePages();

    QLocale m_userLocale;
    int m_langID = 1029;
    int m_codePage = 1250;
    bool m_cacheLoaded = false;
    QHash<QString, int> m_langCodePages; // lngID text -> lngCodePage
};

} // namespace kv
