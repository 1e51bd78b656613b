// Values SQL Server refuses: the error number each case raises, and that the
// failing statement changed nothing; what it converts silently, it converts.
#include "exec_fixture.h"

using namespace exectest;

namespace {

// The number alone decides a case; the server's message is only printed beside the SQL when the
// numbers differ.
struct Refused {
    const char* sql;
    int number;
};

// The text is what QVariant::toString gives for the value, so a bare datetime is written
// 2024-02-29T00:00:00.000, while one converted with style 121 has a space in place of the T.
struct Answered {
    const char* sql;
    const char* value; // the first column of the first row as text, "NULL" for NULL
};

class StrictValuesTest : public ExecTest {
protected:
    // The cases lean on the values of row 10: 'keep' fills four of the five places in vc, so
    // adding 'xy' is one character too many; i = 7 makes i * 1000000000 overflow an int and i - 7
    // a zero divisor. Ids 1 and 2 stay free for the inserts.
    void SetUp() override {
        ExecTest::SetUp();
        // Only id is NOT NULL, so a case can name id and the one column it tests, and no other
        // column can cause the error.
        run(QStringLiteral(
            "CREATE TABLE V (id int NOT NULL PRIMARY KEY, vc varchar(5), nc nvarchar(3), ch char(4), "
            "ti tinyint, si smallint, i int, bi bigint, b bit, d decimal(5,2), m money, f float, "
            "dt datetime, dd date, g uniqueidentifier)"));
        // A batch of its own: the INSERT is translated knowing the table's column types.
        run(QStringLiteral("INSERT INTO V (id, vc, i, dt) VALUES (10, 'keep', 7, '2020-01-31')"));
    }
    // The table as one text, to show that a refused statement left it alone.
    QString contents() {
        // Row 10 reads "10:keep:7:2020-01-31 00:00:00.000". ISNULL is needed because + with a NULL
        // operand gives NULL and would blank the whole row. Only id, vc, i and dt are shown: an
        // extra row is noticed by its id, but a case that updates another column needs that column
        // added here.
        return column(
            QStringLiteral("SELECT CAST(id AS varchar(10)) + ':' + ISNULL(vc, '-') + ':' + ISNULL(CAST(i AS "
                           "varchar(10)), '-') "
                           "+ ':' + ISNULL(CONVERT(varchar(23), dt, 121), '-') FROM V ORDER BY id"));
    }
    // Runs every case even after a failure, since EXPECT does not stop the loop. All cases share
    // one table, so a statement that did leave a row behind also fails the cases after it.
    void expectRefused(const Refused* cases, size_t n) {
        // Taken once, before the first case, so each statement is held against the same starting
        // state and not against what the case before it left.
        const QString before = contents();
        for (size_t k = 0; k < n; ++k) {
            QString message;
            // The SQL holds letters outside ASCII, such as N'čřžš', so it has to be decoded as
            // UTF-8 for its length to be counted in characters.
            EXPECT_EQ(errorOf(QString::fromUtf8(cases[k].sql), &message), cases[k].number)
                << cases[k].sql << " / " << message.toStdString();
            EXPECT_EQ(contents(), before) << cases[k].sql;
        }
    }
    // Compares the first value of each query with the expected text. The table is not checked
    // here, so a batch that writes would be seen by the cases after it.
    void expectAnswered(const Answered* cases, size_t n) {
        for (size_t k = 0; k < n; ++k) {
            QString text;
            try {
                const QVariant v = scalar(QString::fromUtf8(cases[k].sql));
                // A NULL gets a word of its own because toString would turn it into an empty
                // string, the same as a real empty text.
                text = v.isNull() ? QStringLiteral("NULL") : v.toString();
            } catch (const sqlclient::SqlError& e) {
                // An unexpected error becomes the text to compare, so the mismatch shows its
                // number and message and the remaining cases still run.
                text = QStringLiteral("error %1: %2").arg(e.number()).arg(e.message());
            }
            EXPECT_EQ(text, QString::fromUtf8(cases[k].value)) << cases[k].sql;
        }
    }
};

} // namespace

