// Opening the embedded engine: host forms, session ids, two connections on one database.
#include "exec_fixture.h"
#include <chrono>
#include <functional>
#include <QFile>
#include <QTemporaryDir>
#include <sqlite3.h>
#include <thread>

using namespace exectest;

// SQL Server keeps session ids up to 50 for its own sessions, hence the lower bound of 51. The id
// seen inside a batch and the one on the connection object must be the same number.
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
    // Both connections are open before the table exists, so b can learn of T only by noticing a's
    // later change of the schema.
    auto a = openConnection(host);
    auto b = openConnection(host);
    a->execute(QStringLiteral("CREATE TABLE T (id int NOT NULL PRIMARY KEY, name varchar(20))"));
    // The transaction is begun in one execute call and committed in another: it belongs to the
    // connection and outlives the batch that began it.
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
    // ASSERT_TRUE returns from the function it stands in, so this lambda must return void, and a
    // failed open leaves the lambda, not the whole test.
    auto writeFile = [&](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    auto readFile = [&] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // A sound SQLite file with a table of its own, lacking just this engine's catalogue. The path
    // is removed first because the case before left plain text there, which SQLite would not
    // accept as a database.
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
    // The cases share one path and run in order, each maker replacing what the last one left.
    for (const auto& [what, make] : cases) {
        make();
        const QByteArray before = readFile();
        try {
            openConnection(QStringLiteral("file:") + path);
            ADD_FAILURE() << what << " was opened";
        } catch (const sqlclient::SqlError& e) {
            // 4060 is SQL Server's error for a database that cannot be opened, so callers meet a
            // familiar number.
            EXPECT_EQ(e.number(), 4060) << what;
            EXPECT_TRUE(e.message().contains(QLatin1String("no database of this program"))) << what;
        }
        EXPECT_EQ(readFile(), before) << what;
        // SQLite puts its write-ahead log or rollback journal beside the database under these
        // suffixes. One left behind would mean the refused open had changed the folder, even with
        // the file itself intact.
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
    // The text after ":memory:" tells the databases apart: a and b give the same name and share
    // one, c gives none and gets its own.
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
        // To c the table simply does not exist, so it gets SQL Server's number and wording for an
        // unknown object.
        EXPECT_EQ(e.number(), 208);
        EXPECT_EQ(e.message(), QStringLiteral("Invalid object name 'S'."));
    }
}

TEST(EmbeddedConnection, ClosedConnectionRefusesWorkAndRollsBackItsTransaction) {
    QTemporaryDir dir;
    const QString host = QStringLiteral("file:") + dir.filePath(QStringLiteral("c.sqlite"));
    auto a = openConnection(host);
    // Created outside the transaction, so the table itself is committed. That is why b later
    // counts 0 rows instead of failing on an unknown table.
    a->execute(QStringLiteral("CREATE TABLE T (id int)"));
    a->execute(QStringLiteral("BEGIN TRANSACTION INSERT INTO T VALUES (1)"));
    a->close();
    EXPECT_FALSE(a->isOpen());
    // After close the object still exists, but a batch on it must end in a SqlError.
    EXPECT_THROW(a->execute(QStringLiteral("SELECT 1")), sqlclient::SqlError);
    auto b = openConnection(host);
    EXPECT_EQ(b->execute(QStringLiteral("SELECT COUNT(*) FROM T")).resultSets[0].rows[0][0].toInt(), 0);
}

TEST(EmbeddedConnection, ExecuteNativeRunsRawSqlite) {
    auto a = openConnection();
    a->executeNative(
        QStringLiteral("CREATE TABLE N (v varchar(10) COLLATE KV_CI); INSERT INTO N VALUES ('Abc')"));
    // 'ABC  ' finds 'Abc' because the column's KV_CI collation ignores case and trailing blanks,
    // also on a table made by raw SQLite text.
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
    // SQLite takes its read snapshot at the first step of a statement, not when it is prepared.
    // Without this fetch b's commit would not be newer than the cursor's view, and the test would
    // miss its case.
    ASSERT_TRUE(cur->fetch(row));
    // In WAL mode a read transaction older than another connection's commit cannot be turned into
    // a writing one. Fetch, foreign commit, own write is therefore the order that fails if cursor
    // and write share one read transaction.
    b->execute(QStringLiteral("UPDATE T SET v=5 WHERE id=3")); // the session controller's write
    // The cursor's snapshot is older than b's commit; a's own write still goes through.
    EXPECT_NO_THROW(a->execute(QStringLiteral("UPDATE T SET v=v+1 WHERE id=1")));
    // The same again inside an explicit transaction, while the cursor is still open.
    EXPECT_NO_THROW(a->execute(QStringLiteral("BEGIN TRANSACTION UPDATE T SET v=v+1 WHERE id=2 COMMIT")));
    int rest = 0;
    while (cur->fetch(row))
        ++rest;
    EXPECT_EQ(rest, 2);
    // 1 from row 1, 1 from row 2 and b's 5 from row 3 make 7; a lost write would give less.
    EXPECT_EQ(a->execute(QStringLiteral("SELECT SUM(v) FROM T")).resultSets[0].rows[0][0].toInt(), 7);
}

