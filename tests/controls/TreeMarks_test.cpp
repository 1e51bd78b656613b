// Check marks of the tree lists as the rights window uses them: a click on a node's mark asks the
// owner with the next state of the node's kind (two-state boxes toggle, three-state ones go clear,
// ticked, mixed, clear); the owner may refuse, and sets any other mark itself, here a parent's
// mark from its children (mixed while only some are ticked).
#include "controls/tree/kvTreeList.h"

#include "common/Screenshot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QStyle>
#include <QTest>

using namespace kv;

namespace {

class TreeMarks : public ::testing::Test {
protected:
    void SetUp() override {
        tree.CreateColumn()->SetCaption("Right");
        // Text cells painted and edited by the mask editor, as the viewer gives text columns.
        tree.GetColumn(0)->SetPropertiesClassName("TkvMaskEditProperties");
        forms = tree.Add();
        forms->SetValues(0, "Forms");
        for (const char* name : {"Orders", "Requests"}) {
            TkvTreeListNode* n = forms->AddChild();
            n->SetValues(0, QString::fromLatin1(name));
            n->SetCheckType(kvgrid::TreeCheckType::CheckBox);
        }
        forms->SetCheckType(kvgrid::TreeCheckType::CheckBox);
        report = tree.Add();
        report->SetValues(0, "Report form");
        report->SetCheckType(kvgrid::TreeCheckType::TriState);
        tree.Add()->SetValues(0, "Without a mark");
        tree.expandAll();
        tree.OnChecking = [this](QObject* sender, TkvTreeListNode* node, Qt::CheckState& state, bool& allow) {
            EXPECT_EQ(sender, &tree);
            log << node->Values(0).toString() + ":" + QString::number(int(state));
            allow = !combinedView;
        };
        // The owner keeps the parent's mark in step with its children.
        tree.OnChecked = [this](QObject*, TkvTreeListNode* node) {
            TkvTreeListNode* parent = node->Parent();
            if (!parent) return;
            int ticked = 0;
            for (int i = 0; i < parent->Count(); ++i)
                ticked += parent->Items(i)->CheckState() == Qt::Checked;
            parent->SetCheckState(ticked == 0                 ? Qt::Unchecked
                                  : ticked == parent->Count() ? Qt::Checked
                                                              : Qt::PartiallyChecked);
        };
        tree.resize(300, 200);
        tree.show();
        QApplication::setActiveWindow(&tree);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&tree));
    }
    // The middle of a node's check box: the box comes first in the cell.
    QPoint Mark(TkvTreeListNode* node) {
        const QRect cell = tree.visualRect(tree.nodes()->indexOf(node));
        const int box = tree.style()->pixelMetric(QStyle::PM_IndicatorWidth);
        const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
        return QPoint(cell.left() + margin + box / 2, cell.center().y());
    }
    void Click(TkvTreeListNode* node) { QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, Mark(node)); }

    TkvTreeList tree;
    TkvTreeListNode* forms = nullptr;
    TkvTreeListNode* report = nullptr;
    QStringList log;
    bool combinedView = false;
};

TEST_F(TreeMarks, AParentsMarkGoesMixedAndBackAsTheOwnerAnswers) {
    TkvTreeListNode* orders = forms->Items(0);
    TkvTreeListNode* requests = forms->Items(1);
    // After each click on a child: the child's and the parent's marks.
    struct Step {
        TkvTreeListNode* clicked;
        Qt::CheckState child, parent;
    } steps[] = {
        {orders, Qt::Checked, Qt::PartiallyChecked},
        {requests, Qt::Checked, Qt::Checked},
        {orders, Qt::Unchecked, Qt::PartiallyChecked},
        {requests, Qt::Unchecked, Qt::Unchecked},
    };
    int n = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(n);
        Click(s.clicked);
        EXPECT_EQ(s.clicked->CheckState(), s.child);
        EXPECT_EQ(forms->CheckState(), s.parent);
        if (n++ == 0) kvtest::screenshot(tree, "controls", "treemarks_parent_mixed");
    }
    EXPECT_EQ(log, (QStringList{"Orders:2", "Requests:2", "Orders:0", "Requests:0"}));
}

TEST_F(TreeMarks, ThreeStateMarksCycleAndTheOwnerMayRefuse) {
    // Clear, ticked, mixed, clear.
    const Qt::CheckState cycle[] = {Qt::Checked, Qt::PartiallyChecked, Qt::Unchecked};
    for (Qt::CheckState expected : cycle) {
        Click(report);
        EXPECT_EQ(report->CheckState(), expected);
    }
    // The space bar on the focused node is a click too.
    tree.setFocusedNode(report);
    QTest::keyClick(&tree, Qt::Key_Space);
    EXPECT_EQ(report->CheckState(), Qt::Checked);
    Click(report);
    kvtest::screenshot(tree, "controls", "treemarks_three_state");
    // A refusal leaves the mark as it was; a node without a mark has none to click.
    combinedView = true;
    log.clear();
    Click(report);
    EXPECT_EQ(report->CheckState(), Qt::PartiallyChecked);
    EXPECT_EQ(log, QStringList{"Report form:0"});
    combinedView = false;
    TkvTreeListNode* plain = tree.TopNode(2);
    Click(plain);
    EXPECT_FALSE(tree.nodes()->index(2, 0).data(Qt::CheckStateRole).isValid());
    EXPECT_EQ(log.size(), 1);
    // Marks set by code ask nobody.
    forms->SetCheckState(Qt::Checked);
    EXPECT_EQ(log.size(), 1);
}

} // namespace