// Besides plain literals, the values come from INSERT ... SELECT, a variable and expressions over
// the row, where the length or content is known only when the statement runs. In the two-row
// INSERT the first row fits, yet it must not stay either.
TEST_F(StrictValuesTest, ColumnsRefuseValuesThatDoNotFit) {
    // A decimal(5,2) keeps three digits before the point, so 999.99 is its limit and 1000 already
    // gives 8115. For datetime, text with the form of a date but an impossible or too early value
    // gives 242 and unreadable text 241; 1752-12-31 is one day before the type begins. The date
    // type answers 241 for an impossible day too. Text that is no number gives 245 for int and
    // bit, 8114 for decimal and float, and 235 for money.
    const Refused cases[] = {
        {"INSERT INTO V (id, vc) VALUES (1, 'abcdef')", 8152},
        {"INSERT INTO V (id, vc) VALUES (1, 'ok'), (2, 'too long')", 8152},
        {"INSERT INTO V (id, nc) VALUES (1, N'čřžš')", 8152},
        {"INSERT INTO V (id, ch) VALUES (1, 'abcde')", 8152},
        {"UPDATE V SET vc = vc + 'xy' WHERE id = 10", 8152},
        {"UPDATE V SET vc = 'abcdefgh' WHERE id = 10", 8152},
        {"INSERT INTO V (id, vc) SELECT 1, 'abcdef'", 8152},
        {"DECLARE @s varchar(20) SET @s = 'abcdefgh' INSERT INTO V (id, vc) VALUES (1, @s)", 8152},
        {"INSERT INTO V (id, ti) VALUES (1, 256)", 8115},
        {"INSERT INTO V (id, ti) VALUES (1, -1)", 8115},
        {"INSERT INTO V (id, si) VALUES (1, 40000)", 8115},
        {"INSERT INTO V (id, i) VALUES (1, 3000000000)", 8115},
        {"UPDATE V SET i = i * 1000000000 WHERE id = 10", 8115},
        {"INSERT INTO V (id, d) VALUES (1, 1234.5)", 8115},
        {"INSERT INTO V (id, d) VALUES (1, 1000)", 8115},
        {"INSERT INTO V (id, i) VALUES (1, 'abc')", 245},
        {"INSERT INTO V (id, i) VALUES (1, '1.5')", 245},
        {"INSERT INTO V (id, b) VALUES (1, 'maybe')", 245},
        {"INSERT INTO V (id, d) VALUES (1, 'x')", 8114},
        {"INSERT INTO V (id, f) VALUES (1, 'x')", 8114},
        {"INSERT INTO V (id, m) VALUES (1, 'x')", 235},
        {"INSERT INTO V (id, dt) VALUES (1, '2024-02-30')", 242},
        {"INSERT INTO V (id, dt) VALUES (1, '2023-02-29 10:00')", 242},
        {"INSERT INTO V (id, dt) VALUES (1, '2024-13-01')", 242},
        {"INSERT INTO V (id, dt) VALUES (1, '2024-01-01 25:00')", 242},
        {"INSERT INTO V (id, dt) VALUES (1, 'tomorrow')", 241},
        {"INSERT INTO V (id, dt) VALUES (1, '1752-12-31')", 242},
        {"INSERT INTO V (id, dd) VALUES (1, '2024-02-30')", 241},
        {"UPDATE V SET dt = '2024-02-30' WHERE id = 10", 242},
        {"UPDATE V SET dt = 'x' + vc WHERE id = 10", 241},
        {"INSERT INTO V (id, g) VALUES (1, 'ABC')", 8169},
        {"INSERT INTO V (id, g) VALUES (1, '6F9619FF8B86D011B42D00C04FC964FF')", 8169},
    };
    expectRefused(cases, std::size(cases));
}

