// The commands a window has of its own, as a user meets them on its tool bar: every window opened
// from the main menu shows the ones it offers and none of another window's, a click on one runs it
// on that window, the functions drop-down shows while it holds something to run, and what an
// administrator places in a drop-down of the bar or in the functions is clicked there.
#include "shell_TestSupport.h"
#include "shell_UserCommands.h"

#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/bases/kvEditForm.h"
#include "forms/langtexts/kvLangEditDialogs.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/viewer/kvViewer.h"
#include "forms/viewer/kvViewerLevel.h"
#include "shell/kvMain.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDesktopServices>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUrl>

using namespace shelltest;

namespace {

// Every command of a window of its own that the plant's metadata places on the form tool bars.
const QStringList kOwnCommands = {
    QStringLiteral("actReturnValues"),        QStringLiteral("actAddToLinkContainer"),
    QStringLiteral("actCreateReqDoc"),        QStringLiteral("actCreateOrdDoc"),
    QStringLiteral("actCreateRepDoc"),        QStringLiteral("actCopyInsert"),
    QStringLiteral("actCreateCatFromSource"), QStringLiteral("actCascadeDelete"),
    QStringLiteral("actApproveChanges"),      QStringLiteral("actShowGeolocation"),
    QStringLiteral("actDragAndDropState")};

class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> Opened;
public slots:
    void Open(const QUrl& AUrl) { Opened << AUrl; }
};

class FormOwnCommands : public ::testing::Test {
protected:
    void SetUp() override {
        db = LoginToFreshDemoPlant(dir.path());
        ASSERT_FALSE(db.isEmpty());
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "Open");
    }
    void Start() {
        prompts = std::make_unique<Prompts>();
        kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
        main = ShowMainWindow();
    }
    void TearDown() override {
        if (prompts) prompts->answer = kv::mrNo; // a record left inserted is dropped
        if (main) main->close();
        QApplication::processEvents();
        main.reset();
        prompts.reset();
        kv::SetFormsMessageHook(nullptr);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
    }
    // The window of AAction opened from the main menu, given a size that shows its whole bar.
    QWidget* Open(const char* AAction) {
        ClickMainMenuEntry(main->MainMenu(), QString::fromLatin1(AAction));
        if (::testing::Test::HasFatalFailure()) return nullptr;
        QTest::qWait(50);
        QMdiSubWindow* window = main->MdiArea()->activeSubWindow();
        if (!window) return nullptr;
        ResizeWindow(window, 1060, 480);
        QTest::qWait(250); // the bar follows the focused record when the program is idle
        return window->widget();
    }
    static void Exec(const QString& ASql) {
        ASSERT_TRUE(kv::DB()->ExecSQL(ASql, false, true)) << ASql.toStdString();
    }
    static QStringList Shown(QWidget* AForm) {
        QStringList shown;
        for (const QString& name : kOwnCommands)
            if (CommandShown(AForm, name)) shown << name;
        return shown;
    }

    QTemporaryDir dir;
    QString db;
    QStringList messages;
    UrlCatcher catcher;
    std::unique_ptr<Prompts> prompts;
    std::unique_ptr<kv::TfrmDidizivurazMain> main;
};

