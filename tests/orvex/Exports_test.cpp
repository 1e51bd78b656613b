// libOrvex.so through its C exports, and orvex-merge from the command line, as an
// update wizard and a user meet them.
#include "Installation.h"
#include "orvex/kvOrvexUpdateNo.h"
#include "orvex/Orvex.h"

#include <atomic>
#include <csignal>
#include <dlfcn.h>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>

using namespace orvextest;

namespace {

const QDateTime kNew(QDate(2024, 1, 1), QTime(8, 0));

// Plays the wizard's side of the callbacks: each gets the Host back as its first argument. The run
// reports from another thread while the test polls, hence the atomics; the lines list is a plain
// one and is read only after the run has ended.
struct Host {
    std::atomic<int> enabledCalls{0};
    std::atomic<int> lastEnabled{-1};
    // Both start outside the range that is checked later, so the first reported position replaces
    // them.
    std::atomic<int> maxPosition{-2};
    std::atomic<int> minPosition{70000};
    QStringList lines;
    QStringList messages;
    static void setEnabled(void* c, int e) {
        auto* h = static_cast<Host*>(c);
        // The value is stored before the count goes up, so a test that sees the second call also
        // reads that call's value.
        h->lastEnabled = e;
        ++h->enabledCalls;
    }
    static void setPosition(void* c, int p) {
        auto* h = static_cast<Host*>(c);
        h->maxPosition = std::max(h->maxPosition.load(), p);
        h->minPosition = std::min(h->minPosition.load(), p);
    }
    static void append(void* c, const char* line) { static_cast<Host*>(c)->lines << QString::fromUtf8(line); }
    static void information(void* c, const char* text) {
        static_cast<Host*>(c)->messages << QString::fromUtf8(text);
    }
    // Answers 1 to every question and records the text in the same list as the information
    // messages, which lets a test prove that no question was asked.
    static int question(void* c, const char* text) {
        static_cast<Host*>(c)->messages << QString::fromUtf8(text);
        return 1;
    }
};

// The function type is taken from the declaration in the header while the address comes from the
// loaded library, so the test calls go through the exported names.
template <typename F> F symbol(void* lib, const char* name) {
    return reinterpret_cast<F>(dlsym(lib, name));
}

// Writes a package of forms named FORM0, FORM1 and so on, which the tests later count by that
// prefix. The database is opened for the builder's use. With failingRow a row without its key is
// added, which makes the update fail.
void formPackage(const QString& schemaHost, const QString& folder, int forms, bool failingRow = false) {
    auto conn = openFile(schemaHost);
    PackageBuilder p(*conn);
    p.flag("FormsChecked");
    for (int i = 0; i < forms; ++i) {
        const QByteArray tag = "FORM" + QByteArray::number(i);
        addForm(p, tag.constData(), QString::fromLatin1(tag), kOrgGroup, kNew);
    }
    if (failingRow) {
        p.flag("AllChecked").tableSetting(QStringLiteral("_FormatRepository"), QStringLiteral("Merge"), 1);
        p.add(QStringLiteral("_FormatRepository"), {{QStringLiteral("fryID"), orvex::Null()}});
    }
    p.save(folder);
}

TEST(Exports, WizardRunsAnUpdateThroughTheLibrary) {
    Installation inst;
    const QString db = inst.database("one");
    inst.writeIni(
        QStringLiteral("[DB]\nCount=1\nUNO=%1\n[DB1]\nHost=%2\n").arg(orvex::EncodeUpdateNo(3), db));
    QTemporaryDir package;
    formPackage(db, package.path(), 2);
    // The database carries the same update number 3 as the ini file, so the package is applied as
    // number 4.
    openFile(db)->execute(QStringLiteral("INSERT INTO _Versions (verID,verValue) VALUES ('DBUN','%1')")
                              .arg(orvex::EncodeUpdateNo(3)));

    // RTLD_NOW resolves every symbol at once, so a missing one fails here with a text from dlerror
    // and not in the middle of a call.
    void* lib = dlopen(KV_ORVEX_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    ASSERT_TRUE(lib) << dlerror();
    Host host;
    const OrvexDialogs dialogs{&host, &Host::information, &Host::question};
    // The dialogs are handed over before kvInitVar, because the refusal of a second start is
    // reported through them.
    symbol<decltype(&kvSetHostDialogs)>(lib, "kvSetHostDialogs")(&dialogs);
    auto initVar = symbol<decltype(&kvInitVar)>(lib, "kvInitVar");
    auto doUserAbort = symbol<decltype(&kvDoUserAbort)>(lib, "kvDoUserAbort");
    auto getName = symbol<decltype(&kvGetDBName)>(lib, "kvGetDBName");
    ASSERT_EQ(initVar(), 1);
    EXPECT_EQ(initVar(), 0);
    EXPECT_EQ(host.messages.value(0),
              QStringLiteral("Průvodce aktualizací je již spuštěn.\nNení povolen běh více instancí."));
    EXPECT_EQ(doUserAbort(1), 1); // nothing runs: no question
    EXPECT_EQ(host.messages.size(), 1);
    ASSERT_EQ(
        symbol<decltype(&kvRegisterAppDir)>(lib, "kvRegisterAppDir")(inst.path().toUtf8().constData(), 3), 1);
    ASSERT_EQ(symbol<decltype(&kvGetDBCount)>(lib, "kvGetDBCount")(), 1);
    EXPECT_EQ(QString::fromUtf8(getName(0)), db + QStringLiteral(" - Didizivuraz"));
    // An index past the last database gives an empty string, not a null pointer.
    EXPECT_STREQ(getName(7), "");
    symbol<decltype(&kvSetDBIsSelected)>(lib, "kvSetDBIsSelected")(0, 0x101); // the low byte counts
    EXPECT_EQ(symbol<decltype(&kvGetDBIsSelected)>(lib, "kvGetDBIsSelected")(0), 1);

    // These structures and the Host live on the stack of the test, so they must outlast the run
    // that calls back into them. The wait below sees to that.
    const OrvexMainWindow main{&host, &Host::setEnabled};
    const OrvexProgressBar bar{&host, &Host::setPosition};
    const OrvexLogView log{&host, &Host::append};
    symbol<decltype(&kvMergeDb)>(lib, "kvMergeDb")(&main, &bar, &log, 12345, 0,
                                                   package.path().toUtf8().constData(), 3);
    QElapsedTimer t;
    t.start();
    // kvMergeDb returns while the update is still running. The window is disabled at the start and
    // enabled at the end, so the second call marks the end; after a minute the wait gives up and
    // the next check fails.
    while (host.enabledCalls < 2 && t.elapsed() < 60000)
        QThread::msleep(10);
    ASSERT_EQ(host.lastEnabled, 1);
    EXPECT_EQ(doUserAbort(0), 1);
    EXPECT_EQ(symbol<decltype(&kvGetDBFailed)>(lib, "kvGetDBFailed")(0), 0);
    EXPECT_TRUE(host.lines.contains(QStringLiteral("Bude aplikována aktualizace č. 4")));
    EXPECT_TRUE(host.lines.contains(QStringLiteral("Úspěšně aktualizováno ...")));
    EXPECT_GE(host.minPosition, -1);
    EXPECT_LE(host.maxPosition, 65535);
    EXPECT_GT(host.maxPosition, 0);
    // Called once the run has succeeded; the ini file then holds number 4, like the log line
    // above.
    symbol<decltype(&WriteUpdateNo)>(lib, "WriteUpdateNo")();
    EXPECT_TRUE(inst.readIni().contains(QStringLiteral("UNO=") + orvex::EncodeUpdateNo(4)));
    EXPECT_EQ(count(*openFile(db), QStringLiteral("SELECT COUNT(*) FROM _Forms WHERE frmName LIKE 'FORM%'")),
              2);
    symbol<decltype(&kvDeInitVar)>(lib, "kvDeInitVar")();
    EXPECT_EQ(initVar(), 1); // a new state after the old one is freed
    symbol<decltype(&kvDeInitVar)>(lib, "kvDeInitVar")();
    dlclose(lib);
}

struct Cli {
    int exitCode = -1;
    QString out, err;
};

// Runs the tool to its end and collects both output streams. The runtime directory is the
// installation's own, which keeps the run apart from the user's session. The optional function is
// called while the process is running, for a test that has to interfere.
Cli runCli(const Installation& inst, const QStringList& args, std::function<void(QProcess&)> during = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), inst.runtime.path());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KV_ORVEX_MERGE), args);
    EXPECT_TRUE(p.waitForStarted());
    if (during) during(p);
    EXPECT_TRUE(p.waitForFinished(180000));
    Cli c;
    c.exitCode = p.exitCode();
    c.out = QString::fromUtf8(p.readAllStandardOutput());
    c.err = QString::fromUtf8(p.readAllStandardError());
    return c;
}

