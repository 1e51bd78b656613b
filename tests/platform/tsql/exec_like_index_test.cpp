// LIKE with a fixed start ('ORD%') on an indexed text column: SQLite seeks the index, and the
// rows found are exactly those the LIKE function matches (case folding, trailing blanks, classes).
#include "exec_fixture.h"
#include "platform/tsql/EngineSession.h"
#include "platform/tsql/Like.h"
#include <sqlite3.h>

using namespace exectest;

namespace {

// The codes crowd the edges of the range for 'ORD%': ORC lies just below it, ORE-1 just above, and
// ord{ inside it although { sorts after z. A new code must hold no single quote, since it is
// pasted into the INSERT as it is, and must be neither empty nor contain a comma, since the found
// rows are split on commas and empty parts dropped.
const char* const kCodes[] = {"ORD-1", "ord-2",   "Ord 3", "ORE-1", "OR",  "ORD",  "ORD   ", "ORDER ",
                              "ORC",   "ORD\x7f", "xORD",  "ſx",    "Sx",  "sy",   "s",      "Škoda",
                              "a_b",   "a%b",     "10%",   "OS",    "or~", "OR~1", "ord{",   "ORDz"};

class LikeIndexTest : public ExecTest {
protected:
    void SetUp() override {
        ExecTest::SetUp();
        run(QStringLiteral("CREATE TABLE Doc (id int NOT NULL PRIMARY KEY, code varchar(20) NULL)"));
        run(QStringLiteral("CREATE INDEX IX_Doc_code ON Doc (code)"));
        int id = 0;
        for (const char* code : kCodes)
            run(QStringLiteral("INSERT INTO Doc VALUES (%1, '%2')").arg(++id).arg(QString::fromUtf8(code)));
        // One row without a code. Both LIKE and NOT LIKE are unknown for NULL, so it must turn up
        // in neither result, and it is not counted in kCodes.
        run(QStringLiteral("INSERT INTO Doc VALUES (%1, NULL)").arg(++id));
    }

    // SQLite's plan of the statement the engine runs for `sql`, one line per step.
    QString planOf(const QString& sql) {
        tsql::EngineSession session(db->handle(), 99);
        tsql::LiftedLiterals lifted;
        const tsql::CompiledBatchPtr batch = session.compile(sql, lifted);
        QString plan;
        // A batch may hold several queries, so their plans are joined. One that SQLite does not
        // prepare adds nothing; its statement pointer is then null and needs no finalize.
        for (const auto& q : batch->queries) {
            sqlite3_stmt* st = nullptr;
            const QByteArray explain = "EXPLAIN QUERY PLAN " + q->sql;
            if (sqlite3_prepare_v2(db->handle(), explain.constData(), -1, &st, nullptr) != SQLITE_OK)
                continue;
            // Column 3 of EXPLAIN QUERY PLAN is the readable detail of a step, such as SEARCH or
            // SCAN with the index used.
            while (sqlite3_step(st) == SQLITE_ROW)
                plan += QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 3))) + u'\n';
            sqlite3_finalize(st);
        }
        return plan;
    }
};

} // namespace

// The same codes are matched twice, once by LikePattern directly and once through SQL, so a range
// that is too narrow shows up as a missing row and one that is too wide as an extra row.
TEST_F(LikeIndexTest, FoundRowsAreThoseTheLikeFunctionMatches) {
    const char* const patterns[] = {"ORD%", "ord%", "ORD-%", "OR%",   "ORD %",  "ORD  %", "S%",
                                    "s_",   "a_%",  "a[_]%", "10%",   "%RD",    "[o]R%",  "Š%",
                                    "OR~%", "ORD_", "x@%",   "ORD%%", "ord-%%", "X%",     "x@"};
    for (const char* pattern : patterns) {
        QStringList expected;
        for (const char* code : kCodes)
            if (tsql::LikePattern(pattern).matches(code)) expected << QString::fromUtf8(code);
        // Both lists are sorted because the SELECT has no ORDER BY and its row order depends on
        // the plan.
        expected.sort();
        QStringList found =
            column(
                QStringLiteral("SELECT code FROM Doc WHERE code LIKE '%1'").arg(QString::fromUtf8(pattern)))
                .split(u',', Qt::SkipEmptyParts);
        found.sort();
        EXPECT_EQ(found, expected) << pattern;
        const QString negated = column(QStringLiteral("SELECT COUNT(*) FROM Doc WHERE code NOT LIKE '%1'")
                                           .arg(QString::fromUtf8(pattern)));
        // What LIKE leaves out, NOT LIKE must find: with 24 codes and 3 matches, 21 rows.
        EXPECT_EQ(negated.toInt(), int(std::size(kCodes)) - expected.size()) << pattern;
    }
}

