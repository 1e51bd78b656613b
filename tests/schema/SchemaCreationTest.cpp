// A fresh embedded database: the whole DDL and seed run from empty, every table
// and column the program names exists with its type, the built-in administrator
// and the version rows are there, and a new database file is made or checked.
#include "EmbeddedTestSupport.h"
#include "platform/tsql/EmbeddedConnection.h"
#include "schema/PasswordHash.h"
#include "schema/SchemaError.h"
#include "schema/SchemaVersion.h"
#include "SchemaIndexList.h"
#include <csignal>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace schematest;

// Works on a bare connection from openMemoryDatabase, so createSchema itself is what is under
// test; tests that only need a finished database start from createMemoryDatabase instead.
TEST(SchemaCreation, RunsFromEmptyInOneTransactionAndLeavesNoneOpen) {
    auto conn = openMemoryDatabase();
    ASSERT_NO_THROW(schema::createSchema(*conn, kAdminPassword));
    // SQLite rolls an open transaction back when its connection closes, so a count above 0 here
    // would mean that the new schema could still be lost.
    EXPECT_EQ(conn->transactionCount(), 0);
    // A lower bound, so that new tables do not break the test. Which tables must exist is settled
    // by name in the comparison with the index list below.
    EXPECT_GE(scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES")).toInt(), 125);
}

// Puts a table in the way before the DDL runs, so that createSchema fails on a real SQL error and
// has to undo its own work.
TEST(SchemaCreation, AFailedCreationLeavesNothingBehind) {
    auto conn = openMemoryDatabase();
    conn->execute(QStringLiteral("CREATE TABLE _Versions (verID varchar(4))")); // clashes with the DDL
    EXPECT_THROW(schema::createSchema(*conn, kAdminPassword), kvp::Exception);
    // The failure must also end the transaction, or later statements on this connection would run
    // inside the broken one.
    EXPECT_EQ(conn->transactionCount(), 0);
    // _Forms stands for the tables the DDL makes. The _Versions table made above belongs to the
    // test and says nothing about the rollback.
    EXPECT_EQ(scalar(*conn, QStringLiteral(
                                "SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME='_Forms'"))
                  .toInt(),
              0);
}

// Compares in one direction only: a column of the list must be in the database with the same type,
// while a column that only the database has passes unnoticed.
TEST(SchemaCreation, EveryTableAndColumnOfTheIndexExistsWithItsType) {
    const QVector<IndexTable> tables =
        readIndexTables(QStringLiteral(KV_TEST_DATA_DIR "/schema-index-tables.md"));
    // readIndexTables returns an empty list when the file cannot be opened. Without this floor the
    // loops below would then have nothing to compare.
    ASSERT_GE(tables.size(), 120);
    auto conn = createMemoryDatabase();
    QHash<QString, QString> actual; // "table.column" -> type as declared
    for (const auto& r :
         rows(*conn, QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH,"
                                    " NUMERIC_PRECISION, NUMERIC_SCALE FROM INFORMATION_SCHEMA.COLUMNS"))) {
        // DATA_TYPE holds the bare type name, so length or precision is put back on to get the
        // spelling the list uses.
        const QString type = r[2].toString().toLower();
        QString full = type;
        // A length of -1 stands for max: varbinary with -1 becomes "varbinary(max)", varchar with
        // 100 becomes "varchar(100)". Types such as int or datetime match neither branch and keep
        // their bare name.
        if (type.contains(u"char") || type.contains(u"binary"))
            full += r[3].toInt() == -1 ? QStringLiteral("(max)") : QStringLiteral("(%1)").arg(r[3].toInt());
        else if (type == u"decimal" || type == u"numeric")
            full += QStringLiteral("(%1,%2)").arg(r[4].toInt()).arg(r[5].toInt());
        // Keys are lower case on both sides, because the list and the DDL may differ in case and
        // SQL Server type and column names are compared here without regard to it.
        actual.insert((r[0].toString() + u'.' + r[1].toString()).toLower(), full);
    }
    int checked = 0;
    for (const IndexTable& t : tables) {
        for (const IndexColumn& c : t.columns) {
            const auto found = actual.constFind((t.name + u'.' + c.name).toLower());
            // A missing column is reported and skipped, so one run lists the missing ones together
            // and the end iterator is not dereferenced below.
            if (found == actual.constEnd()) {
                ADD_FAILURE() << "missing column " << t.name.toStdString() << "." << c.name.toStdString();
                continue;
            }
            EXPECT_EQ(*found, c.type.toLower()) << t.name.toStdString() << "." << c.name.toStdString();
            ++checked;
        }
    }
    // Guards against a list whose tables are read but whose column rows no longer match the
    // reader's pattern. Missing columns are not counted.
    EXPECT_GE(checked, 870);
}

