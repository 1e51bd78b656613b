/*
 * Feeds SQL statements to TkvSelectParser and compares the slices it hands back with literal
 * texts, so the case tables fix where each clause begins and ends. The constructor takes the whole
 * statement and the getters are then read from that one object. For a query with a SELECT outside
 * parentheses the slices are gapless: head, select, from, where, group by, order by and tail
 * joined in that order give the input again, blanks and comments included. The remaining tests
 * cover what is derived from those slices, how the start of the query is found, and the free
 * function FirstTableOfFrom.
 */
#include "data/sql/kvSelectParser.h"

#include <gtest/gtest.h>

namespace {

using kv::TkvSelectParser;

// The clause texts of one statement; "-" marks a text not checked by a case.
struct Clauses {
    // The cases fill these fields by position and all have the same type, so a swapped or missing
    // text still compiles. From head to tail the order is that of the clauses in a statement.
    const char* sql;
    const char* head;
    const char* select;
    const char* from;
    const char* where;
    const char* groupBy;
    const char* orderBy;
    const char* tail;
};

// Parses the statement once and checks each slice against its expected text. An empty expected
// text is a real check, that the clause is absent; only "-" skips one.
void ExpectClauses(const Clauses& c) {
    TkvSelectParser p(QString::fromUtf8(c.sql));
    // Failures are reported at lines inside this helper, so the trace is what tells which
    // statement of a table caused them.
    SCOPED_TRACE(c.sql);
    auto check = [](const char* expected, const QString& actual, const char* what) {
        // The view compares characters. Comparing the bare pointer with "-" would compare
        // addresses.
        if (QByteArrayView(expected) != "-") {
            EXPECT_EQ(actual, QString::fromUtf8(expected)) << what;
        }
    };
    check(c.head, p.GetHead(), "head");
    check(c.select, p.GetSelectPart(), "select");
    check(c.from, p.GetFrom(), "from");
    check(c.where, p.GetWhere(), "where");
    check(c.groupBy, p.GetGroupBy(), "group by");
    check(c.orderBy, p.GetOrderBy(), "order by");
    check(c.tail, p.GetTail(), "tail");
    // Each Has method must agree with its Get method. This is checked even where the case leaves
    // the text open with "-".
    EXPECT_EQ(p.HasHead(), !p.GetHead().isEmpty());
    EXPECT_EQ(p.HasFrom(), !p.GetFrom().isEmpty());
    EXPECT_EQ(p.HasWhere(), !p.GetWhere().isEmpty());
    EXPECT_EQ(p.HasGroupBy(), !p.GetGroupBy().isEmpty());
    EXPECT_EQ(p.HasOrderBy(), !p.GetOrderBy().isEmpty());
    EXPECT_EQ(p.HasTail(), !p.GetTail().isEmpty());
}

// Blanks and line breaks before a keyword belong to the clause in front of it: "SELECT a FROM t"
// splits into "SELECT a " and "FROM t".
TEST(kvSelectParser, SplitsTopLevelClauses) {
    // HAVING has no slot of its own. After GROUP BY it stays in that text, after WHERE it stays in
    // the condition, and with neither of them it starts the where text itself. OPTION, FOR and
    // COMPUTE open the tail.
    const Clauses cases[] = {
        {"SELECT a FROM t WHERE x=1 ORDER BY a OPTION (FAST 10)", "", "SELECT a ", "FROM t ", "WHERE x=1 ",
         "", "ORDER BY a ", "OPTION (FAST 10)"},
        {"SELECT a FROM t GROUP BY a HAVING COUNT(*)>1", "", "SELECT a ", "FROM t ", "",
         "GROUP BY a HAVING COUNT(*)>1", "", ""},
        {"SELECT a FROM t HAVING COUNT(*)>1 ORDER BY a", "", "SELECT a ", "FROM t ", "HAVING COUNT(*)>1 ", "",
         "ORDER BY a", ""},
        {"SELECT a FROM t WHERE b=1 GROUP BY a ORDER BY a FOR XML AUTO", "", "SELECT a ", "FROM t ",
         "WHERE b=1 ", "GROUP BY a ", "ORDER BY a ", "FOR XML AUTO"},
        {"SELECT a FROM t COMPUTE SUM(a)", "", "SELECT a ", "FROM t ", "", "", "", "COMPUTE SUM(a)"},
        {"SELECT 1 OPTION (MAXDOP 1)", "", "SELECT 1 ", "", "", "", "", "OPTION (MAXDOP 1)"},
        // Line breaks and tabs stay in the clause texts.
        {"select a\r\nfrom t\r\n\twhere x=1\r\n", "", "select a\r\n", "from t\r\n\t", "where x=1\r\n", "", "",
         ""},
        // Inner clauses in parentheses end nothing.
        {"select a from t where b in (select c from u where d=1)", "", "select a ", "from t ",
         "where b in (select c from u where d=1)", "", "", ""},
        // Keywords glued to a non-separator are no keywords.
        {"SELECT x.FROMDATE FROM t WHERE x.WHEREVER=1", "", "SELECT x.FROMDATE ", "FROM t ",
         "WHERE x.WHEREVER=1", "", "", ""},
        {"SELECT FORMAT(d,'d') AS FORx FROM t", "", "SELECT FORMAT(d,'d') AS FORx ", "FROM t", "", "", "",
         ""},
        // Separators the keyword may touch.
        {"SELECT [a]FROM(t)WHERE\"x\"=1", "", "SELECT [a]", "FROM(t)", "WHERE\"x\"=1", "", "", ""},
        {"SELECT a/*c*/FROM t", "", "SELECT a/*c*/", "FROM t", "", "", "", ""},
        // ORDER BY with a comment, a line break or nothing between the words.
        {"SELECT a FROM t ORDER/* x */BY a", "", "-", "FROM t ", "", "", "ORDER/* x */BY a", ""},
        {"SELECT a FROM t ORDER\r\n  BY a", "", "-", "FROM t ", "", "", "ORDER\r\n  BY a", ""},
        {"SELECT a FROM t ORDERBY a", "", "-", "FROM t ", "", "", "ORDERBY a", ""},
        {"SELECT a FROM t GROUP --x\r\nBY a", "", "-", "FROM t ", "", "GROUP --x\r\nBY a", "", ""},
        // ORDER without BY is no clause.
        {"SELECT a FROM t ORDER a", "", "-", "FROM t ORDER a", "", "", "", ""},
        // Strings, quoted and bracketed names and comments hide keywords.
        {"SELECT 'x FROM y' AS \"a FROM\", [b FROM] FROM t WHERE c='it''s WHERE'", "",
         "SELECT 'x FROM y' AS \"a FROM\", [b FROM] ", "FROM t ", "WHERE c='it''s WHERE'", "", "", ""},
        {"SELECT a -- FROM x\r\nFROM t /* WHERE /* nested */ ORDER BY */ WHERE b=1", "",
         "SELECT a -- FROM x\r\n", "FROM t /* WHERE /* nested */ ORDER BY */ ", "WHERE b=1", "", "", ""},
        // A WITH part ends up in the head.
        {"WITH c AS (SELECT a FROM t) SELECT a FROM c", "WITH c AS (SELECT a FROM t) ", "SELECT a ", "FROM c",
         "", "", "", ""},
        // A line commented out before the query.
        {"--SELECT x\r\nSELECT y FROM t", "--SELECT x\r\n", "SELECT y ", "FROM t", "", "", "", ""},
        // Inside WHERE a HAVING ends nothing.
        {"SELECT a FROM t WHERE b=1 HAVING x", "", "-", "FROM t ", "WHERE b=1 HAVING x", "", "", ""},
    };
    for (const auto& c : cases)
        ExpectClauses(c);
}

// Literals have to be recognised inside parentheses too, not just at the top level. Were '--' read
// as a comment here, it would swallow the closing parenthesis and the ORDER BY with it.
TEST(kvSelectParser, ParenthesesHideQuotedTextWithParenthesesOrDashes) {
    // A ")" or "--" inside a literal of a subquery must not end the group early.
    ExpectClauses({"SELECT a FROM t WHERE b IN (SELECT c FROM u WHERE d=')' OR e='--') ORDER BY a", "",
                   "SELECT a ", "FROM t ", "WHERE b IN (SELECT c FROM u WHERE d=')' OR e='--') ", "",
                   "ORDER BY a", ""});
    // The opposite slip: counting the quoted "(" would take the depth to 2, the one ")" would
    // bring it back to 1, and FROM and ORDER BY would stay hidden in the select part.
    ExpectClauses({"SELECT (SELECT '(' ) AS x FROM t ORDER BY x", "", "SELECT (SELECT '(' ) AS x ", "FROM t ",
                   "", "", "ORDER BY x", ""});
}

TEST(kvSelectParser, OrderByItemsFollowTheWordBy) {
    const struct {
        const char* sql;
        const char* items;
    } cases[] = {
        {"SELECT a FROM t WHERE x=1 ORDER BY a OPTION (FAST 10)", " a "},
        {"SELECT a FROM t ORDER BY a, b DESC", " a, b DESC"},
        {"SELECT a FROM t ORDERBY a", " a"},
        {"SELECT a FROM t ORDER /*c*/ BY a", " a"},
        {"SELECT a FROM t", ""},
    };
    for (const auto& c : cases) {
        TkvSelectParser p(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.GetOrderByItems(), QString::fromUtf8(c.items)) << c.sql;
    }
}

// The separator that ends the count shows up in both results. For "SELECT TOP 5 * " the limit is
// "TOP 5 " and the rest is "SELECT " plus " * ", hence the two blanks. Putting the two together
// therefore does not give back the select part character for character. DISTINCT and ALL may stand
// before TOP and stay in the rest.
TEST(kvSelectParser, TakesTheRowLimitOutOfTheSelectPart) {
    const struct {
        const char* sql;
        const char* top;
        const char* withoutTop;
    } cases[] = {
        {"SELECT TOP 5 * FROM t", "TOP 5 ", "SELECT  * "},
        {"SELECT DISTINCT TOP 3 a FROM t", "TOP 3 ", "SELECT DISTINCT  a "},
        {"SELECT ALL TOP 3 a FROM t", "TOP 3 ", "SELECT ALL  a "},
        {"SELECT TOP 10\ta FROM t", "TOP 10\t", "SELECT \ta "},
        {"SELECT TOP (10) a FROM t", "TOP (10) ", "SELECT  a "},
        // A line feed does not end the count.
        {"SELECT TOP 7\na FROM t", "TOP 7\na ", "SELECT  "},
        // Lower case is no row limit.
        {"select top 5 * from t", "", "select top 5 * "},
        // A TOP after list items belongs to an expression.
        {"SELECT a, (SELECT TOP 1 b FROM u) AS c FROM t", "", "SELECT a, (SELECT TOP 1 b FROM u) AS c "},
        {"SELECT a AS STOP FROM t", "", "SELECT a AS STOP "},
        {"SELECT a FROM t", "", "SELECT a "},
    };
    for (const auto& c : cases) {
        TkvSelectParser p(QString::fromUtf8(c.sql));
        EXPECT_EQ(p.GetTop(), QString::fromUtf8(c.top)) << c.sql;
        EXPECT_EQ(p.GetSelectWithoutTop(), QString::fromUtf8(c.withoutTop)) << c.sql;
    }
}

TEST(kvSelectParser, WhereConditionDropsTheKeywordAndBlanks) {
    // Two blanks follow the keyword, and a blank, a line break and another blank precede ORDER BY.
    // GetWhere would keep them; the condition is trimmed at both ends.
    TkvSelectParser p(QStringLiteral("SELECT a FROM t WHERE  x = 1 \r\n ORDER BY a"));
    EXPECT_EQ(p.GetWhereCondition(), QStringLiteral("x = 1"));
    TkvSelectParser none(QStringLiteral("SELECT a FROM t"));
    // A null QString equals an empty one, so this does not tell the two apart.
    EXPECT_EQ(none.GetWhereCondition(), QString());
}

// Whether a text is a query depends on its first word after blanks and comments. "SELECTION" shows
// that the word has to match as a whole, and UPDATE that its WHERE is not split off. Blank or
// comment-only texts have no such word and count as no query.
TEST(kvSelectParser, StatementsThatAreNoQueriesAreAllHead) {
    for (const char* sql :
         {"EXEC proc", "UPDATE t SET a=1 WHERE b=2", "", "   ", "SELECTION", "-- only\r\n"}) {
        TkvSelectParser p(QString::fromUtf8(sql));
        EXPECT_FALSE(p.IsSelect()) << sql;
        EXPECT_EQ(p.GetHead(), QString::fromUtf8(sql));
        EXPECT_TRUE(p.GetSelectPart().isEmpty() && p.GetFrom().isEmpty() && p.GetWhere().isEmpty() &&
                    p.GetOrderBy().isEmpty() && p.GetTail().isEmpty())
            << sql;
    }
    // Lone "-" and "/" before the query are skipped.
    EXPECT_TRUE(TkvSelectParser(QStringLiteral(" - / /* c */ select 1")).IsSelect());
    // WITH is accepted as a first word as well, and in lower case.
    EXPECT_TRUE(TkvSelectParser(QStringLiteral("with x as (select 1 a) select a from x")).IsSelect());
}

// IsSelect looks at the first word, whereas the clauses need a SELECT outside parentheses, and
// here the only one is inside. Even the head stays empty, so a caller can't rely on the slices to
// hold the text whenever IsSelect is true.
TEST(kvSelectParser, AQueryWithoutSelectOutsideParenthesesHasNoClauses) {
    TkvSelectParser p(QStringLiteral("WITH c AS (SELECT a FROM t)"));
    EXPECT_TRUE(p.IsSelect());
    EXPECT_FALSE(p.HasHead() || p.HasFrom() || p.HasWhere() || p.HasOrderBy() || p.HasTail());
    EXPECT_TRUE(p.GetSelectPart().isEmpty());
}

TEST(kvSelectParser, ParsingStartsAfterTheBeginParseMarker) {
    // The part before the marker contains a SELECT and a FROM of its own, which would be taken for
    // the query if parsing began at the start.
    const QString head = QStringLiteral("SET NOCOUNT ON\r\nSELECT @x = 1 FROM y\r\n/*BEGIN_PARSE*/");
    TkvSelectParser p(head + QStringLiteral("\r\nSELECT a FROM t WHERE b=1"));
    EXPECT_TRUE(p.IsSelect());
    // The head reaches up to the SELECT, so it takes in the marker and the line break after it.
    EXPECT_EQ(p.GetHead(), head + QStringLiteral("\r\n"));
    EXPECT_EQ(p.GetSelectPart(), QStringLiteral("SELECT a "));
    EXPECT_EQ(p.GetWhere(), QStringLiteral("WHERE b=1"));

    // Before a non-query the marker changes nothing: the whole text is the head.
    TkvSelectParser exec(QStringLiteral("SELECT 1\r\n/*BEGIN_PARSE*/ EXEC p"));
    // The word after the marker decides, here EXEC, and the SELECT in front of it does not count.
    EXPECT_FALSE(exec.IsSelect());
    EXPECT_EQ(exec.GetHead(), QStringLiteral("SELECT 1\r\n/*BEGIN_PARSE*/ EXEC p"));

    // Inside a string literal (odd number of quotes before it) the marker is ignored.
    TkvSelectParser quoted(QStringLiteral("SELECT 'a/*BEGIN_PARSE*/' AS m FROM t"));
    // One quote precedes the marker, an odd number, so parsing begins at the start of the text and
    // nothing is left for the head.
    EXPECT_EQ(quoted.GetHead(), QString());
    EXPECT_EQ(quoted.GetSelectPart(), QStringLiteral("SELECT 'a/*BEGIN_PARSE*/' AS m "));

    // The marker is case-sensitive.
    TkvSelectParser lower(QStringLiteral("EXEC p\r\n/*begin_parse*/SELECT 1"));
    // With the marker not recognised, EXEC is the first word.
    EXPECT_FALSE(lower.IsSelect());
}

// Covers each kind of span left open: string, parenthesis, block comment, bracket, double quote,
// and a line comment with no line break after it. The parser reports no error; the ORDER BY simply
// becomes part of the WHERE text.
TEST(kvSelectParser, UnclosedSpansRunToTheEnd) {
    const char* cases[] = {
        "SELECT a FROM t WHERE b='x ORDER BY a", "SELECT a FROM t WHERE b IN (1, 2 ORDER BY a",
        "SELECT a FROM t WHERE /* b ORDER BY a", "SELECT a FROM t WHERE [b ORDER BY a",
        "SELECT a FROM t WHERE \"b ORDER BY a",  "SELECT a FROM t WHERE b=1 -- ORDER BY a",
    };
    for (const char* sql : cases) {
        TkvSelectParser p(QString::fromUtf8(sql));
        EXPECT_FALSE(p.HasOrderBy()) << sql;
        // Checking the end of the text as well proves that the swallowed words are kept and not
        // dropped.
        EXPECT_TRUE(p.GetWhere().endsWith(QStringLiteral("ORDER BY a"))) << sql;
    }
}

// The result is the last part of a qualified name without its brackets or quotes, and a doubled
// quote inside it becomes one: "Work""Order" gives Work"Order. Joined tables are ignored. When
// FROM opens with a subquery the result is empty rather than its alias, just as for a text without
// FROM.
TEST(kvSelectParser, FirstTableOfFrom) {
    const struct {
        const char* sql;
        const char* table;
    } cases[] = {
        {"SELECT n.nodeName, p.* FROM Position p JOIN Node n ON n.nodeID=p.pos_nodeID", "Position"},
        {"SELECT * FROM dbo.[Order Lines] WITH (NOLOCK)", "Order Lines"},
        {"SELECT * FROM /* main */ Plant.dbo.\"Work\"\"Order\" w", "Work\"Order"},
        {"DECLARE @x int\r\n/*BEGIN_PARSE*/SELECT a FROM #tmp t", "#tmp"},
        {"SELECT * FROM (SELECT a FROM t) VudodIrudi", ""},
        {"SELECT 1", ""},
        {"EXEC p", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(kv::FirstTableOfFrom(QString::fromUtf8(c.sql)), QString::fromUtf8(c.table)) << c.sql;
}

} // namespace