TEST_F(LikeIndexTest, FixedStartSeeksTheIndexAndOtherPatternsDoNot) {
    EXPECT_TRUE(planOf(QStringLiteral("SELECT id FROM Doc WHERE code LIKE 'ORD%'")).contains(u"IX_Doc_code"));
    EXPECT_TRUE(
        planOf(QStringLiteral("SELECT id FROM Doc WHERE code LIKE 'ord-1'")).contains(u"IX_Doc_code"));
    // A scan may still read through the index and name it, so these checks look for SEARCH,
    // SQLite's word for a seek, and not for the index name.
    EXPECT_FALSE(planOf(QStringLiteral("SELECT id FROM Doc WHERE code LIKE '%RD%'")).contains(u"SEARCH"));
    EXPECT_FALSE(planOf(QStringLiteral("SELECT id FROM Doc WHERE code NOT LIKE 'ORD%'")).contains(u"SEARCH"));
}

TEST_F(LikeIndexTest, TextsWithOtherPatternsDoNotShareTheTranslation) {
    // The pattern is written into the SQL: one translation per pattern, never another's rows.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM Doc WHERE code LIKE 'ORD-%'")),
              QStringLiteral("2"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM Doc WHERE code LIKE 'ORE%'")), QStringLiteral("1"));
    // Matches ORE-1 and the code ORDER with its trailing blank.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM Doc WHERE code LIKE '%E%'")), QStringLiteral("2"));
    // The first pattern again, after others have been translated: it must still give its own two
    // rows, ORD-1 and ord-2.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM Doc WHERE code LIKE 'ORD-%'")),
              QStringLiteral("2"));
}

// The low bound is the fixed start in lower case without trailing blanks; the high bound is the
// same text with its last character raised by one, so ord gives ore and z gives {. The start ends
// at a wildcard, a class, a ~ or a letter such as Š, and two empty bounds mean that there is no
// fixed start to seek.
TEST(LikePrefixRange, BoundsOfTheFixedStart) {
    const struct {
        const char* pattern;
        const char* low;
        const char* high;
    } cases[] = {{"ORD%", "ord", "ore"},  {"Ord 1%", "ord 1", "ord 2"},
                 {"ORD %", "ord", "ore"}, {"ab_c", "ab", "ac"},
                 {"a[b]%", "a", "b"},     {"Z%", "z", "{"},
                 {"%ORD", "", ""},        {"_x", "", ""},
                 {"Šk%", "", ""},         {"aŠ%", "a", "b"},
                 {"   %", "", ""},        {"a~%", "a", "b"}};
    for (const auto& c : cases) {
        const tsql::LikePrefixRange r = tsql::likePrefixRange(QString::fromUtf8(c.pattern));
        EXPECT_EQ(r.low, QString::fromUtf8(c.low)) << c.pattern;
        EXPECT_EQ(r.high, QString::fromUtf8(c.high)) << c.pattern;
    }
    // With ! as the escape character, !% stands for a literal percent sign, yet the start already
    // ends before it.
    EXPECT_EQ(tsql::likePrefixRange(QStringLiteral("10!%%"), u'!').low, QStringLiteral("10"));
    // Exact: the range alone decides.
    const std::pair<const char*, bool> exact[] = {{"ORD%", true},   {"ORD%%", true},  {"ORD", false},
                                                  {"ORD_%", false}, {"ORD %", false}, {"x@%", false},
                                                  {"OR%D", false},  {"a[b]%", false}};
    // 'ORD %' is not exact because its blank was cut from the bounds: ord to ore also lets in
    // ORD-1, which the pattern does not match.
    for (const auto& [pattern, isExact] : exact)
        EXPECT_EQ(tsql::likePrefixRange(QString::fromUtf8(pattern)).exact, isExact) << pattern;
}
