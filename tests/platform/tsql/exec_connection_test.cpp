// Opening the embedded engine: host forms, session ids, two connections on one database.
#include "exec_fixture.h"
#include <QTemporaryDir>

using namespace exectest;

TEST(EmbeddedConnection, SessionIdsAreDistinctUserSessionNumbers) {
    auto a = openConnection();
    auto b = openConnection();
    EXPECT_GE(a->sessionId(), 51);
    EXPECT_NE(a->sessionId(), b->sessionId());
    EXPECT_EQ(a->execute(QStringLiteral("SELECT @@SPID")).resultSets[0].rows[0][0].toInt(), a->sessionId());
    EXPECT_EQ(a->serverKind(), QStringLiteral("embedded"));
}

TEST(EmbeddedConnection, TwoConnectionsOnOneFileSeeEachOthersCommits) {
    QTemporaryDir dir;
    const QString host = QStringLiteral("file:") + dir.filePath(QStringLiteral("one.sqlite"));
    auto a = openConnection(host);
    auto b = openConnection(host);
    a->execute(QStringLiteral("CREATE TABLE T (id int NOT NULL PRIMARY KEY, name varchar(20))"));
    a->execute(QStringLiteral("BEGIN TRANSACTION INSERT INTO T VALUES (1, 'a')"));
    // Not committed yet: the other connection still reads the old state (WAL).
    EXPECT_EQ(b->execute(QStringLiteral("SELECT COUNT(*) FROM T")).resultSets[0].rows[0][0].toInt(), 0);
    a->execute(QStringLiteral("COMMIT"));
    EXPECT_EQ(b->execute(QStringLiteral("SELECT COUNT(*) FROM T")).resultSets[0].rows[0][0].toInt(), 1);
    // The second connection learns the new table's declared types from the catalogue.
    const auto rs = b->execute(QStringLiteral("SELECT name FROM T")).resultSets[0];
    EXPECT_EQ(rs.columns[0].typeName, QStringLiteral("varchar"));
    EXPECT_EQ(rs.columns[0].size, 20);
}

TEST(EmbeddedConnection, NamedMemoryDatabaseIsSharedPrivateOneIsNot) {
    auto a = openConnection(QStringLiteral(":memory:shared1"));
    auto b = openConnection(QStringLiteral(":memory:shared1"));
    auto c = openConnection(QStringLiteral(":memory:"));
    a->execute(QStringLiteral("CREATE TABLE S (x int)"));
    a->execute(QStringLiteral("INSERT INTO S VALUES (5)"));
    EXPECT_EQ(b->execute(QStringLiteral("SELECT x FROM S")).resultSets[0].rows[0][0].toInt(), 5);
    try {
        c->execute(QStringLiteral("SELECT x FROM S"));
        ADD_FAILURE() << "a private database sees another's table";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_EQ(e.number(), 208);
        EXPECT_EQ(e.message(), QStringLiteral("Invalid object name 'S'."));
    }
}

TEST(EmbeddedConnection, ClosedConnectionRefusesWorkAndRollsBackItsTransaction) {
    QTemporaryDir dir;
    const QString host = QStringLiteral("file:") + dir.filePath(QStringLiteral("c.sqlite"));
    auto a = openConnection(host);
    a->execute(QStringLiteral("CREATE TABLE T (id int)"));
    a->execute(QStringLiteral("BEGIN TRANSACTION INSERT INTO T VALUES (1)"));
    a->close();
    EXPECT_FALSE(a->isOpen());
    EXPECT_THROW(a->execute(QStringLiteral("SELECT 1")), sqlclient::SqlError);
    auto b = openConnection(host);
    EXPECT_EQ(b->execute(QStringLiteral("SELECT COUNT(*) FROM T")).resultSets[0].rows[0][0].toInt(), 0);
}

TEST(EmbeddedConnection, ExecuteNativeRunsRawSqlite) {
    auto a = openConnection();
    a->executeNative(QStringLiteral("CREATE TABLE N (v varchar(10) COLLATE KV_CI); INSERT INTO N VALUES ('Abc')"));
    EXPECT_EQ(a->execute(QStringLiteral("SELECT COUNT(*) FROM N WHERE v = 'ABC  '")).resultSets[0].rows[0][0].toInt(), 1);
    EXPECT_NE(a->handle(), nullptr);
}
