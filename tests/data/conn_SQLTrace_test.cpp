// The SQL trace: which statements reach "sql.log" and "sqlScript.log", where
// the files go, and that passwords never do.
#include "data/db/kvImpl_DBTrace.h"
#include "tests/common/kvNullServices.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>

using namespace kv;

namespace {

// Logs statements into a temporary folder and reads the trace files back whole. While the trace is
// active, a statement goes to sql.log and, if it changes data, also to sqlScript.log, with
// passwords masked in both. The files are started afresh by the first statement after switching
// on. A file that cannot be opened reads as "(missing)", so a test that some text is absent also
// needs one that other text is present.
QString readFile(const QString& APath) {
    QFile f(APath);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("(missing)");
}

TEST(ConnTrace, DataChangingStatements) {
    struct Case {
        const char* statement;
        bool script;
    };
    // The first word counts in either case, but a leading space is not skipped. Procedures whose
    // names start with sp_ are left out, other exec calls are kept.
    const Case cases[] = {{"INSERT INTO t VALUES (1)", true},
                          {"delete FROM t", true},
                          {"Update t SET a=1", true},
                          {"exec MyProc 1", true},
                          {"EXEC sp_help", false},
                          {"exec sp_who", false},
                          {"SELECT * FROM t", false},
                          {" INSERT", false}};
    for (const Case& c : cases)
        EXPECT_EQ(IsScriptStatement(QString::fromLatin1(c.statement)), c.script) << c.statement;
}

class ConnTraceFiles : public ::testing::Test {
protected:
    QString sqlLog() { return readFile(dir.filePath(QStringLiteral("sql.log"))); }
    QString scriptLog() { return readFile(dir.filePath(QStringLiteral("sqlScript.log"))); }
    void log(const char* sql, const char* info = "") {
        trace.Log(QString::fromLatin1(sql), QString::fromLatin1(info), dir.path());
    }
    QTemporaryDir dir;
    TkvSQLTrace trace;
};

TEST_F(ConnTraceFiles, ScriptGetsDataChangingStatementsEachFollowedByGO) {
    trace.SetActive(true);
    log("SELECT 1", "OK.");
    // The <$> mark parts the statement from extra text: sql.log gets both with a line break
    // between them, the script only the part before it.
    log("exec MyProc 1<$>more text", "OK.");
    log("EXEC sp_help 'x'", "OK.");
    // A line break in the info becomes a space, so the info stays on one line of the log.
    log("UPDATE t SET a=1", "line one\nline two");
    EXPECT_EQ(scriptLog(), QStringLiteral("exec MyProc 1\r\nGO\r\nUPDATE t SET a=1\r\nGO\r\n"));
    const QString all = sqlLog();
    EXPECT_TRUE(all.contains(QStringLiteral("SELECT 1\r\nOK.\r\n\r\n")));
    EXPECT_TRUE(all.contains(QStringLiteral("exec MyProc 1\r\nmore text")));
    EXPECT_TRUE(all.contains(QStringLiteral("EXEC sp_help 'x'")));
    EXPECT_TRUE(all.contains(QStringLiteral("line one line two")));
}

TEST_F(ConnTraceFiles, ScacStatementsAreNotTracedAndSwitchingStartsAfresh) {
    trace.SetActive(true);
    log("UPDATE t SET a=1");
    const QString before = sqlLog();
    log("/*scac*/ UPDATE _Sessions SET x=1");
    EXPECT_EQ(sqlLog(), before);
    // One statement makes two script lines, its text and GO, so the marked statement added nothing
    // here either.
    EXPECT_EQ(trace.ScriptLines().size(), 2);

    trace.SetActive(false);
    trace.SetActive(true);
    // Switching alone does not empty the files, so the old trace can still be read until something
    // new is logged.
    EXPECT_EQ(sqlLog(), before); // the files wait for the next statement
    log("SELECT 2");
    EXPECT_FALSE(sqlLog().contains(QStringLiteral("UPDATE t")));
    EXPECT_TRUE(sqlLog().contains(QStringLiteral("SELECT 2")));
}

TEST_F(ConnTraceFiles, PasswordsNeverReachTheFiles) {
    // The empty entry must be passed over, since an empty text matches at every position.
    trace.Secrets = [] { return QStringList{QStringLiteral("hunter2"), QString()}; };
    trace.SetActive(true);
    // The three statements need different means: a Pswd key in the info, a value known only from
    // Secrets, and a PWD key inside an SQL literal.
    log("CONNECT Plant", "Host=srv\r\nLogin=sa\r\nPswd=topsecret");
    log("EXEC kvSetLogin 'sa', 'hunter2'");
    log("INSERT INTO _Connections (conConnection) VALUES ('DSN=x;PWD=odbcpw;UID=u')");
    const QString files = sqlLog() + scriptLog();
    for (const char* secret : {"topsecret", "hunter2", "odbcpw"})
        EXPECT_FALSE(files.contains(QString::fromLatin1(secret))) << secret;
    EXPECT_TRUE(files.contains(QStringLiteral("Login=sa")));
    EXPECT_TRUE(files.contains(QStringLiteral("UID=u")));
}

TEST_F(ConnTraceFiles, StatementsThatWritePasswordsAreMasked) {
    trace.SetActive(true);
    // Secrets is not set in this test, so the masking has to work from the form of the statement
    // alone.
    log("UPDATE [_UsersGroups] SET usgPass='$kv$digest1', usgInternal='$kv$digest2' WHERE usgID='U1'");
    log("EXEC sp_password 'oldpw1', 'newpw1', 'sa'");
    log("EXEC sp_password @old = N'oldpw2', @new = N'newpw2', @loginame = 'sa'");
    // The column name and its value stand apart here: the password column is third in the list, so
    // the third value has to be masked.
    log("INSERT INTO [_UsersGroups] (usgID, usgName, [usgPass]) VALUES ('U2', 'bob', '$kv$digest3')");
    // A binary value has no quotes, so masking quoted text alone would miss it.
    log("UPDATE Users SET userPwd=0x0badcafe WHERE name='carol'");
    log("ALTER LOGIN dave WITH PASSWORD = 'loginpw'");
    const QString files = sqlLog() + scriptLog();
    for (const char* secret :
         {"digest1", "digest2", "oldpw1", "newpw1", "oldpw2", "newpw2", "digest3", "0badcafe", "loginpw"})
        EXPECT_FALSE(files.contains(QString::fromLatin1(secret))) << secret;
    // The rest of each statement stays readable.
    EXPECT_TRUE(scriptLog().contains(QStringLiteral("UPDATE [_UsersGroups] SET usgPass='***'")));
    EXPECT_TRUE(files.contains(QStringLiteral("WHERE usgID='U1'")));
    EXPECT_TRUE(files.contains(QStringLiteral("WHERE name='carol'")));
}

TEST(ConnTraceFolder, UnwritableProgramFolderFallsBackToTheUsersLogFolder) {
    // Test mode moves the standard locations away from the user's real folders. It applies to the
    // whole process, so it is switched off again at the end.
    QStandardPaths::setTestModeEnabled(true);
    QTemporaryDir dir;
    EXPECT_EQ(TkvSQLTrace::TraceFolder(dir.path()), dir.path() + QLatin1Char('/'));
    // No folder can be created under /proc, whatever rights the test runs with, which forces the
    // fallback.
    const QString fallback = TkvSQLTrace::TraceFolder(QStringLiteral("/proc/no-such-folder"));
    EXPECT_TRUE(fallback.startsWith(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)));
    EXPECT_TRUE(fallback.endsWith(QStringLiteral("/Logs/")));

