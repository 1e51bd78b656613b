/*
 * Pins down what the kv utility functions return for SQL literals, identifiers, string handling,
 * code pages, variants, typed text and dates. Each test feeds fixed inputs to free functions and
 * compares the results, so the tests need no order. The one piece of shared state is Qt's default
 * locale, which LocaleScope swaps for the length of a block. Null, Unassigned, a null QString and
 * an empty but non-null QString appear as separate inputs, because some of the functions tell them
 * apart. Refused input shows up either as a kvp::Exception or, in the parser that only tries, as
 * false with the output untouched.
 */
#include "core/util/kvCodePage.h"
#include "core/util/kvDates.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypedText.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"

#include <gtest/gtest.h>
#include <QLocale>
#include <QRegularExpression>

namespace {

using namespace kv;

// Sets the default locale for one test and restores it.
class LocaleScope {
public:
    // Must stay an assignment in the body: m_saved is constructed before the body runs and so
    // still sees the previous default.
    explicit LocaleScope(const QLocale& locale) { QLocale::setDefault(locale); }
    ~LocaleScope() { QLocale::setDefault(m_saved); }

private:
    // A default-constructed QLocale copies the current default locale, so this member captures the
    // old one without an explicit initialiser.
    QLocale m_saved;
};

// Inner quotes are doubled before the text is enclosed, which keeps the whole input inside one
// literal. O'Brien has one quote and gains one, plus the two around it.
TEST(kvUtilsSql, VarToQuotedSQLQuotesTextsAndWritesNullForEmptyValues) {
    EXPECT_EQ(VarToQuotedSQL(QStringLiteral("O'Brien")), QStringLiteral("'O''Brien'"));
    // One quote doubled makes two, and the enclosing pair makes four.
    EXPECT_EQ(VarToQuotedSQL(QStringLiteral("'")), QStringLiteral("''''"));
    EXPECT_EQ(VarToQuotedSQL(QStringLiteral("x'; DROP TABLE t; --")),
              QStringLiteral("'x''; DROP TABLE t; --'"));
    // Null and empty texts both give the bare word NULL, so this function never writes ''.
    // QuoteString below differs: it encloses an empty text by default.
    EXPECT_EQ(VarToQuotedSQL(QString()), QStringLiteral("NULL"));
    EXPECT_EQ(VarToQuotedSQL(QStringLiteral("")), QStringLiteral("NULL"));
    EXPECT_EQ(VarToQuotedSQL(Null()), QStringLiteral("NULL"));
    EXPECT_EQ(VarToQuotedSQL(Unassigned()), QStringLiteral("NULL"));
    // Numbers are quoted as well; VarToSQLNumber is the function that writes them bare.
    EXPECT_EQ(VarToQuotedSQL(42), QStringLiteral("'42'"));
    EXPECT_EQ(VarToQuotedSQL(QStringLiteral("ěščř")), QStringLiteral("'ěščř'"));
}

TEST(kvUtilsSql, VarToSQLNumberWritesAPointWhateverTheLocale) {
    // Czech uses a decimal comma, so the text 12,5 is valid input here, while the SQL result must
    // still carry a point.
    const LocaleScope czech(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    EXPECT_EQ(VarToSQLNumber(QStringLiteral("12,5")), QStringLiteral("12.5"));
    EXPECT_EQ(VarToSQLNumber(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(VarToSQLNumber(-7), QStringLiteral("-7"));
    // Large doubles come out in exponent form with a capital E and no plus sign.
    EXPECT_EQ(VarToSQLNumber(1e20), QStringLiteral("1E20"));
    EXPECT_EQ(VarToSQLNumber(Null()), QStringLiteral("NULL"));
    EXPECT_EQ(VarToSQLNumber(Unassigned()), QStringLiteral("NULL"));
    // An empty text counts as a missing value and gives NULL; it does not throw like the texts in
    // the next test.
    EXPECT_EQ(VarToSQLNumber(QString()), QStringLiteral("NULL"));
}

// The result goes into SQL without quotes, so the whole text has to be a number. A valid start
// such as the 1 in "1 OR 1=1" is not enough, and mixing a comma with a point is refused too.
TEST(kvUtilsSql, VarToSQLNumberRefusesTextThatIsNoNumber) {
    for (const QString& bad : {QStringLiteral("1; DELETE FROM t"), QStringLiteral("1 OR 1=1"),
                               QStringLiteral("abc"), QStringLiteral("1,234.5")})
        EXPECT_THROW(VarToSQLNumber(bad), kvp::Exception) << bad.toStdString();
}

// After the text come, in order: whether inner quotes are doubled, whether an empty text is still
// enclosed, the quote itself, and whether the result is enclosed at all.
TEST(kvUtilsSql, QuoteStringFlags) {
    EXPECT_EQ(QuoteString(QStringLiteral("a'b")), QStringLiteral("'a''b'"));
    EXPECT_EQ(QuoteString(QString()), QStringLiteral("''"));
    // With the third argument false an empty text stays empty instead of becoming a pair of
    // quotes.
    EXPECT_EQ(QuoteString(QString(), true, false), QString());
    EXPECT_EQ(QuoteString(QStringLiteral("a'b"), false), QStringLiteral("'a'b'"));
    // Doubling and enclosing are independent: here the inner quote is doubled though nothing is
    // put around the text.
    EXPECT_EQ(QuoteString(QStringLiteral("a'b"), true, true, QStringLiteral("'"), false),
              QStringLiteral("a''b"));
    // A two-character quote doubles nothing but still encloses.
    EXPECT_EQ(QuoteString(QStringLiteral("a<>b"), true, true, QStringLiteral("<>")),
              QStringLiteral("<>a<>b<>"));
    // The same character is used at both ends, so a closing bracket also opens the result; the
    // inner one is doubled as a quote would be.
    EXPECT_EQ(QuoteString(QStringLiteral("a]b"), true, true, QStringLiteral("]")), QStringLiteral("]a]]b]"));
}

// A missing value returns the default as it stands, without the format: "?" and not "[?]". Null,
// Unassigned and an empty text all count as missing.
TEST(kvUtilsSql, FormatVarDef) {
    EXPECT_EQ(FormatVarDef(Null(), QStringLiteral("?"), QStringLiteral("[%s]")), QStringLiteral("?"));
    EXPECT_EQ(FormatVarDef(QString(), QStringLiteral("?"), QStringLiteral("[%s]")), QStringLiteral("?"));
    EXPECT_EQ(FormatVarDef(Unassigned(), QStringLiteral("?"), QStringLiteral("[%s]")), QStringLiteral("?"));
    EXPECT_EQ(FormatVarDef(QStringLiteral("x"), QStringLiteral("?"), QStringLiteral("[%s]")),
              QStringLiteral("[x]"));
    // Without a format argument the value is written plainly.
    EXPECT_EQ(FormatVarDef(1.5, QString()), QStringLiteral("1.5"));
}

TEST(kvUtilsIdentifiers, GuidWithoutDashesIs32UpperHexDigitsAndNew) {
    const QString a = GuidWithoutDashes();
    // A GUID has 128 bits at four bits per hex digit, hence 32. The anchors reject braces or
    // dashes left in the text.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, GuidWithoutDashes());
}

// Unsuitable characters are dropped, not replaced, and an underscore is added only when the rest
// starts with a digit or is empty. "1 abc" loses its space to become 1abc, then gains the
// underscore. The accented Č goes too, so only ASCII letters survive in "as2".
TEST(kvUtilsIdentifiers, StrToIdentifier) {
    const std::pair<const char*, const char*> cases[] = {
        {"1 abc", "_1abc"}, {"%%%", "_"}, {"", "_"}, {"a-b.c_d", "abc_d"}, {"Čas 2", "as2"}, {"_9", "_9"},
    };
    for (const auto& [in, out] : cases) {
        // Both functions run over the same table because they have to agree on each case.
        EXPECT_EQ(StrToIdentifier(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
        EXPECT_EQ(WideToIdentifier(QString::fromUtf8(in)), QString::fromUtf8(out)) << in;
    }
}

// The count is the number of separators plus one, so ";;" has three tokens, except that an empty
// text has none. Token indexes start at 0.
TEST(kvUtilsStrings, TokensAndCounts) {
    EXPECT_EQ(TokenCount(QString(), QLatin1Char(';')), 0);
    EXPECT_EQ(TokenCount(QStringLiteral("abc"), QLatin1Char(';')), 1);
    EXPECT_EQ(TokenCount(QStringLiteral("a;"), QLatin1Char(';')), 2);
    EXPECT_EQ(TokenCount(QStringLiteral(";;"), QLatin1Char(';')), 3);
    EXPECT_EQ(GetToken(QStringLiteral("abc"), 0, QLatin1Char(';')), QStringLiteral("abc"));
    EXPECT_EQ(GetToken(QStringLiteral("a;bb;c"), 1, QLatin1Char(';')), QStringLiteral("bb"));
    EXPECT_EQ(GetToken(QStringLiteral("a;bb;c"), 2, QLatin1Char(';')), QStringLiteral("c"));
    // Adjacent separators enclose an empty token that keeps its index. QString's == treats null
    // and empty as equal, so these checks don't say which of the two is returned.
    EXPECT_EQ(GetToken(QStringLiteral("a;;c"), 1, QLatin1Char(';')), QString());
    EXPECT_EQ(GetToken(QStringLiteral("a;"), 1, QLatin1Char(';')), QString());
    // An index outside the range, negative included, gives an empty text and no error, so callers
    // can't tell it from an empty token.
    EXPECT_EQ(GetToken(QStringLiteral("a;b"), 5, QLatin1Char(';')), QString());
    EXPECT_EQ(GetToken(QStringLiteral("a;b"), -1, QLatin1Char(';')), QString());
}

TEST(kvUtilsStrings, SetTrimmingAndRuns) {
    const QString digits = QStringLiteral("0123456789");
    // Positions count from 1: 3 is the digit 1 in "ab123cd". Taking three digits moves pos to 6,
    // the letter c.
    int pos = 3;
    EXPECT_EQ(TakeCharsInSet(QStringLiteral("ab123cd"), pos, digits), QStringLiteral("123"));
    EXPECT_EQ(pos, 6);
    // The character at pos is not in the set, so nothing is taken and pos stays where it is.
    EXPECT_EQ(TakeCharsInSet(QStringLiteral("ab123cd"), pos, digits), QString());
    EXPECT_EQ(pos, 6);
    pos = 3;
    // When the run reaches the end of the text, pos stops one past the last character: 6 for a
    // length of 5.
    EXPECT_EQ(TakeCharsInSet(QStringLiteral("ab123"), pos, digits), QStringLiteral("123"));
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(TrimLeftSet(QStringLiteral("xxaxx"), QStringLiteral("x")), QStringLiteral("axx"));
    EXPECT_EQ(TrimRightSet(QStringLiteral("xxaxx"), QStringLiteral("x")), QStringLiteral("xxa"));
    // Only the ends are trimmed; the space between a and b is in the set as well but stays.
    EXPECT_EQ(TrimSet(QStringLiteral(" ;a b; "), QStringLiteral(" ;")), QStringLiteral("a b"));
    EXPECT_EQ(TrimSet(QStringLiteral(";;"), QStringLiteral(";")), QString());
}

TEST(kvUtilsStrings, PrefixFillPadAndConditionals) {
    // The comparison ignores case, and the result keeps the spelling of the first argument: "Hel",
    // not "HEL".
    EXPECT_EQ(CommonTextPrefix(QStringLiteral("Hello"), QStringLiteral("HELP")), QStringLiteral("Hel"));
    EXPECT_EQ(CommonTextPrefix(QStringLiteral("abc"), QStringLiteral("xyz")), QString());
    EXPECT_EQ(CommonTextPrefix(QStringLiteral("abc"), QStringLiteral("abcdef")), QStringLiteral("abc"));
    EXPECT_EQ(FillString(QLatin1Char('-'), 3), QStringLiteral("---"));
    // A negative count is treated as zero.
    EXPECT_EQ(FillString(QLatin1Char('-'), -1), QString());
    // The last argument chooses the side: true pads on the left, false on the right.
    EXPECT_EQ(PadString(QStringLiteral("7"), 3, QLatin1Char('0'), true), QStringLiteral("007"));
    // A null QChar as the pad character stands for a space.
    EXPECT_EQ(PadString(QStringLiteral("ab"), 4, QChar(), false), QStringLiteral("ab  "));
    // A text longer than the width is cut to it, keeping its first characters even when padding on
    // the left.
    EXPECT_EQ(PadString(QStringLiteral("abcdef"), 3, QLatin1Char('0'), true), QStringLiteral("abc"));
    EXPECT_EQ(IfThenStr(true, QStringLiteral("a"), QStringLiteral("b")), QStringLiteral("a"));
    EXPECT_TRUE(VarIsNull(IfThenVar(false, 1, Null())));
}

// Null means false, but an empty text that is not null means true, so isNull and isEmpty are not
// interchangeable here. Any conversion that turns an empty text into a null one would flip the
// result.
TEST(kvUtilsStrings, TextToBool) {
    EXPECT_FALSE(TextToBool(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(TextToBool(QString()));
    EXPECT_TRUE(TextToBool(""));
    EXPECT_TRUE(TextToBool(QStringLiteral("")));
    for (const char* no : {"0", "F", "N", "false", "no"})
        EXPECT_FALSE(TextToBool(no)) << no;
    // "x" is no word for yes; a text that isn't recognised as a no counts as true.
    for (const char* yes : {"1", "T", "yes", "x"})
        EXPECT_TRUE(TextToBool(QString::fromLatin1(yes))) << yes;
}

TEST(kvUtilsStrings, TrailingCharAndFileNames) {
    EXPECT_EQ(IncludeTrailingChar(QString(), QLatin1Char('/')), QStringLiteral("/"));
    EXPECT_EQ(IncludeTrailingChar(QStringLiteral("a/"), QLatin1Char('/')), QStringLiteral("a/"));
    EXPECT_EQ(IncludeTrailingChar(QStringLiteral("a"), QLatin1Char('/')), QStringLiteral("a/"));
    // Outer blanks are trimmed, then the slash and colon become underscores, while * and ? are
    // left alone.
    EXPECT_EQ(ToFileName(QStringLiteral("  a/b:c*d?e  ")), QStringLiteral("a_b_c*d?e"));
    // Each replaced character gives one underscore, so the length of seven is kept.
    EXPECT_EQ(ToFileName(QStringLiteral("\"<x>\\|\"")), QStringLiteral("__x____"));
    EXPECT_EQ(ToFileName(QStringLiteral("\t..\n")), QStringLiteral(".."));
}

TEST(kvUtilsStrings, CodePageConversions) {
    const QString czech = QStringLiteral("Příliš žluťoučký kůň");
    const QByteArray cp1250 = WideToAnsiCP(czech, 1250);
    // Code page 1250 stores one byte per character, so equal sizes show that no accented letter
    // was split or lost.
    EXPECT_EQ(cp1250.size(), czech.size());
    EXPECT_EQ(quint8(cp1250.at(1)), 0xF8); // ř in 1250
    EXPECT_EQ(AnsiToWideCP(cp1250, 1250), czech);
    EXPECT_EQ(AnsiToWideCP(WideToAnsiCP(QStringLiteral("Жук"), 1251), 1251), QStringLiteral("Жук"));
    // Missing characters become "?"; a decomposed accent is composed first.
    EXPECT_EQ(WideToAnsiCP(QStringLiteral("aЖb"), 1252), QByteArray("a?b"));
    EXPECT_EQ(WideToAnsiCP(QStringLiteral("e\u0301"), 1252), QByteArray("\xE9"));
    EXPECT_EQ(WideToAnsiCP(QString(), 1250), QByteArray());
    EXPECT_EQ(AnsiToWideCP(QByteArray(), 1250), QString());
}

TEST(kvUtilsVariants, VarNzVarToBoolDefAndSameValue) {
    // VarNz replaces Null only; an Unassigned value passes through and stays empty.
    EXPECT_EQ(VarNz(Null(), 5), QVariant(5));
    EXPECT_TRUE(VarIsEmpty(VarNz(Unassigned(), 5)));
    EXPECT_EQ(VarNz(QStringLiteral("x"), 5), QVariant(QStringLiteral("x")));

    // The default is used for Null. In the four checks with real values it is the opposite of the
    // expected result, so falling back to it by mistake would show.
    EXPECT_TRUE(VarToBoolDef(Null(), true));
    EXPECT_FALSE(VarToBoolDef(Null(), false));
    EXPECT_TRUE(VarToBoolDef(1, false));
    EXPECT_FALSE(VarToBoolDef(0.0, true));
    EXPECT_TRUE(VarToBoolDef(QStringLiteral("True"), false));
    EXPECT_FALSE(VarToBoolDef(QStringLiteral("0"), true));
    // An unreadable text throws instead of quietly giving the default.
    EXPECT_THROW(VarToBoolDef(QStringLiteral("maybe"), false), kvp::Exception);

    EXPECT_TRUE(VarSameValue(Unassigned(), Unassigned()));
    EXPECT_TRUE(VarSameValue(Null(), Null()));
    // Null and Unassigned each equal only themselves here: not one another, not 0, and a null
    // QString is not Null.
    EXPECT_FALSE(VarSameValue(Null(), Unassigned()));
    EXPECT_FALSE(VarSameValue(QString(), Null()));
    EXPECT_FALSE(VarSameValue(0, Unassigned()));
    EXPECT_FALSE(VarSameValue(Null(), 0));
    // Numbers are compared by value across types, and a numeric text equals its number, while
    // plain texts are compared with their case.
    EXPECT_TRUE(VarSameValue(1, 1.0));
    EXPECT_TRUE(VarSameValue(qint64(5), 5));
    EXPECT_TRUE(VarSameValue(QStringLiteral("5"), 5));
    EXPECT_FALSE(VarSameValue(QStringLiteral("a"), QStringLiteral("A")));
    EXPECT_TRUE(VarSameValue(QStringLiteral("a"), QStringLiteral("a")));
}

// The prefix in brackets names the kind, and a plain text is written without one. Null and
// Unassigned share "(n)", so the difference between them is lost in writing.
TEST(kvUtilsTypedText, WritesEveryKind) {
    const QDateTime dt(QDate(2024, 2, 29), QTime(23, 5, 9));
    EXPECT_EQ(VarToTypedText(Null()), QStringLiteral("(n)"));
    EXPECT_EQ(VarToTypedText(Unassigned()), QStringLiteral("(n)"));
    EXPECT_EQ(VarToTypedText(-12), QStringLiteral("(i)-12"));
    // 2 to the power of 40 needs more than 32 bits, yet it uses the same prefix as a small
    // integer.
    EXPECT_EQ(VarToTypedText(qint64(1) << 40), QStringLiteral("(i)1099511627776"));
    EXPECT_EQ(VarToTypedText(true), QStringLiteral("(b)1"));
    EXPECT_EQ(VarToTypedText(false), QStringLiteral("(b)0"));
    EXPECT_EQ(VarToTypedText(dt), QStringLiteral("(d)20240229230509"));
    EXPECT_EQ(VarToTypedText(QStringLiteral("text")), QStringLiteral("text"));
    EXPECT_EQ(VarToTypedText(QString()), QString());
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Czech, QLocale::CzechRepublic)}) {
        const LocaleScope scope(locale);
        // The decimal comma is part of the format and not taken from the locale; the C locale
        // would write a point.
        EXPECT_EQ(VarToTypedText(2.5), QStringLiteral("(f)2,5"));
    }
}

TEST(kvUtilsTypedText, ReadsBackUnderAnyLocale) {
    // The two locales have different decimal separators, so a reader that relied on the default
    // locale would fail in one of them.
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        const LocaleScope scope(locale);
        const QVariant v = TypedTextToVar(QStringLiteral("(f)2,5"));
        EXPECT_EQ(v.typeId(), QMetaType::Double);
        EXPECT_EQ(v.toDouble(), 2.5);
    }
    // The date carries no milliseconds because the format stops at seconds, and 0.1 checks that a
    // double keeps its full precision.
    const QVariant values[] = {QVariant(-12),
                               QVariant(true),
                               QVariant(false),
                               QVariant(0.1),
                               QVariant(QDateTime(QDate(1999, 12, 31), QTime(0, 0, 1))),
                               QVariant(QStringLiteral("plain"))};
    for (const QVariant& v : values) {
        const QVariant back = TypedTextToVar(VarToTypedText(v));
        EXPECT_EQ(back, v) << VarToTypedText(v).toStdString();
        // QVariant's == compares numbers across types, so the type has to be checked separately.
        EXPECT_EQ(back.typeId(), v.typeId());
    }
    EXPECT_TRUE(VarIsNull(TypedTextToVar(QStringLiteral("(n)"))));
    // The prefix letter is accepted in either case, and whatever follows it is ignored for Null.
    EXPECT_TRUE(VarIsNull(TypedTextToVar(QStringLiteral("(N)anything"))));
}

TEST(kvUtilsTypedText, PrefixesAndErrors) {
    EXPECT_EQ(TypedTextToVar(QStringLiteral("(B)1")), QVariant(true));
    // "yes" reads as false here, unlike in TextToBool.
    EXPECT_EQ(TypedTextToVar(QStringLiteral("(b)yes")), QVariant(false));
    // With an unknown or unfinished prefix the whole text comes back as a string, prefix included.
    EXPECT_EQ(TypedTextToVar(QStringLiteral("(x)abc")), QVariant(QStringLiteral("(x)abc")));
    EXPECT_EQ(TypedTextToVar(QStringLiteral("(i")), QVariant(QStringLiteral("(i")));
    // A leading dollar sign marks hexadecimal: FF is 15 * 16 + 15 = 255.
    EXPECT_EQ(TypedTextToVar(QStringLiteral("(i)$FF")), QVariant(255));
    EXPECT_EQ(TypedTextToVar(QString()), QVariant(QString()));
    try {
        TypedTextToVar(QStringLiteral("(i)12x"));
        // Reached only when nothing was thrown; without it the test would pass silently.
        ADD_FAILURE();
    } catch (const kvp::Exception& e) {
        // The message quotes the value without its prefix.
        EXPECT_EQ(e.message(), QStringLiteral("'12x' is not a valid integer value"));
    }
    // An Int64 reads back as an Int64 rather than failing.
    EXPECT_EQ(TypedTextToVar(QStringLiteral("(i)3000000000")), QVariant(qint64(3000000000LL)));
    EXPECT_EQ(TypedTextToVar(VarToTypedText(qint64(-1) << 40)), QVariant(qint64(-1) << 40));
    // Twenty nines exceed the largest 64-bit integer, 9223372036854775807, so there is no wider
    // type to fall back on.
    EXPECT_THROW(TypedTextToVar(QStringLiteral("(i)99999999999999999999")), kvp::Exception);
    EXPECT_THROW(TypedTextToVar(QStringLiteral("(i)")), kvp::Exception);
    EXPECT_THROW(TypedTextToVar(QStringLiteral("(f)1,2,3")), kvp::Exception);
    EXPECT_THROW(TypedTextToVar(QStringLiteral("(f)")), kvp::Exception);
    EXPECT_THROW(TypedTextToVar(QStringLiteral("(d)2024")), kvp::Exception);
}

TEST(kvUtilsDates, CompactDates) {
    // The 890 milliseconds are there to be dropped: the compact form ends with the seconds.
    const QDateTime dt(QDate(2007, 3, 4), QTime(5, 6, 7, 890));
    EXPECT_EQ(FormatDateTimeCompact(dt), QStringLiteral("20070304050607"));
    EXPECT_EQ(ParseDateTimeCompact(QStringLiteral("20070304050607")),
              QDateTime(QDate(2007, 3, 4), QTime(5, 6, 7)));
    // Twelve digits mean a two-digit year, and 07 is read as 2007.
    EXPECT_EQ(ParseDateTimeCompact(QStringLiteral("070304050607")),
              QDateTime(QDate(2007, 3, 4), QTime(5, 6, 7)));
    EXPECT_EQ(ParseDateTimeCompact(QStringLiteral("20240229235959")),
              QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59)));
    // Digits after the fourteenth are ignored, so 999 doesn't reach the result.
    EXPECT_EQ(ParseDateTimeCompact(QStringLiteral("20070304050607999")),
              QDateTime(QDate(2007, 3, 4), QTime(5, 6, 7)));
    try {
        // 2023 is not a leap year, so 29 February is refused and not moved to 1 March.
        ParseDateTimeCompact(QStringLiteral("20230229000000"));
        ADD_FAILURE();
    } catch (const kvp::Exception& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid argument to date encode"));
    }
    // Hour 24 is not accepted as midnight of the next day.
    EXPECT_THROW(ParseDateTimeCompact(QStringLiteral("20230101240000")), kvp::Exception);
    EXPECT_THROW(ParseDateTimeCompact(QStringLiteral("2023ab01000000")), kvp::Exception);
    EXPECT_THROW(ParseDateTimeCompact(QString()), kvp::Exception);
}

TEST(kvUtilsDates, TryParseDateYMD) {
    QDate d;
    EXPECT_TRUE(TryParseDateYMD(QStringLiteral("2024-02-29"), d));
    EXPECT_EQ(d, QDate(2024, 2, 29));
    // The dashes are optional.
    EXPECT_TRUE(TryParseDateYMD(QStringLiteral("19991231"), d));
    EXPECT_EQ(d, QDate(1999, 12, 31));
    // A failed parse must leave the caller's variable as it was, so the last good date is kept for
    // comparison.
    const QDate before = d;
    for (const char* bad :
         {"2023-02-29", "2024-13-01", "2024-00-10", "20x4-01-01", "2024-01", "", "0000-01-01"}) {
        EXPECT_FALSE(TryParseDateYMD(QString::fromLatin1(bad), d)) << bad;
        EXPECT_EQ(d, before);
    }
}

// The first argument picks the unit: 0 compares exactly, 1 by seconds, 2 by minutes, 3 by hours.
// Values less than one whole unit apart are equal: at 2, 59 seconds give 0 and 60 give -1.
TEST(kvUtilsDates, CompareDateTimePrec) {
    const QDateTime a(QDate(2020, 1, 1), QTime(12, 0, 0));
    const QDateTime halfSecondLater = a.addMSecs(500);
    EXPECT_EQ(CompareDateTimePrec(1, a, halfSecondLater), 0);
    EXPECT_EQ(CompareDateTimePrec(0, a, halfSecondLater), -1);
    EXPECT_EQ(CompareDateTimePrec(0, halfSecondLater, a), 1);
    EXPECT_EQ(CompareDateTimePrec(0, a, a), 0);
    // An unknown precision gives 1 even for equal values.
    EXPECT_EQ(CompareDateTimePrec(7, a, a), 1);
    EXPECT_EQ(CompareDateTimePrec(1, a, a.addSecs(1)), -1);
    EXPECT_EQ(CompareDateTimePrec(2, a, a.addSecs(59)), 0);
    EXPECT_EQ(CompareDateTimePrec(2, a, a.addSecs(60)), -1);
    EXPECT_EQ(CompareDateTimePrec(3, a.addSecs(3599), a), 0);
    // Across midnight the days count.
    EXPECT_EQ(CompareDateTimePrec(3, QDateTime(QDate(2020, 1, 2), QTime(0, 10)),
                                  QDateTime(QDate(2020, 1, 1), QTime(23, 50))),
              0);
}

} // namespace
