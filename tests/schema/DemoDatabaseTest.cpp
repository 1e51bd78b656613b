// The plant generator from the command line: a database to try the program on, made whole or
// not at all.
#include "platform/tsql/EmbeddedConnection.h"
#include "schema/Routines.h"

#include <csignal>
#include <gtest/gtest.h>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

struct ToolRun {
    int exitCode = -1;
    QString out, err;
};

// Runs the generator as a separate process and waits for it. An empty password takes the variable
// out of the environment instead of setting it to nothing, so that a variable inherited from the
// machine running the tests cannot stand in for it.
ToolRun runTool(const QStringList& args, const QByteArray& password = "plant-admin-pw") {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (password.isEmpty())
        env.remove(QStringLiteral("KV_ADMIN_PASSWORD"));
    else
        env.insert(QStringLiteral("KV_ADMIN_PASSWORD"), QString::fromLatin1(password));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KV_PLANT_TOOL), args);
    // The limit is five minutes. waitForFinished also returns false when the tool could not be
    // started, so a wrong KV_PLANT_TOOL path shows up here.
    EXPECT_TRUE(p.waitForFinished(300000));
    return {p.exitCode(), QString::fromUtf8(p.readAllStandardOutput()),
            QString::fromUtf8(p.readAllStandardError())};
}

// Each call opens the file afresh and asks one question. The chain of value(0) calls yields 0 when
// there is no result set, row or column, so an empty answer fails the comparison instead of
// crashing the test.
qint64 scalar(const QString& file, const QString& sql) {
    schema::registerRoutines();
    sqlclient::ConnectParams params;
    params.host = QStringLiteral("file:") + file;
    tsql::EmbeddedConnection conn;
    conn.open(params);
    return conn.execute(sql).resultSets.value(0).rows.value(0).value(0).toLongLong();
}

TEST(PlantTool, MakesADatabaseWithThePlantAndTheStartPanel) {
    QTemporaryDir dir;
    // The subdirectory "plant" does not exist yet, so the tool has to create the folder as well as
    // the file.
    const QString file = dir.filePath(QStringLiteral("plant/try.sqlite"));
    const ToolRun made = runTool({QStringLiteral("--size"), QStringLiteral("tiny"), file});
    // An ASSERT, because all the checks that follow read the file this run should have made.
    ASSERT_EQ(made.exitCode, 0) << qPrintable(made.out + made.err);
    EXPECT_TRUE(made.out.contains(QStringLiteral("14 machinery nodes, 40 documents")))
        << qPrintable(made.out);
    EXPECT_EQ(scalar(file, QStringLiteral("SELECT COUNT(*) FROM Transactions")), 40);
    // The administrator's start panel: favourite actions the administrator holds rights to.
    EXPECT_EQ(
        scalar(file,
               QStringLiteral(
                   "SELECT COUNT(*) FROM _Actions A INNER JOIN _RightObjects R ON R.rigObjectID=A.actID "
                   "AND R.rig_obtID=6 INNER JOIN _UsrGrpRights U ON U.ugr_rigID=R.rigID INNER JOIN "
                   "_Users2Groups G ON G.u2g_usgID=U.ugr_usgID WHERE A.actFavorities<>0 AND "
                   "G.u2gUser_usgID='58160267022211D7983200E0983F00A5'")),
        5);
    // The pattern asks for actDocuments at the very start of the settings and actMachineTree
    // somewhere after it, so the order of the two counts.
    EXPECT_EQ(scalar(file, QStringLiteral("SELECT COUNT(*) FROM _UsersGroups WHERE usgSettings LIKE "
                                          "'actDocuments%actMachineTree%' AND usgLoginName='admin'")),
              1);
    // The database is built under the name with ".creating" added. After a good run neither that
    // file nor a SQLite side file of either name may remain.
    for (const char* side : {".creating", ".creating-journal", "-journal", "-wal"})
        EXPECT_FALSE(QFile::exists(file + QLatin1String(side))) << side;

    // An existing file is left alone unless the user says to replace it.
    const QByteArray before = [&] {
        // Reading inside a lambda closes the file again before the tool is started a second time.
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    const ToolRun again = runTool({QStringLiteral("--size"), QStringLiteral("tiny"), file});
    // Exit code 1 stands for a refusal to overwrite, while wrong usage and the absent password
    // below give 2.
    EXPECT_EQ(again.exitCode, 1);
    EXPECT_TRUE(again.err.contains(QStringLiteral("exists already"))) << qPrintable(again.err);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
    // Closed so that the test holds no handle on the file while the next run replaces it.
    f.close();
    const ToolRun replaced =
        runTool({QStringLiteral("--size"), QStringLiteral("tiny"), QStringLiteral("--seed"),
                 QStringLiteral("9"), QStringLiteral("--replace"), file});
    EXPECT_EQ(replaced.exitCode, 0) << qPrintable(replaced.err);

    // Bad usage and a missing password make nothing.
    const QString other = dir.filePath(QStringLiteral("other.sqlite"));
    EXPECT_EQ(runTool({QStringLiteral("--size"), QStringLiteral("huge"), other}).exitCode, 2);
    // The empty array has to be passed explicitly, since leaving the argument out would use the
    // default password and the run would succeed.
    EXPECT_EQ(runTool({other}, QByteArray()).exitCode, 2);
    EXPECT_FALSE(QFile::exists(other));
}

// Killed while it works, the generator leaves no database under the name: the next start of
// the program does not meet a file without tables.
TEST(PlantTool, KilledHalfwayLeavesNoDatabaseUnderTheName) {
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cut.sqlite"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Without a password the tool stops with code 2 before it makes anything, and the test would
    // then pass without having cut any work short.
    env.insert(QStringLiteral("KV_ADMIN_PASSWORD"), QStringLiteral("x"));
    p.setProcessEnvironment(env);
    // The size must keep the tool busy beyond the waits below. If it finished first, the database
    // would stand under its final name and the last check would fail.
    p.start(QStringLiteral(KV_PLANT_TOOL), {QStringLiteral("--size"), QStringLiteral("medium"), file});
    ASSERT_TRUE(p.waitForStarted());
    QElapsedTimer waited;
    waited.start();
    // Polls every 5 ms until the working file appears, for at most 30 seconds, so the kill is tied
    // to the tool's progress and not to how fast the machine is.
    while (!QFile::exists(file + QStringLiteral(".creating")) && waited.elapsed() < 30000)
        QThread::msleep(5);
    // A little more time lets the tool get past creating the file and into its work. SIGKILL
    // cannot be caught, so no cleanup of its own can run.
    QThread::msleep(300);
    ::kill(pid_t(p.processId()), SIGKILL);
    // The process must be gone before the name is checked, otherwise it could still be acting on
    // the files.
    p.waitForFinished();
    EXPECT_FALSE(QFile::exists(file));
}

} // namespace
