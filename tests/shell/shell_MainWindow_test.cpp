// The main window over a fresh database with the administrator logged in: metadata that names
// an action the window does not have, program actions, a lost connection, the hand-over of a
// second start and the errors raised after the window is gone.
#include "shell_TestSupport.h"

#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvAppException.h"
#include "core/ui/kvChildAction.h"
#include "core/util/kvCoding.h"
#include "data/mssql/kvConnectionLost.h"
#include "shell/kvBaseMain.h"
#include "shell/kvMain.h"

#include "shell/kvStartPanel.h"
#include <gtest/gtest.h>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace shelltest;

namespace {

// Each test gets its own fixture object, and so its own database and empty lists. SetUp logs in
// but builds no window: a test first writes the rows or settings it needs and then calls Build,
// because the window reads them while it is set up.
class ShellMainWindow : public ::testing::Test {
protected:
    void SetUp() override { db = AdminOnFreshDatabase(dir.path()); }
    // ASSERT_TRUE leaves only this helper, so after a failed statement the test is marked failed
    // but still runs on; the streamed SQL tells which statement it was.
    void Exec(const QString& ASql) { ASSERT_TRUE(kv::DB()->ExecSQL(ASql, true, true)) << ASql.toStdString(); }
    // Builds the window as the start-up does.
    std::unique_ptr<kv::TfrmDidizivurazMain> Build() {
        // Both hooks are set before Initialize, so a start made during or after it lands in the
        // fixture's lists and runs nothing real. The lists are members and outlive the window,
        // which is a local of the test body.
        auto main = std::make_unique<kv::TfrmDidizivurazMain>();
        main->StartNotice = [this](const QStringList& AArguments) {
            notices << AArguments.join(QLatin1Char(' '));
            return true;
        };
        main->StartProgram = [this](const QString& AProgram, const QStringList& AArguments) {
            // Program and arguments go into one flat list with the program first, so a single
            // comparison checks both, e.g. {"/usr/bin/true", "morning"}.
            programs << (QStringList{AProgram} + AArguments);
            return true;
        };
        // SetMainForm gets a bare pointer; the returned unique_ptr stays the owner, so the window
        // lasts only as long as the test keeps it.
        kv::SetMainForm(main.get());
        // EXPECT and not ASSERT, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(main->Initialize());
        return main;
    }
    // Declared first and so destroyed last; its destructor deletes the directory with what the
    // test left in it.
    QTemporaryDir dir;
    QString db;
    QStringList notices;
    QList<QStringList> programs;
};

TEST_F(ShellMainWindow, AnUnknownActionNameInTheMenuTreeIsReportedOnceAndTheRestIsBuilt) {
    // A child action (group 2) placed in the modules menu, twice: the window has no such action.
    Exec(QStringLiteral("INSERT INTO _Actions (actID,actName,actGroup,actType,actSystem) VALUES "
                        "('AA000000000000000000000000000009','actChildOnly',2,3,0)"));
    // Both rows point to the same action at top level (no parent), at positions 1 and 2, so the
    // window meets the unknown name twice.
    Exec(QStringLiteral(
        "INSERT INTO _ActionStruct (acsID,acsParent_acsID,acs_actID,acsGroup,acsPosition) VALUES "
        "('AA000000000000000000000000000001',NULL,'AA000000000000000000000000000009',1,1),"
        "('AA000000000000000000000000000002',NULL,'AA000000000000000000000000000009',1,2)"));
    // Has to exist before Build, because the message comes up while the window is being built.
    Prompts prompts;
    auto main = Build();
    // Two rows give one name in the list and one message: the name is reported once, not once per
    // place in the tree.
    EXPECT_EQ(main->UnknownActionNames(), QStringList{QStringLiteral("actChildOnly")});
    ASSERT_EQ(prompts.texts.size(), 1);
    EXPECT_TRUE(prompts.texts[0].contains(QStringLiteral("actChildOnly")));
    // The faulty rows cost nothing else: the top-level entries of the seeded menu are still there.
    EXPECT_EQ(main->MainMenu()->actions().size(), 5);
    main->close();
}

TEST_F(ShellMainWindow, AProgramActionStartsItsProgramWithArgumentsAndNoShell) {
    // The stored command line reads "/opt/plant tools/run" -x "a b";rm with its quotes. Quotes
    // keep blanks inside one part, and text that follows a closing quote without a blank belongs
    // to the same part, so the last argument is a b;rm and the semicolon separates nothing. The
    // second action has only blanks as its command.
    Exec(QStringLiteral(
        "INSERT INTO _Actions (actID,actName,actGroup,actType,actExtInfo,actSystem) VALUES "
        "('AA000000000000000000000000000003','actRunTool',1,6,'\"/opt/plant tools/run\" -x \"a b\";"
        "rm',0),('AA000000000000000000000000000004','actNoProgram',1,6,'  ',0)"));
    Prompts prompts;
    auto main = Build();
    main->FindActionInfo(QStringLiteral("actRunTool"))->Action->trigger();
    main->FindActionInfo(QStringLiteral("actNoProgram"))->Action->trigger();
    // Two actions were triggered but one program started: a command of blanks only never reaches
    // StartProgram.
    ASSERT_EQ(programs.size(), 1);
    EXPECT_EQ(programs[0], (QStringList{QStringLiteral("/opt/plant tools/run"), QStringLiteral("-x"),
                                        QStringLiteral("a b;rm")}));
    // The run is logged.
    EXPECT_EQ(CountRows(db, QStringLiteral("_Log WHERE logMessage='Action actRunTool executed.'")), 1);
    // The hook now reports a failed start, which the window has to turn into a message to the
    // user.
    main->StartProgram = [](const QString&, const QStringList&) { return false; };
    main->FindActionInfo(QStringLiteral("actRunTool"))->Action->trigger();
    // Stops the test here if nothing was shown, because last() must not be called on an empty
    // list.
    ASSERT_FALSE(prompts.texts.isEmpty());
    EXPECT_TRUE(prompts.texts.last().startsWith(QStringLiteral("File launching error.")));
    main->close();
}

TEST_F(ShellMainWindow, ALostConnectionStartsTheInstalledNoticeOnceAndMarksTheCaption) {
    Prompts prompts;
    auto main = Build();
    // A fixed caption, so that the text added on the loss can be compared exactly.
    main->setWindowTitle(QStringLiteral("K\u2022DIDIZIVURAZ"));
    // Two equal events are queued before either is handled, as when several queries fail on the
    // same loss. postEvent takes ownership of them, so they are not deleted here.
    QCoreApplication::postEvent(
        main.get(), new kv::TkvConnectionLostEvent(QStringLiteral("srv"), QStringLiteral("Didizivuraz")));
    QCoreApplication::postEvent(
        main.get(), new kv::TkvConnectionLostEvent(QStringLiteral("srv"), QStringLiteral("Didizivuraz")));
    QCoreApplication::processEvents();
    // One entry for two events: the second starts no further notice. The notice's only argument is
    // the language ID.
    EXPECT_EQ(notices, QStringList{QString::number(kv::App()->GetLangID())});
    // The mark with server and database is added to the old caption once, not once per event.
    EXPECT_EQ(main->windowTitle(), QStringLiteral("K\u2022DIDIZIVURAZ - [DB srv/Didizivuraz DISCONNECTED]"));
    EXPECT_TRUE(main->IsDisconnected());
    // Closing no longer asks.
    prompts.texts.clear();
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(prompts.texts.isEmpty());
}

TEST_F(ShellMainWindow, ASecondStartHandsItsCommandLineOverAndEnds) {
    Prompts prompts;
    auto main = Build();
    QProcess second;
    second.setProgram(QStringLiteral(KV_BUILD_DIR) + QStringLiteral("/shell/Didizivuraz"));
    second.setArguments({QStringLiteral("User:Jan Novak"), QStringLiteral("Action:actNoSuchAction")});
    second.start();
    // qWaitFor keeps this process's event loop running while the other one lives; a blocking wait
    // would keep the window from taking the hand-over.
    ASSERT_TRUE(QTest::qWaitFor([&] { return second.state() == QProcess::NotRunning; }, 30000));
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    // The text is an X followed by the arguments, separated by blanks. The argument that holds a
    // blank itself is put in quotes, the other is passed bare.
    EXPECT_EQ(main->HandOverTextReceived(), QStringLiteral("X \"User:Jan Novak\" Action:actNoSuchAction"));
    main->close();
}

TEST_F(ShellMainWindow, TheStartPanelShowsTheGroupsFavouritesAndTheUserCustomizesThem) {
    // Two actions of the organisation's group marked for favourites, granted to a group of the
    // administrator; the group chose one of them.
    const QString admin = kv::App()->GetUserID();
    Exec(QStringLiteral(
        "UPDATE _Actions SET actFavorities=1,act_otgID='3DDA443AE06935B84A7C2859C519E664' WHERE "
        "actName IN ('actFormControls','actStyleRepository')"));
    // A group's choice is a list of action names, each ended by CR LF. actGone names no action in
    // the database, to show that such a name is passed over.
    Exec(QStringLiteral(
        "INSERT INTO _UsersGroups (usgID,usgType,usgName,usgSettings) VALUES "
        "('BB000000000000000000000000000001',2,'Planners','actStyleRepository\r\nactGone\r\n')"));
    Exec(QStringLiteral("INSERT INTO _Users2Groups (u2g_usgID,u2gUser_usgID) VALUES "
                        "('BB000000000000000000000000000001','") +
         admin + QStringLiteral("')"));
    // A grant takes two rows: a right object for the action here, and below a row that ties its
    // rigID to the group.
    Exec(QStringLiteral("INSERT INTO _RightObjects (rigID,rig_obtID,rigObjectID) VALUES "
                        "('BB000000000000000000000000000002',6,'C844A32F5B099289C0150AA82008D8CF'),"
                        "('BB000000000000000000000000000003',6,'217C1C409B360433CC6815A55AEB14BA')"));
    Exec(QStringLiteral("INSERT INTO _UsrGrpRights (ugr_usgID,ugr_rigID,ugrReadOnly) VALUES "
                        "('BB000000000000000000000000000001','BB000000000000000000000000000002',0),"
                        "('BB000000000000000000000000000001','BB000000000000000000000000000003',0)"));
    Prompts prompts;
    auto main = Build();
    main->resize(900, 500);
    main->show();
    kv::TkvStartPanelForm* panel = main->StartPanelForm();
    ASSERT_TRUE(panel);
    // The user has saved no choice yet, so the group's list counts, without actGone.
    EXPECT_EQ(panel->ChosenNames(), QStringList{QStringLiteral("actStyleRepository")});
    ASSERT_EQ(panel->SideBar->count(), 1);

    // Customize: the dialog offers the other action; the user moves it over and saves.
    QTimer::singleShot(0, [&] {
        // This runs inside the dialog's own event loop: Customize does not return until the dialog
        // is closed, so the timer has to be set before that call.
        auto* dialog = qobject_cast<kv::TfrmStartPanelConfig*>(QApplication::activeModalWidget());
        ASSERT_TRUE(dialog);
        ASSERT_EQ(dialog->barHidden->count(), 1);
        dialog->barHidden->setCurrentRow(0);
        dialog->barHidden->item(0)->setSelected(true);
        QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("btnToSelected")), Qt::LeftButton);
        Screenshot(dialog, QStringLiteral("favourites_dialog"));
        QTest::mouseClick(dialog->btnSave, Qt::LeftButton);
    });
    panel->Customize();
    // The action moved over comes after the one already chosen; the order is kept in the panel and
    // in the database.
    EXPECT_EQ(panel->ChosenNames(),
              (QStringList{QStringLiteral("actStyleRepository"), QStringLiteral("actFormControls")}));
    EXPECT_EQ(panel->SideBar->count(), 2);
    QString stored;
    // The choice is saved in the user's own row of _UsersGroups, which holds users and groups
    // alike, in the same CR LF form as the group's list.
    kv::DB()->QueryString(QStringLiteral("SELECT usgSettings FROM _UsersGroups WHERE usgID='") + admin +
                              QStringLiteral("'"),
                          stored);
    EXPECT_EQ(stored.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts),
              (QStringList{QStringLiteral("actStyleRepository"), QStringLiteral("actFormControls")}));
    QTest::qWait(20);
    Screenshot(main.get(), QStringLiteral("main_window_favourites"));

    // A click runs the action.
    prompts.texts.clear();
    QListWidget* bar = panel->SideBar;
    // Item 1 is the second entry, actFormControls. The click goes to the viewport because
    // visualItemRect gives viewport coordinates.
    QTest::mouseClick(bar->viewport(), Qt::LeftButton, {}, bar->visualItemRect(bar->item(1)).center());
    // The registry opens it: the administration module is there, the window not yet, and it says so.
    ASSERT_EQ(prompts.texts.size(), 1);
    EXPECT_EQ(prompts.texts[0], QStringLiteral("Missing form info (frmFormControls)."));
    main->close();
}