    TkvSQLTrace trace;
    trace.Log(QStringLiteral("SELECT 3"), QString(), QStringLiteral("/proc/no-such-folder"));
    EXPECT_TRUE(readFile(fallback + QStringLiteral("sql.log")).contains(QStringLiteral("SELECT 3")));
    // Removed so that a later run cannot pass on this run's entry.
    QFile::remove(fallback + QStringLiteral("sql.log"));
    QStandardPaths::setTestModeEnabled(false);
}

// A factory with a monitor switch.
class MonitoredFactory : public QObject, public kvtest::NullIkvDSFactorySys {
public:
    void SetSQLMonitor(bool Active) override { monitor = Active; }
    bool monitor = false;
};

TEST(ConnTraceMonitors, SwitchEveryFactoryThatHasAMonitor) {
    MonitoredFactory a, b;
    // An object without the switch stands between two that have one: it must be skipped without
    // ending the loop.
    QObject plain;
    ApplySQLMonitor({&a, &plain, &b}, true);
    EXPECT_TRUE(a.monitor && b.monitor);
    // Both are on by now, so this shows that false is passed on and is not just the starting
    // value.
    ApplySQLMonitor({&a, &plain, &b}, false);
    EXPECT_FALSE(a.monitor || b.monitor);
}

} // namespace
