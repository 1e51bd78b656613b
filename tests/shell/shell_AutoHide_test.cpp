// Auto-hide of the main window's left dock panels as a user meets it: the start panel slid in
// at start, back when a form activates or the focus moves on, in again on its side tab, the
// report panel on its own tab, the pin docking the panels and undocking them, and the choice
// kept over a restart.
#include "shell_TestSupport.h"

#include "forms/registry/kvFormsMessages.h"
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/DemoDatabase.h"
#include "shell/kvAutoHideDock.h"
#include "shell/kvMain.h"
#include "shell/kvStartPanel.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDockWidget>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace shelltest;

namespace {

class AutoHide : public ::testing::Test {
protected:
    void SetUp() override {
        db = LoginToFreshDemoPlant(dir.path());
        ASSERT_FALSE(db.isEmpty());
        prompts = std::make_unique<Prompts>();
        kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
        Start(SettleAtStart());
    }
    virtual bool SettleAtStart() const { return true; }
    void TearDown() override {
        if (main) main->close();
        main.reset();
        prompts.reset();
        kv::SetFormsMessageHook(nullptr);
    }
    // ASettle false: the user goes on while the start panel is still sliding in.
    void Start(bool ASettle = true) {
        main = ShowMainWindow();
        dock = main->AutoHideDock();
        ASSERT_NE(dock, nullptr);
        if (ASettle) Settle();
    }
    void Restart(bool ASettle = true) {
        ASSERT_TRUE(main->close());
        main.reset();
        Start(ASettle);
    }
    // Lets a slide end.
    static void Settle() { QTest::qWait(kv::TkvAutoHideDock::SlidingSize > 0 ? 250 : 0); }
    // Clicks the side tab of APanel.
    void ClickTab(QDockWidget* APanel) {
        for (const auto& [panel, rect] : dock->Strip()->Tabs())
            if (panel == APanel) {
                QTest::mouseClick(dock->Strip(), Qt::LeftButton, {}, rect.center());
                Settle();
                return;
            }
        ADD_FAILURE() << "no tab for " << APanel->objectName().toStdString();
    }
    void ClickPin(QDockWidget* APanel) {
        auto* pin = APanel->findChild<QToolButton*>(QStringLiteral("btnAutoHide"));
        ASSERT_NE(pin, nullptr);
        QTest::mouseClick(pin, Qt::LeftButton);
        Settle();
    }
    QWidget* OpenUnits() {
        main->ExecuteAction(QStringLiteral("actUOM"));
        QApplication::processEvents();
        Settle();
        QMdiSubWindow* w = main->MdiArea()->activeSubWindow();
        return w ? w->widget() : nullptr;
    }