TEST_F(StrictValuesTest, ColumnsTakeWhatTheServerConverts) {
    // The six characters of 'abc   ' go into varchar(5) because only a space is lost; a lost
    // letter would be error 8152. Any nonzero number becomes bit 1, an empty string becomes the
    // datetime 1900-01-01, and the braces around the uniqueidentifier are dropped.
    run(QStringLiteral("INSERT INTO V (id, vc, ch, ti, i, b, d, m, dt, g) VALUES (1, 'abc   ', 'ab', 255, '  "
                       "42 ', 5, 1.005, "
                       "12.34567, '', '{6F9619FF-8B86-D011-B42D-00C04FC964FF}') "
                       "INSERT INTO V (id, i, d, b) VALUES (2, 2.9, '12.5', 'true')"));
    // DATALENGTH counts trailing spaces and so shows the cut to 5, while LEN ignores them and
    // gives 2 for the padded char(4). Decimal and money round, 1.005 to 1.01 and 12.34567 to
    // 12.3457, but a fraction going into an int is cut off, 2.9 to 2.
    const Answered cases[] = {
        {"SELECT DATALENGTH(vc) FROM V WHERE id = 1", "5"},
        {"SELECT LEN(ch) FROM V WHERE id = 1", "2"},
        {"SELECT ti FROM V WHERE id = 1", "255"},
        {"SELECT i FROM V WHERE id = 1", "42"},
        {"SELECT CAST(b AS int) FROM V WHERE id = 1", "1"},
        {"SELECT d FROM V WHERE id = 1", "1.01"},
        {"SELECT m FROM V WHERE id = 1", "12.3457"},
        {"SELECT CONVERT(varchar(23), dt, 121) FROM V WHERE id = 1", "1900-01-01 00:00:00.000"},
        {"SELECT g FROM V WHERE id = 1", "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {"SELECT i FROM V WHERE id = 2", "2"},
        {"SELECT d FROM V WHERE id = 2", "12.5"},
        {"SELECT CAST(b AS int) FROM V WHERE id = 2", "1"},
    };
    expectAnswered(cases, std::size(cases));
}

// The same numbers must come from CAST, CONVERT, arithmetic, comparisons and variable assignments,
// with no column being written. The contents check then shows that reading left row 10 as it was.
TEST_F(StrictValuesTest, ConversionsRaiseSqlServersNumbers) {
    // The number depends on the target type: 1 + 'a' converts to int and gives 245, a float + 'c'
    // gives 8114. Arithmetic keeps its operands' type, so tinyint 200 + 100 = 300 passes the limit
    // of 255, and 65536 * 65536 = 4294967296 passes that of int. An impossible day read with style
    // 104 gives 241, where the year-first form gives 242.
    const Refused cases[] = {
        {"SELECT CAST('2024-02-30' AS datetime)", 242},
        {"SELECT CONVERT(datetime, '2024-02-30 10:00:00.000')", 242},
        {"SELECT CAST('1600-01-01' AS datetime)", 242},
        {"SELECT CAST('2080-01-01' AS smalldatetime)", 242},
        {"SELECT CAST('2024-02-30' AS date)", 241},
        {"SELECT CONVERT(datetime, 'abc')", 241},
        {"SELECT CAST('25:00' AS time)", 241},
        {"SELECT CONVERT(datetime, '31.02.2020', 104)", 241},
        {"SELECT COUNT(*) FROM V WHERE dt = '2024-02-30'", 242},
        {"SELECT COUNT(*) FROM V WHERE dt > 'soon'", 241},
        {"DECLARE @s varchar(20) SET @s = '2024-02-30' SELECT COUNT(*) FROM V WHERE dt = @s", 242},
        {"SELECT COUNT(*) FROM V WHERE dt = vc", 241},
        {"SELECT DATEADD(day, 1, '2024-02-30')", 242},
        {"SELECT CAST('abc' AS int)", 245},
        {"SELECT CONVERT(int, '12.5')", 245},
        {"SELECT CAST('x' AS bit)", 245},
        {"SELECT 1 + 'a'", 245},
        {"SELECT 2 * 'b'", 245},
        {"SELECT COUNT(*) FROM V WHERE i = 'seven'", 245},
        {"SELECT CAST(1.5 AS float) + 'c'", 8114},
        {"SELECT CAST('x' AS decimal(5,2))", 8114},
        {"SELECT CAST('x' AS float)", 8114},
        {"SELECT CAST(300 AS tinyint)", 8115},
        {"SELECT CAST(-1 AS tinyint)", 8115},
        {"SELECT CAST(40000 AS smallint)", 8115},
        {"SELECT CAST(3000000000 AS int)", 8115},
        {"SELECT CAST(2.5E10 AS int)", 8115},
        {"SELECT CAST(123.456 AS decimal(4,2))", 8115},
        {"SELECT 2147483647 + 1", 8115},
        {"SELECT -2147483647 - 2", 8115},
        {"SELECT 65536 * 65536", 8115},
        {"SELECT CAST(200 AS tinyint) + CAST(100 AS tinyint)", 8115},
        {"SELECT CAST(9223372036854775807 AS bigint) + 1", 8115},
        {"SELECT i * 1000000000 FROM V", 8115},
        {"SELECT 1 / 0", 8134},
        {"SELECT 1.5 / 0", 8134},
        {"SELECT 7 % 0", 8134},
        {"SELECT CAST(2.5 AS float) / 0", 8134},
        {"SELECT i / (i - 7) FROM V", 8134},
        {"SELECT CAST('ABC' AS uniqueidentifier)", 8169},
        {"DECLARE @i int SET @i = 'abc'", 245},
        {"DECLARE @t tinyint SET @t = 300", 8115},
        {"DECLARE @n decimal(3,1) SET @n = 123.4", 8115},
        {"DECLARE @f float SET @f = 'x'", 8114},
        {"DECLARE @d datetime SET @d = '2024-02-30'", 242},
        {"DECLARE @d datetime SELECT @d = vc FROM V", 241},
        {"DECLARE @b bit SET @b = 'maybe'", 245},
        {"DECLARE @g uniqueidentifier SET @g = 'nope'", 8169},
        {"SELECT DATEADD(dy2, 1, dt) FROM V", 155},
    };
    expectRefused(cases, std::size(cases));
}

TEST_F(StrictValuesTest, VariablesAndCastCutTextSilently) {
    // The cut counts characters, not bytes: N'čřž' becomes 'čř'. Casting to int and integer
    // division both drop the fraction toward zero, so -2.9 gives -2 and -7 / 2 gives -3.
    // 2147483647 + 1 would overflow as int, but 2147483648 is too large for an int literal and is
    // numeric from the start, so adding 1 to it works.
    const Answered cases[] = {
        {"DECLARE @v varchar(3) SET @v = 'abcdef' SELECT @v", "abc"},
        {"SELECT CAST('abcdef' AS varchar(3))", "abc"},
        {"SELECT CONVERT(nvarchar(2), N'čřž')", "čř"},
        {"SELECT CAST('' AS datetime)", "1900-01-01T00:00:00.000"},
        {"SELECT CAST(2.9 AS int)", "2"},
        {"SELECT CAST(-2.9 AS int)", "-2"},
        {"SELECT CAST(' 42 ' AS int)", "42"},
        {"SELECT CAST(255 AS tinyint)", "255"},
        {"SELECT 2147483647 + 0", "2147483647"},
        {"SELECT CAST(2147483647 AS bigint) + 1", "2147483648"},
        {"SELECT 2147483648 + 1", "2147483649"},
        {"SELECT 7 / 2", "3"},
        {"SELECT -7 / 2", "-3"},
        {"SELECT 7 % 3", "1"},
        {"SELECT CAST(12.345 AS decimal(4,2))", "12.35"},
        {"SELECT CAST('2024-02-29' AS datetime)", "2024-02-29T00:00:00.000"},
        {"DECLARE @s varchar(30) SET @s = '2020-01-31 00:00' SELECT COUNT(*) FROM V WHERE dt = @s", "1"},
        {"SELECT CONVERT(varchar(8), CAST('2020-01-31 10:30' AS time), 108)", "10:30:00"},
        {"SELECT CAST('6f9619ff-8b86-d011-b42d-00c04fc964ff' AS uniqueidentifier)",
         "6f9619ff-8b86-d011-b42d-00c04fc964ff"},
    };
    expectAnswered(cases, std::size(cases));
}

// The number reaches the client on every road: a batch, and a cursor that meets
// the bad value when it reads (or reads ahead to) that row.
TEST_F(StrictValuesTest, CursorsRaiseTheNumberOfTheRowTheyRead) {
    // The id < 5 filter keeps row 10 out, as 'keep' would not convert either. In id order '12'
    // converts first and 'x' is the value that must fail.
    run(QStringLiteral("INSERT INTO V (id, vc) VALUES (1, '12'), (2, 'x')"));
    // Stays 0 when nothing is thrown, so a cursor that reads to its end without an error fails the
    // check below.
    int number = 0;
    QString message;
    // Opening stands inside the try as well, because a cursor that reads ahead may meet the bad
    // row before the first fetch.
    try {
        auto cursor =
            db->openCursor(QStringLiteral("SELECT CAST(vc AS int) FROM V WHERE id < 5 ORDER BY id"));
        QVector<QVariant> row;
        while (cursor->fetch(row)) {
        }
    } catch (const sqlclient::SqlError& e) {
        number = e.number();
        message = e.message();
    }
    EXPECT_EQ(number, 245);
    // The message must quote the value of the failing row, 'x', and name both the source and the
    // target type.
    EXPECT_EQ(message,
              QStringLiteral("Conversion failed when converting the varchar value 'x' to data type int."));
}