TEST_F(ShellMainWindow, AProtectedActionIsDeniedToAUserWithoutItsRightExceptTheFiveEveryoneKeeps) {
    // The row stores the MD5Hex result of the password, while Login below is given the plain text.
    Exec(QStringLiteral(
             "INSERT INTO _UsersGroups (usgID,usgType,usgLoginName,usgName,usg_lngID,usgAdmin,usgPass) "
             "VALUES ('CC000000000000000000000000000001',1,'novak','Jan Novak',1033,0,'") +
         kv::MD5Hex(QStringLiteral("heslo"), 1250) + QStringLiteral("')"));
    // Right objects without a matching _UsrGrpRights row: the actions become protected, and nobody
    // has been granted them.
    Exec(QStringLiteral("INSERT INTO _RightObjects (rigID,rig_obtID,rigObjectID) VALUES "
                        "('CC000000000000000000000000000002',6,'217C1C409B360433CC6815A55AEB14BA'),"
                        "('CC000000000000000000000000000003',6,'BF4690E46A357E4F5224EAD8B752BBFA')"));
    // Takes the place of the administrator from SetUp, and comes before Build so that the window
    // is set up with this user's rights.
    ASSERT_EQ(kv::AppSys()->Login({QStringLiteral("novak"), QStringLiteral("heslo"), false, 0}), 0);
    Prompts prompts;
    auto main = Build();
    kv::TkvActionInfoEx* styles = main->FindActionInfo(QStringLiteral("actStyleRepository"));
    ASSERT_TRUE(styles);
    EXPECT_TRUE(styles->IsDenied());
    EXPECT_FALSE(styles->Action->isVisible());
    // FindActionInfo still returns a denied action, but FindAction treats it as missing: with true
    // it returns null, with false it throws the same "not found" error as for an unknown name.
    EXPECT_EQ(main->FindAction(QStringLiteral("actStyleRepository"), true), nullptr);
    try {
        main->FindAction(QStringLiteral("actStyleRepository"), false);
        ADD_FAILURE() << "a denied action was found";
    } catch (const std::exception& E) {
        EXPECT_STREQ(E.what(), "Action 'actStyleRepository' not found!");
    }
    // actAbout is protected and not granted, but every user keeps it.
    EXPECT_TRUE(main->FindAction(QStringLiteral("actAbout"), true));
    main->close();
}

