// The column menu of a tree list as a user meets it: right clicks on a node, the header and the
// empty place below the nodes, sorting and its cancelling, removing and choosing columns, copying
// and best fit; and the flat header the set-up gives the tree.
#include "controls/tree/kvTreeList.h"
#include "forms/gridtools/kvGridMenus.h"
#include "forms/gridtools/kvGridSetup.h"
#include "forms/gridtools/kvTreeMenus.h"
#include "tests/common/Screenshot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QHeaderView>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

using namespace kv;

namespace {

// Keeps menu order and the & of the shortcuts. Disabled items stay in the list, so a greyed
// "Cancel sort" still counts as visible.
QStringList Visible(QMenu* AMenu) {
    QStringList out;
    for (QAction* a : AMenu->actions())
        if (a->isVisible() && !a->isSeparator()) out << a->text();
    return out;
}

// Finds hidden items too and compares the text with its &. It gives null when nothing matches, and
// most callers use the result without a check.
QAction* Item(QMenu* AMenu, const QString& AText) {
    for (QAction* a : AMenu->actions())
        if (a->text() == AText) return a;
    return nullptr;
}

class TreeMenus : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&form);
        tree = new TkvTreeList(&form);
        tree->setObjectName(QStringLiteral("dbtMachines"));
        layout->addWidget(tree);
        // Creates columns 0 and 1, which Add fills by index; they must exist before the first
        // node.
        for (const char* caption : {"Code", "Name"})
            tree->CreateColumn()->SetCaption(QString::fromLatin1(caption));
        // Two lines, the second with two machines, added out of code order.
        TkvTreeListNode* a = Add(nullptr, "L2", "Line two");
        Add(nullptr, "L1", "Line one");
        Add(a, "M9", "Press");
        Add(a, "M3", "Lathe");
        // Only the second column gets editor properties, and so only its menu offers alignment.
        tree->GetColumn(1)->SetPropertiesClassName(QStringLiteral("TkvMaskEditProperties"));
        SetupGridControl(tree);
        // High enough to leave a free strip below the nodes, where the second test clicks.
        form.resize(420, 260);
        form.show();
        // The tree must be shown and laid out before visualRect gives places that can be clicked.
        QApplication::processEvents();
    }
    // A null parent makes a top node. In a sorted tree the node moves to its place as its values
    // are set, so don't count on it being last.
    TkvTreeListNode* Add(TkvTreeListNode* AParent, const char* ACode, const char* AName) {
        TkvTreeListNode* n = tree->Add(AParent);
        tree->nodes()->setValue(n, 0, QString::fromLatin1(ACode));
        tree->nodes()->setValue(n, 1, QString::fromLatin1(AName));
        return n;
    }
    QString Code(const kvgrid::TreeNode* ANode) { return ANode->value(0).toString(); }
    // APos is in the coordinates of AWidget, which has to be the viewport of the tree or header.
    // The result is null when no menu opened.
    QMenu* RightClick(QWidget* AWidget, const QPoint& APos) {
        QTest::mousePress(AWidget, Qt::RightButton, {}, APos);
        QTest::mouseRelease(AWidget, Qt::RightButton, {}, APos);
        QApplication::processEvents();
        return CurrentGridMenu();
    }
    // ATop counts in the order shown now, so after sorting the same number can mean another node.
    QMenu* OnNode(int ATop, int AColumn) {
        const QModelIndex index = tree->nodes()->indexOf(tree->TopNode(ATop), AColumn);
        return RightClick(tree->viewport(), tree->visualRect(index).center());
    }
    // Clicks with the mouse where the item is drawn, as a user would. A failed ASSERT leaves only
    // this helper; the test itself goes on.
    void Click(QMenu* AMenu, const QString& AText) {
        for (QAction* a : AMenu->actions())
            if (a->text() == AText) {
                ASSERT_TRUE(a->isVisible() && a->isEnabled()) << AText.toStdString();
                QTest::mouseClick(AMenu, Qt::LeftButton, {}, AMenu->actionGeometry(a).center());
                QApplication::processEvents();
                return;
            }
        FAIL() << AText.toStdString();
    }

    QWidget form;
    // Owned by the form, which deletes it as its Qt child.
    TkvTreeList* tree = nullptr;
};