TEST(Exports, OrvexMergeUpdatesACopyOfTheDemoDatabase) {
    Installation inst;
    const QString demo = inst.database("demo", true);
    inst.writeIni(QStringLiteral("[DB]\nCount=1\n[DB1]\nHost=%1\nAlias=Demo\n").arg(demo));
    // With --list the databases are only listed, so this first call needs no package.
    Cli c = runCli(inst, {QStringLiteral("--install"), inst.path(), QStringLiteral("--update"),
                          QStringLiteral("0"), QStringLiteral("--list")});
    EXPECT_EQ(c.exitCode, 0);
    EXPECT_TRUE(c.out.contains(QStringLiteral("1  %1 - Didizivuraz (Demo)").arg(demo))) << qPrintable(c.out);

    QTemporaryDir package;
    formPackage(demo, package.path(), 3);
    c = runCli(inst,
               {QStringLiteral("--install"), inst.path(), QStringLiteral("--update"), QStringLiteral("0"),
                QStringLiteral("--package"), package.path(), QStringLiteral("--progress")});
    // Progress goes to the error stream and the log to standard output, so each is looked for in
    // its own stream.
    EXPECT_EQ(c.exitCode, 0) << qPrintable(c.out + c.err);
    EXPECT_TRUE(c.err.contains(QStringLiteral("] 100 %"))) << qPrintable(c.err);
    EXPECT_TRUE(c.out.contains(QStringLiteral("Úspěšně aktualizováno ...")));
    EXPECT_EQ(dbunOf(demo), orvex::EncodeUpdateNo(1));
    EXPECT_TRUE(inst.readIni().contains(QStringLiteral("UNO=") + orvex::EncodeUpdateNo(1)));

    QTemporaryDir bad;
    // The same database now gets a package with a row that fails, offered as the step from 1 to 2.
    formPackage(demo, bad.path(), 1, true);
    c = runCli(inst, {QStringLiteral("--install"), inst.path(), QStringLiteral("--update"),
                      QStringLiteral("1"), QStringLiteral("--package"), bad.path()});
    EXPECT_EQ(c.exitCode, 1);
    EXPECT_TRUE(c.out.contains(QStringLiteral("Změny NEBYLY zapsány do databáze.")));
    EXPECT_TRUE(c.err.contains(QStringLiteral("was not updated")));
    // After the failure both the database and the ini file still hold number 1 from the first run.
    EXPECT_EQ(dbunOf(demo), orvex::EncodeUpdateNo(1));
    EXPECT_TRUE(inst.readIni().contains(QStringLiteral("UNO=") + orvex::EncodeUpdateNo(1)));
}