TEST(EmbeddedConnection, ClosingTheConnectionUnderAnOpenCursorIsSafe) {
    auto a = openConnection();
    a->execute(QStringLiteral("CREATE TABLE T (id int) INSERT INTO T VALUES (1), (2)"));
    auto cur = a->openCursor(QStringLiteral("DECLARE @t TABLE(x int) SELECT id FROM T"));
    QVector<QVariant> row;
    ASSERT_TRUE(cur->fetch(row));
    a->close();
    // A second row was still waiting, so false comes from the close and not from the end of the
    // rows. Unlike execute on a closed connection, fetch reports this without throwing.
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
    // Until the join, b is used by this thread alone and a by the main thread alone.
    std::thread writer([&] { b->execute(QStringLiteral("UPDATE T SET v=v+10")); });
    // Gives the writer time to run into a's write lock before the commit releases it.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    a->execute(QStringLiteral("COMMIT"));
    writer.join();
    // a sets 1, then b adds 10 to the committed value: 11. A result of 10 would mean b had worked
    // from the old 0.
    EXPECT_EQ(a->execute(QStringLiteral("SELECT v FROM T")).resultSets[0].rows[0][0].toInt(), 11);
}

// A program database with enough tables that its schema spans many pages, closed and whole.
QString programDatabaseFile(const QTemporaryDir& dir, const char* name) {
    const QString path = dir.filePath(QLatin1String(name));
    auto c = openConnection(QStringLiteral("file:") + path);
    QString ddl;
    for (int i = 0; i < 150; ++i)
        ddl += QStringLiteral("CREATE TABLE Table%1 (id int NOT NULL PRIMARY KEY, name varchar(40)) ").arg(i);
    c->execute(ddl);
    // Table0 spans many pages: 4,000 rows.
    const QString digits =
        QStringLiteral("(SELECT 0 AS d UNION ALL SELECT 1 UNION ALL SELECT 2 UNION ALL SELECT 3 "
                       "UNION ALL SELECT 4 UNION ALL SELECT 5 UNION ALL SELECT 6 UNION ALL "
                       "SELECT 7 UNION ALL SELECT 8 UNION ALL SELECT 9)");
    // Each pass adds 1,000 rows: the three digit tables yield 0 to 999 and the offset moves them
    // on, so no id repeats. With i = 2 and the digits 3, 4, 5 the id is 2345. The ids end at 3999.
    for (int i = 0; i < 4; ++i)
        c->execute(QStringLiteral("INSERT INTO Table0 SELECT %1 + A.d * 100 + B.d * 10 + C.d, "
                                  "'xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx' FROM %2 A, %2 B, %2 C")
                       .arg(i * 1000)
                       .arg(digits));
    // When the last connection to a WAL database closes, SQLite copies the log into the main file.
    // The tests then lock or cut that file by its path, so its pages must all be there.
    c->close();
    return path;
}

// Another connection holding the file past the moment of opening delays the open; it does not
// make the file foreign.
TEST(EmbeddedConnection, OpeningWaitsForAFileAnotherConnectionHolds) {
    QTemporaryDir dir;
    const QString path = programDatabaseFile(dir, "held.sqlite");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &holder), SQLITE_OK);
    // BEGIN EXCLUSIVE takes the lock at once, and the exclusive locking mode keeps it beyond the
    // end of the transaction.
    ASSERT_EQ(
        sqlite3_exec(holder, "PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE;", nullptr, nullptr, nullptr),
        SQLITE_OK);
    std::thread release([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        sqlite3_exec(holder, "COMMIT", nullptr, nullptr, nullptr);
        // The close is what frees the file, since in exclusive locking mode COMMIT alone does not
        // give the lock up.
        sqlite3_close(holder);
    });
    // The error is caught here so that the join below is still reached; destroying a thread that
    // was not joined would end the process.
    try {
        auto c = openConnection(QStringLiteral("file:") + path);
        EXPECT_EQ(c->execute(QStringLiteral("SELECT COUNT(*) FROM Table1")).resultSets[0].rows[0][0].toInt(),
                  0);
    } catch (const sqlclient::SqlError& e) {
        ADD_FAILURE() << "the held file was refused: " << e.what();
    }
    release.join();
}