    QTemporaryDir dir;
    QString db;
    QStringList messages;
    std::unique_ptr<Prompts> prompts;
    std::unique_ptr<kv::TfrmDidizivurazMain> main;
    kv::TkvAutoHideDock* dock = nullptr;
};

TEST_F(AutoHide, PanelsSlideInOnTheirTabsAndBackWhenAFormActivatesOrTheFocusMovesOn) {
    // As designed: auto-hidden, the start panel slid in at start over the work area.
    ASSERT_TRUE(dock->IsAutoHide());
    EXPECT_TRUE(dock->Strip()->isVisible());
    EXPECT_EQ(dock->ShownPanel(), main->StartPanel());
    EXPECT_TRUE(main->StartPanel()->isVisible());
    EXPECT_EQ(dock->Overlay()->width(), kv::TkvAutoHideDock::SlidingSize);
    EXPECT_EQ(main->dockWidgetArea(main->StartPanel()), Qt::NoDockWidgetArea);
    Screenshot(main.get(), QStringLiteral("autohide_start_slid_in"));

    // A form opens and activates: the panel slides back.
    QWidget* units = OpenUnits();
    ASSERT_NE(units, nullptr) << messages.join(u'|').toStdString();
    EXPECT_EQ(dock->ShownPanel(), nullptr);
    EXPECT_FALSE(main->StartPanel()->isVisible());
    EXPECT_FALSE(dock->Overlay()->isVisible());
    Screenshot(main.get(), QStringLiteral("autohide_slid_back"));

    // Its tab brings it in again, over the form; the other tab swaps the panels.
    ClickTab(main->StartPanel());
    EXPECT_EQ(dock->ShownPanel(), main->StartPanel());
    EXPECT_TRUE(dock->Overlay()->isVisible());
    Screenshot(main.get(), QStringLiteral("autohide_start_tab"));
    ClickTab(main->RepManPanel());
    EXPECT_EQ(dock->ShownPanel(), main->RepManPanel());
    EXPECT_TRUE(main->RepManPanel()->isVisible());
    EXPECT_FALSE(main->StartPanel()->isVisible());
    Screenshot(main.get(), QStringLiteral("autohide_reports_tab"));
    ClickTab(main->RepManPanel()); // its own tab again: back
    EXPECT_EQ(dock->ShownPanel(), nullptr);

    // Another control takes the focus (a click into the form): the panel slides back.
    ClickTab(main->StartPanel());
    ASSERT_EQ(dock->ShownPanel(), main->StartPanel());
    QWidget* target = units->focusProxy() ? units->focusProxy() : units;
    for (QWidget* w : units->findChildren<QWidget*>())
        if (w->isVisible() && w->focusPolicy() & Qt::ClickFocus &&
            !dock->Overlay()->geometry().intersects(QRect(w->mapTo(main.get(), QPoint()), w->size()))) {
            target = w;
            break;
        }
    QTest::mouseClick(target, Qt::LeftButton, {}, QPoint(target->width() / 2, target->height() / 2));
    Settle();
    EXPECT_EQ(dock->ShownPanel(), nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(AutoHide, ThePinDocksAndUndocksThePanelsAndTheChoiceIsKeptOverARestart) {
    ASSERT_TRUE(dock->IsAutoHide());
    ClickPin(main->StartPanel());
    EXPECT_FALSE(dock->IsAutoHide());
    EXPECT_FALSE(dock->Strip()->isVisible());
    EXPECT_EQ(main->dockWidgetArea(main->StartPanel()), Qt::LeftDockWidgetArea);
    EXPECT_EQ(main->dockWidgetArea(main->RepManPanel()), Qt::LeftDockWidgetArea);
    EXPECT_TRUE(main->StartPanel()->isVisible());
    EXPECT_GE(main->StartPanel()->width(), kv::TkvAutoHideDock::SlidingSize);
    Screenshot(main.get(), QStringLiteral("autohide_docked"));
    // Docked, an activating form leaves the panels where they are.
    ASSERT_NE(OpenUnits(), nullptr) << messages.join(u'|').toStdString();
    EXPECT_TRUE(main->StartPanel()->isVisible());

    Restart();
    EXPECT_FALSE(dock->IsAutoHide());
    EXPECT_TRUE(main->StartPanel()->isVisible());
    EXPECT_EQ(main->dockWidgetArea(main->StartPanel()), Qt::LeftDockWidgetArea);

    ClickPin(main->StartPanel());
    EXPECT_TRUE(dock->IsAutoHide());
    Restart();
    EXPECT_TRUE(dock->IsAutoHide());
    EXPECT_EQ(dock->ShownPanel(), main->StartPanel());
}

// The documents viewer opened through the menus right after start, then menus opened near the
// left edge and closed: the start panel is gone for good and the form bar's first button takes
// the user's click. Brought in on its tab, a click on that bar sends the panel back again.
class AutoHideRightAfterStart : public AutoHide {
protected:
    bool SettleAtStart() const override { return false; }
};

TEST_F(AutoHideRightAfterStart, AfterMenuClicksTheFormBarIsFreeAndAClickOnItSendsThePanelBack) {
    ASSERT_EQ(dock->ShownPanel(), main->StartPanel());
    ClickMenuPath(main->MainMenu(), {QStringLiteral("actModulesMenu"), QStringLiteral("actPlantMenu"),
                                     QStringLiteral("actDocuments")});
    QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr) << messages.join(u'|').toStdString();
    QToolButton* first = nullptr;
    for (QToolBar* bar : sub->widget()->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)); !first && b && b->isVisible())
                first = b;
    ASSERT_NE(first, nullptr);
    // Where the first button stands, the user meets the button itself.
    auto reachable = [&] {
        const QPoint centre = first->mapTo(main.get(), first->rect().center());
        return main->childAt(centre) == first;
    };
    // At once, while the start panel was still on its way in.
    EXPECT_EQ(dock->ShownPanel(), nullptr);
    EXPECT_TRUE(reachable());
    for (const char* menuName : {"actWindowMenu", "actModulesMenu", "actEditMenu"}) {
        QMenuBar* bar = main->MainMenu();
        QAction* top = nullptr;
        for (QAction* a : bar->actions())
            if (a->objectName() == QLatin1String(menuName)) top = a;
        if (!top) continue;
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(top).center());
        QMenu* menu = top->menu();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) << menuName;
        QTest::keyClick(menu, Qt::Key_Escape);
        QTest::keyClick(bar, Qt::Key_Escape);
    }
    Settle();
    Screenshot(main.get(), QStringLiteral("autohide_after_menus"));
    EXPECT_EQ(dock->ShownPanel(), nullptr);
    EXPECT_FALSE(dock->Overlay()->isVisible()) << dock->Overlay()->width();
    EXPECT_FALSE(main->StartPanel()->isVisible());
    EXPECT_TRUE(reachable());

    // In on its tab over the form's bar; a click on the bar (its buttons take no focus) sends it back.
    ClickTab(main->StartPanel());
    ASSERT_EQ(dock->ShownPanel(), main->StartPanel());
    EXPECT_FALSE(reachable());
    Screenshot(main.get(), QStringLiteral("autohide_over_form_bar"));
    QToolBar* formBar = qobject_cast<QToolBar*>(first->parentWidget());
    ASSERT_NE(formBar, nullptr);
    const QPoint free(formBar->width() - 4, formBar->height() / 2);
    QTest::mouseClick(formBar, Qt::LeftButton, {}, free);
    Settle();
    EXPECT_EQ(dock->ShownPanel(), nullptr);
    EXPECT_FALSE(dock->Overlay()->isVisible());
    EXPECT_TRUE(reachable());
    Screenshot(main.get(), QStringLiteral("autohide_form_bar_clicked"));

    // The window resized while the panel slides back: it goes all the same, nothing left standing.
    ClickTab(main->StartPanel());
    ASSERT_EQ(dock->ShownPanel(), main->StartPanel());
    QTest::mouseClick(formBar, Qt::LeftButton, {}, free);
    main->resize(main->width() - 40, main->height());
    Settle();
    EXPECT_EQ(dock->ShownPanel(), nullptr);
    EXPECT_FALSE(dock->Overlay()->isVisible());
    EXPECT_TRUE(reachable());
    Screenshot(main.get(), QStringLiteral("autohide_resized_while_sliding_back"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The start panel with the demo plant's favourites, as the user meets it at start, over a form
// and after the work area changed under it: its entries in sight and within the panel, the
// panel beside the strip of side tabs, and the form bar's first button free once it is back.
TEST_F(AutoHide, TheStartPanelShowsItsEntriesWhereverItSlidesIn) {
    {
        sqlclient::ConnectParams params;
        params.host = QStringLiteral("file:") + db;
        auto conn = sqlclient::createConnection(params);
        if (!conn->isOpen()) conn->open(params);
        schema::chooseDemoFavourites(*conn);
    }
    Restart();
    QListWidget* entries = main->StartPanelForm()->SideBar;
    ASSERT_GT(entries->count(), 0);
    // Every entry of the panel in sight: the panel's list is what the user finds there.
    auto entriesShown = [&] {
        if (!entries->isVisible() || !dock->Overlay()->isVisible()) return false;
        const QRect overlay = dock->Overlay()->geometry();
        const QRect strip(dock->Strip()->mapTo(main.get(), QPoint()), dock->Strip()->size());
        if (overlay.left() < strip.right() + 1 || overlay.width() != kv::TkvAutoHideDock::SlidingSize)
            return false;
        // The work area's top: the panel stands over the work area, nothing of it above or below.
        QWidget* work = main->centralWidget();
        if (overlay.top() != work->y() || overlay.height() != work->height()) return false;
        for (int i = 0; i < entries->count(); ++i) {
            const QRect item = entries->visualItemRect(entries->item(i));
            const QPoint centre = entries->viewport()->mapTo(main.get(), item.center());
            const QPoint right = entries->viewport()->mapTo(main.get(), item.topRight());
            if (item.isEmpty() || !overlay.contains(centre) || main->childAt(centre) != entries->viewport())
                return false;
            if (right.x() >= overlay.right()) return false; // inside the overlay's frame
        }
        return true;
    };
    // At start, slid in.
    EXPECT_EQ(dock->ShownPanel(), main->StartPanel());
    EXPECT_TRUE(entriesShown());
    Screenshot(main.get(), QStringLiteral("start_panel_at_start"));

    // An entry opens its window; the panel slides back and the form bar's first button is free.
    QTest::mouseClick(entries->viewport(), Qt::LeftButton, {},
                      entries->visualItemRect(entries->item(0)).center());
    Settle();
    QMdiSubWindow* sub = main->MdiArea()->activeSubWindow();
    ASSERT_NE(sub, nullptr) << messages.join(u'|').toStdString();
    EXPECT_EQ(dock->ShownPanel(), nullptr);
    QToolButton* first = nullptr;
    for (QToolBar* bar : sub->widget()->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (auto* b = qobject_cast<QToolButton*>(bar->widgetForAction(a)); !first && b && b->isVisible())
                first = b;
    ASSERT_NE(first, nullptr);
    const QPoint firstButton = first->mapTo(main.get(), first->rect().center());
    EXPECT_EQ(main->childAt(firstButton), first);
    EXPECT_FALSE(
        QRect(dock->Strip()->mapTo(main.get(), QPoint()), dock->Strip()->size()).contains(firstButton));
    Screenshot(main.get(), QStringLiteral("start_panel_slid_back_over_form"));

    // In again on its tab, over the form.
    ClickTab(main->StartPanel());
    EXPECT_EQ(dock->ShownPanel(), main->StartPanel());
    EXPECT_TRUE(entriesShown());
    Screenshot(main.get(), QStringLiteral("start_panel_tab_over_form"));

    // The work area moves under the slid-in panel (a tool bar appears above it, then goes): the
    // panel follows, the window keeping its size.
    const int workTop = main->centralWidget()->y();
    QToolBar* tools = main->addToolBar(QStringLiteral("Tools"));
    tools->addAction(QStringLiteral("Tool"));
    Settle();
    ASSERT_GT(main->centralWidget()->y(), workTop);
    EXPECT_EQ(dock->ShownPanel(), main->StartPanel());
    EXPECT_TRUE(entriesShown());
    Screenshot(main.get(), QStringLiteral("start_panel_work_area_moved"));
    delete tools;
    Settle();
    EXPECT_EQ(main->centralWidget()->y(), workTop);
    EXPECT_TRUE(entriesShown());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace
