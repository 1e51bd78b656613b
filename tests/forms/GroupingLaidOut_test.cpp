// Grouping in the banded and card layouts, as a user does it: the group-by box shown from the
// column menu, a column header (a banded view's) or a card row's caption dragged into it, group
// rows opened by their buttons, and the group footers' sums and counts checked against the
// database's own GROUP BY. The banded records take two lines; cards flow both ways.
#include "controls/grid/kvGridBandedViews.h"
#include "core/services/kvPrompter.h"
#include "core/services/kvToolsImpl.h"
#include "forms/gridtools/kvGridMenus.h"
#include "forms/gridtools/kvGridSetup.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"
#include "tests/common/Screenshot.h"
#include "tests/forms/GroupingFixture.h"

#include <QApplication>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

using namespace kv;
using kvgrid::GroupFooterMode;
using kvgrid::GroupSummaryPosition;
using kvgrid::HitCode;
using kvgrid::SummaryKind;

namespace {

enum class Shape { Banded, Cards, VerticalCards };

QString ShapeName(Shape AShape) {
    switch (AShape) {
    case Shape::Banded:
        return QStringLiteral("banded");
    case Shape::Cards:
        return QStringLiteral("cards");
    case Shape::VerticalCards:
        return QStringLiteral("vertical_cards");
    }
    return {};
}

// Work orders of four departments and two kinds; some costs are null.
class GroupingLaidOut : public kvtest::OrdersGroupingFixture, public ::testing::WithParamInterface<Shape> {
protected:
    void SetUp() override {
        MakeOrdersView(60, [](QWidget* AForm) -> TkvGridDBTableView* {
            if (GetParam() == Shape::Banded) return new TkvGridDBBandedTableView(AForm);
            auto* cards = new TkvGridDBCardView(AForm);
            cards->SetLayoutDirection(GetParam() == Shape::VerticalCards ? TkvGridDBCardView::ldVertical
                                                                         : TkvGridDBCardView::ldHorizontal);
            cards->setCardWidth(180);
            return cards;
        });
        if (auto* banded = qobject_cast<TkvGridDBBandedTableView*>(view)) {
            // "Order" holds the key and the department; "Work" the kind over the cost: records of two lines.
            banded->GetBands().Add()->setCaption(QStringLiteral("Order"));
            banded->GetBands().Add()->setCaption(QStringLiteral("Work"));
            col("ordID")->setBandPosition({0, 0, 0, 2});
            col("ordDept")->setBandPosition({0, 1, 0, 2});
            col("ordKind")->setBandPosition({1, 0, 0, 1});
            col("ordCost")->setBandPosition({1, 0, 1, 1});
            for (const char* field : {"ordDept", "ordKind", "ordCost"})
                col(field)->setWidth(140);
        }
        ShowForm(720, 520);
    }