TEST(SchemaCreation, BuiltInAdministratorLogsInWithTheGivenPasswordOnly) {
    auto conn = createMemoryDatabase();
    // Reads the row by its fixed id, not by login name, so the name can be checked as a value too.
    const auto admin = rows(
        *conn, QStringLiteral("SELECT usgLoginName, usgPass, usgInternal, usgAdmin, usgValid, usgGenerated"
                              " FROM _UsersGroups WHERE usgID='58160267022211D7983200E0983F00A5'"));
    // Has to stop the test on failure, since the lines below index admin[0].
    ASSERT_EQ(admin.size(), 1);
    const QString pass = admin[0][1].toString(), internal = admin[0][2].toString();
    EXPECT_EQ(admin[0][0].toString(), QStringLiteral("admin"));
    EXPECT_TRUE(schema::isSaltedDigest(pass));
    EXPECT_TRUE(schema::verifyPassword(pass, kAdminPassword));
    // The login name must not work as a password; this would catch a seed that ignores the
    // password it was given.
    EXPECT_FALSE(schema::verifyPassword(pass, QStringLiteral("admin")));
    // usgInternal is a digest of the user id followed directly by the password. The password alone
    // must therefore fail against it, which shows that the two columns are not copies of one
    // digest.
    EXPECT_TRUE(schema::verifyPassword(internal, QLatin1String(schema::kAdminUserId) + kAdminPassword));
    EXPECT_FALSE(schema::verifyPassword(internal, kAdminPassword));
    EXPECT_TRUE(admin[0][3].toBool());
    EXPECT_TRUE(admin[0][4].toBool());
    EXPECT_FALSE(admin[0][5].toBool());
    // The login reads the row by name through the administrator's self membership.
    EXPECT_EQ(
        scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM _Users2Groups WHERE u2g_usgID=u2gUser_usgID"
                                     " AND u2gUser_usgID='58160267022211D7983200E0983F00A5' AND u2gValid<>0"))
            .toInt(),
        1);
    // Needs a second, empty database: on the first one createSchema could also fail because the
    // tables exist, and the missing password would not be what is tested.
    auto other = openMemoryDatabase();
    EXPECT_THROW(schema::createSchema(*other, QString()), schema::SchemaError);
}

TEST(SchemaCreation, VersionRowsMatchTheProgram) {
    auto conn = createMemoryDatabase();
    // The CORE value is written out here, so a change of it in the seed has to be repeated in this
    // test, whereas KTPA is compared with the program's own constant.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT verValue FROM _Versions WHERE verID='CORE'")).toString(),
              QStringLiteral("0238"));
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT verValue FROM _Versions WHERE verID='KTPA'")).toString(),
              QLatin1String(schema::kAppVersion));
    // The start-up expects major and minor of the program version, two digits each.
    const QStringList v = QStringLiteral(KV_PROJECT_VERSION).split(u'.');
    // Padding with "00" and keeping the last two characters gives fixed width: "1.7.2" becomes
    // "01" and "07", so "0107". A version without a minor part gives "00" for it, as value(1) is
    // then empty.
    EXPECT_EQ(QLatin1String(schema::kAppVersion),
              (QStringLiteral("00") + v.value(0)).right(2) + (QStringLiteral("00") + v.value(1)).right(2));
}

