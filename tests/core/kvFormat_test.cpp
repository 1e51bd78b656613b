/*
 * Checks the text that Format builds from a format string and a list of variants, mostly through
 * one table test fed by groups for strings, indexes, integers and floats. Each placeholder may
 * name an argument index, a width and a precision before its type letter. Separate tests cover
 * errors, which quote the whole format string, and the settings for separators and currency.
 * Without explicit settings the output does not follow the user's locale.
 */
#include "core/util/kvFormat.h"
#include "core/util/kvTypes.h"

#include <gtest/gtest.h>
#include <QLocale>

using kv::Format;

namespace {

struct FormatCase {
    const char* fmt;
    QVariantList args;
    const char* expected;
};

// GoogleTest finds this by its name and argument type and uses it to show a case by its format
// string instead of its raw bytes.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.fmt;
}

class FormatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, GivesDelphiText) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(Format(QString::fromUtf8(c.fmt), c.args).toStdString(), std::string(c.expected));
}

// Width pads with blanks on the left, or on the right after a minus, and does not shorten:
// "abcdef" at width 2 stays whole. Precision does shorten, so .3 leaves "abc". Null and unassigned
// values become empty text.
INSTANTIATE_TEST_SUITE_P(
    Strings, FormatTable,
    ::testing::Values(FormatCase{"plain", {}, "plain"}, FormatCase{"100%%", {}, "100%"},
                      FormatCase{"[%s]", {QStringLiteral("abc")}, "[abc]"},
                      FormatCase{"[%5s]", {QStringLiteral("ab")}, "[   ab]"},
                      FormatCase{"[%-8s]", {QStringLiteral("ab")}, "[ab      ]"},
                      FormatCase{"[%.3s]", {QStringLiteral("abcdef")}, "[abc]"},
                      FormatCase{"[%2s]", {QStringLiteral("abcdef")}, "[abcdef]"},
                      FormatCase{"[%S]", {QStringLiteral("up")}, "[up]"},
                      FormatCase{"[%s]", {kv::Null()}, "[]"}, FormatCase{"[%s]", {kv::Unassigned()}, "[]"},
                      FormatCase{"[%s]", {QChar(u'x')}, "[x]"},
                      FormatCase{"%s=%s", {QStringLiteral("O'Brien"), QStringLiteral("ß")}, "O'Brien=ß"}));

// An explicit index also moves the position for the placeholders after it. With 10 and 20, %0:d
// prints 10 again and the next %d continues with 20. A star takes its number from the argument
// list before the value is read, so {5, 42} prints 42 at width 5.
INSTANTIATE_TEST_SUITE_P(Indexes, FormatTable,
                         ::testing::Values(FormatCase{"%d %d %0:d %d", {10, 20}, "10 20 10 20"},
                                           FormatCase{"%1:s %s", {"a", "b", "c"}, "b c"},
                                           FormatCase{"%0:s-%0:s-%s", {"x", "y"}, "x-x-y"},
                                           FormatCase{"%2:s%1:s%0:s", {"a", "b", "c"}, "cba"},
                                           FormatCase{"[%1:5s]", {"a", "b"}, "[    b]"},
                                           FormatCase{"[%0:-3s]", {"a"}, "[a  ]"},
                                           FormatCase{"[%*d]", {5, 42}, "[   42]"},
                                           FormatCase{"[%-*d]", {4, 7}, "[7   ]"},
                                           FormatCase{"[%.*s]", {2, "abc"}, "[ab]"}));

// Precision sets the least number of digits, filled with zeros and not counting the sign, so -5 at
// .3 is "-005". For negative values in %u and %x the argument's type decides the size: an int of
// -1 gives eight hexadecimal digits and a qint64 gives sixteen.
INSTANTIATE_TEST_SUITE_P(
    Integers, FormatTable,
    ::testing::Values(FormatCase{"%d", {-42}, "-42"}, FormatCase{"[%5d]", {42}, "[   42]"},
                      FormatCase{"[%-6d]", {7}, "[7     ]"}, FormatCase{"%.3d", {5}, "005"},
                      FormatCase{"%.3d", {-5}, "-005"}, FormatCase{"[%6.3d]", {5}, "[   005]"},
                      FormatCase{"%d", {qint64(9000000000LL)}, "9000000000"},
                      FormatCase{"%d", {quint64(18446744073709551615ULL)}, "18446744073709551615"},
                      FormatCase{"%u", {-1}, "4294967295"}, FormatCase{"%u", {17u}, "17"},
                      FormatCase{"%x", {255}, "FF"}, FormatCase{"%.4x", {255}, "00FF"},
                      FormatCase{"%x", {-1}, "FFFFFFFF"}, FormatCase{"%x", {qint64(-1)}, "FFFFFFFFFFFFFFFF"},
                      FormatCase{"%X", {48879}, "BEEF"}));

