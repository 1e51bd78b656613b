// Dragging nodes of the tree lists as the re-parenting viewers use it: the owner is asked at the
// start, over every point (accept or not) and at the drop, with the node under the point; the
// trees never move a node themselves. Drags run as TreeDragSupport.h says.
#include "controls/tree/kvTreeList.h"

#include "TreeDragSupport.h"

#include "common/Screenshot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QHBoxLayout>
#include <QMimeData>
#include <QScrollBar>
#include <QTest>

using namespace kv;

namespace {

// Nodes are named by their key (column 0); children are listed after their parent.
struct NodeSpec {
    const char* key;
    const char* parent;
};

class TreeDragDrop : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QHBoxLayout(&window);
        for (TkvTreeList* tree : {&left, &right}) {
            layout->addWidget(tree);
            tree->CreateColumn()->SetCaption("Group");
            tree->SetDragMode(dmAutomatic);
            Wire(tree);
        }
        left.setObjectName("left");
        right.setObjectName("right");
        Fill(left, {{"Pumps", nullptr},
                    {"Pumps/Small", "Pumps"},
                    {"Pumps/Small/Tiny", "Pumps/Small"},
                    {"Valves", nullptr},
                    {"Motors", nullptr}});
        Fill(right, {{"Spare parts", nullptr}, {"Tools", nullptr}});
        window.resize(560, 260);
        window.show();
        QApplication::setActiveWindow(&window);
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }

    void Fill(TkvTreeList& tree, std::initializer_list<NodeSpec> specs) {
        for (const NodeSpec& spec : specs) {
            TkvTreeListNode* parent = spec.parent ? Find(tree, spec.parent) : nullptr;
            TkvTreeListNode* node = parent ? parent->AddChild() : tree.Add();
            node->SetValues(0, QString::fromUtf8(spec.key));
        }
        tree.expandAll();
    }
    static TkvTreeListNode* Find(TkvCustomTreeList& tree, const QString& key) {
        std::function<TkvTreeListNode*(kvgrid::TreeNode*)> find =
            [&](kvgrid::TreeNode* p) -> TkvTreeListNode* {
            for (int i = 0; i < p->childCount(); ++i) {
                auto* n = static_cast<TkvTreeListNode*>(p->child(i));
                if (n->Values(0).toString() == key) return n;
                if (TkvTreeListNode* below = find(n)) return below;
            }
            return nullptr;
        };
        return find(tree.nodes()->root());
    }
    static QStringList Keys(const QList<TkvTreeListNode*>& nodes) {
        QStringList keys;
        for (TkvTreeListNode* n : nodes)
            keys << (n ? n->Values(0).toString() : QStringLiteral("<none>"));
        return keys;
    }
    // The tree as text: every node with its parent, in tree order.
    static QString Shape(TkvCustomTreeList& tree) {
        QStringList parts;
        std::function<void(kvgrid::TreeNode*)> walk = [&](kvgrid::TreeNode* p) {
            for (int i = 0; i < p->childCount(); ++i) {
                auto* n = static_cast<TkvTreeListNode*>(p->child(i));
                parts << n->Values(0).toString() + "<" +
                             (n->Parent() ? n->Parent()->Values(0).toString() : "");
                walk(n);
            }
        };
        walk(tree.nodes()->root());
        return parts.join(u' ');
    }

    // The owner of both trees, as a re-parenting viewer: the dragged keys and every key below
    // them may not receive the drop; empty space may.
    void Wire(TkvTreeList* tree) {
        tree->OnStartDrag = [this](QObject* sender, QList<TkvTreeListNode*>& nodes, bool& allow) {
            started << static_cast<QWidget*>(sender)->objectName() + ":" + Keys(nodes).join(u',');
            dragged = nodes;
            allow = !refuseStart;
        };
        tree->OnDragOver = [this](QObject*, TkvCustomTreeList* source, const QList<TkvTreeListNode*>& nodes,
                                  TkvTreeListNode* target, const QPoint&, bool& accept) {
            accept = !readOnly;
            if (!target || !accept) return;
            for (TkvTreeListNode* n : nodes)
                for (TkvTreeListNode* t = target; t; t = t->Parent())
                    if (source == target->TreeList() && t == n) accept = false;
        };
        tree->OnDragDrop = [this](QObject* sender, TkvCustomTreeList* source,
                                  const QList<TkvTreeListNode*>& nodes, TkvTreeListNode* target,
                                  const QPoint&) {
            drops << QStringLiteral("%1<-%2:%3 onto %4")
                         .arg(static_cast<QWidget*>(sender)->objectName(), source->objectName(),
                              Keys(nodes).join(u','),
                              target ? target->Values(0).toString() : QStringLiteral("<space>"));
        };
    }

    QPoint Center(TkvCustomTreeList& tree, const QString& key) {
        return tree.visualRect(tree.nodes()->indexOf(Find(tree, key))).center();
    }
    void MouseDrag(TkvCustomTreeList& tree, const QString& key) {
        kvtest::MouseDrag(tree, Center(tree, key));
    }
    bool Deliver(TkvCustomTreeList& target, const QMimeData* data, const QPoint& pos, bool drop) {
        return kvtest::DeliverDrag(target, data, pos, drop);
    }

    QWidget window;
    TkvTreeList left;
    TkvTreeList right;
    QStringList started;
    QList<TkvTreeListNode*> dragged; // what the last drag carries
    QStringList drops;
    bool refuseStart = false;
    bool readOnly = false;
};