TEST(SchemaCreation, MainWindowAndFormToolBarFindTheirActions) {
    auto conn = createMemoryDatabase();
    // Entries have the form "group:name", so "3:actExit" asks for a valid action actExit in group
    // 3.
    const QStringList required = {
        // main window: loaded by group 1, 3, 4 and required by name
        QStringLiteral("3:actSystemInfo"), QStringLiteral("3:actCloseAll"),
        QStringLiteral("3:actCloseActive"), QStringLiteral("3:actExit"), QStringLiteral("3:actModulesMenu"),
        QStringLiteral("3:actHelpMenu"), QStringLiteral("3:actPrint"), QStringLiteral("1:actReportsMan"),
        // child actions the main window requires, and those the form tool bar looks up
        QStringLiteral("2:actReturnValue"), QStringLiteral("2:actGridFormSwitch"),
        QStringLiteral("2:actSave"), QStringLiteral("2:actDMSOpenCheckedOutFile"),
        QStringLiteral("2:actRepSelectParams"), QStringLiteral("2:actExport2TXT"),
        QStringLiteral("2:actExtFunctions"), QStringLiteral("2:actFormFilterCancelAll")};
    for (const QString& r : required) {
        // With no valid row of that name the result converts to 0, which is none of the required
        // groups, so a missing action fails the same comparison as one in the wrong group.
        const QVariant group =
            scalar(*conn, QStringLiteral("SELECT actGroup FROM _Actions WHERE actName='%1' AND actValid<>0")
                              .arg(r.section(u':', 1)));
        EXPECT_EQ(group.toInt(), r.section(u':', 0, 0).toInt()) << r.toStdString();
    }
    // Counts names that occur more than once, over invalid rows and all groups too. The lookup
    // above reads a single value by name and would depend on row order if a name were repeated.
    EXPECT_EQ(
        scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM (SELECT actName FROM _Actions GROUP BY actName"
                                     " HAVING COUNT(*) > 1) X"))
            .toInt(),
        0);
    // A form is found by its name: two rows of one name would give it either one's controls.
    EXPECT_EQ(rows(*conn, QStringLiteral("SELECT frmName FROM _Forms GROUP BY frmName HAVING COUNT(*) > 1")),
              decltype(rows(*conn, QString()))());
    // A menu tree row must name a loaded, valid, non-system action: a main-window one, and in the
    // form tool bars' trees (4 and 5) a form command.
    EXPECT_EQ(
        scalar(*conn, QStringLiteral(
                          "SELECT COUNT(*) FROM _ActionStruct S LEFT JOIN _Actions A ON S.acs_actID=A.actID"
                          " AND A.actValid<>0 AND A.actSystem=0 AND ((S.acsGroup IN (4,5) AND A.actGroup=2)"
                          " OR (S.acsGroup NOT IN (4,5) AND A.actGroup IN (1,3,4)))"
                          " WHERE S.acsValid<>0 AND S.acs_actID IS NOT NULL AND A.actID IS NULL"))
            .toInt(),
        0);
    // The inner join counts only texts whose action exists, so texts left over from removed
    // actions do not help to reach the number.
    EXPECT_GT(
        scalar(*conn, QStringLiteral(
                          "SELECT COUNT(*) FROM _Actions A INNER JOIN _LangText L ON L.lntObjectID=A.actID"
                          " AND L.lnt_obtID=6 AND L.lnt_lngID=1033"))
            .toInt(),
        100);
}

