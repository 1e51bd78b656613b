// CONVERT/CAST by type name and ROUND/FLOOR/CEILING.
#include "runtime_fixture.h"

using tsqltest::RuntimeDb;
using tsqltest::shown;

namespace {

// One row of a table test: a SQL expression and the text that shown() gives for its result. As
// everything is compared as text, the expectation 3 fits an integer 3 and a double 3.0 alike; the
// table checks the value, not its storage type.
struct Case {
    const char* expr;
    const char* expected;
};

// A number turned into int loses its fraction (2.7 gives 2), but a date is rounded to the nearest
// day: 2020-01-31 18:00 is 43859.75 days after 1900-01-01 and gives 43860. A change to one path
// must not alter the other.
TEST(RuntimeConvert, ConvertsAsSqlServer) {
    // Defaults matter here: varchar without a length cuts at 30 characters, decimal without a
    // scale rounds to a whole number (2.5 gives 3) and money keeps four places. A date turned into
    // varchar without a style keeps the stored form, which differs from asking for style 0. In
    // smalldatetime, 30 seconds round up to the next minute.
    const Case cases[] = {
        {"tsql_convert('bit', 5)", "1"},
        {"tsql_convert('bit', -1)", "1"},
        {"tsql_convert('bit', 0)", "0"},
        {"tsql_convert('bit', 0.25)", "1"},
        {"tsql_convert('bit', 'true')", "1"},
        {"tsql_convert('bit', 'False')", "0"},
        {"tsql_convert('bit', '0')", "0"},
        {"tsql_convert('bit', NULL)", "NULL"},
        {"tsql_convert('int', 2.7)", "2"},
        {"tsql_convert('int', -2.7)", "-2"},
        {"tsql_convert('int', ' 42 ')", "42"},
        {"tsql_convert('INT', '302001')", "302001"},
        {"tsql_convert('int', '2020-01-31 18:00:00.000')", "43860"},
        {"tsql_convert('smallint', 300)", "300"},
        {"tsql_convert('varchar(10)', 12345)", "12345"},
        {"tsql_convert('varchar(3)', 'abcdef')", "abc"},
        {"tsql_convert('varchar', 'abcdefghijklmnopqrstuvwxyz0123456789')", "abcdefghijklmnopqrstuvwxyz0123"},
        {"tsql_convert('varchar(max)', 'abcdefghijklmnopqrstuvwxyz0123456789')",
         "abcdefghijklmnopqrstuvwxyz0123456789"},
        {"tsql_convert('nvarchar(2)', 'čřž')", "čř"},
        {"tsql_convert('char(5)', 'ab')", "ab   "},
        {"tsql_convert('varchar(10)', 1.5)", "1.5"},
        {"tsql_convert('varchar(23)', '2020-01-31 13:5:7', 121)", "2020-01-31 13:05:07.000"},
        {"tsql_convert('varchar(10)', '2020-01-31 13:05:07.000', 104)", "31.01.2020"},
        {"tsql_convert('varchar(8)', '2020-01-31 13:05:07.000', 112)", "20200131"},
        {"tsql_convert('varchar(19)', '2020-01-31 13:05:07.000', 120)", "2020-01-31 13:05:07"},
        {"tsql_convert('varchar(30)', '2020-01-31 13:05:07.000', 0)", "Jan 31 2020  1:05PM"},
        {"tsql_convert('varchar(30)', '2020-01-31 13:05:07.000')", "2020-01-31 13:05:07.000"},
        {"tsql_convert('datetime', '2020-01-31')", "2020-01-31 00:00:00.000"},
        {"tsql_convert('datetime', '2020-01-31 13:5:7')", "2020-01-31 13:05:07.000"},
        {"tsql_convert('datetime', 43859.5)", "2020-01-31 12:00:00.000"},
        {"tsql_convert('datetime', '31.01.2020', 104)", "2020-01-31 00:00:00.000"},
        {"tsql_convert('datetime', '01/31/2020', 101)", "2020-01-31 00:00:00.000"},
        {"tsql_convert('date', '2020-01-31 13:05')", "2020-01-31 00:00:00.000"},
        {"tsql_convert('smalldatetime', '2020-01-31 13:05:30')", "2020-01-31 13:06:00.000"},
        {"tsql_convert('float', '2020-01-31 12:00')", "43859.5"},
        {"tsql_convert('float', '1.25')", "1.25"},
        {"tsql_convert('float', 3)", "3"},
        {"tsql_convert('decimal(10,2)', 1.235)", "1.24"},
        {"tsql_convert('decimal', 2.5)", "3"},
        {"tsql_convert('money', 1.23456)", "1.2346"},
        {"tsql_convert('uniqueidentifier', '{6F9619FF-8B86-D011-B42D-00C04FC964FF}')",
         "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
    };
    RuntimeDb db;
    // Each expression is pasted after SELECT and run on one shared connection. value() reports a
    // SQL error as a failure of its own, and the streamed expression names the row that broke.
    for (const Case& c : cases)
        EXPECT_EQ(shown(db.value(QStringLiteral("SELECT %1").arg(QString::fromUtf8(c.expr)))),
                  QString::fromUtf8(c.expected))
            << c.expr;
}

// error() returns an empty string when the statement succeeds, so a non-empty message proves that
// the conversion was refused.
TEST(RuntimeConvert, FailedConversionsAreErrors) {
    RuntimeDb db;
    // Text with a fraction is refused for int, although the number 2.7 is accepted and cut to 2.
    EXPECT_EQ(db.error("SELECT tsql_convert('int', '12.5')"),
              "Conversion failed when converting the varchar value '12.5' to data type int.");
    EXPECT_FALSE(db.error("SELECT tsql_convert('int', 'abc')").isEmpty());
    EXPECT_FALSE(db.error("SELECT tsql_convert('bit', 'maybe')").isEmpty());
    // One above the tinyint range of 0 to 255.
    EXPECT_FALSE(db.error("SELECT tsql_convert('tinyint', 256)").isEmpty());
    // The literal fits SQLite's 64-bit integer but not a 32-bit int, whose maximum is 2147483647,
    // so the conversion itself has to check the range.
    EXPECT_FALSE(db.error("SELECT tsql_convert('int', 3000000000)").isEmpty());
    EXPECT_FALSE(db.error("SELECT tsql_convert('datetime', '2020-02-30')").isEmpty());
    EXPECT_FALSE(db.error("SELECT tsql_convert('float', 'x')").isEmpty());
    EXPECT_FALSE(db.error("SELECT tsql_convert('uniqueidentifier', 'ABC')").isEmpty());
}

// Halves round away from zero, so -2.5 gives -3. A third argument of 1 cuts instead of rounding:
// 1.2399 to two places gives 1.23. A negative length works left of the decimal point: 1234.5 with
// -2 becomes 12.345 hundreds, then 12, then 1200.
TEST(RuntimeMath, RoundFloorCeiling) {
    // 2.675 has no exact binary form and is stored slightly below that value, yet 2.68 is
    // expected. Scaling and rounding the raw double carelessly can break this row.
    const Case cases[] = {
        {"tsql_round(2.5, 0)", "3"},
        {"tsql_round(-2.5, 0)", "-3"},
        {"tsql_round(2.675, 2)", "2.68"},
        {"tsql_round(1.2345, 3)", "1.235"},
        {"tsql_round(1.2399, 2, 1)", "1.23"},
        {"tsql_round(-1.2399, 2, 1)", "-1.23"},
        {"tsql_round(155, -1)", "160"},
        {"tsql_round(-155, -1)", "-160"},
        {"tsql_round(154, -1)", "150"},
        {"tsql_round(159, -1, 1)", "150"},
        {"tsql_round(1234.5, -2)", "1200"},
        {"tsql_round(NULL, 1)", "NULL"},
        {"tsql_floor(2.7)", "2"},
        {"tsql_floor(-2.2)", "-3"},
        {"tsql_floor(7)", "7"},
        {"tsql_ceiling(2.1)", "3"},
        {"tsql_ceiling(-2.7)", "-2"},
        {"tsql_ceiling(NULL)", "NULL"},
    };
    RuntimeDb db;
    for (const Case& c : cases)
        EXPECT_EQ(shown(db.value(QStringLiteral("SELECT %1").arg(QString::fromUtf8(c.expr)))),
                  QString::fromUtf8(c.expected))
            << c.expr;
}

} // namespace