// Each case drags "Pumps" of the left tree (with "Motors" selected too where said) to a place.
TEST_F(TreeDragDrop, TheOwnerDecidesEveryPointAndTheTreesNeverMoveANode) {
    struct Case {
        const char* name;
        bool alsoMotors;
        bool toRight;
        const char* onto; // nullptr: empty space below the nodes
        bool accepted;
        const char* drop;
    } cases[] = {
        {"onto another node", false, false, "Valves", true, "left<-left:Pumps onto Valves"},
        {"onto itself", false, false, "Pumps", false, nullptr},
        {"onto a node below it", false, false, "Pumps/Small/Tiny", false, nullptr},
        {"onto another dragged node", true, false, "Motors", false, nullptr},
        {"onto empty space", false, false, nullptr, true, "left<-left:Pumps onto <space>"},
        {"into the other tree", true, true, "Tools", true, "right<-left:Pumps,Motors onto Tools"},
        {"onto empty space of the other tree", false, true, nullptr, true, "right<-left:Pumps onto <space>"},
    };
    const QString leftBefore = Shape(left), rightBefore = Shape(right);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        started.clear();
        drops.clear();
        QTest::mouseClick(left.viewport(), Qt::LeftButton, {}, Center(left, "Pumps"));
        if (c.alsoMotors)
            QTest::mouseClick(left.viewport(), Qt::LeftButton, Qt::ControlModifier, Center(left, "Motors"));
        MouseDrag(left, "Pumps");
        ASSERT_EQ(started.size(), 1);
        EXPECT_EQ(started[0], c.alsoMotors ? "left:Pumps,Motors" : "left:Pumps");
        std::unique_ptr<QMimeData> data(left.createDragData({dragged.begin(), dragged.end()}));
        TkvTreeList& target = c.toRight ? right : left;
        const QPoint at = c.onto ? Center(target, c.onto) : QPoint(20, target.viewport()->height() - 6);
        EXPECT_EQ(Deliver(target, data.get(), at, true), c.accepted);
        EXPECT_EQ(drops, c.drop ? QStringList{c.drop} : QStringList());
        EXPECT_EQ(Shape(left), leftBefore);
        EXPECT_EQ(Shape(right), rightBefore);
    }
}

TEST_F(TreeDragDrop, ForeignDataAndRefusalsChangeNothing) {
    // Data of another kind is not even let in.
    QMimeData foreign;
    foreign.setText("Pumps");
    foreign.setData(kvgrid::TreeNodesMimeData::mimeType(), "1"); // our format name, not our data
    EXPECT_FALSE(Deliver(right, &foreign, Center(right, "Tools"), true));
    EXPECT_TRUE(drops.isEmpty());
    // A read-only owner accepts no point; a drop sent anyway is refused at the drop point.
    QTest::mouseClick(left.viewport(), Qt::LeftButton, {}, Center(left, "Valves"));
    std::unique_ptr<QMimeData> data(left.createDragData(left.selectedNodes()));
    readOnly = true;
    EXPECT_FALSE(Deliver(right, data.get(), Center(right, "Tools"), true));
    EXPECT_TRUE(drops.isEmpty());
    readOnly = false;
    // A node freed while it is dragged leaves the drag; with none left nothing is accepted.
    left.DeleteNode(Find(left, "Valves"));
    EXPECT_FALSE(Deliver(right, data.get(), Center(right, "Tools"), true));
    EXPECT_TRUE(drops.isEmpty());
    // The owner may refuse the start.
    refuseStart = true;
    MouseDrag(left, "Motors");
    EXPECT_EQ(started.size(), 1);
    EXPECT_EQ(right.TopCount(), 2);
    kvtest::screenshot(window, "controls", "treedrag_refused");
}

