// Walking a tree with a recursive common table expression on a table with
// statistics: the walk reads the subtree, not the whole table, and finds the same rows.
#include "exec_fixture.h"
#include <cstring>
#include <sqlite3.h>

using namespace exectest;

namespace {

// The engine's kept statement whose SQL contains `part`; null when none.
sqlite3_stmt* keptStatement(sqlite3* db, const char* part) {
    for (sqlite3_stmt* st = sqlite3_next_stmt(db, nullptr); st; st = sqlite3_next_stmt(db, st))
        if (std::strstr(sqlite3_sql(st), part)) return st;
    return nullptr;
}

int nativeCount(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    const int n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
}

} // namespace

TEST(TreeWalk, ASubtreeWalkReadsTheSubtreeOnly) {
    auto db = openConnection();
    db->execute(QStringLiteral(
        "CREATE TABLE Tree (id int NOT NULL PRIMARY KEY, parent int NULL, kind int NOT NULL)"));
    db->execute(QStringLiteral("CREATE INDEX IX_Tree_parent ON Tree (parent)"));
    // 20,000 nodes, five children each (node i below node i / 5), of two kinds.
    constexpr int kNodes = 20000;
    sqlite3* h = db->handle();
    ASSERT_EQ(sqlite3_exec(h,
                           "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000)"
                           " INSERT INTO Tree SELECT i, NULLIF(i / 5, 0), i % 2 FROM n; ANALYZE;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    const int expected =
        nativeCount(h, "WITH RECURSIVE s(id) AS (SELECT id FROM Tree WHERE parent = 7 AND kind = 1"
                       " UNION ALL SELECT t.id FROM Tree t JOIN s ON t.parent = s.id"
                       " WHERE t.kind = 1) SELECT COUNT(*) FROM s");
    ASSERT_GT(expected, 100);
    const QString walk =
        QStringLiteral("WITH Sub(id, depth) AS (SELECT id, 1 FROM Tree WHERE parent = 7 AND kind = 1"
                       " UNION ALL SELECT T.id, depth + 1 FROM Tree T INNER JOIN Sub ON T.parent = Sub.id"
                       " WHERE T.kind = 1) SELECT COUNT(*), MAX(depth) FROM Sub");
    for (int run = 0; run < 2; ++run) {
        const auto rs = db->execute(walk).resultSets.value(0);
        ASSERT_EQ(rs.rows.size(), 1);
        EXPECT_EQ(rs.rows[0][0].toInt(), expected);
        EXPECT_EQ(rs.rows[0][1].toInt(), 4);
    }
    sqlite3_stmt* st = keptStatement(h, "\"Sub\"");
    ASSERT_NE(st, nullptr);
    // Two walks of the subtree; a filter or an index built over the table would read all of it.
    EXPECT_LT(sqlite3_stmt_status(st, SQLITE_STMTSTATUS_VM_STEP, 0), kNodes);
}
