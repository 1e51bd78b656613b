// Grouping in a grid-mode view over the embedded engine, as a user does it: the group-by box
// shown from the column menu, headers dragged into it and group buttons dragged out, group rows
// opened by their buttons, group summaries chosen from the group-footer menu, and the sums and
// counts per group checked against the database's own GROUP BY.
#include "controls/grid/kvGridTableView.h"
#include "core/services/kvPrompter.h"
#include "core/services/kvToolsImpl.h"
#include "forms/gridtools/kvGridMenus.h"
#include "forms/gridtools/kvGridSetup.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "platform/grid/ViewLayout.h"
#include "tests/common/Screenshot.h"
#include "tests/forms/GroupingFixture.h"

#include <QApplication>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace kv;
using kvgrid::GroupFooterMode;
using kvgrid::GroupSummaryPosition;
using kvgrid::HitCode;
using kvgrid::SummaryKind;
using kvgrid::ViewLine;

namespace {

// Work orders of four departments and two kinds; some costs are null.
class Grouping : public kvtest::OrdersGroupingFixture {
protected:
    void SetUp() override {
        MakeOrdersView(150, [](QWidget* AForm) { return new TkvGridDBTableView(AForm); });
        ShowForm(640, 480);
    }

    // A point inside a column's header, found as the mouse would find it.
    QPoint headerOf(const char* AField) {
        for (int y = 0; y < 100; y += 2)
            for (int x = 0; x < port()->width(); x += 2) {
                const kvgrid::HitInfo hit = view->hitTest(QPoint(x, y));
                if (hit.code == HitCode::ColumnHeader && hit.column == col(AField))
                    return QPoint(x + 8, y + 4);
            }
        ADD_FAILURE() << "no header of " << AField;
        return {};
    }
    QPoint inBox(int AX) { return QPoint(AX, 14); }
    // The line of a group row, or -1.
    int groupLine(int AGroup) {
        for (int l = 0; l < view->lineCount(); ++l)
            if (view->lineAt(l).kind == ViewLine::GroupRow && view->lineAt(l).index == AGroup) return l;
        return -1;
    }
    // A point on a line, scrolled into sight first: the rows start under the box and the header
    // (found on the indicator strip).
    QPoint lineAt(int ALine, int AX) {
        QScrollBar* bar = view->verticalScrollBar();
        if (ALine < bar->value() || ALine >= bar->value() + view->visibleRowCount())
            bar->setValue(qMin(ALine, bar->maximum()));
        int top = 0;
        while (top < port()->height() && (view->hitTest(QPoint(4, top)).code == HitCode::GroupByBox ||
                                          view->hitTest(QPoint(4, top)).code == HitCode::Indicator))
            ++top;
        return QPoint(AX, top + (ALine - view->topRow()) * view->rowHeight() + view->rowHeight() / 2);
    }
    void clickGroupButton(int AGroup) {
        const int line = groupLine(AGroup);
        ASSERT_GE(line, 0);
        const int x = 12 + view->groupLevel(AGroup) * 16 + 7;
        QTest::mouseClick(port(), Qt::LeftButton, {}, lineAt(line, x));
        QApplication::processEvents();
    }
};

TEST_F(Grouping, HeadersDraggedToTheBoxGroupAndButtonsDraggedOutUngroup) {
    // The box comes from the column menu, empty.
    choose(rightClick(headerOf("ordKind")), QStringLiteral("Show group box"));
    ASSERT_TRUE(view->showGroupByBox());
    kvtest::screenshot(form, QStringLiteral("forms"), QStringLiteral("grouping_box_empty"));

    struct Step {
        const char* what;
        std::function<void()> act;
        QStringList grouped;
    };
    const std::vector<Step> steps = {
        {"a header dropped on the empty box", [&] { drag(headerOf("ordDept"), inBox(60)); }, {"ordDept"}},
        {"a header dropped left of the first button goes above it",
         [&] { drag(headerOf("ordKind"), inBox(8)); },
         {"ordKind", "ordDept"}},
        {"a short move is a click: it sorts, it does not group",
         [&] {
             const QPoint at = headerOf("ordCost");
             QTest::mousePress(port(), Qt::LeftButton, {}, at);
             QTest::mouseMove(port(), at + QPoint(1, 0));
             QTest::mouseRelease(port(), Qt::LeftButton, {}, at + QPoint(1, 0));
         },
         {"ordKind", "ordDept"}},
        {"a header dropped outside the box stays a column",
         [&] { drag(headerOf("ordCost"), headerOf("ordID")); },
         {"ordKind", "ordDept"}},
        {"a button dragged out of the box ungroups its column",
         [&] { drag(QPoint(16, 12), QPoint(200, port()->height() - 30)); },
         {"ordDept"}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(grouped(), step.grouped) << step.what;
    }
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'|').toStdString();

    // Grouping read every row (the view is in grid mode) into four collapsed groups in order,
    // each holding exactly its department's rows.
    ds->fetchAll();
    EXPECT_EQ(view->rowCount(), 150);
    ASSERT_EQ(view->groupCount(), 4);
    EXPECT_EQ(view->lineCount(), 4);
    QStringList values;
    for (int g = 0; g < 4; ++g) {
        values << view->groupValue(g).toString();
        for (int r = view->groupFirstRow(g); r <= view->groupLastRow(g); ++r)
            ASSERT_EQ(view->cellText(r, col("ordDept")), values.last()) << r;
    }
    EXPECT_EQ(values, QStringList({"Assembly", "Paint", "Stores", "Weld"}));
    kvtest::screenshot(form, QStringLiteral("forms"), QStringLiteral("grouping_by_department"));

    // The group's button opens it; the arrow keys walk its records and never land on a group row.
    clickGroupButton(1);
    EXPECT_TRUE(view->isGroupExpanded(1));
    const int count = view->groupLastRow(1) - view->groupFirstRow(1) + 1;
    EXPECT_EQ(view->lineCount(), 4 + count);
    QTest::mouseClick(port(), Qt::LeftButton, {},
                      view->cellRect(view->groupFirstRow(1), col("ordID")).center());
    EXPECT_EQ(view->focusedRow(), view->groupFirstRow(1));
    for (int i = 0; i < count + 3; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->focusedRow(), view->groupLastRow(1)); // the closed groups below hold it
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ordDept")).asString(), QStringLiteral("Paint"));
    kvtest::screenshot(form, QStringLiteral("forms"), QStringLiteral("grouping_group_open"));
    // A double click on the group row closes it again.
    const int line = groupLine(1);
    const QPoint row = lineAt(line, 200);
    QTest::mouseDClick(port(), Qt::LeftButton, {}, row);
    QTest::mouseRelease(port(), Qt::LeftButton, {}, row); // the hand lets go of the second click
    EXPECT_FALSE(view->isGroupExpanded(1));
}

TEST_F(Grouping, GroupFootersAndGroupRowsShowTheSumsAndCountsOfSqlPerGroup) {
    view->setShowGroupByBox(true);
    view->setGroupFooters(GroupFooterMode::VisibleWhenExpanded);
    // Two levels by the column menu.
    choose(rightClick(headerOf("ordDept")), QStringLiteral("&Group by this column"));
    choose(rightClick(headerOf("ordKind")), QStringLiteral("&Group by this column"));
    ASSERT_EQ(grouped(), QStringList({"ordDept", "ordKind"}));
    view->setGroupSummary(col("ordID"), SummaryKind::Count, GroupSummaryPosition::GroupRow);

    // A cost sum chosen on a group footer's cell (footers show under open groups).
    clickGroupButton(0);
    clickGroupButton(1); // the first subgroup of the first department
    int footer = -1;
    for (int l = 0; l < view->lineCount() && footer < 0; ++l)
        if (view->lineAt(l).kind == ViewLine::GroupFooter) footer = l;
    ASSERT_GE(footer, 0);
    const QPoint cell(view->cellRect(view->groupFirstRow(1), col("ordCost")).center().x(), 0);
    QMenu* menu = rightClick(lineAt(footer, cell.x()));
    ASSERT_TRUE(menu);
    kvtest::screenshot(*menu, QStringLiteral("forms"), QStringLiteral("grouping_footer_menu"));
    choose(menu, QStringLiteral("Sum"));
    ASSERT_EQ(view->groupSummaries().size(), 2);
    EXPECT_EQ(view->groupSummaries().last().position, GroupSummaryPosition::Footer);
    EXPECT_EQ(view->groupSummaryKind(col("ordCost")), SummaryKind::Sum);
    view->expandAllGroups(true);
    kvtest::screenshot(form, QStringLiteral("forms"), QStringLiteral("grouping_footers"));

    // Every group of both levels against the database (nulls ignored as SUM ignores them).
    ASSERT_NO_FATAL_FAILURE(checkGroupsAgainstSql([&](int AGroup, const QString&, const QVariantList&) {
        EXPECT_TRUE(view->groupRowText(AGroup).contains(QStringLiteral("Count")));
    }));

    // "None" from the menu takes the sum away again.
    menu = rightClick(lineAt(footer, cell.x()));
    choose(menu, QStringLiteral("None"));
    EXPECT_EQ(view->groupSummaryKind(col("ordCost")), SummaryKind::None);
    EXPECT_EQ(view->groupSummaries().size(), 1);
}

TEST_F(Grouping, LayoutsKeepTheGroupsAndNameTheOnesTheViewLacks) {
    view->setShowGroupByBox(true);
    view->setGroupFooters(GroupFooterMode::AlwaysVisible);
    view->setGroupIndex(col("ordKind"), 0);
    view->setGroupIndex(col("ordDept"), 1);
    view->setGroupSummary(col("ordCost"), SummaryKind::Max);
    const QByteArray blob = kvgrid::ViewLayout::capture(*view).toCbor();

    view->ungroupAll();
    view->setShowGroupByBox(false);
    view->setGroupSummary(col("ordCost"), SummaryKind::None);
    bool ok = false;
    QStringList missing;
    kvgrid::ViewLayout::fromCbor(blob, &ok).apply(*view, &missing);
    ASSERT_TRUE(ok);
    EXPECT_EQ(grouped(), QStringList({"ordKind", "ordDept"}));
    EXPECT_TRUE(view->showGroupByBox());
    EXPECT_EQ(view->groupFooters(), GroupFooterMode::AlwaysVisible);
    EXPECT_EQ(view->groupSummaryKind(col("ordCost")), SummaryKind::Max);
    EXPECT_TRUE(missing.isEmpty());

    // A layout naming a grouped field the view no longer has: the rest is restored, the
    // missing one is named.
    kvgrid::ViewLayout layout = kvgrid::ViewLayout::fromCbor(blob);
    layout.columns[2].fieldName = QStringLiteral("ordGone");
    view->ungroupAll();
    layout.apply(*view, &missing);
    EXPECT_EQ(missing, QStringList({"ordGone"}));
    EXPECT_EQ(view->groupColumns().size(), 1);

    // A version-1 layout (no grouping keys) still loads: columns and sorting, no groups.
    kvgrid::ViewLayout old = kvgrid::ViewLayout::capture(*view);
    old.version = 1;
    QCborMap map = QCborValue::fromCbor(old.toCbor()).toMap();
    map.remove(QStringLiteral("groupByBox"));
    map.remove(QStringLiteral("groupFooters"));
    map.remove(QStringLiteral("groupSummaries"));
    QCborArray columns;
    for (const QCborValue& c : map.value(QStringLiteral("columns")).toArray()) {
        QCborMap m = c.toMap();
        m.remove(QStringLiteral("groupIndex"));
        columns.append(m);
    }
    map[QStringLiteral("columns")] = columns;
    const kvgrid::ViewLayout v1 = kvgrid::ViewLayout::fromCbor(QCborValue(map).toCbor(), &ok);
    ASSERT_TRUE(ok);
    missing.clear();
    v1.apply(*view, &missing);
    EXPECT_FALSE(view->isGrouped());
    EXPECT_FALSE(view->showGroupByBox());
    EXPECT_TRUE(missing.isEmpty());
}

} // namespace
