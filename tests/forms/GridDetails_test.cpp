// Details inside the master view of a grid over the embedded engine, as a user opens them: the
// expand button of an order shows its lines and costs under it on two detail tabs, each loaded
// for that order when it is shown, and only one order stays open, in grid mode and loaded mode.
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridDetails.h"
#include "controls/grid/kvGridTableView.h"
#include "core/services/kvToolsImpl.h"
#include "forms/gridtools/kvGridSetup.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "tests/common/Screenshot.h"
#include "tests/data/dataset_MSFixture.h"

#include <QApplication>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>

using namespace kv;
using kvgrid::HitCode;

namespace {

class GridDetails : public kvtest::MSDataSetFixture, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        MSDataSetFixture::SetUp();
        kv::SetTools(std::make_shared<kv::TkvToolsImpl>());
        exec("CREATE TABLE kvt_Order (ordID int NOT NULL PRIMARY KEY, ordName varchar(30) NULL)");
        exec("CREATE TABLE kvt_Line (lnID int NOT NULL PRIMARY KEY, ln_ordID int, lnText varchar(30))");
        exec("CREATE TABLE kvt_Cost (cstID int NOT NULL PRIMARY KEY, cst_ordID int, cstAmount float)");
        f->BeginTransaction();
        for (int o = 1; o <= 12; ++o)
            exec(QStringLiteral("INSERT INTO kvt_Order VALUES (%1, 'Order %1')").arg(o));
        // Order o has o % 4 lines and (o + 1) % 3 costs: some have none of one kind.
        int id = 0;
        for (int o = 1; o <= 12; ++o) {
            for (int i = 0; i < o % 4; ++i, ++id)
                exec(QStringLiteral("INSERT INTO kvt_Line VALUES (%1, %2, 'Line %1')").arg(id).arg(o));
            for (int i = 0; i < (o + 1) % 3; ++i, ++id)
                exec(QStringLiteral("INSERT INTO kvt_Cost VALUES (%1, %2, %3)").arg(id).arg(o).arg(id * 2.5));
        }
        f->CommitTransaction();

        orders = make(QStringLiteral("SELECT ordID, ordName FROM kvt_Order ORDER BY ordID"), false, false);
        lines =
            make(QStringLiteral("SELECT lnID, ln_ordID, lnText FROM kvt_Line ORDER BY lnID"), false, false);
        costs = make(QStringLiteral("SELECT cstID, cst_ordID, cstAmount FROM kvt_Cost ORDER BY cstID"), false,
                     false);
        auto* layout = new QVBoxLayout(&form);
        grid = new TkvGrid(&form);
        layout->addWidget(grid);
        TkvGridLevel* root = grid->GetLevels();
        root->SetCaption(QStringLiteral("Orders"));
        linesLevel = root->Add();
        linesLevel->SetCaption(QStringLiteral("Lines"));
        costsLevel = root->Add();
        costsLevel->SetCaption(QStringLiteral("Costs"));
        master = Bind(root, orders.get(), ordersSource);
        Bind(linesLevel, lines.get(), linesSource);
        Bind(costsLevel, costs.get(), costsSource);
        master->setGridMode(GetParam());
        grid->SetDetailsInRows(true);
        grid->SetActiveLevel(root);
        // Expanding loads the level shown under the order, as the viewer does.
        grid->OnDetailExpanding = [this](TkvGridLevel*, TkvGridLevel* ADetail) {
            ++loads;
            const QString key = orders->fieldByName(QStringLiteral("ordID")).asString();
            kvdata::DataSet* ds = ADetail == linesLevel ? lines.get() : costs.get();
            AsDEO(ds)->GetSQLObject()->SetFilter(
                (ADetail == linesLevel ? QStringLiteral("ln_ordID=") : QStringLiteral("cst_ordID=")) + key);
            AsDS(ds)->Requery(true, true);
        };
        form.resize(560, 520);
        form.show();
        QApplication::setActiveWindow(&form);
        QApplication::processEvents();
    }
    TkvGridDBTableView* Bind(TkvGridLevel* ALevel, kvdata::DataSet* ADataSet, kvdata::DataSource& ASource) {
        auto* view = qobject_cast<TkvGridDBTableView*>(grid->CreateView(QStringLiteral("DB Table")));
        ASource.setDataSet(ADataSet);
        view->SetDataSource(&ASource);
        kv::SetupGridView(view);
        ADataSet->open();
        view->CreateAllItems();
        ALevel->SetGridView(view);
        return view;
    }
    // The expand button left of an order's cells.
    void ClickExpander(int ARow) {
        const QRect cell = master->cellRect(ARow, master->GetColumn(0));
        ASSERT_TRUE(cell.isValid());
        const QPoint at(cell.left() - 8, cell.center().y());
        ASSERT_EQ(master->hitTest(at).code, HitCode::MasterExpander);
        QTest::mouseClick(master->viewport(), Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }
    // The keys a detail view shows, and the keys the database has for the order.
    static QList<int> Shown(TkvGridLevel* ALevel, const char* AKey) {
        auto* view = qobject_cast<TkvCustomGridTableView*>(ALevel->GridView());
        QList<int> keys;
        view->dataSet()->fetchAll();
        for (int r = 0; r < view->rowCount(); ++r)
            keys << view->cellText(r, view->GetColumnByFieldName(QString::fromLatin1(AKey))).toInt();
        return keys;
    }
    QList<int> Sql(const QString& ASelect, int AOrder) {
        std::unique_ptr<kvdata::DataSet> rows(f->CreateDataSet(ASelect.arg(AOrder), false, true));
        rows->open();
        QList<int> keys;
        for (rows->first(); !rows->eof(); rows->next())
            keys << rows->field(0)->value().toInt();
        return keys;
    }
    QList<int> SqlLines(int AOrder) {
        return Sql(QStringLiteral("SELECT lnID FROM kvt_Line WHERE ln_ordID=%1 ORDER BY lnID"), AOrder);
    }
    QList<int> SqlCosts(int AOrder) {
        return Sql(QStringLiteral("SELECT cstID FROM kvt_Cost WHERE cst_ordID=%1 ORDER BY cstID"), AOrder);
    }
    TkvGridDetailHost* Host() { return grid->DetailHost(grid->GetLevels()); }
    QString Mode() const { return GetParam() ? QStringLiteral("grid") : QStringLiteral("loaded"); }

    std::unique_ptr<kv::TkvDS> orders, lines, costs;
    kvdata::DataSource ordersSource, linesSource, costsSource;
    QWidget form;
    TkvGrid* grid = nullptr;
    TkvGridLevel *linesLevel = nullptr, *costsLevel = nullptr;
    TkvGridDBTableView* master = nullptr;
    int loads = 0;
};

