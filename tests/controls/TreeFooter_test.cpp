// The tree list's footer as a layout and the user meet it: summaries of every node's values
// under their columns, set through the layouts' paths ("OptionsView.Footer",
// "SummaryFooter.Kind"), summed again as nodes come and go, and following the header when the
// user widens a column with the mouse.
#include "controls/base/kvPropertyPath.h"
#include "controls/tree/kvTreeList.h"

#include "common/Screenshot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QLocale>
#include <QTest>

using namespace kv;

namespace {

void screenshot(QWidget& widget, const QString& name) {
    kvtest::screenshot(widget, QStringLiteral("controls"), name);
}

class TreeFooter : public ::testing::Test {
protected:
    void SetUp() override {
        tree.CreateColumn()->SetCaption("Unit");
        tree.CreateColumn()->SetCaption("Hours");
        tree.CreateColumn()->SetCaption("Cost");
        // Two halls with machines; a machine's hours and cost, some unknown (null).
        const struct {
            const char* name;
            int parent; // index into the nodes made so far, -1 at the top
            QVariant hours, cost;
        } specs[] = {
            {"Boiler house", -1, QVariant(), 120.5}, {"Boiler 1", 0, 40, 10.25},
            {"Boiler 2", 0, 25, QVariant()},         {"Compressor hall", -1, 5, 300.0},
            {"Compressor A", 3, 60, 80.0},
        };
        for (const auto& s : specs) {
            TkvTreeListNode* n = s.parent < 0 ? tree.Add() : made[s.parent]->AddChild();
            n->SetValues(0, QString::fromLatin1(s.name));
            n->SetValues(1, s.hours);
            n->SetValues(2, s.cost);
            made << n;
        }
        tree.expandAll();
        tree.GetColumn(0)->SetWidth(160);
        tree.resize(420, 220);
        tree.show();
        QApplication::setActiveWindow(&tree);
        QApplication::processEvents();
    }
    void write(QObject* AObject, const char* APath, const char* AText) {
        ASSERT_TRUE(WritePropertyPathText(AObject, QString::fromLatin1(APath), QString::fromLatin1(AText)))
            << APath;
        QApplication::processEvents();
    }
    QString number(double AValue) { return QLocale().toString(AValue, 'f', 2); }

    TkvTreeList tree;
    QList<TkvTreeListNode*> made;
};

TEST_F(TreeFooter, SummariesOfEveryNodeShowUnderTheirColumnsAndFollowChanges) {
    EXPECT_TRUE(tree.footerRect().isEmpty());
    write(&tree, "OptionsView.Footer", "True");
    ASSERT_FALSE(tree.footerRect().isEmpty());
    EXPECT_EQ(ReadPropertyPathText(&tree, "OptionsView.Footer"), "True");
    // The footer sits under the nodes, which keep the rest of the tree.
    EXPECT_GE(tree.footerRect().top(), tree.viewport()->geometry().bottom());

    struct Case {
        int column;
        const char* kind;
        const char* format;
        QString text;
    };
    const Case cases[] = {
        {1, "skSum", "", number(130)}, // nested nodes count, nulls are left out
        {1, "skCount", "", "4"},       // the values there are
        {1, "skAverage", "", number(130 / 4.0)},
        {2, "skMax", "", number(300)},
        {2, "skMin", "", number(10.25)},
        {2, "skSum", "Total ,0.00 EUR", "Total 510.75 EUR"}, // the pattern's text kept round the number
    };
    for (const Case& c : cases) {
        TkvTreeListColumn* column = tree.GetColumn(c.column);
        write(column, "SummaryFooter.Kind", c.kind);
        write(column, "SummaryFooter.Format", c.format);
        EXPECT_EQ(ReadPropertyPathText(column, "SummaryFooter.Kind"), c.kind);
        EXPECT_EQ(tree.footerText(c.column), c.text) << c.kind;
    }
    EXPECT_EQ(tree.footerText(0), ""); // no summary in the first column
    screenshot(tree, "treefooter_sums");

    // A node added, a value changed and a branch deleted are summed again.
    write(tree.GetColumn(1), "SummaryFooter.Kind", "skSum");
    TkvTreeListNode* extra = made[3]->AddChild();
    extra->SetValues(1, 7);
    EXPECT_EQ(tree.footerText(1), number(137));
    made[1]->SetValues(1, 41);
    EXPECT_EQ(tree.footerText(1), number(138));
    tree.DeleteNode(made[0]);
    EXPECT_EQ(tree.footerText(1), number(138 - 41 - 25));
    // Kind none hides the cell and keeps the pattern for later.
    write(tree.GetColumn(2), "SummaryFooter.Kind", "skNone");
    EXPECT_EQ(tree.footerText(2), "");
    EXPECT_EQ(ReadPropertyPathText(tree.GetColumn(2), "SummaryFooter.Format"), "Total ,0.00 EUR");
    write(&tree, "OptionsView.Footer", "False");
    EXPECT_TRUE(tree.footerRect().isEmpty());
}

TEST_F(TreeFooter, CellsFollowTheHeaderWhenTheUserWidensAColumn) {
    write(&tree, "OptionsView.Footer", "True");
    write(tree.GetColumn(2), "SummaryFooter.Kind", "skSum");
    auto* footer = tree.findChild<QWidget*>("Footer");
    ASSERT_TRUE(footer);
    QHeaderView* header = tree.header();
    // The left edge of the "Cost" footer cell: its frame's first silver pixel from the left.
    auto cellLeft = [&] {
        const QImage image = footer->grab().toImage();
        const int y = footer->height() / 2;
        for (int x = 0; x < image.width(); ++x)
            if (image.pixelColor(x, y) == kvgrid::colors::silver) return x;
        return -1;
    };
    const int before = cellLeft();
    EXPECT_NEAR(before, header->sectionViewportPosition(2) + 2, 1);
    // The user drags the right edge of "Hours" 40 pixels to the right.
    const int edge = header->sectionViewportPosition(1) + header->sectionSize(1) - 1;
    const QPoint from(edge, header->height() / 2);
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, from);
    QTest::mouseMove(header->viewport(), from + QPoint(20, 0));
    QTest::mouseMove(header->viewport(), from + QPoint(40, 0));
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, from + QPoint(40, 0));
    QApplication::processEvents();
    EXPECT_NEAR(cellLeft(), before + 40, 1);
    screenshot(tree, "treefooter_widened");
}

} // namespace