TEST(Exports, OrvexMergeStopsOnCtrlC) {
    Installation inst;
    const QString db = inst.database("one"), second = inst.database("two");
    inst.writeIni(QStringLiteral("[DB]\nCount=2\n[DB1]\nHost=%1\n[DB2]\nHost=%2\n").arg(db, second));
    QTemporaryDir package;
    // So many forms keep the run busy long enough for the signal to arrive in the middle of it.
    formPackage(db, package.path(), 300);
    const Cli c =
        runCli(inst,
               {QStringLiteral("--install"), inst.path(), QStringLiteral("--update"), QStringLiteral("0"),
                QStringLiteral("--package"), package.path()},
               [](QProcess& p) {
                   // Waits for the first form to be reported, so that the signal hits an update
                   // that has begun. peek leaves the output in the buffer, and runCli can still
                   // collect all of it afterwards.
                   QString seen;
                   while (!seen.contains(QStringLiteral("Aktualizuji formulář")) && p.waitForReadyRead(60000))
                       seen += QString::fromUtf8(p.peek(1 << 20));
                   ::kill(pid_t(p.processId()), SIGINT);
               });
    // 130 is the usual shell code for a process ended by Ctrl+C: 128 plus signal number 2.
    EXPECT_EQ(c.exitCode, 130) << qPrintable(c.out + c.err);
    EXPECT_TRUE(c.out.contains(QStringLiteral("Akce ukončena s chybou: Předčasně ukončeno uživatelem.")));
    // Neither the number nor any form remains, although forms were already being written when the
    // signal came.
    EXPECT_TRUE(dbunOf(db).isEmpty());
    EXPECT_EQ(count(*openFile(db), QStringLiteral("SELECT COUNT(*) FROM _Forms WHERE frmName LIKE 'FORM%'")),
              0);
    EXPECT_FALSE(inst.readIni().contains(QStringLiteral("UNO=")));
    // Each selected database the abort left out is named, in the log and on the terminal.
    for (const QString& host : {db, second})
        EXPECT_TRUE(c.err.contains(QStringLiteral("database %1 - Didizivuraz was not updated").arg(host)))
            << qPrintable(c.err);
    EXPECT_TRUE(c.out.contains(
        QStringLiteral("Databáze %1 - Didizivuraz nebyla aktualizována (aktualizace přerušena).")
            .arg(second)))
        << qPrintable(c.out);
    EXPECT_TRUE(dbunOf(second).isEmpty());
}

