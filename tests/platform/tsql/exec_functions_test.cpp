// String, math, calendar and logical built-ins with SQL Server's documented
// results at their edges: one table of (statement, first value or error number)
// per family.
#include "exec_fixture.h"

using namespace exectest;

namespace {

// One line of a table: a statement run by itself and the single text its answer is compared with.
struct Case {
    const char* sql;
    // A string result that itself reads NULL could not be told from a real null here, so keep such
    // values out of the tables.
    const char* expected; // the first value as text, "NULL", or "error N"
};

// Adds one way of comparing to the shared fixture: only the first value of a statement counts, so
// a row that needs several columns or rows checked does not fit these tables.
class FunctionsTest : public ExecTest {
protected:
    // Hands the table to expectAnswers together with a function that runs one statement and puts
    // its value into words. That function never produces the "error N" texts, so those rows rest
    // on the failure raised while the statement runs. The array arrives as a bare pointer, so n
    // must be its true element count.
    void expectAll(const Case* cases, size_t n) {
        expectAnswers(cases, n, [this](const QString& sql) {
            const QVariant v = scalar(sql);
            // The null test has to come first, because toString() of a null variant is an empty
            // string. The tables keep the two apart: REPLICATE('ab', 0) gives an empty text,
            // REPLICATE('ab', -1) gives NULL.
            return v.isNull() ? QStringLiteral("NULL") : v.toString();
        });
    }
};

} // namespace

// Positions count from 1. STUFF('abcdef', 2, 3, 'XYZ') removes bcd and puts XYZ there; a length
// past the end is cut to the end, a NULL replacement only deletes, but a start outside the text or
// a negative length makes the whole result NULL. LENGTH, SUBSTR and IFNULL exist in SQLite and
// MAX(1, 2) is valid there, so their rows make sure that SQLite's own functions do not show
// through.
TEST_F(FunctionsTest, Strings) {
    // STR pads on the left to a width of 10 unless told otherwise, so 123 gets seven blanks. When
    // the width is short, decimals go first: 12345.6 in 6 places with 2 decimals becomes 12346
    // with one blank. When even the whole part does not fit, the field is filled with asterisks,
    // as for 1234567 in 5 places.
    const Case cases[] = {
        {"SELECT STUFF('abcdef', 2, 3, 'XYZ')", "aXYZef"},
        {"SELECT STUFF('abcdef', 2, 0, 'XY')", "aXYbcdef"},
        {"SELECT STUFF('abcdef', 5, 10, 'X')", "abcdX"},
        {"SELECT STUFF('abcdef', 2, 3, NULL)", "aef"},
        {"SELECT STUFF('abc', 0, 1, 'X')", "NULL"},
        {"SELECT STUFF('abc', 4, 1, 'X')", "NULL"},
        {"SELECT STUFF('abc', 1, -1, 'X')", "NULL"},
        {"SELECT CONCAT('a', NULL, 'b', 1, 2.50)", "ab12.50"},
        {"SELECT CONCAT(NULL, NULL)", ""},
        {"SELECT CONCAT('x', CAST('2020-01-31 13:05' AS datetime))", "xJan 31 2020  1:05PM"},
        {"SELECT CONCAT('a')", "error 189"},
        {"SELECT STR(123.456)", "       123"},
        {"SELECT STR(123.456, 8, 2)", "  123.46"},
        {"SELECT STR(-2.5, 3)", " -3"},
        {"SELECT STR(12345.6, 6, 2)", " 12346"},
        {"SELECT STR(1234567, 5)", "*****"},
        {"SELECT STR(1.5, 0)", "NULL"},
        {"SELECT REPLICATE('ab', 3)", "ababab"},
        {"SELECT REPLICATE('ab', 0)", ""},
        {"SELECT REPLICATE('ab', -1)", "NULL"},
        {"SELECT '[' + SPACE(3) + ']'", "[   ]"},
        {"SELECT SPACE(-1)", "NULL"},
        {"SELECT QUOTENAME('a]b')", "[a]]b]"},
        {"SELECT QUOTENAME('it''s', '''')", "'it''s'"},
        {"SELECT QUOTENAME('x', '(')", "(x)"},
        {"SELECT QUOTENAME('x', 'z')", "NULL"},
        {"SELECT QUOTENAME(REPLICATE('a', 129))", "NULL"},
        {"SELECT PATINDEX('%ter%', 'interesting')", "3"},
        {"SELECT PATINDEX('%[0-9]%', 'abc4d')", "4"},
        {"SELECT PATINDEX('in%', 'interesting')", "1"},
        {"SELECT PATINDEX('te%', 'interesting')", "0"},
        {"SELECT PATINDEX('%ING', 'interesting')", "9"},
        {"SELECT PATINDEX('%x%', NULL)", "NULL"},
        {"SELECT REVERSE('abč')", "čba"},
        {"SELECT CHAR(65)", "A"},
        {"SELECT CHAR(256)", "NULL"},
        {"SELECT NCHAR(269)", "č"},
        {"SELECT ASCII('Abc')", "65"},
        {"SELECT ASCII('')", "NULL"},
        {"SELECT UNICODE(N'čx')", "269"},
        {"SELECT LENGTH('abc')", "error 195"},
        {"SELECT SUBSTR('abc', 1, 1)", "error 195"},
        {"SELECT IFNULL(NULL, 1)", "error 195"},
        {"SELECT MAX(1, 2)", "error 174"},
    };
    // std::size needs the array itself, not a pointer, and so counts added rows without further
    // change.
    expectAll(cases, std::size(cases));
}