TEST_F(TreeDragDrop, ManualModeStartsOnlyFromCode) {
    left.SetDragMode(dmManual);
    EXPECT_EQ(left.DragMode(), dmManual);
    MouseDrag(left, "Valves");
    EXPECT_TRUE(started.isEmpty());
    QTest::mouseClick(left.viewport(), Qt::LeftButton, {}, Center(left, "Valves"));
    left.BeginDrag();
    EXPECT_EQ(started, QStringList{"left:Valves"});
    // Switching back lets the mouse start again.
    left.SetDragMode(dmAutomatic);
    MouseDrag(left, "Motors");
    EXPECT_EQ(started.last(), "left:Motors");
}

// The whole story between two open trees: the owner re-parents on the drop and refills.
TEST_F(TreeDragDrop, TheOwnerMovesTheNodesBetweenTwoTrees) {
    right.OnDragDrop = [this](QObject*, TkvCustomTreeList* source, const QList<TkvTreeListNode*>& nodes,
                              TkvTreeListNode* target, const QPoint&) {
        for (TkvTreeListNode* n : nodes) {
            TkvTreeListNode* copy = target ? target->AddChild() : right.Add();
            copy->SetValues(0, n->Values(0));
            static_cast<TkvTreeList*>(source)->DeleteNode(n);
        }
        right.expandAll();
    };
    QTest::mouseClick(left.viewport(), Qt::LeftButton, {}, Center(left, "Valves"));
    QTest::mouseClick(left.viewport(), Qt::LeftButton, Qt::ControlModifier, Center(left, "Motors"));
    MouseDrag(left, "Valves");
    std::unique_ptr<QMimeData> data(left.createDragData({dragged.begin(), dragged.end()}));
    kvtest::screenshot(window, "controls", "treedrag_selected");
    EXPECT_TRUE(Deliver(right, data.get(), Center(right, "Tools"), true));
    EXPECT_EQ(Shape(left), "Pumps< Pumps/Small<Pumps Pumps/Small/Tiny<Pumps/Small");
    EXPECT_EQ(Shape(right), "Spare parts< Tools< Valves<Tools Motors<Tools");
    kvtest::screenshot(window, "controls", "treedrag_moved");
}

} // namespace

TEST_F(TreeDragDrop, DraggingNearAnEdgeScrollsTheTreeUntilTheDragMovesAway) {
    // Enough nodes in the right tree to scroll, and the view in the middle of them.
    for (int i = 0; i < 60; ++i)
        right.Add()->SetValues(0, QStringLiteral("Bin %1").arg(i + 1));
    QApplication::processEvents(); // the tree lays the rows out from the event loop
    QScrollBar* bar = right.verticalScrollBar();
    ASSERT_GT(bar->maximum(), 20);
    bar->setValue(bar->maximum() / 2);
    QTest::mouseClick(left.viewport(), Qt::LeftButton, {}, Center(left, "Valves"));
    std::unique_ptr<QMimeData> data(left.createDragData(left.selectedNodes()));
    const QPoint top(40, 3), middle(40, right.viewport()->height() / 2),
        bottom(40, right.viewport()->height() - 3);
    auto moveTo = [&](const QPoint& APos) {
        QDragMoveEvent move(APos, Qt::MoveAction, data.get(), Qt::LeftButton, {});
        QApplication::sendEvent(right.viewport(), &move);
    };
    QDragEnterEvent enter(middle, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(right.viewport(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    struct Step {
        QPoint at;
        int direction; // of the scrolling that follows: -1 up, 0 none, 1 down
    };
    const Step steps[] = {{middle, 0}, {top, -1}, {middle, 0}, {bottom, 1}};
    for (const Step& s : steps) {
        moveTo(s.at);
        const int before = bar->value();
        QTest::qWait(400);
        const int after = bar->value();
        if (s.direction == 0)
            EXPECT_EQ(after, before);
        else
            EXPECT_EQ(after - before > 0 ? 1
                      : after < before   ? -1
                                         : 0,
                      s.direction)
                << before << "->" << after;
    }
    kvtest::screenshot(window, "controls", "treedrag_autoscroll");
    // Leaving the tree stops it; so does reaching the end.
    QDragLeaveEvent leave;
    QApplication::sendEvent(right.viewport(), &leave);
    const int stopped = bar->value();
    QTest::qWait(300);
    EXPECT_EQ(bar->value(), stopped);
    QDragEnterEvent back(bottom, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(right.viewport(), &back);
    moveTo(bottom);
    QTest::qWait(60 * (bar->maximum() - bar->value() + 3) + 200);
    EXPECT_EQ(bar->value(), bar->maximum());
    QDropEvent drop(bottom, Qt::MoveAction, data.get(), Qt::LeftButton, {});
    QApplication::sendEvent(right.viewport(), &drop);
    EXPECT_EQ(drops.size(), 1); // the drop lands where the scrolling brought it
}
