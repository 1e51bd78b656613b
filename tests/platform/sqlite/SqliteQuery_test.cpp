// The shared statement wrapper: values go in and come back, failures reach the owner's raiser,
// and a statement made by tryPrepare leaves them to its owner.
#include "platform/sqlite/SqliteQuery.h"

#include <gtest/gtest.h>
#include <memory>
#include <sqlite3.h>
#include <stdexcept>

using kvsqlite::SqliteQuery;

namespace {

// Carries the SQLite result code out of the raiser so that a test can compare it.
struct Raised : std::runtime_error {
    explicit Raised(int rc) : std::runtime_error("raised"), code(rc) {}
    int code;
};

// Leaves by throwing, so the wrapper's call that failed does not return to the test.
void raise(sqlite3*, int rc) {
    throw Raised(rc);
}

class SqliteQueryTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(sqlite3_open(":memory:", &db), SQLITE_OK);
        // The temporary statement is gone at the end of this line. sqlite3_close refuses to close
        // a connection that still has unfinalised statements, so none may outlive the test body.
        SqliteQuery(db, "CREATE TABLE t (i INTEGER, r REAL, s TEXT, b BLOB, u TEXT UNIQUE)", raise).run();
    }
    void TearDown() override { sqlite3_close(db); }
    sqlite3* db = nullptr;
};

TEST_F(SqliteQueryTest, ValuesBoundComeBackAsTheyWent) {
    SqliteQuery insert(db, "INSERT INTO t VALUES (?1, ?2, ?3, ?4, ?5)", raise);
    // 1 << 40 does not fit in 32 bits, so a bind or a read that narrowed the value would be
    // noticed. The blob is given its length of 2 because its first byte is zero and would end a C
    // string.
    insert.bind(1, qint64(1) << 40)
        .bind(2, 2.5)
        .bind(3, QStringLiteral("čaj"))
        .bindBlob(4, QByteArray("\0x", 2));
    insert.bind(5, QString()); // a null text is NULL
    // false means that the statement ended without a row, which is the normal end of an INSERT.
    EXPECT_FALSE(insert.step());
    EXPECT_EQ(insert.bindError(), SQLITE_OK);
    insert.reset();
    // sqlite3_reset keeps the bound values. Without this call the second row would take over 2.5
    // and the blob from the first, since parameters 2 and 4 are not bound again.
    insert.clearBindings();
    insert.bind(1, true).bind(3, QByteArray()).bind(5, QStringLiteral("x"));
    insert.run();

    SqliteQuery select(db, "SELECT i, r, s, b, u, typeof(s) FROM t ORDER BY rowid", raise);
    EXPECT_EQ(select.columnCount(), 6);
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.integer(0), qint64(1) << 40);
    EXPECT_DOUBLE_EQ(select.real(1), 2.5);
    EXPECT_EQ(select.text(2), QStringLiteral("čaj"));
    EXPECT_TRUE(select.isNull(4));
    // The text has to come back null and not just empty, so that NULL stays distinct from ''.
    EXPECT_TRUE(select.text(4).isNull());
    ASSERT_TRUE(select.step());
    EXPECT_EQ(select.int32(0), 1);
    EXPECT_TRUE(select.isNull(2)); // a null QByteArray binds NULL too
    EXPECT_TRUE(select.isNull(1)); // cleared
    EXPECT_FALSE(select.step());
}

TEST_F(SqliteQueryTest, FailuresGoToTheRaiser) {
    try {
        // The statement is prepared in the constructor, so the raiser throws from there and no
        // object comes into being.
        SqliteQuery(db, "SELECT * FROM missing", raise);
        FAIL() << "a failed prepare must raise";
    } catch (const Raised& e) {
        EXPECT_EQ(e.code, SQLITE_ERROR);
    }
    SqliteQuery insert(db, "INSERT INTO t (u) VALUES ('same')", raise);
    insert.run();
    // The statement has to be reset before it can run again; the second run then breaks the UNIQUE
    // rule on u.
    insert.reset();
    try {
        insert.step();
        FAIL() << "a failed step must raise";
    } catch (const Raised& e) {
        // With extended result codes SQLite returns 2067 for a unique violation; the low byte, 19,
        // is the plain SQLITE_CONSTRAINT.
        EXPECT_EQ(e.code & 0xff, SQLITE_CONSTRAINT);
    }
}

TEST_F(SqliteQueryTest, TryPrepareLeavesFailuresToItsOwner) {
    EXPECT_FALSE(SqliteQuery::tryPrepare(db, "SELECT * FROM missing").valid());
    SqliteQuery::tryPrepare(db, "INSERT INTO t (u) VALUES ('same')").run();
    auto again = SqliteQuery::tryPrepare(db, "INSERT INTO t (u) VALUES ('same')");
    ASSERT_TRUE(again.valid());
    EXPECT_FALSE(again.step()); // the error ends the statement like its end
    again.reset();
    // step() gives false for an error as well as for the end, so the owner has to ask for the code
    // to tell them apart.
    EXPECT_EQ(again.stepCode() & 0xff, SQLITE_CONSTRAINT);
    // A moved statement is owned once.
    SqliteQuery moved = std::move(again);
    EXPECT_TRUE(moved.valid());
    // The source must give up the statement on a move, otherwise both objects would finalise it.
    EXPECT_FALSE(again.valid());
}

} // namespace
