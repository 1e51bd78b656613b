// Session language: code pages from the open language list or the database, character
// sets, locale names from the language's locale, date separator and collation wrapper.
#include "core/services/kvLanguage.h"

#include "common/kvNullServices.h"
#include "core/util/kvCodePage.h"
#include "core/util/kvLocaleFormats.h"
#include "core/util/kvTypes.h"
#include "platform/data/DataSet.h"
#include "platform/data/VectorRowProvider.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// A valid variant holding nullptr: isNull() is true, but isValid() is true as well, unlike a
// default QVariant.
QVariant Null() {
    return QVariant::fromValue(nullptr);
}

// The database service as far as the language settings use it.
class LanguageDB : public kvtest::NullIkvDB {
public:
    LanguageDB() {
        m_provider->columns = {
            kvdata::makeColumn(QStringLiteral("lngID"), QStringLiteral("int")),
            kvdata::makeColumn(QStringLiteral("lngCodePage"), QStringLiteral("int")),
            kvdata::makeColumn(QStringLiteral("lngCollation"), QStringLiteral("varchar"), 50)};
        // Each row serves a case: blanks around the collation that must be trimmed, a Null
        // collation, a complete row, and a code page of 0 with an empty collation. Language 1031
        // is left out so that it has to be asked for by query.
        m_provider->rows = {{1029, 1250, QStringLiteral(" Czech_CI_AS ")},
                            {1033, 1252, Null()},
                            {1049, 1251, QStringLiteral("Cyrillic_General_CI_AS")},
                            {1055, 0, QString()}};
        Languages.setProvider(m_provider);
        Languages.open();
    }
    // The data set stays owned by this object; callers get a plain pointer that is valid as long
    // as the service lives.
    kvdata::DataSet* GetLanguages() override { return &Languages; }
    // Every statement is recorded, so a test can also prove that no query was made. Only language
    // 1031 has an answer; -1 stands for a failed query.
    int QueryInteger(const QString& SQL) override {
        Queries << SQL;
        return SQL.endsWith(QLatin1String("=1031")) ? 1252 : -1;
    }

    kvdata::DataSet Languages{QStringLiteral("Languages")};
    QStringList Queries;

private:
    std::shared_ptr<kvdata::VectorRowProvider> m_provider = std::make_shared<kvdata::VectorRowProvider>();
};

// The font settings and locale formats are shared by the whole process, so the fixture saves both
// before a test and puts them back afterwards. Otherwise a language set here would leak into later
// tests.
class kvLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        m_db = std::make_shared<LanguageDB>();
        SetDB(m_db);
        m_savedFonts = *FontSettings();
        m_savedFormats = Snapshot();
    }
    void TearDown() override {
        SetDB(nullptr);
        *FontSettings() = m_savedFonts;
        Restore(m_savedFormats);
    }

    // Holds the formats as plain values, because TkvLocaleFormats is a QObject and cannot be
    // copied. A format that SetLanguage newly changes has to be added here, in Snapshot and in
    // Restore.
    struct Formats {
        QStringList Names[4];
        QString ShortDate;
        QChar Separator;
        QString ShortTime, LongTime;
    };
    static Formats Snapshot() {
        TkvLocaleFormats* f = LocaleFormats();
        // The order of the four lists is a contract with Restore, which reads them back by index:
        // short months, long months, short days, long days.
        return {{f->ShortMonthNames, f->LongMonthNames, f->ShortDayNames, f->LongDayNames},
                f->ShortDateFormat,
                f->DateSeparator,
                f->ShortTimeFormat,
                f->LongTimeFormat};
    }
    static void Restore(const Formats& AFormats) {
        TkvLocaleFormats* f = LocaleFormats();
        f->ShortMonthNames = AFormats.Names[0];
        f->LongMonthNames = AFormats.Names[1];
        f->ShortDayNames = AFormats.Names[2];
        f->LongDayNames = AFormats.Names[3];
        f->ShortDateFormat = AFormats.ShortDate;
        f->DateSeparator = AFormats.Separator;
        f->ShortTimeFormat = AFormats.ShortTime;
        f->LongTimeFormat = AFormats.LongTime;
    }

    std::shared_ptr<LanguageDB> m_db;
    TkvFontSettings m_savedFonts;
    Formats m_savedFormats;
};

const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale Czech(QLocale::Czech, QLocale::CzechRepublic);

} // namespace