TEST_F(FormOwnCommands, EachWindowShowsTheCommandsItOffersAndNoOther) {
    Start();
    struct Case {
        const char* Action;
        const char* Shot;
        QStringList Shown;
    };
    const Case cases[] = {
        {"actCatItems",
         "TfrmCatItemViewer_own_commands",
         {"actCopyInsert", "actCreateCatFromSource", "actCascadeDelete", "actShowGeolocation"}},
        {"actMachineTree",
         "TfrmProdLineViewer_own_commands",
         {"actAddToLinkContainer", "actCreateReqDoc", "actCreateOrdDoc", "actCreateRepDoc",
          "actCascadeDelete", "actShowGeolocation", "actDragAndDropState"}},
        {"actCatGroups", "TfrmCatGroupViewer_own_commands", {"actDragAndDropState"}},
        {"actCirLog", "TfrmCirLogViewer_own_commands", {"actApproveChanges"}},
        {"actProdLineTable",
         "vwProdLineTable_own_commands",
         {"actCreateReqDoc", "actCreateOrdDoc", "actCreateRepDoc"}},
        {"actSubjectsTree", "TfrmSubjectsTreeViewer_own_commands", {"actDragAndDropState"}},
        {"actUOM", "frmUOM_own_commands", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Action);
        QWidget* form = Open(c.Action);
        ASSERT_NE(form, nullptr) << messages.join(u'|').toStdString();
        EXPECT_EQ(Shown(form), c.Shown);
        Screenshot(main.get(), QLatin1String(c.Shot));
        main->MdiArea()->closeActiveSubWindow();
        QTest::qWait(20);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The drag-and-drop switch of a tree: a click lets the user drag nodes, the next one stops it, and
// the button shows which it is.
TEST_F(FormOwnCommands, AClickRunsTheCommandOnItsWindow) {
    Start();
    auto* viewer = qobject_cast<kv::TkvViewer*>(Open("actCatGroups"));
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    ASSERT_NE(viewer->TreeList(), nullptr);
    const kv::TkvDragMode before = viewer->TreeList()->DragMode();
    for (int click = 1; click <= 2; ++click) {
        SCOPED_TRACE(click);
        ASSERT_NO_FATAL_FAILURE(ClickCommand(viewer, QStringLiteral("actDragAndDropState")));
        const bool flipped = click % 2 == 1;
        EXPECT_EQ(viewer->TreeList()->DragMode() != before, flipped);
        QToolButton* button = CommandButton(viewer, QStringLiteral("actDragAndDropState"));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->isChecked(), viewer->TreeList()->DragMode() == kv::dmAutomatic);
        if (flipped) Screenshot(main.get(), QStringLiteral("TfrmCatGroupViewer_drag_and_drop_on"));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The functions drop-down holds the language texts of a list whose rows have them: it shows there,
// and its entry opens the texts of the focused row; the documents have no texts and no drop-down.
TEST_F(FormOwnCommands, TheFunctionsDropDownShowsWhileItHoldsSomethingToRun) {
    Start();
    QWidget* documents = Open("actDocuments");
    ASSERT_NE(documents, nullptr) << messages.join(u'|').toStdString();
    EXPECT_FALSE(CommandShown(documents, QStringLiteral("actExtFunctions")));
    main->MdiArea()->closeActiveSubWindow();
    QTest::qWait(20);
    QWidget* items = Open("actCatItems");
    ASSERT_NE(items, nullptr) << messages.join(u'|').toStdString();
    EXPECT_TRUE(CommandShown(items, QStringLiteral("actExtFunctions")));
    ASSERT_TRUE(CommandEnabled(items, QStringLiteral("actEditLangText")));
    QString shown;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<kv::TfrmLngEditLocal*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer.stop();
        shown = dialog->windowTitle();
        Screenshot(dialog, QStringLiteral("TfrmLngEditLocal_from_functions"));
        dialog->reject();
    });
    timer.start();
    ASSERT_NO_FATAL_FAILURE(ClickCommand(items, QStringLiteral("actEditLangText")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !shown.isEmpty(); }, 2000)) << "the texts did not open";
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// An administrator moved the copy into a drop-down of its own (after a line) and the map into the
// functions: both are clicked there, and the drop-down shows only on a window that offers the copy.
TEST_F(FormOwnCommands, CommandsPlacedInDropDownsAreClickedThere) {
    const QString copy = QStringLiteral("CA7E00000000000000000000000A0002");
    const QString map = QStringLiteral("DA3F00000000000000000000000A0002");
    Exec(QStringLiteral("INSERT INTO _Actions (actID,actName,actGroup,actType,actSystem) VALUES "
                        "('AB000000000000000000000000000001','actItemTools',2,1,0)"));
    Exec(QStringLiteral("INSERT INTO _ActionStruct (acsID,acsParent_acsID,acs_actID,acsGroup,"
                        "acsPosition) VALUES ('AB000000000000000000000000000011',NULL,"
                        "'AB000000000000000000000000000001',4,20),('AB000000000000000000000000000012',"
                        "'AB000000000000000000000000000011',NULL,4,1)"));
    Exec(QStringLiteral("UPDATE _ActionStruct SET acsParent_acsID='AB000000000000000000000000000011',"
                        "acsPosition=2 WHERE acs_actID='%1' AND acsGroup=4")
             .arg(copy));
    Exec(QStringLiteral("UPDATE _ActionStruct SET acsGroup=5 WHERE acs_actID='%1' AND acsGroup=4").arg(map));
    Exec(QStringLiteral("UPDATE CatalogueItem SET catGeoLatitude=49.5,catGeoLongitude=16.25"));
    Start();
    QWidget* units = Open("actUOM");
    ASSERT_NE(units, nullptr) << messages.join(u'|').toStdString();
    EXPECT_FALSE(CommandShown(units, QStringLiteral("actItemTools")));
    main->MdiArea()->closeActiveSubWindow();
    QTest::qWait(20);
    auto* items = qobject_cast<kv::TkvViewer*>(Open("actCatItems"));
    ASSERT_NE(items, nullptr) << messages.join(u'|').toStdString();
    EXPECT_TRUE(CommandShown(items, QStringLiteral("actItemTools")));
    EXPECT_EQ(CommandButton(items, QStringLiteral("actCopyInsert")), nullptr) << "no button of its own";
    EXPECT_EQ(CommandButton(items, QStringLiteral("actShowGeolocation")), nullptr) << "no button of its own";
    Screenshot(main.get(), QStringLiteral("TfrmCatItemViewer_drop_down_commands"));
    ASSERT_NO_FATAL_FAILURE(ClickCommand(items, QStringLiteral("actShowGeolocation")));
    EXPECT_EQ(catcher.Opened,
              QList<QUrl>{QUrl(QStringLiteral("https://maps.google.com/maps?t=k&q=49.5,16.25"))});
    ASSERT_NO_FATAL_FAILURE(ClickCommand(items, QStringLiteral("actCopyInsert")));
    QTest::qWait(20);
    EXPECT_TRUE(items->IsEditSheetShown());
    kv::TkvViewerLevel* level = items->RootLevel();
    ASSERT_TRUE(level && level->EditForm);
    EXPECT_TRUE(level->EditForm->IsInserting()) << "a new copy is open";
    Screenshot(main.get(), QStringLiteral("TfrmCatItemViewer_copy_from_drop_down"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace

#include "shell_FormOwnCommands_test.moc"