TEST_F(ShellMainWindow, ClosingStopsWhenAFormRefusesAndTheOthersAreClosed) {
    // A child form that can veto its closing; an ignored close event keeps its window open.
    struct Form : QWidget {
        bool refuse = false;
        void closeEvent(QCloseEvent* AEvent) override { refuse ? AEvent->ignore() : AEvent->accept(); }
    };
    Prompts prompts;
    auto main = Build();
    main->show();
    Form* keeper = nullptr;
    for (int i = 0; i < 3; ++i) {
        auto* form = new Form;
        // Only the middle one of three refuses, so there is a willing form on either side of it.
        form->refuse = i == 1;
        if (form->refuse) keeper = form;
        // The subwindow takes ownership of the form, so the test never deletes it.
        main->MdiArea()->addSubWindow(form)->show();
    }
    EXPECT_FALSE(main->close());
    // One window left means that the refusal did not spare the form after it: the first and the
    // third are both closed. The main window itself stays open.
    ASSERT_EQ(main->MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(main->MdiArea()->subWindowList()[0]->widget(), keeper);
    keeper->refuse = false;
    EXPECT_TRUE(main->close());
}

TEST_F(ShellMainWindow, UserSettingsChooseTheStartActionAndWhetherClosingAsks) {
    Exec(QStringLiteral(
        "INSERT INTO _Actions (actID,actName,actGroup,actType,actExtInfo,actSystem) VALUES "
        "('AA000000000000000000000000000005','actMorningReport',1,6,'/usr/bin/true morning',0),"
        "('AA000000000000000000000000000006','actEveningReport',1,6,'/usr/bin/true evening',0)"));
    // Keys and values are matched by position: LaunchOnStartup gets the action name, CloseConfirm
    // and InitShowStartPanel get 0. Written before Build, so the window starts with them.
    kv::Tools()->WriteIniValues(QStringLiteral("frmDidizivurazMain"),
                                {QStringLiteral("LaunchOnStartup"), QStringLiteral("CloseConfirm"),
                                 QStringLiteral("InitShowStartPanel")},
                                {QStringLiteral("actMorningReport"), 0, 0}, kv::App()->GetUserIniFile());
    Prompts prompts;
    auto main = Build();
    main->show();
    // The start action runs from the event loop after the window is shown, so the loop needs a
    // moment before the list is checked.
    QTest::qWait(20);
    ASSERT_EQ(programs.size(), 1);
    EXPECT_EQ(programs[0], (QStringList{QStringLiteral("/usr/bin/true"), QStringLiteral("morning")}));
    EXPECT_FALSE(main->StartPanel()->isVisible());
    // A second start naming an action runs that one instead.
    main->ReceiveHandOver(QStringLiteral("X Action:actEveningReport"));
    QTest::qWait(20);
    ASSERT_EQ(programs.size(), 2);
    EXPECT_EQ(programs[1].last(), QStringLiteral("evening"));
    EXPECT_TRUE(main->close());
    EXPECT_TRUE(prompts.texts.isEmpty()) << prompts.texts.join(QLatin1Char('|')).toStdString();
    // Puts back no start action, and 1 for the other two. These values live in the user's ini
    // file, so a fresh database alone would not undo them.
    kv::Tools()->WriteIniValues(QStringLiteral("frmDidizivurazMain"),
                                {QStringLiteral("LaunchOnStartup"), QStringLiteral("CloseConfirm"),
                                 QStringLiteral("InitShowStartPanel")},
                                {QString(), 1, 1}, kv::App()->GetUserIniFile());
}

TEST_F(ShellMainWindow, ChildActionsAreCopiedForAFormAndActOnTheActiveForm) {
    // A submenu of the "functions" items with one action and a separator under it.
    Exec(QStringLiteral("INSERT INTO _Actions (actID,actName,actGroup,actType,actSystem) VALUES "
                        "('AA000000000000000000000000000007','actMoreMenu',2,1,0),"
                        "('AA000000000000000000000000000008','actRecount',2,3,0)"));
    // Row 11 puts the submenu at top level; rows 12 and 13 have it as parent. Row 13 has no
    // action, which makes it a separator, read back below under the name "-".
    Exec(QStringLiteral(
        "INSERT INTO _ActionStruct (acsID,acsParent_acsID,acs_actID,acsGroup,acsPosition) VALUES "
        "('AA000000000000000000000000000011',NULL,'AA000000000000000000000000000007',5,1),"
        "('AA000000000000000000000000000012','AA000000000000000000000000000011',"
        "'AA000000000000000000000000000008',5,1),"
        "('AA000000000000000000000000000013','AA000000000000000000000000000011',NULL,5,2)"));
    // Stands in for a document window: it takes commands through IkvActionNotify and records the
    // event names in order.
    struct Form : QWidget, kv::IkvActionNotify {
        QStringList received;
        void Notify(const QString& AEvent, QObject*) override { received << AEvent; }
    };
    Prompts prompts;
    auto main = Build();
    main->show();
    const auto& functions = main->GetToolBarStructure(1);
    ASSERT_EQ(functions.size(), 1u);
    EXPECT_EQ(functions[0].Name, QStringLiteral("actMoreMenu"));
    ASSERT_EQ(functions[0].Children.size(), 2u);
    EXPECT_EQ(functions[0].Children[0].Name, QStringLiteral("actRecount"));
    EXPECT_EQ(functions[0].Children[1].Name, QStringLiteral("-"));
    EXPECT_THROW(main->GetToolBarStructure(2), std::exception);
    EXPECT_EQ(main->GetChildActionsRestrict(QStringLiteral("frmAnything")), nullptr);

    auto* form = new Form;
    main->MdiArea()->addSubWindow(form)->show();
    // Child actions go to the active form, so this one has to be active before they are triggered.
    main->MdiArea()->setActiveSubWindow(main->MdiArea()->subWindowList().first());
    kv::TkvChildActionList list;
    std::map<QString, std::unique_ptr<kv::TkvActionInfo>> registry;
    main->CreateChildActions(&list, registry);
    // The registry is keyed by the name in lower case, while the form is notified with the name as
    // written: key actnew, event actNew.
    ASSERT_TRUE(registry.count(QStringLiteral("actnew")));
    QAction* newRecord = registry[QStringLiteral("actnew")]->Action;
    // Child actions are created hidden; it is up to the form to show those it supports.
    EXPECT_FALSE(newRecord->isVisible());
    EXPECT_EQ(newRecord->property(kv::kvImageIndexProperty).toInt() >= 0, true);
    newRecord->setVisible(true);
    newRecord->trigger();
    registry[QStringLiteral("actaddgridview")]->Action->setVisible(true);
    registry[QStringLiteral("actaddgridview")]->Action->trigger();
    // The two commands announce themselves differently: one sends its plain name, the other its
    // name with OnExecute added.
    EXPECT_EQ(form->received,
              (QStringList{QStringLiteral("actNew"), QStringLiteral("actAddGridViewOnExecute")}));
    // Set before close, so that a question asked on closing is answered with yes.
    prompts.answer = kv::mrYes;
    main->close();
}

TEST_F(ShellMainWindow, AMissingRecordCommandStopsTheWindowWithItsName) {
    // The row stays and is only marked invalid, which is enough for the window to treat the action
    // as missing.
    Exec(QStringLiteral("UPDATE _Actions SET actValid=0 WHERE actName='actSave'"));
    try {
        // Built directly and not through Build, because the error is expected from the
        // constructor, before any hook or Initialize.
        kv::TfrmDidizivurazMain main;
        ADD_FAILURE() << "the window was built without actSave";
    } catch (const std::exception& E) {
        EXPECT_STREQ(E.what(), "Action 'actSave' not found!");
    }
    // The registry of the window that could not be built is gone with it.
    EXPECT_EQ(kv::Forms(), nullptr);
}

TEST_F(ShellMainWindow, ErrorsAfterTheWindowIsGoneAreLoggedNotShown) {
    {
        // Declared before the window and so destroyed after it: messages during closing are still
        // caught here and do not mix with the second Prompts below.
        Prompts prompts;
        auto main = Build();
        main->close();
    }
    Prompts prompts;
    // Called directly, as for an error that arrives when no main window exists any more; nothing
    // may be prompted.
    kv::HandleApplicationException(kv::Exception(QStringLiteral("late error")));
    EXPECT_TRUE(prompts.texts.isEmpty());
    // Removes the handler so that it does not carry over into tests that run later in the same
    // process.
    kv::SetApplicationExceptionHandler(nullptr);
}

} // namespace