TEST(EmbeddedDatabaseFile, IsCreatedOnceThenChecked) {
    QTemporaryDir dir;
    sqlclient::ConnectParams params;
    // The "file:" prefix marks an embedded database. The folder "sub" does not exist yet, so the
    // creation has to make it as well.
    params.host = QStringLiteral("file:") + dir.filePath(QStringLiteral("sub/demo.sqlite"));
    EXPECT_EQ(schema::ensureEmbeddedDatabase(params, kAdminPassword), schema::EnsureResult::Created);
    ASSERT_TRUE(QFile::exists(dir.filePath(QStringLiteral("sub/demo.sqlite"))));
    // The second call passes no password: one is needed only to create the administrator, and an
    // existing file must be accepted without it.
    EXPECT_EQ(schema::ensureEmbeddedDatabase(params, QString()), schema::EnsureResult::Checked);
    auto conn = std::make_unique<tsql::EmbeddedConnection>();
    if (!conn->isOpen()) conn->open(params);
    // The login is stored as "admin" and asked for as "ADMIN", so this also shows that text
    // comparison in the reopened file ignores case.
    EXPECT_EQ(scalar(*conn, QStringLiteral("SELECT usgName FROM _UsersGroups WHERE usgLoginName='ADMIN'"))
                  .toString(),
              QStringLiteral("Administrator"));
}

// The planner needs statistics from the first start: without them it picks scans
// for the lists over documents and the tree once the plant is large.
TEST(EmbeddedDatabaseFile, ACreatedDatabaseAndADemoPlantHaveStatistics) {
    QTemporaryDir dir;
    sqlclient::ConnectParams params;
    params.host = QStringLiteral("file:") + dir.filePath(QStringLiteral("stats.sqlite"));
    ASSERT_EQ(schema::ensureEmbeddedDatabase(params, kAdminPassword), schema::EnsureResult::Created);
    auto conn = std::make_unique<tsql::EmbeddedConnection>();
    conn->open(params);
    // sqlite_stat1 is the table SQLite's ANALYZE fills. Nothing in this test runs ANALYZE, so rows
    // found there come from the creation or from the demo generator.
    auto statRows = [&](const QString& table) {
        return scalar(*conn, QStringLiteral("SELECT COUNT(*) FROM sqlite_stat1 WHERE tbl='%1'").arg(table))
            .toLongLong();
    };
    // Both tables are filled by the seed, so they can have statistics before there is a plant.
    EXPECT_GT(statRows(QStringLiteral("_Params")), 0);
    EXPECT_GT(statRows(QStringLiteral("_LangText")), 0);

    schema::generateDemoPlant(*conn, schema::DemoPlantSize::tiny(), 3);
    // These tables get their rows from the demo plant, so the generator has to refresh the
    // statistics after its load; those taken at creation cannot describe it.
    EXPECT_GT(statRows(QStringLiteral("Transactions")), 0);
    EXPECT_GT(statRows(QStringLiteral("EntityReferences")), 0);
    // The bulk load ran without the write-ahead log and gave it back.
    sqlite3_stmt* mode = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(conn->handle(), "PRAGMA journal_mode", -1, &mode, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(mode), SQLITE_ROW);
    // The text belongs to the statement and is gone after sqlite3_finalize, so it is compared
    // before that call.
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(mode, 0)), "wal");
    sqlite3_finalize(mode);
}

