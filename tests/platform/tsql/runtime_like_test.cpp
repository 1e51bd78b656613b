// T-SQL LIKE: wildcards, classes, escapes, Unicode case folding.
#include "platform/tsql/Like.h"
#include "runtime_fixture.h"

using tsqltest::RuntimeDb;
using tsqltest::shown;

namespace {

struct LikeCase {
    const char* value;
    const char* pattern;
    bool matches;
};

// Each pair is checked twice, through the SQL function and through LikePattern directly, so that
// the two cannot drift apart.
TEST(RuntimeLike, PatternsMatchAsOnSqlServer) {
    // Trailing blanks count only in the pattern: 'abc  ' matches 'abc', but 'abc' does not match
    // 'abc '. Case is folded while accents stay distinct, so 'čaj' does not match 'c%'. A bracket
    // that is never closed stands for itself, and [[] matches a single opening bracket.
    const LikeCase cases[] = {
        {"abc", "abc", true},      {"abc", "ABC", true},
        {"abc", "ab", false},      {"abc", "a%", true},
        {"abc", "%c", true},       {"abc", "%b%", true},
        {"abc", "%", true},        {"", "%", true},
        {"", "_", false},          {"abc", "a_c", true},
        {"abc", "a__c", false},    {"abc", "___", true},
        {"abc", "[abc]bc", true},  {"xbc", "[abc]bc", false},
        {"dbc", "[a-f]bc", true},  {"Dbc", "[a-f]bc", true},
        {"gbc", "[a-f]bc", false}, {"abc", "[^a]bc", false},
        {"xbc", "[^a]bc", true},   {"a%c", "a[%]c", true},
        {"abc", "a[%]c", false},   {"a_c", "a[_]c", true},
        {"a[c", "a[c", true},      {"[x]", "[[]x]", true},
        {"čaj", "ČAJ", true},      {"ČAJ", "č%", true},
        {"čaj", "c%", false},      {"žluťoučký kůň", "%KŮŇ", true},
        {"aaa", "%a%a%a%", true},  {"aa", "%a%a%a%", false},
        {"/1/2/", "%/2/%", true},  {"mississippi", "%iss%ip%", true},
        {"abc  ", "abc", true},    {"abc", "abc ", false},
        {"abc ", "abc ", true},    {"abc ", "%c", true},
    };
    RuntimeDb db;
    for (const LikeCase& c : cases) {
        // Both texts go into one arg() call, which fills the places in a single pass, so a percent
        // sign in a value cannot be taken for a placeholder. The cases contain no single quotes,
        // which would end the SQL literal.
        const QString sql = QStringLiteral("SELECT tsql_like('%1', '%2')")
                                .arg(QString::fromUtf8(c.value), QString::fromUtf8(c.pattern));
        EXPECT_EQ(db.value(sql).toInt(), c.matches ? 1 : 0) << c.value << " LIKE " << c.pattern;
        EXPECT_EQ(tsql::LikePattern(c.pattern).matches(c.value), c.matches)
            << c.value << " LIKE " << c.pattern;
    }
}

TEST(RuntimeLike, EscapeCharacterMakesWildcardsLiteral) {
    RuntimeDb db;
    EXPECT_EQ(db.value("SELECT tsql_like('10%', '10!%', '!')").toInt(), 1);
    EXPECT_EQ(db.value("SELECT tsql_like('100', '10!%', '!')").toInt(), 0);
    EXPECT_EQ(db.value("SELECT tsql_like('a_b', 'a!_b', '!')").toInt(), 1);
    EXPECT_EQ(db.value("SELECT tsql_like('axb', 'a!_b', '!')").toInt(), 0);
    // The escape character doubled stands for itself.
    EXPECT_EQ(db.value("SELECT tsql_like('a!b', 'a!!b', '!')").toInt(), 1);
    // This goes through the LIKE operator with its ESCAPE clause. After C++ unescaping, SQL sees a
    // single backslash before the bracket.
    EXPECT_EQ(db.value("SELECT 'a[b' LIKE 'a\\[b' ESCAPE '\\'").toInt(), 1);
    // An escape of more than one character is an error, not cut to its first.
    EXPECT_FALSE(db.error("SELECT tsql_like('a', 'a', 'xy')").isEmpty());
}

// shown() is needed here: toInt() would turn NULL into 0, which looks the same as no match.
TEST(RuntimeLike, NullOperandGivesNull) {
    RuntimeDb db;
    EXPECT_EQ(shown(db.value("SELECT tsql_like(NULL, 'a')")), "NULL");
    EXPECT_EQ(shown(db.value("SELECT tsql_like('a', NULL)")), "NULL");
}

// SQLite's own LIKE folds only ASCII letters and knows no bracket classes, so finding 'Čáp' with
// 'č%' shows that the operator has been replaced.
TEST(RuntimeLike, LikeOperatorUsesTsqlRulesOverColumns) {
    RuntimeDb db;
    db.exec("CREATE TABLE t(v TEXT)");
    db.exec("INSERT INTO t VALUES ('Čáp'), ('čert'), ('cesta'), ('[x]'), ('dům')");
    EXPECT_EQ(db.rows("SELECT v FROM t WHERE v LIKE 'č%' ORDER BY rowid"), QString::fromUtf8("Čáp;čert"));
    // The range c-d takes in 'cesta' and 'dům' but leaves out words starting with č.
    EXPECT_EQ(db.rows("SELECT v FROM t WHERE tsql_like(v, '[c-d]%') ORDER BY rowid"),
              QString::fromUtf8("cesta;dům"));
    EXPECT_EQ(db.rows("SELECT v FROM t WHERE NOT v LIKE '[[]%' ORDER BY rowid"),
              QString::fromUtf8("Čáp;čert;cesta;dům"));
}

} // namespace