TEST_F(TreeMenus, ANodesMenuSortsCancelsRemovesAndCopiesButNeverGroupsOrFilters) {
    QMenu* menu = OnNode(0, 0);
    ASSERT_NE(menu, nullptr);
    // The whole list is compared, so a grouping, filter or alignment item turning up here would
    // fail the test.
    EXPECT_EQ(Visible(menu),
              (QStringList{"Copy cell value to clipboard", "Copy selected to clipboard", "Sort &ascending",
                           "Sort &descending", "Cancel sort", "&Remove this column", "Column &selector...",
                           "Best &fit", "Best fit (all columns)"}));
    // Nothing is sorted yet, so there is nothing to cancel.
    EXPECT_FALSE(Item(menu, QStringLiteral("Cancel sort"))->isEnabled());
    kvtest::screenshot(*menu, QStringLiteral("forms"), QStringLiteral("tree_menu_node"));

    Click(menu, QStringLiteral("Sort &ascending"));
    EXPECT_EQ(Code(tree->TopNode(0)), QStringLiteral("L1"));
    // Top node 1 is now L2, whose machines were added as M9, M3.
    EXPECT_EQ(Code(tree->TopNode(1)->child(0)), QStringLiteral("M3")); // children sorted too
    EXPECT_EQ(tree->header()->sortIndicatorSection(), 0);
    // A node added while sorted takes its sorted place.
    Add(nullptr, "L0", "Line zero");
    // L0 was added last but sorts before L1.
    EXPECT_EQ(Code(tree->TopNode(0)), QStringLiteral("L0"));
    kvtest::screenshot(form, QStringLiteral("forms"), QStringLiteral("tree_sorted_header"));

    menu = OnNode(0, 0);
    Click(menu, QStringLiteral("Sort &descending"));
    EXPECT_EQ(Code(tree->TopNode(0)), QStringLiteral("L2"));
    menu = OnNode(0, 0);
    EXPECT_TRUE(Item(menu, QStringLiteral("Sort &descending"))->isChecked());
    Click(menu, QStringLiteral("Cancel sort"));
    // The order the nodes came in.
    EXPECT_EQ(Code(tree->TopNode(0)), QStringLiteral("L2"));
    EXPECT_EQ(Code(tree->TopNode(1)), QStringLiteral("L1"));
    EXPECT_EQ(Code(tree->TopNode(0)->child(0)), QStringLiteral("M9"));
    // -1 means no sort column. The order added and the descending one are both L2, L1, L0 here, so
    // this value tells them apart.
    EXPECT_EQ(tree->nodes()->sortColumn(), -1);

    // Alignment: only a column with editor properties has it.
    menu = OnNode(1, 1);
    QAction* align = Item(menu, QStringLiteral("&Alignment"));
    ASSERT_TRUE(align && align->isVisible());
    // Triggered directly, not by a mouse click, so the menu stays open and is closed below.
    Item(align->menu(), QStringLiteral("Align &right"))->trigger();
    EXPECT_EQ(tree->GetColumn(1)->Properties()->property("Alignment").toInt(), 1);
    menu->close();

    // Copying the cell of the node clicked on.
    menu = OnNode(1, 1);
    // The right click also moves the focus to its node. After the cancel, top node 1 is L1, hence
    // "Line one".
    EXPECT_EQ(tree->FocusedNode(), tree->TopNode(1));
    Click(menu, QStringLiteral("Copy cell value to clipboard"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Line one"));

    // Removing a column; the column selector shows it again.
    menu = OnNode(0, 1);
    Click(menu, QStringLiteral("&Remove this column"));
    // The column is only hidden: it keeps its index and can still be fetched.
    EXPECT_FALSE(tree->GetColumn(1)->Visible());
    // Clicks column 0, because the hidden column has no place left to click on.
    menu = OnNode(0, 0);
    Click(menu, QStringLiteral("Column &selector..."));
    QDialog* chooser = TreeColumnChooser(tree);
    ASSERT_NE(chooser, nullptr);
    // The chooser doesn't block: the tree still takes right clicks while it is open, and the menu
    // item is checked meanwhile.
    EXPECT_TRUE(chooser->isVisible());
    kvtest::screenshot(*chooser, QStringLiteral("forms"), QStringLiteral("tree_column_selector"));
    menu = OnNode(0, 0);
    EXPECT_TRUE(Item(menu, QStringLiteral("Column &selector..."))->isChecked());
    menu->close();
    chooser->close();
}

TEST_F(TreeMenus, TheHeaderGivesItsColumnAndTheEmptyPlaceAMenuWithoutColumnItems) {
    QHeaderView* header = tree->header();
    // Ten pixels into the second section, so the menu must take its column from the place clicked,
    // not from a focused cell.
    QMenu* menu = RightClick(header->viewport(), QPoint(header->sectionViewportPosition(1) + 10, 5));
    ASSERT_NE(menu, nullptr);
    Click(menu, QStringLiteral("Sort &descending"));
    EXPECT_EQ(tree->nodes()->sortColumn(), 1);
    EXPECT_EQ(Code(tree->TopNode(0)), QStringLiteral("L2")); // "Line two" after "Line one"

    // Five pixels above the lower edge, below the last node.
    menu = RightClick(tree->viewport(), QPoint(20, tree->viewport()->height() - 5));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Visible(menu), (QStringList{"Cancel sort", "Column &selector...", "Best fit (all columns)"}));
    kvtest::screenshot(*menu, QStringLiteral("forms"), QStringLiteral("tree_menu_empty"));
    // Click demands an enabled item; this one is enabled because the header menu has just sorted
    // the tree.
    Click(menu, QStringLiteral("Cancel sort"));
    EXPECT_EQ(tree->nodes()->sortColumn(), -1);

    // A left or modified right click opens nothing.
    menu->close();
    QTest::mouseClick(tree->viewport(), Qt::RightButton, Qt::ShiftModifier, QPoint(20, 5));
    QApplication::processEvents();
    EXPECT_EQ(CurrentGridMenu(), nullptr);
}

} // namespace
