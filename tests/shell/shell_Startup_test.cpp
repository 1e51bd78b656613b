// The program as a user meets it: the login page on a fresh embedded database, the main window
// with its menus, start panel and status bar, closing; and the login page's answers to bad input.
#include "shell_TestSupport.h"

#include "controls/statusbar/kvStatusBar.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/service/kvFormsImpl.h"
#include "shell/kvBaseMain.h"
#include "shell/kvSplash.h"
#include "shell/kvStartPanel.h"
#include "shell/kvStartup.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QDockWidget>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace shelltest;

namespace {

// Types a user name and password on the login page and presses OK; on the next wait (a failed
// attempt) keeps the page's message, takes a screenshot when asked and presses Cancel.
struct ScriptedLogin {
    QString user = QStringLiteral("admin");
    QString password = kAdminPassword;
    QString screenshot;
    QString message;
    int waits = 0;

    // The callbacks installed here keep this object's address, so the ScriptedLogin must outlive
    // the RunApplication call that uses the options.
    kv::TkvStartOptions Options(const QString& ADbIni) {
        kv::TkvStartOptions o;
        o.Arguments = {QStringLiteral("Didizivuraz")};
        o.DbIniFile = ADbIni;
        o.OnSplash = [this](kv::TfrmSplash* ASplash) {
            ASplash->OnWaiting = [this, ASplash] {
                // A login that works never waits again, so waits ends at 1. A failed one brings
                // the page back, the second wait presses Cancel, and waits ends at 2.
                if (++waits == 1) {
                    // Typed keys are added to whatever the field already holds, and the page may
                    // offer a remembered user name, so the field is emptied first.
                    ASplash->edUserName->clear();
                    QTest::keyClicks(ASplash->edUserName, user);
                    QTest::keyClicks(ASplash->edPassword, password);
                    if (!screenshot.isEmpty()) Screenshot(ASplash, screenshot);
                    QTest::mouseClick(ASplash->btnLogin, Qt::LeftButton);
                } else {
                    // The message is read before Cancel is pressed, while the page still shows it.
                    message = ASplash->lblMessage->text();
                    if (!screenshot.isEmpty()) Screenshot(ASplash, screenshot + QStringLiteral("_error"));
                    QTest::mouseClick(ASplash->btnCancel, Qt::LeftButton);
                }
            };
        };
        return o;
    }
};

class ShellStartup : public ::testing::Test {
protected:
    // Runs before each test, though only the first call in the process does any work.
    void SetUp() override { EnsureServices(); }
    QTemporaryDir dir;
};

TEST_F(ShellStartup, LoginShowsTheMainWindowWithMenusStartPanelAndStatusBarAndClosesOnConfirmation) {
    const QString db = FreshDatabase(dir.path());
    // Must exist before the program starts, so that a prompt raised during startup is answered and
    // its text can be printed if no window comes back.
    Prompts prompts;
    ScriptedLogin login;
    login.screenshot = QStringLiteral("login_page");
    std::unique_ptr<kv::TfrmBaseMain> main =
        kv::RunApplication(login.Options(WriteDbIni(dir.path(), QStringLiteral("file:") + db)));
    ASSERT_TRUE(main) << prompts.texts.join(QStringLiteral(" | ")).toStdString()
                      << login.message.toStdString() << login.waits;
    EXPECT_EQ(login.waits, 1);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(kv::GetMainForm(), main.get());

    QStringList menus;
    for (QAction* a : main->MainMenu()->actions())
        menus << a->objectName();
    // The comparison covers order as well as content: a menu that is moved, added or renamed fails
    // here.
    EXPECT_EQ(menus, (QStringList{QStringLiteral("actModulesMenu"), QStringLiteral("actEditMenu"),
                                  QStringLiteral("actAdministrationMenu"), QStringLiteral("actWindowMenu"),
                                  QStringLiteral("actHelpMenu")}));
    EXPECT_TRUE(main->UnknownActionNames().isEmpty())
        << main->UnknownActionNames().join(QLatin1Char(',')).toStdString();
    ASSERT_TRUE(main->StartPanel());
    EXPECT_TRUE(main->StartPanel()->isVisible());
    EXPECT_EQ(main->RepManPanel()->windowTitle(), QStringLiteral(" Reports"));
    // hint, owner-drawn status, database alias, user name, date
    ASSERT_EQ(main->StatusBar()->PanelCount(), 5);
    // The alias comes from the DB.ini that WriteDbIni wrote, not from the database.
    EXPECT_EQ(main->StatusBar()->Panel(2)->Text(), QStringLiteral("Test plant"));
    EXPECT_TRUE(main->StatusBar()->isVisible());
    // Gives pending paint and layout events time to run before the window is captured.
    QTest::qWait(50);
    Screenshot(main.get(), QStringLiteral("main_window"));

    // The session row exists; the user name is remembered for the next start.
    EXPECT_EQ(CountRows(db, QStringLiteral("_AppSessions")), 1);
    EXPECT_EQ(kv::Tools()
                  ->ReadIniValue(QStringLiteral("Settings"), QStringLiteral("LastUserName"), QString(),
                                 kv::App()->GetGlobalIniFile())
                  .toString(),
              QStringLiteral("admin"));

    // The status panel any form may use: text width plus 15.
    main->SetStatusText(QStringLiteral("3 records"));
    // The width is computed from the bar's own font, so the check holds whatever font the machine
    // has.
    EXPECT_EQ(main->StatusBar()->Panel(1)->Width(),
              main->StatusBar()->fontMetrics().horizontalAdvance(QStringLiteral("3 records")) + 15);
    main->SetStatusText(QString());
    // An empty text takes the panel's width to 0, without the 15 pixels of margin.
    EXPECT_EQ(main->StatusBar()->Panel(1)->Width(), 0);

    // The menus as the user opens them.
    QMenu* modules = main->MainMenu()->actions().first()->menu();
    ASSERT_TRUE(modules);
    // popup returns at once, whereas exec would hold the test until the menu closed.
    modules->popup(main->mapToGlobal(QPoint(0, 20)));
    QTest::qWait(20);
    Screenshot(modules, QStringLiteral("menu_modules"));
    modules->hide();

    // The window published the form registry, which opens forms in its MDI area; a menu entry
    // of a form that its module does not (yet) provide says so cleanly.
    ASSERT_NE(kv::Forms(), nullptr);
    ASSERT_NE(main->FormRegistry(), nullptr);
    EXPECT_EQ(main->FormRegistry()->MdiArea(), main->MdiArea());
    kv::TkvActionInfoEx* info = main->FindActionInfo(QStringLiteral("actFormControls"));
    ASSERT_TRUE(info);
    // Drops the texts gathered since startup, so that the count of 1 below refers to this trigger
    // alone.
    prompts.texts.clear();
    info->Action->trigger();
    ASSERT_EQ(prompts.texts.size(), 1);
    EXPECT_EQ(prompts.texts[0], QStringLiteral("Missing form info (frmFormControls)."));

    // Closing asks first; No keeps the window.
    prompts.answer = kv::mrNo;
    // QWidget::close returns false when the window refuses the close event, which is how the
    // answer No shows itself here.
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    prompts.answer = kv::mrYes;
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(prompts.texts.contains(QStringLiteral("Do you really want to close application?")));
    // The test owns the window. Destroying it must also clear the global main form and form
    // registry, or later tests in the same process would find stale pointers.
    main.reset();
    EXPECT_EQ(kv::GetMainForm(), nullptr);
    EXPECT_EQ(kv::Forms(), nullptr);
}

// One row of the table of failing logins. The text in what labels the failure output and also
// selects the setup in the chain of comparisons below, so both places must use the same words.
struct BadInput {
    const char* what;
    const char* user;
    const char* password;
    const char* expected; // part of the message on the login page
};

TEST_F(ShellStartup, BadInputGivesItsMessageOnTheLoginPageAndWritesNothing) {
    // The first two rows fail on the credentials with a good database. The other five leave the
    // password empty yet expect a message about the settings or the database, so that problem has
    // to be reported ahead of the login.
    const BadInput cases[] = {
        {"wrong password", "admin", "nope", "Incorrect login name or password."},
        {"unknown user", "nobody", "x", "Incorrect login name or password."},
        {"missing DB.ini", "admin", "", "gives no server"},
        {"damaged DB.ini", "admin", "", "Application loading error"},
        {"unreachable server", "admin", "", "Application loading error"},
        {"other schema version", "admin", "", "schema versions"},
        {"mistyped file path", "admin", "", "was not found"},
    };
    for (const BadInput& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own folder and database, so damage done for one row cannot reach the
        // next.
        QTemporaryDir d;
        const QString db = FreshDatabase(d.path());
        const QString what = QString::fromLatin1(c.what);
        // The good settings are the default; the two credential cases match no branch below and
        // keep them.
        QString ini = WriteDbIni(d.path(), QStringLiteral("file:") + db);
        if (what == QStringLiteral("missing DB.ini"))
            ini = d.path() + QStringLiteral("/none/DB.ini");
        else if (what == QStringLiteral("damaged DB.ini"))
            ini =
                WriteDbIni(d.path(), QStringLiteral("file:") + db, QStringLiteral("Pswd=not hexadecimal\n"));
        else if (what == QStringLiteral("unreachable server"))
            ini = WriteDbIni(d.path(), QStringLiteral("unreachable.invalid"));
        else if (what == QStringLiteral("other schema version"))
            ExecSqlite(db, QStringLiteral("UPDATE _Versions SET verValue='0999' WHERE verID='CORE'"));
        else if (what == QStringLiteral("mistyped file path"))
            ini = WriteDbIni(d.path(),
                             QStringLiteral("file:") + d.path() + QStringLiteral("/typo/Didizivuraz.sqlite"));
        // Counted after the setup and before the login. Rows that the seed already holds are thus
        // part of the baseline, and only a row written by the failed attempt makes a difference.
        const int logs = CountRows(db, QStringLiteral("_Log"));

        Prompts prompts;
        ScriptedLogin login;
        login.user = QString::fromLatin1(c.user);
        login.password = QString::fromLatin1(c.password);
        if (what == QStringLiteral("wrong password"))
            login.screenshot = QStringLiteral("login_wrong_password");
        auto main = kv::RunApplication(login.Options(ini));
        EXPECT_FALSE(main);
        // The first wait types and presses OK, the failure leads to a second wait that presses
        // Cancel, and RunApplication then returns no window.
        EXPECT_EQ(login.waits, 2) << "the login page comes back after the failure";
        EXPECT_TRUE(login.message.contains(QString::fromLatin1(c.expected))) << login.message.toStdString();
        EXPECT_EQ(CountRows(db, QStringLiteral("_AppSessions")), 0);
        EXPECT_EQ(CountRows(db, QStringLiteral("_Log")), logs);
        // Matters for the mistyped path: SQLite creates a missing file by default, so a typing
        // error could otherwise end in a new, empty database.
        EXPECT_FALSE(QFileInfo::exists(d.path() + QStringLiteral("/typo"))) << "nothing is created";
    }
}

} // namespace
