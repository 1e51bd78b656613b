// Date literals, the stored form and the date functions.
#include "runtime_fixture.h"
#include <QRegularExpression>
#include <QThread>

using tsqltest::RuntimeDb;
using tsqltest::shown;

namespace {

// Shared by tests of two kinds: input is a bare date literal for normalizeDateText() and a whole
// SQL expression for the function tests.
struct Case {
    const char* input;
    // In the literal table an empty string means that the input is rejected. In the expression
    // tables NULL stands for SQL NULL.
    const char* expected;
};

// Fractions are rounded to milliseconds, and the carry may run through the whole date:
// 23:59:59.9999 on January 31 becomes midnight on February 1. A time alone lands on 1900-01-01,
// and a trailing Z is accepted without shifting the hour. Impossible dates, hour 24 and trailing
// characters give an empty result, not a guess.
TEST(RuntimeDateText, NormalizesEveryLiteralForm) {
    const Case cases[] = {
        {"2020-01-31", "2020-01-31 00:00:00.000"},
        {"2020-01-31 13:05:07.250", "2020-01-31 13:05:07.250"},
        {"2020-01-31 13:5:7", "2020-01-31 13:05:07.000"}, // the merge library's form
        {"2020-01-31 23:59", "2020-01-31 23:59:00.000"},
        {"2020-01-31T13:05:07", "2020-01-31 13:05:07.000"},
        {"2020-01-31T13:05:07.5Z", "2020-01-31 13:05:07.500"},
        {"2020-01-31 13:05:07.1234567", "2020-01-31 13:05:07.123"},
        {"2020-01-31 23:59:59.9999", "2020-02-01 00:00:00.000"},
        {"20200131", "2020-01-31 00:00:00.000"},
        {" 2020-01-31 ", "2020-01-31 00:00:00.000"},
        {"2000-01-01 00:00:00", "2000-01-01 00:00:00.000"},
        {"2020-02-29", "2020-02-29 00:00:00.000"},
        {"13:05", "1900-01-01 13:05:00.000"},
        {"2019-02-29", ""},
        {"2020-13-01", ""},
        {"2020-01-31 24:00:00", ""},
        {"2020-1-31x", ""},
        {"abc", ""},
        {"0000", ""},
        {"", ""},
    };
    // This calls the normalizer directly, without a connection, so a failure here points to the
    // parser and not to the SQL functions built around it.
    for (const Case& c : cases)
        EXPECT_EQ(tsql::normalizeDateText(QString::fromUtf8(c.input)), QString::fromUtf8(c.expected))
            << c.input;
}

TEST(RuntimeDateText, StoredFormRoundTripsThroughQDateTime) {
    // The 89 milliseconds check the padding: they must be written as .089, since .89 would read
    // back as 890.
    const QDateTime dt(QDate(2021, 3, 4), QTime(5, 6, 7, 89));
    EXPECT_EQ(tsql::toStoredDate(dt), "2021-03-04 05:06:07.089");
    EXPECT_EQ(tsql::fromStoredDate(QStringLiteral("2021-03-04 05:06:07.089")), dt);
    EXPECT_FALSE(tsql::fromStoredDate(QStringLiteral("nonsense")).isValid());
    // An invalid QDateTime becomes empty text, so no made-up date can reach a column.
    EXPECT_TRUE(tsql::toStoredDate(QDateTime()).isEmpty());
}

// DATEDIFF counts the unit boundaries crossed, not the time elapsed: 23:59 to 00:01 is one day,
// and 2019-11-15 to 2020-02-14 is three months although the third is not complete. DATEADD by
// months, quarters or years falls back to the last day of a shorter month, so January 31 plus one
// month is 2020-02-29.
TEST(RuntimeDateFunctions, DateAddDateDiffDatePartWithEveryUnitName) {
    // Short unit names are easy to mix up: m and mm are months, mi and n minutes, y and dy the day
    // of the year, yy the year. For weeks, January 1 to 31 crosses the Sundays 5, 12, 19 and 26,
    // hence 4. In dateadd a fractional amount is cut, so 1.9 days adds one.
    const Case cases[] = {
        {"tsql_datediff('day', '2020-01-31 23:59', '2020-02-01 00:01')", "1"},
        {"tsql_datediff('dd', '2020-02-01', '2020-01-31 23:59')", "-1"},
        {"tsql_datediff('year', '2019-12-31 23:59:59', '2020-01-01')", "1"},
        {"tsql_datediff('yy', '2019-01-01', '2019-12-31')", "0"},
        {"tsql_datediff('yyyy', '2010-06-01', '2020-01-01')", "10"},
        {"tsql_datediff('quarter', '2020-03-31', '2020-04-01')", "1"},
        {"tsql_datediff('qq', '2020-01-01', '2020-03-31')", "0"},
        {"tsql_datediff('month', '2020-01-31', '2020-02-01')", "1"},
        {"tsql_datediff('mm', '2019-11-15', '2020-02-14')", "3"},
        {"tsql_datediff('m', '2020-02-14', '2019-11-15')", "-3"},
        {"tsql_datediff('hour', '2020-01-01 10:59', '2020-01-01 11:00')", "1"},
        {"tsql_datediff('hh', '2020-01-01 10:00', '2020-01-02 10:00')", "24"},
        {"tsql_datediff('minute', '2020-01-01 10:00:59', '2020-01-01 10:01:00')", "1"},
        {"tsql_datediff('mi', '2020-01-01', '2020-01-02')", "1440"},
        {"tsql_datediff('n', '2020-01-01 00:00', '2020-01-01 00:30')", "30"},
        {"tsql_datediff('second', '2020-01-01 00:00:00.999', '2020-01-01 00:00:01.000')", "1"},
        {"tsql_datediff('ss', '2020-01-01', '2020-01-01 00:01')", "60"},
        {"tsql_datediff('s', '2020-01-01 00:00:01', '2020-01-01 00:00:00.500')", "-1"},
        {"tsql_datediff('ms', '2020-01-01 00:00:00.250', '2020-01-01 00:00:01')", "750"},
        // Weeks end on Saturday night: 2020-01-04 was a Saturday.
        {"tsql_datediff('week', '2020-01-04', '2020-01-05')", "1"},
        {"tsql_datediff('wk', '2020-01-05', '2020-01-11')", "0"},
        {"tsql_datediff('ww', '2020-01-01', '2020-01-31')", "4"},
        {"tsql_datediff('dy', '2020-01-01', '2020-03-01')", "60"},
        {"tsql_dateadd('day', 1, '2020-02-28')", "2020-02-29 00:00:00.000"},
        {"tsql_dateadd('d', -1, '2020-03-01 10:00')", "2020-02-29 10:00:00.000"},
        {"tsql_dateadd('month', 1, '2020-01-31')", "2020-02-29 00:00:00.000"},
        {"tsql_dateadd('m', -13, '2020-03-31')", "2019-02-28 00:00:00.000"},
        {"tsql_dateadd('yy', -1, '2020-02-29 12:00')", "2019-02-28 12:00:00.000"},
        {"tsql_dateadd('yyyy', 1, '2020-01-01')", "2021-01-01 00:00:00.000"},
        {"tsql_dateadd('q', 1, '2020-11-30')", "2021-02-28 00:00:00.000"},
        {"tsql_dateadd('wk', 2, '2020-01-01')", "2020-01-15 00:00:00.000"},
        {"tsql_dateadd('hh', 25, '2020-01-01')", "2020-01-02 01:00:00.000"},
        {"tsql_dateadd('n', 1, '2020-01-31 23:59')", "2020-02-01 00:00:00.000"},
        {"tsql_dateadd('s', -70, '2020-01-01 00:01:00')", "2019-12-31 23:59:50.000"},
        {"tsql_dateadd('ms', 1500, '2020-01-01')", "2020-01-01 00:00:01.500"},
        {"tsql_dateadd('dd', 1.9, '2020-01-01')", "2020-01-02 00:00:00.000"},
        {"tsql_dateadd('dd', NULL, '2020-01-01')", "NULL"},
        {"tsql_datepart('year', '2020-05-17 08:09:10.123')", "2020"},
        {"tsql_datepart('qq', '2020-05-17')", "2"},
        {"tsql_datepart('mm', '2020-05-17')", "5"},
        {"tsql_datepart('dy', '2020-03-01')", "61"},
        {"tsql_datepart('y', '2019-12-31')", "365"},
        {"tsql_datepart('dd', '2020-05-17')", "17"},
        {"tsql_datepart('dw', '2020-05-17')", "1"}, // a Sunday
        {"tsql_datepart('weekday', '2020-05-16')", "7"},
        {"tsql_datepart('wk', '2020-01-04')", "1"},
        {"tsql_datepart('ww', '2020-01-05')", "2"},
        {"tsql_datepart('hh', '2020-05-17 08:09:10.123')", "8"},
        {"tsql_datepart('mi', '2020-05-17 08:09:10.123')", "9"},
        {"tsql_datepart('ss', '2020-05-17 08:09:10.123')", "10"},
        {"tsql_datepart('ms', '2020-05-17 08:09:10.123')", "123"},
        {"tsql_year('2020-05-17')", "2020"},
        {"tsql_month('2020-05-17')", "5"},
        {"tsql_day('2020-05-17')", "17"},
        {"tsql_day(NULL)", "NULL"},
    };
    RuntimeDb db;
    // The same connection serves the whole table, and EXPECT lets the remaining rows run after a
    // mismatch.
    for (const Case& c : cases)
        EXPECT_EQ(shown(db.value(QStringLiteral("SELECT %1").arg(QString::fromUtf8(c.input)))),
                  QString::fromUtf8(c.expected))
            << c.input;
}

// Dates act as day counts from 1900-01-01, where 2020-01-31 is day 43859. Adding 1900-01-01 13:30
// adds 0.5625 of a day, which leaves the date alone and sets the time. FLOOR turns 43859.75 into
// 43859, and converting that back gives midnight of the same day.
TEST(RuntimeDateFunctions, DayArithmeticOnThe1900Base) {
    // What tsql_add does depends on both operands: a date and a number add days, two plain texts
    // are joined, and a number with numeric text is summed, so '2' and 3 give 5. NULL on one side
    // gives NULL.
    const Case cases[] = {
        {"tsql_add('2020-01-31 12:00:00.000', 1)", "2020-02-01 12:00:00.000"},
        {"tsql_add(0.5, '2020-01-31 00:00:00.000')", "2020-01-31 12:00:00.000"},
        // date + time of day on the 1900 base adds the time
        {"tsql_add('2020-01-31 00:00:00.000', '1900-01-01 13:30:00.000')", "2020-01-31 13:30:00.000"},
        {"tsql_add('a', 'b')", "ab"},
        {"tsql_add('a', NULL)", "NULL"},
        {"tsql_add(1, 2)", "3"},
        {"tsql_add(1, 2.5)", "3.5"},
        {"tsql_add('2', 3)", "5"},
        {"tsql_datetime(0)", "1900-01-01 00:00:00.000"},
        {"tsql_datetime(43859.75)", "2020-01-31 18:00:00.000"},
        {"tsql_datetime('2020-01-31 13:5:7')", "2020-01-31 13:05:07.000"},
        {"tsql_datetime(-1)", "1899-12-31 00:00:00.000"},
        {"tsql_date_to_float('2020-01-31 18:00')", "43859.75"},
        {"tsql_date_to_float('1900-01-01')", "0"},
        // CONVERT(datetime, FLOOR(CONVERT(float, d))) is the start of the day
        {"tsql_datetime(tsql_floor(tsql_date_to_float('2020-01-31 18:00')))", "2020-01-31 00:00:00.000"},
    };
    RuntimeDb db;
    for (const Case& c : cases)
        EXPECT_EQ(shown(db.value(QStringLiteral("SELECT %1").arg(QString::fromUtf8(c.input)))),
                  QString::fromUtf8(c.expected))
            << c.input;
}

TEST(RuntimeDateFunctions, ErrorsForUnknownUnitsAndNonDates) {
    RuntimeDb db;
    // The message quotes the unit as it was given and names the function, so the full text is
    // compared.
    EXPECT_EQ(db.error("SELECT tsql_dateadd('fortnight', 1, '2020-01-01')"),
              "'fortnight' is not a recognized dateadd option.");
    EXPECT_EQ(db.error("SELECT tsql_datediff('day', 'soon', '2020-01-01')"),
              "Conversion failed when converting date and/or time from character string.");
    // The text is neither a number nor a date and the other operand is a number, so neither
    // joining nor adding applies.
    EXPECT_FALSE(db.error("SELECT tsql_add('x', 1)").isEmpty());
    // The result would fall in year 11020, past 9999, the last year a T-SQL datetime can hold.
    EXPECT_FALSE(db.error("SELECT tsql_dateadd('year', 9000, '2020-01-01')").isEmpty());
}

TEST(RuntimeDateFunctions, GetDateAndNewIdForms) {
    RuntimeDb db;
    const QString now = db.text("SELECT tsql_getdate()");
    // Normalizing a value already in stored form must change nothing, so this equality proves that
    // getdate returns exactly that form.
    EXPECT_EQ(tsql::normalizeDateText(now), now);
    // The five seconds allow for a slow machine. They are still far less than a time zone offset,
    // so returning UTC in place of local time fails wherever the two differ.
    EXPECT_LT(qAbs(tsql::fromStoredDate(now).msecsTo(QDateTime::currentDateTime())), 5000);
    // Upper-case hex digits with the marks of a random UUID: the third group starts with 4 and the
    // fourth with 8, 9, A or B.
    const QRegularExpression guid(
        QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"));
    const QString a = db.text("SELECT tsql_newid()"), b = db.text("SELECT tsql_newid()");
    EXPECT_TRUE(guid.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, b);
    // A GUID has 36 characters, four of them hyphens, which leaves 32.
    EXPECT_EQ(db.value("SELECT length(replace(tsql_newid(), '-', ''))").toInt(), 32);
    // Per row, not once per statement.
    db.exec("CREATE TABLE t(x)");
    db.exec("INSERT INTO t VALUES (1), (2), (3)");
    // If the call were treated as a constant and evaluated once for the statement, the distinct
    // count would be 1.
    EXPECT_EQ(db.value("SELECT count(DISTINCT tsql_newid()) FROM t").toInt(), 3);
}

// Two rules are tested together: all rows of one execution see the same time, and the next
// execution of the same prepared statement sees a new one. A time cached for the life of the
// statement would break the second rule.
TEST(RuntimeDateFunctions, GetDateIsOneValuePerExecutionOfAStatement) {
    RuntimeDb db;
    db.exec("CREATE TABLE t(x)");
    // Twenty thousand rows make the scan long enough for a clock read per row to cross a
    // millisecond and show up as several distinct values.
    db.exec("WITH RECURSIVE c(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM c WHERE n < 20000) INSERT INTO t "
            "SELECT n FROM c");
    // The raw API is used because value() prepares and finalizes a statement on each call, while
    // this test has to step one statement twice.
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.handle(),
                                 "SELECT count(DISTINCT tsql_getdate()), max(tsql_getdate()) FROM t", -1, &st,
                                 nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    // The text is copied into a QString now, as SQLite's column pointer is no longer valid after
    // the reset below.
    const QString first = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    // Reset rewinds the statement without preparing it again, so the next step starts a new
    // execution.
    sqlite3_reset(st);
    // Stored times resolve to one millisecond; without a pause both runs could fall in the same
    // one and compare equal.
    QThread::msleep(5);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_NE(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1))), first)
        << "a prepared statement run again must see the new time";
    // This must come before db is destroyed, because sqlite3_close() refuses to close a connection
    // that still has open statements.
    sqlite3_finalize(st);
}

} // namespace
