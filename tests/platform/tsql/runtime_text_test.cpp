// String functions, the KV_CI collation and compareCi against SQL Server's results.
#include "runtime_fixture.h"
#include <QRegularExpression>

using tsqltest::RuntimeDb;
using tsqltest::shown;

namespace {

// A SQL expression or comparison and the text that shown() gives for it; the collation test also
// uses it for results of 1 and 0.
struct Case {
    const char* expr;
    const char* expected; // "NULL" for SQL NULL
};

// Lengths and positions count characters, not UTF-8 bytes: 'čaj' has length 3 although it takes
// four bytes. LEN ignores trailing blanks but counts leading ones, while RIGHT keeps trailing
// blanks.
TEST(RuntimeText, FunctionsGiveSqlServerResults) {
    // A substring start below 1 uses up part of the length: start 0 with length 3 covers positions
    // 0 to 2 and gives 'ab', and start -1 gives only 'a'. Searching and replacing ignore case. An
    // empty search text is found at 0 and replaces nothing.
    const Case cases[] = {
        {"tsql_len('ab  ')", "2"},
        {"tsql_len('  ab')", "4"},
        {"tsql_len('')", "0"},
        {"tsql_len('čaj')", "3"},
        {"tsql_len(12345)", "5"},
        {"tsql_len(NULL)", "NULL"},
        {"tsql_left('abcdef', 3)", "abc"},
        {"tsql_left('ab', 5)", "ab"},
        {"tsql_left('žluť', 2)", "žl"},
        {"tsql_right('abcdef', 2)", "ef"},
        {"tsql_right('ab  ', 2)", "  "},
        {"tsql_right('žluťoučký', 3)", "čký"},
        {"tsql_substring('abcdef', 2, 3)", "bcd"},
        {"tsql_substring('abcdef', 0, 3)", "ab"},
        {"tsql_substring('abcdef', -1, 3)", "a"},
        {"tsql_substring('abcdef', 5, 10)", "ef"},
        {"tsql_substring('abcdef', 9, 2)", ""},
        {"tsql_substring('příliš', 2, 3)", "říl"},
        {"tsql_charindex('cd', 'abcdef')", "3"},
        {"tsql_charindex('CD', 'abcdef')", "3"},
        {"tsql_charindex('x', 'abcdef')", "0"},
        {"tsql_charindex('a', 'abcabc', 2)", "4"},
        {"tsql_charindex('a', 'abcabc', 0)", "1"},
        {"tsql_charindex('', 'abc')", "0"},
        {"tsql_charindex('Č', 'abčd')", "3"},
        {"tsql_charindex(NULL, 'abc')", "NULL"},
        {"tsql_upper('abc-čřž')", "ABC-ČŘŽ"},
        {"tsql_lower('ABC-ČŘŽ')", "abc-čřž"},
        {"tsql_upper('abc')", "ABC"},
        {"tsql_ltrim('  a b ')", "a b "},
        {"tsql_rtrim('  a b  ')", "  a b"},
        {"tsql_replace('aXbxc', 'x', '-')", "a-b-c"},
        {"tsql_replace('ČaČa', 'č', 'c')", "caca"},
        {"tsql_replace('abc', '', 'z')", "abc"},
        {"tsql_replace('abc', 'b', NULL)", "NULL"},
        {"tsql_concat('a', 'b')", "ab"},
        {"tsql_concat('a', NULL)", "NULL"},
        {"tsql_concat('n', 5)", "n5"},
    };
    RuntimeDb db;
    for (const Case& c : cases)
        EXPECT_EQ(shown(db.value(QStringLiteral("SELECT %1").arg(QString::fromUtf8(c.expr)))),
                  QString::fromUtf8(c.expected))
            << c.expr;
}

// A negative length is an error, whereas a length past the end of the text just returns what is
// there.
TEST(RuntimeText, NegativeLengthsAreErrors) {
    RuntimeDb db;
    EXPECT_EQ(db.error("SELECT tsql_left('abc', -1)"),
              "Invalid length parameter passed to the left function.");
    EXPECT_FALSE(db.error("SELECT tsql_right('abc', -1)").isEmpty());
    EXPECT_FALSE(db.error("SELECT tsql_substring('abc', 1, -1)").isEmpty());
}

TEST(RuntimeCollation, ComparesCaseInsensitiveUnicodeIgnoringTrailingBlanks) {
    // The letters č and Č share their first UTF-8 byte and differ in the second, so a comparison
    // that skips equal leading bytes must step back to the start of the character before folding
    // case. Trailing blanks are ignored but leading ones count, and accents separate letters.
    const Case cases[] = {
        {"'a' = 'A'", "1"},
        {"'č' = 'Č'", "1"},
        {"'a ' = 'a'", "1"},
        {"'Žluť  ' = 'žluť'", "1"},
        {"' a' = 'a'", "0"},
        {"'c' = 'č'", "0"},
        {"'ab' < 'AC'", "1"},
        {"'b' > 'A'", "1"},
        {"'a' < 'a b'", "1"},
        {"'STRASSE' = 'strasse'", "1"},
        // A shared prefix, then a difference inside a character or in case only.
        {"'ID-7č' = 'ID-7Č'", "1"},
        {"'xxč' > 'xxd'", "1"},
        {"'abcÄ' = 'ABCä'", "1"},
        {"'abcd' < 'abcÄ'", "1"},
    };
    RuntimeDb db;
    for (const Case& c : cases) {
        // The collation applies through the left operand's COLLATE clause.
        QString expr = QString::fromUtf8(c.expr);
        // Finds the first comparison sign; no left operand in the table contains one, so this is
        // the operator itself.
        const qsizetype op = expr.indexOf(QRegularExpression(QStringLiteral("[=<>]")));
        // The row 'a' = 'A' thus becomes 'a' COLLATE KV_CI = 'A'. Without the clause SQLite would
        // compare bytes and give 0.
        expr.insert(op, QStringLiteral(" COLLATE KV_CI "));
        EXPECT_EQ(shown(db.value(QStringLiteral("SELECT ") + expr)), QString::fromUtf8(c.expected)) << c.expr;
    }
}

TEST(RuntimeCollation, DrivesUniqueIndexesAndOrdering) {
    RuntimeDb db;
    // Declared on the column, the collation also governs the primary key index, the sorting and
    // plain comparisons, with no COLLATE in the queries.
    db.exec("CREATE TABLE t(name TEXT COLLATE KV_CI PRIMARY KEY)");
    db.exec("INSERT INTO t VALUES ('Čaj'), ('beta'), ('Alfa')");
    // This equals the stored 'Čaj' once case and trailing blanks are ignored, so the primary key
    // must refuse it.
    EXPECT_FALSE(db.error("INSERT INTO t VALUES ('čaj  ')").isEmpty())
        << "case and trailing-blank duplicate accepted";
    EXPECT_EQ(db.rows("SELECT name FROM t ORDER BY name"), QString::fromUtf8("Alfa;beta;Čaj"));
    // The search ignores case, but the row comes back in the spelling it was stored with.
    EXPECT_EQ(db.text("SELECT name FROM t WHERE name = 'ČAJ'"), QString::fromUtf8("Čaj"));
}

// C++ code that sorts or searches with compareCi() must agree with the order SQLite uses. Only the
// sign of the result is checked, not its size.
TEST(RuntimeCollation, CompareCiAgreesWithTheCollation) {
    EXPECT_EQ(tsql::compareCi(QString::fromUtf8("Čaj "), QString::fromUtf8("čaj")), 0);
    EXPECT_LT(tsql::compareCi(QStringLiteral("abc"), QStringLiteral("ABD")), 0);
    EXPECT_GT(tsql::compareCi(QStringLiteral("b"), QStringLiteral("A")), 0);
    EXPECT_LT(tsql::compareCi(QStringLiteral("a"), QStringLiteral("a b")), 0);
    // A null QString counts as empty text, and so does a string of blanks.
    EXPECT_EQ(tsql::compareCi(QString(), QStringLiteral("   ")), 0);
}

} // namespace