// The type of the first argument decides the result type: POWER(2, -1) is 0 as an int, POWER(2.0,
// -1) is 0.5, and POWER(2, 31) is 2147483648, one more than an int holds, hence 8115. Float
// results with long fractions are wrapped in ROUND so that their text does not hang on the last
// digits.
TEST_F(FunctionsTest, Numbers) {
    // A third ROUND argument other than 0 cuts instead of rounding, so 123.4567 gives 123.45, not
    // 123.46. The TRY_ forms turn a failed conversion into NULL: '12345' needs five whole digits
    // where decimal(5,2) leaves three. Losing decimals or the tail of a varchar is no failure, so
    // '123.456' becomes 123.46 and 'abcdef' becomes abc.
    const Case cases[] = {
        {"SELECT SIGN(-5)", "-1"},
        {"SELECT SIGN(0)", "0"},
        {"SELECT SIGN(2.5)", "1"},
        {"SELECT SIGN(NULL)", "NULL"},
        {"SELECT POWER(2, 10)", "1024"},
        {"SELECT POWER(2, -1)", "0"},
        {"SELECT POWER(2.0, -1)", "0.5"},
        {"SELECT ROUND(POWER(CAST(2 AS float), 0.5), 4)", "1.4142"},
        {"SELECT POWER(2, 31)", "error 8115"},
        {"SELECT SQRT(16)", "4"},
        {"SELECT SQRT(-1)", "error 3623"},
        {"SELECT ROUND(LOG(EXP(2)), 6)", "2"},
        {"SELECT ROUND(LOG(8, 2), 6)", "3"},
        {"SELECT LOG(0)", "error 3623"},
        {"SELECT LOG10(1000)", "3"},
        {"SELECT ROUND(PI(), 4)", "3.1416"},
        {"SELECT ROUND(123.4567, 2, 1)", "123.45"},
        {"SELECT ROUND(-123.4567, 2, 1)", "-123.45"},
        {"SELECT ROUND(123.4567, -2)", "100"},
        {"SELECT ISNUMERIC('12.5')", "1"},
        {"SELECT ISNUMERIC(' -1,000 ')", "1"},
        {"SELECT ISNUMERIC('$12')", "1"},
        {"SELECT ISNUMERIC('1e5')", "1"},
        {"SELECT ISNUMERIC('+')", "1"},
        {"SELECT ISNUMERIC('abc')", "0"},
        {"SELECT ISNUMERIC('')", "0"},
        {"SELECT ISNUMERIC(NULL)", "0"},
        {"SELECT ISNUMERIC(5)", "1"},
        {"SELECT IIF(1 > 2, 'yes', 'no')", "no"},
        {"SELECT IIF(NULL = 1, 'yes', 'no')", "no"},
        {"SELECT IIF(1 = 1, 1)", "error 174"},
        {"SELECT CHOOSE(2, 'a', 'b', 'c')", "b"},
        {"SELECT CHOOSE(2.9, 'a', 'b', 'c')", "b"},
        {"SELECT CHOOSE(4, 'a', 'b', 'c')", "NULL"},
        {"SELECT CHOOSE(0, 'a', 'b')", "NULL"},
        {"SELECT NULLIF(1, 1)", "NULL"},
        {"SELECT NULLIF('a', 'b')", "a"},
        {"SELECT TRY_CAST('12' AS int)", "12"},
        {"SELECT TRY_CAST('12.5' AS int)", "NULL"},
        {"SELECT TRY_CAST(300 AS tinyint)", "NULL"},
        {"SELECT TRY_CONVERT(decimal(5,2), '123.456')", "123.46"},
        {"SELECT TRY_CONVERT(decimal(5,2), '12345')", "NULL"},
        {"SELECT TRY_CONVERT(datetime, '2024-02-30')", "NULL"},
        {"SELECT TRY_CONVERT(datetime, '31.01.2020', 104)", "2020-01-31T00:00:00.000"},
        {"SELECT TRY_CONVERT(varchar(3), 'abcdef')", "abc"},
        {"SELECT TRY_CAST(NULL AS int)", "NULL"},
    };
    expectAll(cases, std::size(cases));
}

