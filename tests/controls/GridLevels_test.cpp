// The grid's level tabs: one tab per reachable level with a view (a master before its details),
// captions and visibility followed as they change, a detail shown under its master's view, and
// switching by tab click and Ctrl+PgDown / Ctrl+PgUp.
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "tests/controls/KitTestSupport.h"

#include <QSignalSpy>
#include <QTabBar>

using namespace kv;
using namespace kvtest;

namespace {

QStringList TabTexts(const TkvGrid& AGrid) {
    QStringList texts;
    for (int i = 0; i < AGrid.LevelTabs()->count(); ++i)
        texts << AGrid.LevelTabs()->tabText(i);
    return texts;
}

// Levels Orders > (Lines > Notes), Costs; each with a view of its own.
class GridLevels : public ::testing::Test {
protected:
    void SetUp() override {
        grid = window.Add(new TkvGrid);
        orders = grid->GetLevels();
        orders->SetCaption(QStringLiteral("Orders"));
        lines = orders->Add();
        notes = lines->Add();
        costs = orders->Add();
        // Views are given in another order than the levels': the tabs keep the levels' order.
        for (TkvGridLevel* level : {orders, costs, notes, lines}) {
            auto* view = grid->CreateView(QStringLiteral("Table"));
            level->SetGridView(view);
        }
        lines->setProperty("Caption", QStringLiteral("Lines"));
        notes->setProperty("Caption", QStringLiteral("Notes"));
        costs->setProperty("Caption", QStringLiteral("Costs"));
        grid->SetActiveLevel(orders);
        window.Show(400);
    }
    QList<TkvCustomGridTableView*> Views() const { return grid->Views(); }
    static bool Shown(TkvGridLevel* ALevel) { return ALevel->GridView()->isVisible(); }

    Window window;
    TkvGrid* grid = nullptr;
    TkvGridLevel *orders, *lines, *notes, *costs;
};

TEST_F(GridLevels, TabsFollowTheLevelsCaptionsAndVisibility) {
    EXPECT_TRUE(grid->LevelTabs()->isVisible());
    EXPECT_EQ(TabTexts(*grid), QStringList({"Orders", "Lines", "Notes", "Costs"}));
    EXPECT_EQ(grid->LevelTabs()->tabToolTip(2), QStringLiteral("Orders \u203A Lines \u203A Notes"));
    EXPECT_EQ(grid->LevelTabs()->currentIndex(), 0);

    // A hidden level takes its details' tabs along; shown again, they come back in place.
    lines->setProperty("Visible", false);
    EXPECT_EQ(TabTexts(*grid), QStringList({"Orders", "Costs"}));
    EXPECT_EQ(grid->ActiveLevel(), orders);
    lines->SetVisible(true);
    // Hiding the shown level shows its master again.
    grid->SetActiveLevel(notes);
    notes->SetVisible(false);
    EXPECT_EQ(grid->ActiveLevel(), lines);
    EXPECT_FALSE(notes->GridView()->isVisible());
    notes->SetVisible(true);
    lines->SetCaption(QStringLiteral("Order lines"));
    EXPECT_EQ(TabTexts(*grid), QStringList({"Orders", "Order lines", "Notes", "Costs"}));
    Shot(&window.widget, QStringLiteral("grid_levels_tabs"));

    // A grid with one view shows no tabs.
    TkvGrid single;
    single.GetLevels()->Add()->SetGridView(single.CreateView(QStringLiteral("Table")));
    EXPECT_EQ(single.LevelTabs()->count(), 1);
    EXPECT_TRUE(single.LevelTabs()->isHidden());
}

TEST_F(GridLevels, TabsAndKeysShowADetailUnderItsMaster) {
    QSignalSpy activated(grid, &TkvGrid::ActiveLevelChanged);
    orders->GridView()->setFocus();
    QTabBar* tabs = grid->LevelTabs();
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(2).center());
    EXPECT_EQ(grid->ActiveLevel(), notes);
    EXPECT_EQ(activated.count(), 1);
    EXPECT_FALSE(Shown(orders));
    EXPECT_TRUE(Shown(lines)) << "the master above";
    EXPECT_TRUE(Shown(notes));
    EXPECT_FALSE(Shown(costs));
    EXPECT_TRUE(notes->GridView()->hasFocus());
    EXPECT_LT(lines->GridView()->geometry().top(), notes->GridView()->geometry().top());
    Shot(&window.widget, QStringLiteral("grid_levels_detail"));

    // Focus on the master view: it is the focused view, the active level stays.
    QSignalSpy focused(grid, &TkvGrid::FocusedViewChanged);
    QTest::mouseClick(lines->GridView()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(grid->FocusedView(), lines->GridView());
    EXPECT_GE(focused.count(), 1);
    EXPECT_EQ(grid->ActiveLevel(), notes);

    // Keys step through the tabs in order and stop at both ends.
    const struct {
        Qt::Key key;
        TkvGridLevel* level;
    } steps[] = {{Qt::Key_PageDown, costs}, {Qt::Key_PageDown, costs}, {Qt::Key_PageUp, notes},
                 {Qt::Key_PageUp, lines},   {Qt::Key_PageUp, orders},  {Qt::Key_PageUp, orders}};
    for (const auto& step : steps) {
        QTest::keyClick(QApplication::focusWidget(), step.key, Qt::ControlModifier);
        EXPECT_EQ(grid->ActiveLevel(), step.level) << step.level->Caption.toStdString();
        EXPECT_TRUE(step.level->GridView()->hasFocus());
        EXPECT_EQ(tabs->currentIndex(), grid->TabLevels().indexOf(step.level));
    }
    EXPECT_TRUE(Shown(orders));
    EXPECT_FALSE(Shown(lines));
    EXPECT_FALSE(Shown(costs));

    // Arrow keys on the focused tab strip switch levels and leave the focus on the strip.
    tabs->setFocus(Qt::TabFocusReason);
    QTest::keyClick(tabs, Qt::Key_Right);
    EXPECT_EQ(grid->ActiveLevel(), lines);
    EXPECT_TRUE(tabs->hasFocus());
}

} // namespace