// Runs a creation in a child process, kills it as soon as a file shows up, and then starts again
// on whatever was left on disk.
TEST(EmbeddedDatabaseFile, ACreationKilledHalfwayDoesNotBlockTheNextStart) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cut.sqlite"));
    // The creation may be seen under this temporary name or under the final one; started() accepts
    // either, so it does not matter which the child has reached.
    const QString temp = path + QStringLiteral(".creating");
    sqlclient::ConnectParams params;
    params.host = QStringLiteral("file:") + path;
    auto started = [&] { return QFile::exists(path) || QFile::exists(temp); };
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child must not return into the test runner, or it would run the remaining tests a second
    // time. _exit also skips destructors, so the child's copy of dir does not delete the folder
    // the parent still uses.
    if (child == 0) {
        try {
            schema::ensureEmbeddedDatabase(params, kAdminPassword);
        } catch (...) {
        }
        _exit(0);
    }
    QElapsedTimer waited;
    waited.start();
    // Polls every 200 microseconds to catch the creation early, and gives up after 20 seconds so
    // that a child that makes no file cannot hang the run.
    while (!started() && waited.elapsed() < 20000)
        QThread::usleep(200);
    // SIGKILL cannot be caught, so the child gets no chance to clean up, as in a power cut or a
    // forced stop.
    kill(child, SIGKILL);
    // Waits until the child is really gone: its file locks are then released and no zombie process
    // stays behind.
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(started()) << "the creation never began";

    // Created, not Checked: remains of the cut creation must not be taken for a finished database.
    EXPECT_EQ(schema::ensureEmbeddedDatabase(params, kAdminPassword), schema::EnsureResult::Created);
    // The empty suffix is the temporary file itself; the others are the side files SQLite keeps
    // next to a database. A stale journal or log could otherwise be applied to a later file of the
    // same name.
    for (const char* side : {"", "-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFile::exists(temp + QLatin1String(side))) << side;
    EXPECT_EQ(schema::ensureEmbeddedDatabase(params, QString()), schema::EnsureResult::Checked);
}

// The password has to be refused before anything is written, or an unusable file would be found by
// the next start.
TEST(EmbeddedDatabaseFile, MissingPasswordCreatesNoFile) {
    QTemporaryDir dir;
    sqlclient::ConnectParams params;
    params.host = QStringLiteral("file:") + dir.filePath(QStringLiteral("new.sqlite"));
    EXPECT_THROW(schema::ensureEmbeddedDatabase(params, QString()), schema::SchemaError);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("new.sqlite"))));
    sqlclient::ConnectParams server;
    // A host without the "file:" prefix names a server. The missing password is no error then,
    // since there is nothing to create.
    server.host = QStringLiteral("sqlserver01");
    EXPECT_EQ(schema::ensureEmbeddedDatabase(server, QString()), schema::EnsureResult::NotEmbedded);
}

TEST(SchemaCreation, KeysTheProgramLeavesOutOfItsInsertsGetNewIds) {
    // The program inserts positions and resource links without their keys.
    auto conn = createMemoryDatabase();
    // Three inserts in one batch, without separators, as T-SQL allows. The two EI2EI rows share
    // the parent 'B', by which they are read back.
    conn->execute(
        QStringLiteral("INSERT INTO EI2EI (e2e_eitID,e2eParent_eitID,e2e_esuID) VALUES ('A','B',45001)"
                       " INSERT INTO EI2EI (e2e_eitID,e2eParent_eitID,e2e_esuID) VALUES ('C','B',45001)"
                       " INSERT Res2CatItemRole(r2c_resId,r2c_cirId,r2cDefault) VALUES ('R','A',1)"));
    // UNION ALL keeps duplicates. With a plain UNION two equal keys would become one row and the
    // count of 3 would fail without showing why.
    const auto keys = rows(
        *conn,
        QStringLiteral(
            "SELECT e2eID FROM EI2EI WHERE e2eParent_eitID='B' UNION ALL SELECT r2cId FROM Res2CatItemRole"));
    ASSERT_EQ(keys.size(), 3);
    // The same form as the built-in ids: 32 upper-case hexadecimal digits. The anchors refuse
    // longer values and ids with dashes or braces.
    static const QRegularExpression hex32(QStringLiteral("^[0-9A-F]{32}$"));
    for (const auto& k : keys)
        EXPECT_TRUE(hex32.match(k[0].toString()).hasMatch()) << k[0].toString().toStdString();
    // A constant default would pass the pattern too, so the two keys of one table are also
    // compared with each other.
    EXPECT_NE(keys[0][0], keys[1][0]);
}