// Halves round away from zero, so 2.5 gives 3 and -2.5 gives -3, but 2.675 gives 2.67 because its
// nearest double lies just below the half. A value rounded to zero loses its minus. In %e the
// precision counts all digits, so .2 gives 1.2 for 1234.5. %g changes to an exponent between
// 0.0001 and 0.00001.
INSTANTIATE_TEST_SUITE_P(
    Floats, FormatTable,
    ::testing::Values(FormatCase{"%f", {1.5}, "1.50"}, FormatCase{"%.2f", {2.675}, "2.67"},
                      FormatCase{"%.2f", {0.125}, "0.13"}, FormatCase{"%.0f", {2.5}, "3"},
                      FormatCase{"%.0f", {-2.5}, "-3"}, FormatCase{"%.2f", {-0.001}, "0.00"},
                      FormatCase{"%.3f", {-1.0625}, "-1.063"}, FormatCase{"[%7.2f]", {3.14159}, "[   3.14]"},
                      FormatCase{"%f", {3}, "3.00"}, FormatCase{"%.2f", {99.999}, "100.00"},
                      FormatCase{"%.1f", {0.05}, "0.1"}, FormatCase{"%f", {1e-20}, "0.00"},
                      FormatCase{"%e", {1234.5}, "1.23450000000000E+003"},
                      FormatCase{"%.2e", {1234.5}, "1.2E+003"},
                      FormatCase{"%.3e", {-0.00012345}, "-1.23E-004"},
                      FormatCase{"%e", {0.0}, "0.00000000000000E+000"}, FormatCase{"%g", {1.5}, "1.5"},
                      FormatCase{"%g", {100.0}, "100"}, FormatCase{"%g", {0.0}, "0"},
                      FormatCase{"%g", {1e20}, "1E020"}, FormatCase{"%g", {0.0001}, "0.0001"},
                      FormatCase{"%g", {0.00001}, "1E-005"}, FormatCase{"%g", {123456.789}, "123456.789"},
                      FormatCase{"%g", {0.1}, "0.1"}, FormatCase{"%.3g", {1234.5}, "1.23E003"},
                      FormatCase{"%n", {1234567.891}, "1,234,567.89"}, FormatCase{"%.0n", {1234.5}, "1,235"},
                      FormatCase{"%n", {-1234.5}, "-1,234.50"}, FormatCase{"%n", {999.999}, "1,000.00"},
                      FormatCase{"%m", {1.5}, "\u00A41.50"}, FormatCase{"%m", {-1.5}, "(\u00A41.50)"}));

TEST(kvFormat, InitializerListOverloadTakesMixedValues) {
    // 3.25 is exact in binary, so it is a true half and rounds up to 3.3.
    EXPECT_EQ(Format("%s:%d:%.1f", {QStringLiteral("a"), 2, 3.25}), QStringLiteral("a:2:3.3"));
    EXPECT_EQ(Format("no args", {}), QStringLiteral("no args"));
}

TEST(kvFormat, MismatchRaisesDelphiMessage) {
    // Arguments are not converted to fit: %d refuses text, fractions, booleans and null. Other
    // cases run out of arguments, point past the end with index 3 of two, use an unknown letter,
    // or end before the type letter.
    const std::vector<std::pair<const char*, QVariantList>> bad = {
        {"%d", {QStringLiteral("5")}},
        {"%d", {1.5}},
        {"%d", {true}},
        {"%d", {kv::Null()}},
        {"%d", {}},
        {"%s %s", {QStringLiteral("a")}},
        {"%3:s", {1, 2}},
        {"%f", {QStringLiteral("1.5")}},
        {"%k", {1}},
        {"50%", {}},
        {"%*d", {QStringLiteral("x"), 1}},
    };
    for (const auto& [fmt, args] : bad) {
        try {
            Format(QString::fromLatin1(fmt), args);
            // Reached just when Format returned normally; without it a missing exception would
            // pass unnoticed.
            ADD_FAILURE() << "no exception for " << fmt;
        } catch (const kvp::Exception& e) {
            EXPECT_EQ(e.message(),
                      QStringLiteral("Format '%1' invalid or incompatible with argument").arg(fmt));
        }
    }
}

TEST(kvFormat, DefaultIgnoresUserLocaleSoSqlNumbersKeepThePoint) {
    // A default-constructed QLocale takes on the current default, so this keeps the setting to put
    // back for later tests.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // German would write a decimal comma, which would break the number inside an SQL text.
    const QString sql = Format("WHERE x=%.2f", {1.5});
    QLocale::setDefault(saved);
    EXPECT_EQ(sql, QStringLiteral("WHERE x=1.50"));
}

TEST(kvFormat, LocaleSettingsChangeSeparatorsAndCurrency) {
    const auto de = kv::FormatSettings::fromLocale(QLocale(QLocale::German, QLocale::Germany));
    // The German settings swap the two separators: 1234.5 becomes 1.234,50, and %g uses the
    // decimal comma as well.
    EXPECT_EQ(Format("%.2f|%n|%g", {1.5, 1234.5, 0.25}, de), QStringLiteral("1,50|1.234,50|0,25"));

    kv::FormatSettings cz;
    cz.decimalSeparator = QLatin1Char(',');
    cz.thousandSeparator = QLatin1Char(' ');
    cz.currencyString = QStringLiteral("Kč");
    // With these two codes the currency follows the number after a blank, and a negative amount
    // gets a minus in front instead of the parentheses seen in the default output.
    cz.currencyFormat = 3;
    cz.negCurrFormat = 8;
    EXPECT_EQ(Format("%m", {1234.5}, cz), QStringLiteral("1 234,50 Kč"));
    EXPECT_EQ(Format("%m", {-1234.5}, cz), QStringLiteral("-1 234,50 Kč"));
    EXPECT_EQ(Format("%.0m", {2.5}, cz), QStringLiteral("3 Kč"));
}

TEST(kvFormat, FloatSpecialValues) {
    // Values that are not finite have no digits to round, so fixed words are written, with a minus
    // for negative infinity.
    EXPECT_EQ(Format("%f", {std::numeric_limits<double>::quiet_NaN()}), QStringLiteral("NAN"));
    EXPECT_EQ(Format("%g", {-std::numeric_limits<double>::infinity()}), QStringLiteral("-INF"));
}

} // namespace