// 2020-02-02 is a Sunday: weekday 1 while weeks start on Sunday (DATEFIRST 7), weekday 7 once they
// start on Monday (DATEFIRST 1). Week numbers move as well. 2020-01-05, also a Sunday, still
// closes week 1 with DATEFIRST 1 but opens week 2 with DATEFIRST 7.
TEST_F(FunctionsTest, Calendar) {
    // Order matters: rows that rely on the default DATEFIRST or DATEFORMAT stand above the first
    // row that sets it, and later rows set what they need themselves. Put a new row that needs a
    // default above the SET rows too, so that it holds even if a setting outlasts its statement.
    const Case cases[] = {
        {"SELECT ISDATE('2024-02-29')", "1"},
        {"SELECT ISDATE('2023-02-29')", "0"},
        {"SELECT ISDATE('1600-01-01')", "0"},
        {"SELECT ISDATE('01/31/2020')", "1"},
        {"SELECT ISDATE('hello')", "0"},
        {"SELECT ISDATE(NULL)", "0"},
        {"SELECT DATENAME(month, '2020-01-31')", "January"},
        {"SELECT DATENAME(weekday, '2020-01-31')", "Friday"},
        {"SELECT DATENAME(dw, '2020-02-02')", "Sunday"},
        {"SELECT DATENAME(year, '2020-01-31')", "2020"},
        {"SELECT DATENAME(dayofyear, '2020-02-01')", "32"},
        {"SELECT DATENAME(xx, '2020-01-31')", "error 155"},
        {"SELECT EOMONTH('2024-02-10')", "2024-02-29T00:00:00.000"},
        {"SELECT EOMONTH('2023-12-31 10:00', 2)", "2024-02-29T00:00:00.000"},
        {"SELECT EOMONTH('2024-03-31', -1)", "2024-02-29T00:00:00.000"},
        {"SELECT DATEFROMPARTS(2024, 2, 29)", "2024-02-29T00:00:00.000"},
        {"SELECT DATEFROMPARTS(2023, 2, 29)", "error 289"},
        {"SELECT DATEFROMPARTS(2023, NULL, 1)", "NULL"},
        {"SELECT @@DATEFIRST", "7"},
        {"SELECT DATEPART(weekday, '2020-02-02')", "1"},
        {"SET DATEFIRST 1 SELECT @@DATEFIRST", "1"},
        {"SET DATEFIRST 1 SELECT DATEPART(weekday, '2020-02-02')", "7"},
        {"SET DATEFIRST 1 SELECT DATEPART(weekday, '2020-02-03')", "1"},
        {"SET DATEFIRST 1 SELECT DATEPART(week, '2020-01-05')", "1"},
        {"SET DATEFIRST 7 SELECT DATEPART(week, '2020-01-05')", "2"},
        {"SET DATEFIRST 8", "error 50000"},
        {"SELECT CAST('02/03/2020' AS datetime)", "2020-02-03T00:00:00.000"},
        {"SET DATEFORMAT dmy SELECT CAST('02/03/2020' AS datetime)", "2020-03-02T00:00:00.000"},
        {"SET DATEFORMAT dmy SELECT CAST('31.01.20 10:30' AS datetime)", "2020-01-31T10:30:00.000"},
        {"SET DATEFORMAT dmy SELECT CAST('31/02/2020' AS datetime)", "error 242"},
        {"SET DATEFORMAT ymd SELECT CAST('2020/01/31' AS datetime)", "2020-01-31T00:00:00.000"},
        {"SET DATEFORMAT mdy SELECT DATEADD(day, 1, '12/31/2019')", "2020-01-01T00:00:00.000"},
    };
    expectAll(cases, std::size(cases));
}