    bool cards() const { return GetParam() != Shape::Banded; }
    void shot(const QString& AState) {
        kvtest::screenshot(form, QStringLiteral("forms"),
                           QStringLiteral("grouping_%1_%2").arg(ShapeName(GetParam()), AState));
    }
    // The first point (top to bottom, left to right) where the view's hit test answers `AMatch`.
    QPoint findPoint(const std::function<bool(const kvgrid::HitInfo&)>& AMatch) {
        for (int y = 0; y < port()->height(); y += 2)
            for (int x = 0; x < port()->width(); x += 2)
                if (AMatch(view->hitTest(QPoint(x, y)))) return QPoint(x, y);
        return QPoint(-1, -1);
    }
    // Where a user takes hold of a column: its header, or in a card its row's caption (left of
    // the value).
    QPoint headerOf(const char* AField) {
        kvgrid::GridColumn* c = col(AField);
        if (cards()) {
            // Any card in sight.
            const QPoint at =
                findPoint([&](const kvgrid::HitInfo& h) { return h.code == HitCode::Cell && h.column == c; });
            EXPECT_GE(at.x(), 0) << "no card in sight for " << AField;
            const QRect value = view->cellRect(view->hitTest(at).row, c);
            return QPoint(value.left() - 20, value.center().y());
        }
        const QPoint at = findPoint(
            [&](const kvgrid::HitInfo& h) { return h.code == HitCode::ColumnHeader && h.column == c; });
        EXPECT_GE(at.x(), 0) << "no header of " << AField;
        return at + QPoint(8, 4);
    }
    // The expand button of a group row in sight: where its row (or strip) begins.
    QPoint groupButton(int AGroup) {
        const QPoint at = findPoint(
            [&](const kvgrid::HitInfo& h) { return h.code == HitCode::GroupRow && h.group == AGroup; });
        EXPECT_GE(at.x(), 0) << "group row " << AGroup << " not in sight";
        return at + QPoint(3 + view->groupLevel(AGroup) * 16, 3);
    }
};

TEST_P(GroupingLaidOut, AColumnDraggedToTheBoxGroupsAndGroupRowsOpenByTheirButtons) {
    choose(rightClick(headerOf("ordKind")), QStringLiteral("Show group box"));
    ASSERT_TRUE(view->showGroupByBox());
    shot(QStringLiteral("box_empty"));
    drag(headerOf("ordDept"), QPoint(60, 14));
    ASSERT_EQ(grouped(), QStringList({"ordDept"}));
    EXPECT_TRUE(prompts.isEmpty()) << prompts.join(u'|').toStdString();

    // Four closed groups in order, each holding exactly its department's rows.
    ASSERT_EQ(view->groupCount(), 4);
    QStringList values;
    for (int g = 0; g < 4; ++g) {
        values << view->groupValue(g).toString();
        for (int r = view->groupFirstRow(g); r <= view->groupLastRow(g); ++r)
            ASSERT_EQ(view->cellText(r, col("ordDept")), values.last()) << r;
        EXPECT_TRUE(view->cellRect(view->groupFirstRow(g), col("ordID")).isNull())
            << "a closed group shows no record";
    }
    EXPECT_EQ(values, QStringList({"Assembly", "Paint", "Stores", "Weld"}));
    shot(QStringLiteral("by_department"));

    // The second group's button opens it: its records come into sight below (or right of) its
    // row; a click on one makes it current; the arrow keys stay inside the open group.
    QTest::mouseClick(port(), Qt::LeftButton, {}, groupButton(1));
    ASSERT_TRUE(view->isGroupExpanded(1));
    EXPECT_FALSE(view->isGroupExpanded(0));
    const int first = view->groupFirstRow(1), last = view->groupLastRow(1);
    const QRect cell = view->cellRect(first, col("ordID"));
    ASSERT_FALSE(cell.isNull());
    const QPoint row = groupButton(1);
    const bool sideways = GetParam() == Shape::VerticalCards;
    EXPECT_GT(sideways ? cell.left() : cell.top(), sideways ? row.x() : row.y());
    QTest::mouseClick(port(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(view->focusedRow(), first);
    for (int i = 0; i < last - first + 3; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    EXPECT_EQ(view->focusedRow(), last);
    EXPECT_EQ(ds->fieldByName(QStringLiteral("ordDept")).asString(), QStringLiteral("Paint"));
    EXPECT_FALSE(view->cellRect(last, col("ordID")).isNull()) << "the focused record is in sight";
    shot(QStringLiteral("group_open"));

    // Scrolled back to the top, a double click on the group row closes it again.
    (GetParam() == Shape::VerticalCards ? view->horizontalScrollBar() : view->verticalScrollBar())
        ->setValue(0);
    const QPoint text = groupButton(1) + (GetParam() == Shape::VerticalCards ? QPoint(0, 80) : QPoint(80, 0));
    QTest::mouseDClick(port(), Qt::LeftButton, {}, text);
    QTest::mouseRelease(port(), Qt::LeftButton, {}, text);
    EXPECT_FALSE(view->isGroupExpanded(1));
}

TEST_P(GroupingLaidOut, GroupFootersShowTheSumsAndCountsOfSqlPerGroup) {
    view->setShowGroupByBox(true);
    view->setGroupFooters(GroupFooterMode::VisibleWhenExpanded);
    // The first department opened before grouping by kind, so that cards are in sight; it
    // stays open under the new level.
    choose(rightClick(headerOf("ordDept")), QStringLiteral("&Group by this column"));
    QTest::mouseClick(port(), Qt::LeftButton, {}, groupButton(0));
    choose(rightClick(headerOf("ordKind")), QStringLiteral("&Group by this column"));
    ASSERT_EQ(grouped(), QStringList({"ordDept", "ordKind"}));
    ASSERT_TRUE(view->isGroupExpanded(0));
    view->setGroupSummary(col("ordID"), SummaryKind::Count, GroupSummaryPosition::GroupRow);
    QTest::mouseClick(port(), Qt::LeftButton, {}, groupButton(1)); // the first kind of the first department
    ASSERT_TRUE(view->isGroupExpanded(1));
    if (cards()) {
        // A card's footer strip has no cells to choose a summary on: the form sets it.
        view->setGroupSummary(col("ordCost"), SummaryKind::Sum, GroupSummaryPosition::Footer);
    } else {
        // The sum is chosen on the cost's cell of a group footer, in the record's shape.
        const QPoint footer = findPoint([&](const kvgrid::HitInfo& h) {
            return h.code == HitCode::GroupFooterCell && h.column == col("ordCost");
        });
        ASSERT_GE(footer.x(), 0);
        choose(rightClick(footer + QPoint(4, 4)), QStringLiteral("Sum"));
    }
    ASSERT_EQ(view->groupSummaryKind(col("ordCost")), SummaryKind::Sum);
    const QPoint footer = findPoint([&](const kvgrid::HitInfo& h) {
        return h.code == HitCode::GroupFooter || h.code == HitCode::GroupFooterCell;
    });
    EXPECT_GE(footer.x(), 0) << "an open group's footer is in sight";
    shot(QStringLiteral("footers"));

    ASSERT_NO_FATAL_FAILURE(
        checkGroupsAgainstSql([&](int AGroup, const QString& AKey, const QVariantList& AExpected) {
            // What the card footer strip shows is the database's sum.
            EXPECT_EQ(view->groupFooterText(AGroup),
                      QStringLiteral("Sum ordCost = ") +
                          view->footerText({col("ordCost"), SummaryKind::Sum, AExpected[0]}))
                << AKey.toStdString();
        }));
    view->expandAllGroups(true);
    shot(QStringLiteral("all_open"));
}

INSTANTIATE_TEST_SUITE_P(Layouts, GroupingLaidOut,
                         ::testing::Values(Shape::Banded, Shape::Cards, Shape::VerticalCards),
                         [](const ::testing::TestParamInfo<Shape>& AInfo) {
                             return ShapeName(AInfo.param).toStdString();
                         });

} // namespace
