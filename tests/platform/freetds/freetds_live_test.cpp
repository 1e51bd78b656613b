// The FreeTDS client against a real SQL Server, named by KV_TEST_MSSQL as
// "host;database;login;password". Without it (or when the server cannot be
// reached) these tests are skipped.
#include "platform/freetds/FreeTdsConnection.h"
#include <gtest/gtest.h>
#include <QDateTime>

namespace {

// Fills the parameters only when all four parts are there. An unset variable splits into a single
// empty part, so it returns false with p untouched; parts past the fourth are ignored.
bool liveParams(sqlclient::ConnectParams& p) {
    const QStringList parts = qEnvironmentVariable("KV_TEST_MSSQL").split(QLatin1Char(';'));
    if (parts.size() < 4) return false;
    p.host = parts[0];
    p.database = parts[1];
    p.login = parts[2];
    p.password = parts[3];
    p.loginTimeoutSeconds = 5;
    return true;
}

// GoogleTest builds a new fixture for each test, so each one has its own session: temporary tables
// and open transactions do not carry over. A skip in SetUp also keeps the test body from running
// on a closed connection.
class FreeTdsLive : public ::testing::Test {
protected:
    void SetUp() override {
        if (!liveParams(params)) GTEST_SKIP() << "KV_TEST_MSSQL is not set";
        try {
            conn.open(params);
        } catch (const sqlclient::SqlError& e) {
            GTEST_SKIP() << "server not reachable: " << e.what();
        }
    }
    sqlclient::ConnectParams params;
    sqlclient::FreeTdsConnection conn;
};

TEST_F(FreeTdsLive, ResultColumnsCarrySqlServerTypesAndValues) {
    const auto r = conn.execute(QStringLiteral(
        "SELECT CAST('ab' AS varchar(10)) AS v, CAST('x' AS char(3)) AS c, 42 AS i, CAST(1 AS bit) AS b,"
        " CAST('2020-01-31 13:05:07.250' AS datetime) AS d, CAST(NULL AS int) AS n, CAST(1.5 AS float) AS f,"
        " N'\u010Daj' AS u"));
    ASSERT_EQ(r.resultSets.size(), 1);
    const auto& cols = r.resultSets[0].columns;
    ASSERT_EQ(cols.size(), 8);
    EXPECT_EQ(cols[0].typeName, "varchar");
    // The size is the declared length, 10, not the length of the value 'ab'.
    EXPECT_EQ(cols[0].size, 10);
    EXPECT_EQ(cols[1].typeName, "char");
    EXPECT_EQ(cols[2].typeName, "int");
    EXPECT_EQ(cols[3].typeName, "bit");
    EXPECT_EQ(cols[4].typeName, "datetime");
    const auto& row = r.resultSets[0].rows.at(0);
    EXPECT_EQ(row[0].toString(), "ab");
    // char(3) is padded by the server, so 'x' must arrive with its two trailing spaces untrimmed.
    EXPECT_EQ(row[1].toString(), "x  ");
    EXPECT_EQ(row[2].toInt(), 42);
    // The variant's own type is checked because an integer 1 would also convert to true.
    EXPECT_EQ(row[3].metaType().id(), QMetaType::Bool);
    EXPECT_EQ(row[4].toDateTime(), QDateTime(QDate(2020, 1, 31), QTime(13, 5, 7, 250)));
    EXPECT_TRUE(row[5].isNull());
    EXPECT_DOUBLE_EQ(row[6].toDouble(), 1.5);
    EXPECT_EQ(row[7].toString(), QString::fromUtf8("čaj"));
}

TEST_F(FreeTdsLive, BatchReportsResultSetsRowsAffectedAndMessages) {
    QStringList printed;
    // Set before the batch runs, so that the PRINT text is collected along the way.
    conn.onMessage = [&](const sqlclient::ServerMessage& m) { printed << m.text; };
    const auto r =
        conn.execute(QStringLiteral("CREATE TABLE #t(x int) INSERT #t VALUES (1), (2) PRINT 'hello' UPDATE "
                                    "#t SET x = x + 1 SELECT x FROM #t ORDER BY x"));
    ASSERT_EQ(r.resultSets.size(), 1);
    EXPECT_EQ(r.resultSets[0].rows.size(), 2);
    // INSERT and UPDATE touch two rows each, yet the result is 2 and not 4: the counts of the
    // statements are not added up.
    EXPECT_EQ(r.rowsAffected, 2);
    EXPECT_TRUE(printed.contains(QStringLiteral("hello")));
}

TEST_F(FreeTdsLive, ServerErrorsRaiseWithNumberAndLeaveTheConnectionUsable) {
    try {
        conn.execute(QStringLiteral("SELECT 1/0"));
        FAIL() << "no error";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_EQ(e.number(), 8134);
        // SQL Server uses severities of 10 and below for informational messages; errors start at
        // 11.
        EXPECT_GE(e.severity(), 11);
        EXPECT_FALSE(e.connectionLost());
    }
    EXPECT_FALSE(conn.isConnectionLost());
    EXPECT_EQ(conn.execute(QStringLiteral("SELECT 7")).resultSets[0].rows[0][0].toInt(), 7);
}

TEST_F(FreeTdsLive, CursorReadsOnDemandAndFinishesTheBatchOnClose) {
    conn.execute(QStringLiteral("CREATE TABLE #c(x int)"));
    // The INSERT stands behind the rows, so it takes effect only if the batch is run to its end.
    // The test reads one of the two rows and closes, and the count of 1 below shows that closing
    // did not cancel the rest.
    auto cur = conn.openCursor(QStringLiteral("SELECT 1 AS a UNION ALL SELECT 2 INSERT #c VALUES (5)"));
    ASSERT_NE(cur, nullptr);
    QVector<QVariant> row;
    ASSERT_TRUE(cur->fetch(row));
    EXPECT_EQ(row[0].toInt(), 1);
    cur->close();
    EXPECT_TRUE(cur->atEnd());
    EXPECT_EQ(conn.execute(QStringLiteral("SELECT COUNT(*) FROM #c")).resultSets[0].rows[0][0].toInt(), 1);
    // A batch that yields no result set gives a null cursor, so callers must check before
    // fetching.
    EXPECT_EQ(conn.openCursor(QStringLiteral("DECLARE @x int SET @x = 1")), nullptr);
}

TEST_F(FreeTdsLive, AnOpenCursorKeepsItsRowsWhenAnotherBatchRuns) {
    auto cur = conn.openCursor(QStringLiteral("SELECT 1 AS a UNION ALL SELECT 2 UNION ALL SELECT 3"));
    ASSERT_NE(cur, nullptr);
    QVector<QVariant> row;
    ASSERT_TRUE(cur->fetch(row));
    EXPECT_EQ(row[0].toInt(), 1);
    // This runs on the same connection while two rows of the cursor are still unread; they must
    // neither be lost nor mix with the new result.
    EXPECT_EQ(conn.execute(QStringLiteral("SELECT 42")).resultSets[0].rows[0][0].toInt(), 42);
    QList<int> rest;
    while (cur->fetch(row))
        rest << row[0].toInt();
    EXPECT_EQ(rest, (QList<int>{2, 3}));
}

TEST_F(FreeTdsLive, TransactionCountAndSessionId) {
    EXPECT_GT(conn.sessionId(), 0);
    EXPECT_EQ(conn.transactionCount(), 0);
    conn.execute(QStringLiteral("BEGIN TRANSACTION"));
    EXPECT_EQ(conn.transactionCount(), 1);
    conn.execute(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK"));
    EXPECT_EQ(conn.transactionCount(), 0);
}

TEST_F(FreeTdsLive, KilledSessionIsALostConnectionForEveryLaterCall) {
    // A second connection is needed because a session cannot kill itself.
    sqlclient::FreeTdsConnection killer;
    killer.open(params);
    try {
        killer.execute(QStringLiteral("KILL %1").arg(conn.sessionId()));
    } catch (const sqlclient::SqlError& e) {
        GTEST_SKIP() << "KILL not permitted: " << e.what();
    }
    // The first round meets the broken link; the second checks that a connection already known to
    // be lost reports the same error kind again.
    for (int i = 0; i < 2; ++i) {
        try {
            conn.execute(QStringLiteral("SELECT 1"));
            FAIL() << "the killed session still answered";
        } catch (const sqlclient::SqlError& e) {
            EXPECT_TRUE(e.connectionLost()) << e.what();
        }
        EXPECT_TRUE(conn.isConnectionLost());
    }
}

} // namespace
