// What the main window keeps for its user: the settings dialog and the password dialog reached
// from the menus, the places of the bars across starts, the stay-on-top windows while the program
// is minimized, and the pictures of the login window and the empty window area.
#include "shell_TestSupport.h"

#include "controls/editors/kvLookupComboEdit.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvProperties.h"
#include "forms/settings/kvConfigDialog.h"
#include "schema/PasswordHash.h"
#include "shell/kvChangePass.h"
#include "shell/kvMain.h"
#include "shell/kvMdiClient.h"
#include "shell/kvSplash.h"
#include "shell/kvStayOnTop.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDockWidget>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

using namespace shelltest;

namespace {

// Drives the main window as its user would and checks what it stores, restores and shows. The
// fixture gives each test a fresh database with the administrator logged in; most tests then show
// a main window and reach dialogs through the modules menu. A modal dialog blocks the trigger that
// opens it, so OnModal has to queue the steps beforehand, and the results are checked after the
// trigger returns. UserValue reads back what reached the user's row. The user's ini file is shared
// between tests, so a test that changes its settings puts them back. The last part sends a packed
// notification to a window that records what it receives.
class ShellSettings : public ::testing::Test {
protected:
    void SetUp() override { db = AdminOnFreshDatabase(dir.path()); }
    // The item of the modules menu that runs AName.
    static QAction* ModulesItem(kv::TfrmBaseMain& AMain, const char* AName) {
        // The modules menu has to be the first one on the menu bar. Items are matched by object
        // name, so a changed caption does not matter; an unknown name gives null.
        QMenu* modules = AMain.MainMenu()->actions().first()->menu();
        for (QAction* a : modules->actions())
            if (a->objectName() == QLatin1String(AName)) return a;
        return nullptr;
    }
    // Runs AStep on the modal dialog that the next trigger opens.
    template <class TDialog> static void OnModal(std::function<void(TDialog*)> AStep) {
        // The timer fires only when an event loop runs, which is the dialog's own loop once the
        // trigger has opened it. Call this before the trigger, and let AStep close the dialog, or
        // the trigger does not return. A failed ASSERT in here leaves only the lambda, not the
        // test. AStep is copied, but what it captures by reference has to live until the trigger
        // returns.
        QTimer::singleShot(0, [AStep] {
            auto* dialog = qobject_cast<TDialog*>(QApplication::activeModalWidget());
            ASSERT_TRUE(dialog);
            AStep(dialog);
        });
    }
    QString UserValue(const char* AColumn) {
        QString value;
        // The column name becomes part of the statement, so pass only names fixed in the test. The
        // row is that of the user logged in at the moment of the call.
        kv::DB()->QueryString(QStringLiteral("SELECT %1 FROM _UsersGroups WHERE usgID='%2'")
                                  .arg(QLatin1String(AColumn), kv::App()->GetUserID()),
                              value);
        return value;
    }
    // Removed with its contents when the fixture is destroyed, which is after the windows local to
    // a test body are gone.
    QTemporaryDir dir;
    QString db;
};

TEST_F(ShellSettings, TheSettingsDialogFromTheMenuStoresTheGeneralPage) {
    Prompts prompts;
    auto main = ShowMainWindow();
    QAction* config = ModulesItem(*main, "actConfig");
    ASSERT_TRUE(config);
    // Shows after the trigger that the steps ran at all; without it, a dialog that never opened
    // would let the checks inside be skipped silently.
    bool ran = false;
    OnModal<kv::TfrmConfig>([&](kv::TfrmConfig* AConfig) {
        ran = true;
        auto* tree = AConfig->findChild<QTreeWidget*>(QStringLiteral("trvConfig"));
        // The general page and the application's three pages, for an administrator.
        QStringList pages;
        for (int i = 0; i < tree->topLevelItemCount(); ++i)
            pages << tree->topLevelItem(i)->text(0);
        EXPECT_EQ(pages.size(), 4) << pages.join(u',').toStdString();
        EXPECT_TRUE(pages.contains(QStringLiteral("Transaction documents")))
            << pages.join(u',').toStdString();
        // Relies on the default in the shared ini file, which is why the end of this test writes
        // it back.
        EXPECT_TRUE(AConfig->edConfirmAppClose->isChecked());
        auto* launch = AConfig->findChild<kv::TkvLookupComboBox*>(QStringLiteral("edLaunch"));
        ASSERT_TRUE(launch);
        // The start action's box is one line high, as every other drop-down, once the dialog is laid out.
        EXPECT_TRUE(
            QTest::qWaitFor([launch] { return launch->height() == launch->sizeHint().height(); }, 1000))
            << launch->height() << " high for " << launch->sizeHint().height();
        Screenshot(AConfig, QStringLiteral("settings_dialog"));
        // Clicks 8 pixels from the left edge at half height, because a click without a position
        // goes to the centre of the widget, which can lie beyond the caption of a wide check box.
        QTest::mouseClick(AConfig->edConfirmAppClose, Qt::LeftButton, Qt::NoModifier,
                          QPoint(8, AConfig->edConfirmAppClose->height() / 2));
        EXPECT_FALSE(AConfig->edConfirmAppClose->isChecked());
        // The start action is picked from its list by typing its name.
        launch->LineEdit()->setFocus();
        // The first letter goes to the edit line and opens the list; the rest is typed into the
        // list itself. Together they make "actAbo", enough to find actAbout, and Return takes it.
        QTest::keyClick(launch->LineEdit(), Qt::Key_A);
        ASSERT_TRUE(launch->IsDroppedDown());
        QTest::keyClicks(launch->ListView(), "ctAbo");
        QTest::keyClick(launch->ListView(), Qt::Key_Return);
        EXPECT_EQ(launch->EditValue().toString(), QStringLiteral("actAbout"));
        Screenshot(AConfig, QStringLiteral("settings_dialog_changed"));
        // OK stores the page and closes the dialog, which lets the trigger below return.
        QTest::mouseClick(AConfig->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
    });
    config->trigger();
    ASSERT_TRUE(ran);
    const QString ini = kv::App()->GetUserIniFile();
    // The default is an empty string, so a key that was not written fails the comparisons below
    // instead of passing as a default.
    auto read = [&](const char* AKey) {
        return kv::Tools()
            ->ReadIniValue(main->SettingsSection(), QLatin1String(AKey), QString(), ini)
            .toString();
    };
    EXPECT_EQ(read("CloseConfirm").toLower(), QStringLiteral("false"));
    EXPECT_EQ(read("LaunchOnStartup"), QStringLiteral("actAbout"));
    // Closing no longer asks.
    prompts.texts.clear();
    // The window that was already open obeys the new setting, so it takes effect without a
    // restart.
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(prompts.texts.isEmpty()) << prompts.texts.join('|').toStdString();
    // The settings file is shared by the tests of this program: the defaults go back.
    kv::Tools()->WriteIniValues(main->SettingsSection(),
                                {QStringLiteral("CloseConfirm"), QStringLiteral("LaunchOnStartup")},
                                {true, QString()}, ini);
}

TEST_F(ShellSettings, TheOwnPasswordChangesOnlyWithTheOldOneAndARuleAbidingNewOne) {
    Prompts prompts;
    auto main = ShowMainWindow();
    QAction* change = ModulesItem(*main, "actChangePass");
    ASSERT_TRUE(change);
    // Collects one outcome per attempt; the whole sequence is compared after the dialog has
    // closed.
    QStringList seen;
    OnModal<kv::TfrmChangePass>([&](kv::TfrmChangePass* ADialog) {
        auto attempt = [&](const QString& AOld, const QString& ANew, const QString& AConfirm) {
            // Typing adds to what a box already holds, so the text of the previous attempt has to
            // go first.
            for (QLineEdit* box : {ADialog->edOld, ADialog->edNew, ADialog->edConfirm})
                box->clear();
            QTest::keyClicks(ADialog->edOld, AOld);
            QTest::keyClicks(ADialog->edNew, ANew);
            QTest::keyClicks(ADialog->edConfirm, AConfirm);
            // Cleared just before the click, so that the texts found afterwards belong to this
            // attempt. No text at all means that the password was accepted.
            prompts.texts.clear();
            QTest::mouseClick(ADialog->findChild<QPushButton*>(QStringLiteral("btnOk")), Qt::LeftButton);
            seen << (prompts.texts.isEmpty() ? QStringLiteral("closed") : prompts.texts.join('|'));
        };
        EXPECT_EQ(ADialog->edNew->echoMode(), QLineEdit::Password);
        // Each of the first three attempts breaks one rule only: a wrong old password, then five
        // characters with the right old one, then a long enough password with a different
        // confirmation. So each message can be tied to its rule.
        attempt(QStringLiteral("wrong"), QStringLiteral("new-pass1"), QStringLiteral("new-pass1"));
        attempt(kAdminPassword, QStringLiteral("12345"), QStringLiteral("12345"));
        attempt(kAdminPassword, QStringLiteral("new-pass1"), QStringLiteral("new-pass2"));
        Screenshot(ADialog, QStringLiteral("password_dialog"));
        // Three refusals have to leave the dialog open, or the last attempt would have nothing to
        // type into.
        EXPECT_TRUE(ADialog->isVisible());
        attempt(kAdminPassword, QStringLiteral("123456"), QStringLiteral("123456")); // six characters will do
    });
    change->trigger();
    EXPECT_EQ(seen,
              (QStringList{QStringLiteral("Incorrect password"), QStringLiteral("Entered password is short."),
                           QStringLiteral("Password and password confirmation are different."),
                           QStringLiteral("closed")}));
    // Salted digests of the new password; the administrator's second digest too.
    const QString pass = UserValue("usgPass");
    EXPECT_TRUE(schema::isSaltedDigest(pass));
    EXPECT_TRUE(schema::verifyPassword(pass, QStringLiteral("123456")));
    EXPECT_FALSE(pass.contains(QStringLiteral("123456")));
    // The second digest is made from the user's ID followed by the password, so it has to be
    // renewed with every change of the password.
    EXPECT_TRUE(
        schema::verifyPassword(UserValue("usgInternal"), kv::App()->GetUserID() + QStringLiteral("123456")));
    main->close();
    // The window is destroyed before the logins below change the state of the session it was built
    // for.
    main.reset();
    // The login takes the new password and refuses the old one.
    EXPECT_NE(kv::AppSys()->Login({QStringLiteral("admin"), kAdminPassword, false, 0}), 0);
    // Login returns 0 for success and another number for a refusal.
    EXPECT_EQ(kv::AppSys()->Login({QStringLiteral("admin"), QStringLiteral("123456"), false, 0}), 0);
}

TEST_F(ShellSettings, BarPlacesComeBackAtTheNextStart) {
    Prompts prompts;
    {
        // The inner block destroys the first window before the second is made, so the place of the
        // bar can reach the second only through what was stored.
        auto main = ShowMainWindow();
        // Adding a bar that the window already has moves it, here to the left edge.
        main->addToolBar(Qt::LeftToolBarArea, main->FormatToolBar());
        EXPECT_TRUE(main->close());
    }
    auto main = ShowMainWindow();
    EXPECT_EQ(main->toolBarArea(main->FormatToolBar()), Qt::LeftToolBarArea);
    EXPECT_TRUE(main->StartPanel()->isVisible()); // the start panel follows the user's choice
    main->close();
}

TEST_F(ShellSettings, StayOnTopWindowsHideWhileMinimizedAndTheEmptyAreaShowsTheWatermark) {
    Prompts prompts;
    auto main = ShowMainWindow();
    QTest::qWait(20);
    // The watermark sits in the middle of the empty area.
    auto* mdi = qobject_cast<kv::TkvMdiClient*>(main->MdiArea());
    ASSERT_TRUE(mdi);
    ASSERT_FALSE(mdi->Watermark().isNull());
    const QImage area = mdi->grab().toImage();
    // The rectangle has the size of the watermark and is centred on the area, where the picture is
    // expected.
    const QRect middle(area.width() / 2 - mdi->Watermark().width() / 2,
                       area.height() / 2 - mdi->Watermark().height() / 2, mdi->Watermark().width(),
                       mdi->Watermark().height());
    int marked = 0;
    // Looks at every third pixel both ways: a picture of 90 by 90 pixels gives 30 by 30, or 900
    // samples, of which more than 100 have to differ from white.
    for (int y = middle.top(); y < middle.bottom(); y += 3)
        for (int x = middle.left(); x < middle.right(); x += 3)
            if (area.pixelColor(x, y) != QColor(Qt::white)) ++marked;
    EXPECT_GT(marked, 100);
    // A point near the corner stays white, so the picture is neither stretched nor tiled over the
    // whole area.
    EXPECT_EQ(area.pixelColor(5, 5), QColor(Qt::white));
    Screenshot(main.get(), QStringLiteral("main_window_watermark"));

    QWidget shown(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    // Hidden before the main window is minimized, to show that restoring brings back only the
    // windows that were visible at that time.
    QWidget hiddenBefore(nullptr, Qt::Tool | Qt::WindowStaysOnTopHint);
    shown.show();
    hiddenBefore.show();
    hiddenBefore.hide();
    ASSERT_TRUE(main->StayOnTop());
    // Nothing here registers the two windows, so they are found by themselves, and the hidden one
    // counts too.
    EXPECT_EQ(main->StayOnTop()->Windows().size(), 2);
    main->showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(shown.isVisible());
    main->showNormal();
    QApplication::processEvents();
    EXPECT_TRUE(shown.isVisible());
    EXPECT_FALSE(hiddenBefore.isVisible());
    // Away from the program they stop staying on top, and come back to it.
    main->StayOnTop()->Deactivated();
    // Deactivated and Activated are called directly, so the test does not depend on another
    // program taking the focus. The visibility is checked as well because Qt hides a widget when
    // setWindowFlags changes its flags.
    EXPECT_FALSE(shown.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(shown.isVisible());
    main->StayOnTop()->Activated();
    EXPECT_TRUE(shown.windowFlags() & Qt::WindowStaysOnTopHint);
    main->close();
}

TEST_F(ShellSettings, TheLoginWindowShowsThePicture) {
    kv::TfrmSplash splash(nullptr, WriteDbIni(dir.path(), QStringLiteral("file:") + db));
    splash.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&splash));
    auto* picture = splash.findChild<QLabel*>(QStringLiteral("imgLogin"));
    ASSERT_TRUE(picture);
    EXPECT_FALSE(picture->pixmap().isNull());
    Screenshot(&splash, QStringLiteral("login_with_picture"));
    // Goes to the progress page directly, without a login, so that its picture and text can be
    // checked alone.
    splash.pgcSplash->setCurrentIndex(1);
    splash.ShowProgress(QStringLiteral("Main form loading"));
    EXPECT_FALSE(splash.findChild<QLabel*>(QStringLiteral("imgSplash"))->pixmap().isNull());
    Screenshot(&splash, QStringLiteral("splash_progress"));
}

} // namespace

namespace {

// A main window that keeps the notifications it is told.
class NotifiedMain : public kv::TfrmDidizivurazMain {
public:
    // Records instead of reacting, as the base class is not called. An entry is the name followed
    // by name=value pairs, joined by blanks. The loop tests AParams first, so a null pointer gives
    // the name alone.
    void ActionNotify(const QString& AName, kv::TkvParams* AParams) override {
        QStringList entry{AName};
        for (int i = 0; AParams && i < AParams->Count(); ++i)
            entry << AParams->GetName(i) + QLatin1Char('=') +
                         AParams->GetValue(AParams->GetName(i)).toString();
        received << entry.join(QLatin1Char(' '));
    }
    QStringList received;
};

TEST_F(ShellSettings, APackedNotificationFromAnotherProgramReachesTheWindowUnpacked) {
    Prompts prompts;
    NotifiedMain main;
    // Set before Initialize so that it is already in place during the start; it returns true
    // whatever it is given and shows nothing.
    main.StartNotice = [](const QStringList&) { return true; };
    kv::SetMainForm(&main);
    ASSERT_TRUE(main.Initialize());
    main.show();
    kv::TkvBaseProperties params;
    params.SetValue(QStringLiteral("OrderID"), 4711);
    // The value holds an equals sign and blanks itself, to show that packing and unpacking do not
    // split it there. The number above arrives as the text 4711.
    params.SetValue(QStringLiteral("Note"), QStringLiteral("pump = worn"));
    ASSERT_TRUE(kv::Forms()->SendParamsToApplication(QStringLiteral("Didizivuraz"),
                                                     QStringLiteral("can_Refresh"), &params));
    // Runs the event loop until the notification has arrived or the time is up, so it need not
    // arrive during the call.
    QTRY_COMPARE(main.received.size(), 1);
    EXPECT_EQ(main.received[0], QStringLiteral("can_Refresh OrderID=4711 Note=pump = worn"));
    // A text without a name does nothing.
    main.ReceivePackedNotification(QString(QChar(29)) + QStringLiteral("A") + QChar(31) +
                                   QStringLiteral("1"));
    EXPECT_EQ(main.received.size(), 1);
    main.close();
    // The window is a local object, so the global pointer to it has to be cleared before the test
    // ends.
    kv::SetMainForm(nullptr);
}

} // namespace
