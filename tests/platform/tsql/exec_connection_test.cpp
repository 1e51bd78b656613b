// Opening the embedded engine: host forms, session ids, two connections on one database.
#include "exec_fixture.h"
#include <chrono>
#include <functional>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <thread>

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

TEST(EmbeddedConnection, RefusesAFileWithoutItsCatalogueAndLeavesItUnchanged) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("f.sqlite"));
    auto writeFile = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    auto readFile = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    auto foreignDatabase = [&] {
        QFile::remove(path);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        sqlite3_exec(db, "CREATE TABLE Other (x INTEGER); INSERT INTO Other VALUES (1);", nullptr, nullptr,
                     nullptr);
        sqlite3_close(db);
    };
    const std::vector<std::pair<const char*, std::function<void()>>> cases = {
        {"zero-byte file", [&] { writeFile(QByteArray()); }},
        {"text file", [&] { writeFile("Host=embedded\r\n"); }},
        {"another program's database", foreignDatabase},
    };
    for (const auto& [what, make] : cases) {
        make();
        const QByteArray before = readFile();
        try {
            openConnection(QStringLiteral("file:") + path);
            ADD_FAILURE() << what << " was opened";
        } catch (const sqlclient::SqlError& e) {
            EXPECT_EQ(e.number(), 4060) << what;
            EXPECT_TRUE(e.message().contains(QLatin1String("no database of this program"))) << what;
        }
        EXPECT_EQ(readFile(), before) << what;
        for (const char* side : {"-wal", "-shm", "-journal"})
            EXPECT_FALSE(QFile::exists(path + QLatin1String(side))) << what << side;
    }
    // A file the engine made opens again.
    QFile::remove(path);
    openConnection(QStringLiteral("file:") + path)->execute(QStringLiteral("CREATE TABLE T (id int)"));
    EXPECT_NO_THROW(
        openConnection(QStringLiteral("file:") + path)->execute(QStringLiteral("SELECT * FROM T")));
}

TEST(EmbeddedConnection, NamedMemoryDatabaseIsSharedPrivateOneIsNot) {
    auto a = openConnection(QStringLiteral(":memory:shared1"));
    auto b = openConnection(QStringLiteral(":memory:shared1"));
    auto c = openConnection(QStringLiteral(":memory:"));
    a->execute(QStringLiteral("CREATE TABLE S (x int)"));
    a->execute(QStringLiteral("INSERT INTO S VALUES (5)"));
    EXPECT_EQ(b->execute(QStringLiteral("SELECT x FROM S")).resultSets[0].rows[0][0].toInt(), 5);
    a->execute(QStringLiteral("BEGIN TRANSACTION UPDATE S SET x=6 COMMIT"));
    EXPECT_EQ(b->execute(QStringLiteral("SELECT x FROM S")).resultSets[0].rows[0][0].toInt(), 6);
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
    a->executeNative(
        QStringLiteral("CREATE TABLE N (v varchar(10) COLLATE KV_CI); INSERT INTO N VALUES ('Abc')"));
    EXPECT_EQ(a->execute(QStringLiteral("SELECT COUNT(*) FROM N WHERE v = 'ABC  '"))
                  .resultSets[0]
                  .rows[0][0]
                  .toInt(),
              1);
    EXPECT_NE(a->handle(), nullptr);
}

TEST(EmbeddedConnection, AnOpenCursorDoesNotBlockItsConnectionsWritesAfterAnotherCommit) {
    QTemporaryDir dir;
    const QString host = QStringLiteral("file:") + dir.filePath(QStringLiteral("w.sqlite"));
    auto a = openConnection(host);
    auto b = openConnection(host);
    a->execute(QStringLiteral(
        "CREATE TABLE T (id int NOT NULL PRIMARY KEY, v int) INSERT INTO T VALUES (1, 0), (2, 0), (3, 0)"));
    auto cur = a->openCursor(QStringLiteral("SELECT id FROM T ORDER BY id"));
    QVector<QVariant> row;
    ASSERT_TRUE(cur->fetch(row));
    b->execute(QStringLiteral("UPDATE T SET v=5 WHERE id=3")); // the session controller's write
    // The cursor's snapshot is older than b's commit; a's own write still goes through.
    EXPECT_NO_THROW(a->execute(QStringLiteral("UPDATE T SET v=v+1 WHERE id=1")));
    EXPECT_NO_THROW(a->execute(QStringLiteral("BEGIN TRANSACTION UPDATE T SET v=v+1 WHERE id=2 COMMIT")));
    int rest = 0;
    while (cur->fetch(row))
        ++rest;
    EXPECT_EQ(rest, 2);
    EXPECT_EQ(a->execute(QStringLiteral("SELECT SUM(v) FROM T")).resultSets[0].rows[0][0].toInt(), 7);
}

TEST(EmbeddedConnection, ClosingTheConnectionUnderAnOpenCursorIsSafe) {
    auto a = openConnection();
    a->execute(QStringLiteral("CREATE TABLE T (id int) INSERT INTO T VALUES (1), (2)"));
    auto cur = a->openCursor(QStringLiteral("DECLARE @t TABLE(x int) SELECT id FROM T"));
    QVector<QVariant> row;
    ASSERT_TRUE(cur->fetch(row));
    a->close();
    EXPECT_FALSE(cur->fetch(row));
}

TEST(EmbeddedConnection, ASecondWriterWaitsForTheFirstTransactionInsteadOfFailing) {
    QTemporaryDir dir;
    const QString host = QStringLiteral("file:") + dir.filePath(QStringLiteral("busy.sqlite"));
    auto a = openConnection(host);
    auto b = openConnection(host);
    a->execute(
        QStringLiteral("CREATE TABLE T (id int NOT NULL PRIMARY KEY, v int) INSERT INTO T VALUES (1, 0)"));
    a->execute(QStringLiteral("BEGIN TRANSACTION UPDATE T SET v=1"));
    std::thread writer([&] { b->execute(QStringLiteral("UPDATE T SET v=v+10")); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    a->execute(QStringLiteral("COMMIT"));
    writer.join();
    EXPECT_EQ(a->execute(QStringLiteral("SELECT v FROM T")).resultSets[0].rows[0][0].toInt(), 11);
}