// A database another connection keeps locked: the run waits as the program's writers do, then
// names the database in the log and leaves it unchanged.
TEST(Exports, OrvexMergeWaitsForALockedDatabaseThenNamesIt) {
    Installation inst;
    const QString db = inst.database("one");
    inst.writeIni(QStringLiteral("[DB]\nCount=1\n[DB1]\nHost=%1\n").arg(db));
    QTemporaryDir package;
    formPackage(db, package.path(), 2);
    auto holder = openFile(db);
    // The transaction is left open, so its locks last until the ROLLBACK below. The connection
    // must stay alive for the whole run.
    holder->execute(QStringLiteral("BEGIN TRANSACTION INSERT INTO _FormatRepository (fryID,fryCode) VALUES "
                                   "('%1','held')")
                        .arg(id("HELD")));
    QElapsedTimer waited;
    waited.start();
    const Cli c = runCli(inst, {QStringLiteral("--install"), inst.path(), QStringLiteral("--update"),
                                QStringLiteral("0"), QStringLiteral("--package"), package.path()});
    // A shorter time would mean that the tool gave up at once without waiting for the lock.
    EXPECT_GE(waited.elapsed(), 4000);
    EXPECT_EQ(c.exitCode, 1) << qPrintable(c.out + c.err);
    EXPECT_TRUE(c.out.contains(QStringLiteral("Databáze %1 - Didizivuraz je zamčena jiným spojením").arg(db)))
        << qPrintable(c.out);
    // The user gets the message naming the database, not the engine's own lock error.
    EXPECT_FALSE(c.out.contains(QStringLiteral("Lock request time out"))) << qPrintable(c.out);
    // The lock is released before the database is read again, or the checks below would run into
    // it themselves.
    holder->execute(QStringLiteral("ROLLBACK"));
    EXPECT_TRUE(dbunOf(db).isEmpty());
    EXPECT_EQ(count(*openFile(db), QStringLiteral("SELECT COUNT(*) FROM _Forms WHERE frmName LIKE 'FORM%'")),
              0);
}

} // namespace
