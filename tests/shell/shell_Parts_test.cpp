// The database list, the texts of actions, the watchdog of the login page, the look-ups of the
// data module and what the main window does with unknown names and a lost connection.
#include "shell_TestSupport.h"

#include "platform/data/DataSet.h"
#include "shell/kvActionText.h"
#include "shell/kvBaseMain.h"
#include "shell/kvDatMod.h"
#include "shell/kvDbList.h"
#include "shell/kvMain.h"
#include "shell/kvSplash.h"
#include "shell/kvStartup.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvScramble.h"
#include <gtest/gtest.h>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace shelltest;

namespace {

// Exercises parts of the shell in isolation: the reader of DB.ini, the splitting and building of
// command texts, the login page with its watchdog, the look-ups of the data module and the stored
// update number. The list and login tests pass their ini text to WriteFile and give the returned
// path to the object under test. Each call truncates the same DB.ini, so an object has to read its
// text before the next call in that test. The file is closed when the function returns, so its
// text is complete for the reader. Tests with a login page or a data module call EnsureServices
// first.
QString WriteFile(const QTemporaryDir& ADir, const QString& AText) {
    const QString path = ADir.path() + QStringLiteral("/DB.ini");
    QFile f(path);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(AText.toUtf8());
    return path;
}

TEST(ShellDbList, EntriesFallbacksAndTheChosenEntry) {
    QTemporaryDir dir;
    // With Count=0 the [DB] section itself becomes the one entry, with Id 0. It has no alias, so
    // the host and the default database name make one, and any wanted number leads to index 0.
    kv::TkvDbList single(WriteFile(dir, QStringLiteral("[DB]\nCount=0\nHost=srv\n")));
    ASSERT_EQ(single.Entries().size(), 1);
    EXPECT_EQ(single.Entries()[0].Id, 0);
    EXPECT_EQ(single.Entries()[0].Alias, QStringLiteral("srv - Didizivuraz"));
    EXPECT_EQ(single.ChooseIndex(7), 0);

    // The login is stored scrambled, so the plain "sa" in the connection text below shows that
    // reading reverses ScrambleToHex.
    kv::TkvDbList list(
        WriteFile(dir, QStringLiteral("[DB]\nCount=3\nDefault=2\nLastAsDefault=1\nLogin=%1\n"
                                      "[DB1]\nHost=a\n[DB2]\nHost=b\nDbPostfix=X\nAlias=Plant B\n"
                                      "[DB3]\nHost=c\n")
                           .arg(kv::ScrambleToHex(QStringLiteral("sa")))));
    ASSERT_EQ(list.Entries().size(), 3);
    EXPECT_EQ(list.Entries()[1].Alias, QStringLiteral("Plant B"));
    EXPECT_EQ(list.Entries()[1].Database, QStringLiteral("Didizivuraz_X"));
    // The wanted number is an entry's number, the result a zero-based index: 3 gives 2. Negative
    // numbers take Default=2, which is index 1; 0 gives the first entry, and 99 is held at the
    // last index, 2.
    const struct { int wanted, index; } choices[] = {{-1, 1}, {0, 0}, {-3, 1}, {3, 2}, {99, 2}};
    for (const auto& c : choices)
        EXPECT_EQ(list.ChooseIndex(c.wanted), c.index) << c.wanted;
    EXPECT_EQ(list.ConnectionText(0),
              QStringLiteral("Host=a\r\nDatabase=Didizivuraz\r\nLogin=sa\r\nPswd=\r\n"));
    // WriteDefault takes an index, unlike the Default key: Default=2 led to index 1 above, while
    // WriteDefault(2) leads to index 2. A new list is built so that the answer comes from the
    // file, not from memory.
    EXPECT_TRUE(list.WriteDefault(2));
    EXPECT_EQ(kv::TkvDbList(list.FileName()).ChooseIndex(-1), 2);
}

// The list is as long as the entries the file holds, whatever its count says; a count that
// is damaged or larger than the entries is said once.
TEST(ShellDbList, CountIsBoundByTheEntriesThatExist) {
    QTemporaryDir dir;
    // In the second case the count of 3 covers DB1 to DB3, DB2 does not exist and DB4 lies beyond
    // the count, so two entries remain. A count that is no number or is negative still leaves one
    // entry, and the message quotes the value as written. The last case shows that the case of a
    // section name does not matter.
    struct Case {
        const char* text;
        int entries;
        const char* problem; // empty: none
    } const cases[] = {
        {"[DB]\nCount=2000000000\n[DB1]\nHost=a\n[DB2]\nHost=b\n", 2, "announces 2000000000 entries"},
        {"[DB]\nCount=3\n[DB1]\nHost=a\n[DB3]\nHost=c\n[DB4]\nHost=d\n", 2, "holds 2"},
        {"[DB]\nCount=many\nHost=srv\n[DB1]\nHost=a\n", 1, "damaged entry count (Count=many)"},
        {"[DB]\nCount=-4\nHost=srv\n", 1, "damaged entry count (Count=-4)"},
        {"[DB]\nCount=2\n[db2]\nHost=b\n[DB1]\nHost=a\n", 2, ""},
    };
    for (const Case& c : cases) {
        QElapsedTimer timer;
        timer.start();
        const kv::TkvDbList list(WriteFile(dir, QString::fromLatin1(c.text)));
        // A loop that ran to the announced two thousand million entries would break this limit,
        // even if it returned the right entries in the end.
        EXPECT_LT(timer.elapsed(), 2000) << c.text;
        EXPECT_EQ(list.Entries().size(), c.entries) << c.text;
        if (*c.problem)
            EXPECT_TRUE(list.Problem().contains(QLatin1String(c.problem)))
                << c.text << qPrintable(list.Problem());
        else
            EXPECT_TRUE(list.Problem().isEmpty()) << c.text << qPrintable(list.Problem());
    }
    // Entries are sorted by the number of their section, not by their place in the file: [db2] is
    // written first but comes second, with Id 2.
    const kv::TkvDbList ordered(
        WriteFile(dir, QStringLiteral("[DB]\nCount=2\n[db2]\nHost=b\n[DB1]\nHost=a\n")));
    EXPECT_EQ(ordered.Entries()[0].Host, QStringLiteral("a"));
    EXPECT_EQ(ordered.Entries()[1].Id, 2);
}

TEST(ShellActionText, ModuleCodesProgramLinesAndHandOver) {
    QString code, text;
    kv::SplitModuleExtInfo(QStringLiteral(" [ADMN] users "), code, text);
    EXPECT_EQ(code, QStringLiteral("ADMN"));
    EXPECT_EQ(text, QStringLiteral("users"));
    // Three letters make no module code, so the whole text is handed back. The variable still
    // holds ADMN from the call before, so this also checks that the code is cleared.
    kv::SplitModuleExtInfo(QStringLiteral("[ADM] x"), code, text);
    EXPECT_TRUE(code.isEmpty());
    EXPECT_EQ(text, QStringLiteral("[ADM] x"));

    QString program;
    QStringList args;
    // A program line never reaches a shell: its ";" and "$(...)" stay plain arguments.
    ASSERT_TRUE(kv::SplitProgramCommandLine(QStringLiteral("\"/opt/my tools/run\" -a \"b c\"; $(rm -rf x)"),
                                            program, args));
    EXPECT_EQ(program, QStringLiteral("/opt/my tools/run"));
    // Quotes group words and are dropped, but a closing quote does not end the argument; only the
    // next blank does. So "b c"; becomes the single argument b c; with its semicolon.
    EXPECT_EQ(args, (QStringList{QStringLiteral("-a"), QStringLiteral("b c;"), QStringLiteral("$(rm"),
                                 QStringLiteral("-rf"), QStringLiteral("x)")}));
    EXPECT_EQ(kv::HintOfCaption(QStringLiteral("Open...")), QStringLiteral("Open"));
    // The text starts with X even without items. An item is quoted only if it needs it: the one
    // with a blank is, the other is not.
    EXPECT_EQ(kv::HandOverText({}), QStringLiteral("X"));
    EXPECT_EQ(kv::HandOverText({QStringLiteral("User:Jan Novak"), QStringLiteral("Action:actAbout")}),
              QStringLiteral("X \"User:Jan Novak\" Action:actAbout"));
}

TEST(ShellSplash, TheWatchdogWaitsWhileTheUserIsOnTheLoginPage) {
    EnsureServices();
    QTemporaryDir dir;
    kv::TfrmSplash splash(nullptr, WriteFile(dir, QStringLiteral("[DB]\nHost=x\n")));
    bool fired = false;
    splash.OnWatchdog = [&] { fired = true; };
    EXPECT_TRUE(splash.Watchdog->isActive());
    // Starts as true so that the check after Login fails if OnWaiting was never called.
    bool activeWhileWaiting = true;
    splash.OnWaiting = [&] {
        activeWhileWaiting = splash.Watchdog->isActive();
        // Cancel ends the wait inside Login, which then returns false; without this click nothing
        // in the test would end it.
        QTest::mouseClick(splash.btnCancel, Qt::LeftButton);
    };
    EXPECT_FALSE(splash.Login());
    EXPECT_FALSE(activeWhileWaiting);
    EXPECT_FALSE(fired);
}

// The login page lists the entries DB.ini holds and says what is wrong with its count.
TEST(ShellSplash, TheLoginPageSaysWhenTheDatabaseListsCountIsWrong) {
    EnsureServices();
    QTemporaryDir dir;
    kv::TfrmSplash splash(nullptr,
                          WriteFile(dir, QStringLiteral("[DB]\nCount=2000000000\n[DB1]\nHost=a\nAlias=Plant "
                                                        "A\n[DB2]\nHost=b\nAlias=Plant B\n")));
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    EXPECT_EQ(splash.edDatabase->count(), 2);
    EXPECT_TRUE(splash.lblMessage->text().contains(QStringLiteral("announces 2000000000 entries")))
        << splash.lblMessage->text().toStdString();
    Screenshot(&splash, QStringLiteral("shell_login_db_list_count"));
}

TEST(ShellSplashDeathTest, ARealTimeoutSaysWhyAndEndsWithAnErrorCode) {
    EnsureServices();
    QTemporaryDir dir;
    kv::TfrmSplash splash(nullptr, WriteFile(dir, QStringLiteral("[DB]\nHost=x\n")));
    // EXPECT_EXIT runs the statement in a child process, so the exit does not end the test
    // program. The timer's signal is emitted by hand, which spares the wait of 180 seconds.
    // OnWatchdog is left unset here, so the built-in reaction runs.
    EXPECT_EXIT(splash.Watchdog->timeout({}), ::testing::ExitedWithCode(3),
                "did not finish within 180 seconds");
}

TEST(ShellDataModule, OneFailingLookupLeavesTheOthersLoadedAndIsReported) {
    EnsureServices();
    QTemporaryDir dir;
    const QString db = FreshDatabase(dir.path());
    ConnectTo(db);
    Prompts prompts;
    kv::TdmoGlobal module;
    // The original factory is kept so that the replacement can pass on every statement except the
    // one for the units.
    auto normal = module.CreateDataSet;
    module.CreateDataSet = [&](const QString& ASql) -> kvdata::DataSet* {
        if (ASql.contains(QStringLiteral("FROM UOM U")))
            throw kv::Exception(QStringLiteral("broken statement"));
        return normal(ASql);
    };
    const QStringList failures = module.LoadLookups();
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith(QStringLiteral("dstUoms")));
    // Exactly one look-up is missing compared with the definitions, so the loading went on after
    // the exception.
    EXPECT_EQ(module.LookupCount(), kv::TdmoGlobal::LookupDefinitions(1033).size() - 1);
    EXPECT_TRUE(module.Lookup(QStringLiteral("dstUsers")));
    EXPECT_FALSE(module.Lookup(QStringLiteral("dstUoms")));
    // The failure is told once to the user, with the text of the exception, besides being returned
    // in the list.
    ASSERT_EQ(prompts.texts.size(), 1);
    EXPECT_TRUE(prompts.texts[0].contains(QStringLiteral("broken statement")));
}

TEST(ShellAbout, UpdateNumberOfTheStoredValue) {
    EXPECT_EQ(kv::TfrmAbout::UpdateNumber(QStringLiteral("AAc")), QStringLiteral("7"));
    EXPECT_EQ(kv::TfrmAbout::UpdateNumber(QString()), QString());
    // A stored value that is not empty can still give no number, so an empty result does not prove
    // that nothing was stored.
    EXPECT_EQ(kv::TfrmAbout::UpdateNumber(QStringLiteral("AAAA")), QString());
}

} // namespace