TEST(kvLanguageTables, CharsetOfCodePage) {
    // The first four code pages have character sets of their own. The rest, including 0, -1 and
    // 65001, give 238, the same as 1250.
    const int cases[][2] = {{1251, 204}, {1252, 0}, {1254, 162}, {1257, 186},
                            {1250, 238}, {0, 238},  {-1, 238},   {65001, 238}};
    for (const auto& c : cases)
        EXPECT_EQ(CharsetOfCodePage(c[0]), c[1]) << c[0];
}

TEST(kvLanguageTables, LocaleOfWindowsLanguageId) {
    EXPECT_EQ(LocaleOfLCID(1029), Czech);
    EXPECT_EQ(LocaleOfLCID(1033), English);
    EXPECT_EQ(LocaleOfLCID(1031), QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(LocaleOfLCID(1049), QLocale(QLocale::Russian, QLocale::Russia));
    EXPECT_EQ(LocaleOfLCID(1038), QLocale(QLocale::Hungarian, QLocale::Hungary));
    // An unknown identifier gives the C locale instead of an error, so a caller can use the result
    // without a check.
    EXPECT_EQ(LocaleOfLCID(0x7FFF0), QLocale::c()) << "unknown identifier";
    EXPECT_EQ(LCIDOfLocale(Czech), 1029);
    EXPECT_EQ(LCIDOfLocale(English), 1033);
}

TEST_F(kvLanguage, CodePagesFromTheOpenListThenTheDatabase) {
    TkvLanguageSettings lang(English);
    // A new object starts with language 1029 although the system locale passed in is English: that
    // locale does not choose the language.
    EXPECT_EQ(lang.GetLangID(), 1029);
    EXPECT_EQ(lang.GetCodePage(), 1250);

    EXPECT_EQ(lang.GetLangCodePage(1049), 1251);
    EXPECT_EQ(lang.GetLangCharset(1049), 204);
    EXPECT_EQ(lang.GetLangCodePage(1033), 1252);
    // Proves that the three lookups above were answered from the open list alone.
    EXPECT_TRUE(m_db->Queries.isEmpty());

    // The list is read once: a language added later is answered by the database.
    m_db->Languages.close();
    // The list is closed and never contained 1031, so the answer 1252 can only come from
    // QueryInteger.
    EXPECT_EQ(lang.GetLangCodePage(1031), 1252);
    EXPECT_EQ(lang.GetLangCharset(1031), 0);
    EXPECT_EQ(m_db->Queries.first(), QStringLiteral("SELECT lngCodePage FROM [_Language] WHERE lngID=1031"));
    // A query for 1049 would have given -1 here, so 1251 must be the value kept from the earlier
    // lookup.
    EXPECT_EQ(lang.GetLangCodePage(1049), 1251) << "cached";

    // A failed query gives -1 and so the default character set.
    EXPECT_EQ(lang.GetLangCodePage(9999), -1);
    // The charset follows from the code page: -1 is not in the table and ends at 238.
    EXPECT_EQ(lang.GetLangCharset(9999), 238);
}

TEST_F(kvLanguage, SetLanguageSwitchesCodePageAndFontSettings) {
    TkvLanguageSettings lang(English);
    lang.SetLanguage(1049);
    EXPECT_EQ(lang.GetLangID(), 1049);
    EXPECT_EQ(lang.GetCodePage(), 1251);
    EXPECT_EQ(FontSettings()->Charset, 204);
    EXPECT_EQ(lang.GetFontCharset(), 204);
    EXPECT_EQ(FontSettings()->CodePage, 1251);
    // The code page turns the language's 8-bit texts into text.
    EXPECT_EQ(AnsiToWideCP(QByteArray("\xcf\xf0\xe8\xe2\xe5\xf2"), lang.GetCodePage()),
              QStringLiteral("Привет"));

    // The current code page is 1251 at this point, so getting 1250 shows that 0 selects the
    // default and does not keep the previous value.
    lang.SetLanguage(1055); // lngCodePage 0
    EXPECT_EQ(lang.GetCodePage(), 1250);
    EXPECT_EQ(FontSettings()->Charset, 238);
    EXPECT_EQ(FontSettings()->CodePage, 1250);
}

TEST_F(kvLanguage, MonthAndDayNamesComeFromTheLanguagesLocale) {
    TkvLocaleFormats* formats = LocaleFormats();
    // Starts from English names so that the switch to Czech is visible. It runs before the signal
    // is connected and is therefore not counted.
    formats->LoadFromLocale(English);
    int changed = 0;
    const QMetaObject::Connection counting =
        QObject::connect(formats, &TkvLocaleFormats::Changed, [&] { ++changed; });

    TkvLanguageSettings onEnglish(English);
    onEnglish.SetLanguage(1029);
    ASSERT_EQ(formats->LongMonthNames.size(), 12);
    EXPECT_EQ(formats->LongMonthNames[0], Czech.standaloneMonthName(1));
    EXPECT_EQ(formats->ShortMonthNames[11], Czech.standaloneMonthName(12, QLocale::ShortFormat));
    ASSERT_EQ(formats->LongDayNames.size(), 7);
    // Qt numbers the days from 1 for Monday to 7 for Sunday, while these lists begin with Sunday,
    // so index 0 takes day 7 and index 1 takes day 1.
    EXPECT_EQ(formats->LongDayNames[0], Czech.standaloneDayName(7)) << "Sunday first";
    EXPECT_EQ(formats->LongDayNames[1], Czech.standaloneDayName(1));
    EXPECT_EQ(formats->ShortDateFormat, English.dateFormat(QLocale::ShortFormat)) << "other formats stay";
    EXPECT_EQ(formats->ShortTimeFormat, QStringLiteral("hh:mm"));
    EXPECT_EQ(formats->LongTimeFormat, QStringLiteral("hh:mm:ss"));
    // The whole switch sends one signal, however many lists and formats it replaces.
    EXPECT_EQ(changed, 1);
    // The formats object outlives this test, and the connected lambda refers to the local counter.
    QObject::disconnect(counting);

    // On a system whose own locale is the language's, the names stay as they are.
    formats->LongMonthNames[0] = QStringLiteral("marker");
    TkvLanguageSettings onCzech(Czech);
    onCzech.SetLanguage(1029);
    EXPECT_EQ(formats->LongMonthNames[0], QStringLiteral("marker"));
}

TEST_F(kvLanguage, DateSeparatorFollowsTheShortDateFormat) {
    // A '/' in the format gives '/' if that is already the separator, but a blank if the separator
    // is '.'. In the other rows the character used in the format wins, whatever the separator was:
    // "yyyy-MM-dd" with '/' gives '-'.
    const struct {
        const char* Format;
        char Separator;
        char Expected;
    } cases[] = {
        {"dd/MM/yyyy", '.', ' '}, {"dd.MM.yyyy", '.', '.'}, {"dd.MM.yyyy", '/', '.'},
        {"yyyy-MM-dd", '/', '-'}, {"dd,MM,yyyy", '/', ','}, {"d/M/yy", '/', '/'},
    };
    TkvLanguageSettings lang(English);
    for (const auto& c : cases) {
        LocaleFormats()->ShortDateFormat = QLatin1String(c.Format);
        // Set again for each case because SetLanguage overwrites it. From the second case on 1033
        // is already the current language, so the separator has to be worked out even when the
        // language does not change.
        LocaleFormats()->DateSeparator = QLatin1Char(c.Separator);
        lang.SetLanguage(1033);
        EXPECT_EQ(LocaleFormats()->DateSeparator, QLatin1Char(c.Expected)) << c.Format << " " << c.Separator;
    }
}

TEST_F(kvLanguage, CollateWrapper) {
    TkvLanguageSettings lang(English);
    // The first argument chooses the half: false gives the text before the column, true the text
    // after it. The blanks around " Czech_CI_AS " must be gone, as the name becomes part of a
    // database name.
    EXPECT_EQ(lang.GetCollateWrapper(false, 0),
              QStringLiteral("(SELECT value FROM KV_Czech_CI_AS.dbo.ChangeCollation(CAST("));
    // The halves must balance: the opening one leaves three brackets open, and this one closes
    // them after the bracket of varbinary(MAX).
    EXPECT_EQ(lang.GetCollateWrapper(true, 0), QStringLiteral(" AS varbinary(MAX))))"));
    EXPECT_EQ(lang.GetCollateWrapper(false, 1049),
              QStringLiteral("(SELECT value FROM KV_Cyrillic_General_CI_AS.dbo.ChangeCollation(CAST("));
    // Without a collation (Null, empty or an unknown language) the column stays bare.
    for (int id : {1033, 1055, 4242}) {
        // Both halves have to be empty together; only one of them would leave broken SQL around
        // the column.
        EXPECT_EQ(lang.GetCollateWrapper(false, id) + QStringLiteral("col") +
                      lang.GetCollateWrapper(true, id),
                  QStringLiteral("col"))
            << id;
    }
    lang.SetLanguage(1033);
    EXPECT_TRUE(lang.GetCollateWrapper(false, 0).isEmpty()) << "0 is the current language";
}