TEST_P(GridDetails, AnOrderOpensInTheTableWithTwoDetailTabsWhoseRowsMatchSql) {
    // The details live inside the orders' view: the grid's own level tabs have nothing to offer.
    EXPECT_TRUE(grid->LevelTabs()->isHidden());
    ASSERT_TRUE(Host());
    EXPECT_FALSE(Host()->isVisible());

    ClickExpander(2); // order 3
    EXPECT_EQ(master->expandedMasterRow(), 2);
    EXPECT_EQ(orders->fieldByName(QStringLiteral("ordID")).asInteger(), 3);
    ASSERT_TRUE(Host()->isVisible());
    QTabBar* tabs = Host()->DetailTabs();
    ASSERT_TRUE(tabs->isVisible());
    EXPECT_EQ(tabs->count(), 2);
    EXPECT_EQ(tabs->tabText(0), QStringLiteral("Lines"));
    EXPECT_EQ(tabs->tabText(1), QStringLiteral("Costs"));
    EXPECT_EQ(Shown(linesLevel, "lnID"), SqlLines(3));
    EXPECT_FALSE(SqlLines(3).isEmpty());
    // The details stand under the order's row, above the next order.
    const QRect next = master->cellRect(3, master->GetColumn(0));
    const QRect hostAt(Host()->mapTo(master->viewport(), QPoint(0, 0)), Host()->size());
    EXPECT_GE(hostAt.top(), master->cellRect(2, master->GetColumn(0)).bottom());
    EXPECT_LE(hostAt.bottom(), next.top());
    kvtest::screenshot(form, QStringLiteral("forms"), QStringLiteral("details_lines_") + Mode());

    // The other tab loads the costs of the same order.
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    QApplication::processEvents();
    EXPECT_EQ(Host()->ActiveLevel(), costsLevel);
    EXPECT_EQ(Shown(costsLevel, "cstID"), SqlCosts(3));
    EXPECT_TRUE(costsLevel->GridView()->isVisible());
    kvtest::screenshot(form, QStringLiteral("forms"), QStringLiteral("details_costs_") + Mode());

    // Another order opened: the first one closes (the level holds one order's rows), in both
    // modes, and the tab chosen stays.
    ClickExpander(4); // order 5: its row moved up by the closed details
    EXPECT_EQ(master->expandedMasterRow(), 4);
    EXPECT_EQ(orders->fieldByName(QStringLiteral("ordID")).asInteger(), 5);
    EXPECT_EQ(Host()->ActiveLevel(), costsLevel);
    EXPECT_EQ(Shown(costsLevel, "cstID"), SqlCosts(5));
    EXPECT_EQ(master->lineCount(), master->rowCount() + 10);

    // Moving to another order by key closes its details: they would show the old order's rows.
    master->setFocus();
    QTest::keyClick(master, Qt::Key_Down);
    EXPECT_EQ(master->expandedMasterRow(), -1);
    EXPECT_FALSE(Host()->isVisible());
    EXPECT_EQ(master->lineCount(), master->rowCount());
    // The expand button opens and closes.
    ClickExpander(5);
    EXPECT_EQ(Shown(costsLevel, "cstID"), SqlCosts(6));
    ClickExpander(5);
    EXPECT_EQ(master->expandedMasterRow(), -1);
    EXPECT_EQ(loads, 4);
}

TEST_P(GridDetails, TheLevelTabsComeBackWhenDetailsLeaveTheRows) {
    ClickExpander(0);
    grid->SetDetailsInRows(false);
    EXPECT_EQ(master->expandedMasterRow(), -1);
    EXPECT_FALSE(master->hasDetails());
    ASSERT_TRUE(grid->LevelTabs()->isVisible());
    EXPECT_EQ(grid->LevelTabs()->count(), 3);
    QTest::mouseClick(grid->LevelTabs(), Qt::LeftButton, {}, grid->LevelTabs()->tabRect(1).center());
    EXPECT_EQ(grid->ActiveLevel(), linesLevel);
    EXPECT_TRUE(linesLevel->GridView()->isVisible());
    kvtest::screenshot(form, QStringLiteral("forms"), QStringLiteral("details_level_tabs_") + Mode());
}

INSTANTIATE_TEST_SUITE_P(Modes, GridDetails, ::testing::Values(true, false),
                         [](const auto& AInfo) { return AInfo.param ? "GridMode" : "LoadedMode"; });

} // namespace