// A program database cut short is damaged, not somebody else's file: whether the open or a
// later read finds the missing pages.
TEST(EmbeddedConnection, ATruncatedProgramDatabaseIsReportedDamaged) {
    QTemporaryDir dir;
    const QString path = programDatabaseFile(dir, "cut.sqlite");
    QFile f(path);
    // The first eighth keeps SQLite's file header, so the file still looks like a database while
    // most of its pages are gone.
    ASSERT_TRUE(f.resize(f.size() / 8));
    int errors = 0;
    try {
        auto c = openConnection(QStringLiteral("file:") + path);
        // Which tables lost their pages depends on the layout, so all are read. COUNT(*) could be
        // answered from an index; no index is declared on name, so MAX(name) leads to the table
        // itself.
        for (int i = 0; i < 150; ++i)
            c->execute(QStringLiteral("SELECT COUNT(*), MAX(name) FROM Table%1").arg(i));
    } catch (const sqlclient::SqlError& e) {
        ++errors;
        EXPECT_TRUE(e.connectionLost()) << e.what();
        EXPECT_FALSE(e.message().contains(QLatin1String("no database of this program"))) << e.what();
        EXPECT_TRUE(e.message().contains(QLatin1String("damaged"))) << e.what();
    }
    // The first error leaves the try block, so the count is 1 at most; 0 would mean that the cut
    // went unnoticed.
    EXPECT_EQ(errors, 1);
}

// The file cut short while a connection reads it: the reads fail as a lost link (once the
// connection knows, at once); the process is not killed by a read past the file's end.
TEST(EmbeddedConnection, AFileCutShortUnderAnOpenConnectionIsALostLink) {
    QTemporaryDir dir;
    const QString path = programDatabaseFile(dir, "shrinking.sqlite");
    auto c = openConnection(QStringLiteral("file:") + path);
    EXPECT_EQ(c->execute(QStringLiteral("SELECT COUNT(*) FROM Table149")).resultSets[0].rows[0][0].toInt(),
              0);
    // Cut in the middle of a cursor's rows: its reads run on in the same read transaction.
    auto cursor = c->openCursor(QStringLiteral("SELECT id, name FROM Table0 ORDER BY id"));
    ASSERT_NE(cursor, nullptr);
    QVector<QVariant> row;
    ASSERT_TRUE(cursor->fetch(row));
    QFile f(path);
    // Two pages of 4,096 bytes remain, while the 4,000 names of 40 characters alone take 160,000.
    // Rows on pages already read may still arrive, so the loop below does not demand that the very
    // next fetch fails.
    ASSERT_TRUE(f.resize(8192));
    int fetched = 1;
    try {
        while (cursor->fetch(row))
            ++fetched;
        ADD_FAILURE() << "the cursor read " << fetched << " rows of a file cut to two pages";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_TRUE(e.connectionLost()) << e.what();
    }
    // Ends the cursor's read transaction, so that the batches below start reads of their own.
    cursor.reset();
    bool lost = false;
    // A table may still be answered from pages in memory, so the loop goes on until a read fails.
    // That first failure must already count as a lost link.
    for (int i = 0; i < 150 && !lost; ++i) {
        try {
            c->execute(QStringLiteral("SELECT COUNT(*), MAX(name) FROM Table%1").arg(i));
        } catch (const sqlclient::SqlError& e) {
            lost = e.connectionLost();
            EXPECT_TRUE(lost) << e.what();
        }
    }
    ASSERT_TRUE(lost);
    EXPECT_TRUE(c->isConnectionLost());
    try {
        // SELECT 1 needs no page of the file, so its failure shows that the connection refuses
        // from its own record of the loss.
        c->execute(QStringLiteral("SELECT 1"));
        ADD_FAILURE() << "a lost connection ran a batch";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_TRUE(e.connectionLost());
    }
}
