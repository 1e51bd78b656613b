// The unbound tree list as the viewer uses it: children made on first expansion, the hooks
// of expand/collapse requests and of the focused node, the keypad multiply key, ordered
// multi-selection, hit flags, column editors by class name and update locks.
#include "controls/base/kvStyles.h"
#include "controls/editors/kvEditorRegistry.h"
#include "controls/editors/kvEditProperties.h"
#include "controls/tree/kvTreeList.h"

#include "common/Screenshot.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDir>
#include <QPainter>
#include <QTest>

using namespace kv;

namespace {

void screenshot(QWidget& widget, const QString& name) {
    kvtest::screenshot(widget, QStringLiteral("controls"), name);
}

class PlantTree : public ::testing::Test {
protected:
    void SetUp() override {
        tree.CreateColumn()->SetCaption("Unit");
        tree.CreateColumn()->SetCaption("Code");
        const char* units[] = {"Boiler house", "Compressor hall", "Workshop"};
        for (int i = 0; i < 3; ++i) {
            TkvTreeListNode* n = tree.Add();
            n->SetValues(0, QString::fromLatin1(units[i]));
            n->SetValues(1, QStringLiteral("U%1").arg(i + 1));
            n->SetHasChildren(i < 2); // the workshop has nothing below it
        }
        tree.OnExpanding = [this](TkvTreeList* sender, TkvTreeListNode* node, bool& allow) {
            EXPECT_EQ(sender, &tree);
            ++expanding;
            if (refuse) {
                allow = false;
                return;
            }
            for (int i = 1; i <= 2; ++i) {
                TkvTreeListNode* child = node->AddChild();
                child->SetValues(0, QStringLiteral("%1 / machine %2").arg(node->Values(0).toString()).arg(i));
            }
        };
        tree.TreeListEvents().Expanded = [this](QObject*, TkvTreeListNode* n) {
            hooks << "expanded:" + n->Values(1).toString();
        };
        tree.TreeListEvents().Collapsed = [this](QObject*, TkvTreeListNode* n) {
            hooks << "collapsed:" + n->Values(1).toString();
        };
        tree.GetColumn(0)->SetWidth(220);
        tree.resize(360, 240);
        tree.show();
        QApplication::setActiveWindow(&tree);
        tree.setFocus();
        QApplication::processEvents();
    }
    QRect rectOf(TkvTreeListNode* node, int column = 0) {
        return tree.visualRect(tree.nodes()->indexOf(node, column));
    }
    QPoint buttonOf(TkvTreeListNode* node) {
        const QRect r = rectOf(node);
        return QPoint(r.left() - tree.indentation() / 2, r.center().y());
    }

    TkvTreeList tree;
    int expanding = 0;
    bool refuse = false;
    QStringList hooks;
};

TEST_F(PlantTree, ChildrenAreMadeOnFirstExpansionAndEveryRequestReachesTheHooks) {
    TkvTreeListNode* boiler = tree.TopNode(0);
    EXPECT_EQ(boiler->Count(), 0);
    EXPECT_TRUE(boiler->HasChildren());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, buttonOf(boiler));
    EXPECT_TRUE(boiler->Expanded());
    EXPECT_EQ(boiler->Count(), 2);
    EXPECT_EQ(expanding, 1);
    screenshot(tree, "tree_list_expanded");
    // Collapse and expand again: no second fill.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, buttonOf(boiler));
    boiler->Expand(false);
    EXPECT_EQ(expanding, 1);
    EXPECT_EQ(boiler->Count(), 2);
    // A request for the state the node already has still calls the hook.
    boiler->Collapse(false);
    tree.setFocusedNode(boiler);
    QTest::keyClick(&tree, Qt::Key_Minus);
    EXPECT_EQ(hooks,
              (QStringList{"expanded:U1", "collapsed:U1", "expanded:U1", "collapsed:U1", "collapsed:U1"}));
    // A node without children and without the mark calls none.
    tree.setFocusedNode(tree.TopNode(2));
    QTest::keyClick(&tree, Qt::Key_Plus);
    QTest::keyClick(&tree, Qt::Key_Minus);
    EXPECT_EQ(hooks.size(), 5);
    // A refused expansion leaves the node closed and asks again next time.
    refuse = true;
    tree.TopNode(1)->Expand(false);
    EXPECT_FALSE(tree.TopNode(1)->Expanded());
    refuse = false;
    tree.TopNode(1)->Expand(false);
    EXPECT_TRUE(tree.TopNode(1)->Expanded());
    EXPECT_EQ(tree.TopNode(1)->Count(), 2);
    EXPECT_EQ(tree.NodeCount(), 7);
}

TEST_F(PlantTree, TheKeypadMultiplyKeyGoesToItsHandlerInsteadOfExpandingAll) {
    QList<TkvTreeListNode*> calls;
    tree.SetOnMultiplyKey([&](QObject* sender, TkvTreeListNode* node) {
        EXPECT_EQ(sender, &tree);
        calls << node;
    });
    // No focused node: nothing at all.
    tree.setCurrentIndex(QModelIndex());
    QTest::keyClick(&tree, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_FALSE(tree.TopNode(0)->Expanded());
    tree.setFocusedNode(tree.TopNode(0));
    QTest::keyClick(&tree, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(calls, (QList<TkvTreeListNode*>{tree.TopNode(0)}));
    EXPECT_FALSE(tree.TopNode(0)->Expanded());
    // Without a handler the standard expand-all runs.
    tree.SetOnMultiplyKey({});
    QTest::keyClick(&tree, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_TRUE(tree.TopNode(0)->Expanded());
}

TEST_F(PlantTree, SelectionKeepsTheClickOrderAndTheFocusHookFollows) {
    int focusCalls = 0;
    tree.SetOnFocusChangedHook([&](QObject* sender) {
        EXPECT_EQ(sender, &tree);
        ++focusCalls;
    });
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rectOf(tree.TopNode(2)).center());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, rectOf(tree.TopNode(0)).center());
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, rectOf(tree.TopNode(1)).center());
    EXPECT_EQ(tree.SelectedNodes(),
              (QList<TkvTreeListNode*>{tree.TopNode(2), tree.TopNode(0), tree.TopNode(1)}));
    EXPECT_EQ(focusCalls, 3);
    // Deleting a selected node drops it from the selection.
    tree.DeleteNode(tree.TopNode(0));
    EXPECT_EQ(tree.SelectedNodes().size(), 2);
    screenshot(tree, "tree_list_selection");
}

TEST_F(PlantTree, HitFlagsTellTheButtonFromTheCellAndTheEmptyArea) {
    TkvTreeListNode* boiler = tree.TopNode(0);
    EXPECT_TRUE(tree.HitTest(buttonOf(boiler)).flags & kvgrid::TreeHitButton);
    const kvgrid::TreeHitInfo cell = tree.HitTest(rectOf(boiler, 1).center());
    EXPECT_EQ(cell.flags, unsigned(kvgrid::TreeHitNode | kvgrid::TreeHitCell));
    EXPECT_EQ(cell.column, 1);
    EXPECT_EQ(cell.node, boiler);
    EXPECT_EQ(tree.HitTest(QPoint(5, tree.viewport()->height() - 3)).flags, unsigned(kvgrid::TreeHitEmpty));
    // A click records the last hit for the menus.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, rectOf(tree.TopNode(1)).center());
    EXPECT_EQ(tree.LastHitTest().node, tree.TopNode(1));
}

// With the leading column hidden the tree lines and expand marks move to the first shown column:
// a click on the mark there expands the node; showing the column again gives them back.
TEST_F(PlantTree, HidingTheFirstColumnKeepsTheExpandMarks) {
    tree.GetColumn(0)->SetVisible(false);
    QApplication::processEvents();
    TkvTreeListNode* boiler = tree.TopNode(0);
    const QRect code = rectOf(boiler, 1);
    const QPoint mark(code.left() - tree.indentation() / 2, code.center().y());
    EXPECT_TRUE(tree.HitTest(mark).flags & kvgrid::TreeHitButton);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, mark);
    EXPECT_TRUE(boiler->Expanded());
    screenshot(tree, "tree_first_column_hidden");
    tree.GetColumn(0)->SetVisible(true);
    EXPECT_TRUE(tree.HitTest(buttonOf(boiler)).flags & kvgrid::TreeHitButton);
}

TEST_F(PlantTree, ColumnEditorsByClassNameAndNestedUpdateLocks) {
    TkvEditorKind kind;
    kind.PropertiesClassName = QStringLiteral("TkvCustomEditProperties");
    kind.RegisteredName = QStringLiteral("kvTestEdit");
    kind.CreateProperties = [](QObject* p) { return new TkvCustomEditProperties(p); };
    TkvEditorRegistry::Instance().Register(kind);
    tree.GetColumn(1)->SetPropertiesClassName("TkvCustomEditProperties");
    EXPECT_EQ(tree.GetColumn(1)->PropertiesClassName(), "TkvCustomEditProperties");
    EXPECT_TRUE(tree.itemDelegateForColumn(1));
    tree.BeginUpdate();
    tree.BeginUpdate();
    tree.Add()->SetValues(0, "Store");
    tree.EndUpdate();
    EXPECT_FALSE(tree.updatesEnabled());
    tree.EndUpdate();
    EXPECT_TRUE(tree.updatesEnabled());
    EXPECT_EQ(tree.TopCount(), 4);
}

// The tree column holds each node's indent and expand button before its text: nodes opened by the
// keys, level by level, show their codes whole there, also when a hidden key column comes first.
TEST(TreeColumnFit, OpenedNodesShowTheirCodesWholeInTheTreeColumn) {
    for (const bool keyColumnFirst : {false, true}) {
        SCOPED_TRACE(keyColumnFirst);
        TkvTreeList tree;
        if (keyColumnFirst) tree.CreateColumn()->SetCaption("Key");
        const int code = tree.ColumnCount();
        tree.CreateColumn()->SetCaption("Code");
        tree.CreateColumn()->SetCaption("Name");
        if (keyColumnFirst) tree.GetColumn(0)->SetVisible(false);
        tree.GetColumn(code)->SetWidth(110);
        auto add = [&](TkvTreeListNode* AParent, const QString& ACode) {
            TkvTreeListNode* n = AParent ? AParent->AddChild() : tree.Add();
            n->SetValues(code, ACode);
            n->SetValues(code + 1, QStringLiteral("Unit ") + ACode);
            n->SetHasChildren(ACode.count(u'-') < 3);
        };
        const char* parts[] = {"-M001", "-A001", "-C0001"};
        tree.OnExpanding = [&](TkvTreeList*, TkvTreeListNode* ANode, bool&) {
            const QString prefix = ANode->Values(code).toString();
            for (int i = 0; i < 2; ++i)
                add(ANode,
                    prefix + QString::fromLatin1(parts[prefix.count(u'-')]).replace(u'1', QChar(u'1' + i)));
        };
        add(nullptr, QStringLiteral("L001"));
        add(nullptr, QStringLiteral("L002"));
        tree.resize(480, 260);
        tree.show();
        tree.setFocus();
        tree.setFocusedNode(tree.TopNode(0));
        for (int level = 0; level < 3; ++level) {
            QTest::keyClick(&tree, Qt::Key_Right); // opens the node
            QTest::keyClick(&tree, Qt::Key_Down);  // to its first child
        }
        QApplication::processEvents();
        ASSERT_EQ(static_cast<TkvTreeListNode*>(tree.focusedNode())->Values(code).toString(),
                  QStringLiteral("L001-M001-A001-C0001"));
        QStringList cut;
        for (QModelIndex i = tree.nodes()->index(0, code); i.isValid(); i = tree.indexBelow(i)) {
            const QModelIndex cell = i.siblingAtColumn(code);
            if (tree.visualRect(cell).width() < tree.sizeHintForIndex(cell).width())
                cut << cell.data().toString();
        }
        EXPECT_TRUE(cut.isEmpty()) << cut.join(QStringLiteral(", ")).toStdString();
        screenshot(tree, keyColumnFirst ? "tree_codes_whole_key_hidden" : "tree_codes_whole");
    }
}

// The multi-selection rule of the production-line tree: the first node selected sets the kind
// (the node's Data here) and depth that every further node must have; refused nodes stay out,
// also inside a Shift range, while a plain click starts a new selection.
TEST_F(PlantTree, TheOwnerVetoesNodesJoiningTheSelection) {
    tree.TopNode(0)->Expand(false); // two machines below the boiler house, depth 1
    for (int i = 0; i < 3; ++i)
        tree.TopNode(i)->Data = i < 2 ? "A" : "B";
    for (int i = 0; i < 2; ++i)
        tree.TopNode(0)->Items(i)->Data = "A";
    QVariant kind;
    int depth = -1;
    QStringList asked;
    tree.OnCanSelectNode = [&](QObject* sender, TkvTreeListNode* node, bool& allow) {
        EXPECT_EQ(sender, &tree);
        asked << node->Values(0).toString();
        if (tree.SelectionCount() == 0) {
            kind = node->Data;
            depth = node->Level();
            return;
        }
        allow = node->Data == kind && node->Level() == depth;
    };
    const auto names = [&] {
        QStringList list;
        for (TkvTreeListNode* n : tree.SelectedNodes())
            list << n->Values(0).toString();
        return list;
    };
    struct Step {
        TkvTreeListNode* node;
        Qt::KeyboardModifiers modifiers;
        QStringList selected;
    } steps[] = {
        {tree.TopNode(0), {}, {"Boiler house"}},
        {tree.TopNode(2), Qt::ControlModifier, {"Boiler house"}},           // another kind
        {tree.TopNode(0)->Items(0), Qt::ControlModifier, {"Boiler house"}}, // another depth
        {tree.TopNode(1), Qt::ControlModifier, {"Boiler house", "Compressor hall"}},
        {tree.TopNode(1), Qt::ControlModifier, {"Boiler house"}}, // toggled off
        {tree.TopNode(2), {}, {"Workshop"}},                      // a new selection
        {tree.TopNode(0), {}, {"Boiler house"}},
        {tree.TopNode(2), Qt::ShiftModifier, {"Boiler house", "Compressor hall"}}, // the range, filtered
    };
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(n++);
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, step.modifiers, rectOf(step.node).center());
        EXPECT_EQ(names(), step.selected);
    }
    EXPECT_TRUE(asked.contains("Boiler house / machine 2")); // asked inside the range too
    screenshot(tree, "tree_list_selection_veto");
}

QIcon Swatch(const QColor& AColour) {
    QPixmap pixmap(12, 12);
    pixmap.fill(AColour);
    return QIcon(pixmap);
}

// Node images come from the owner's event; the style sheet (rows, selection, headers) can be
// switched while the tree is shown, and switched off again.
TEST_F(PlantTree, NodeImagesFromTheEventAndStyleSheetsSwitchedAtRunTime) {
    tree.SetImages({Swatch(Qt::red), Swatch(Qt::darkGreen)});
    tree.OnGetNodeImageIndex = [](QObject*, TkvTreeListNode* node, int& index) {
        index = node->Values(1).toString() == "U3" ? 1 : node->Values(1).toString() == "U1" ? 0 : -1;
    };
    const auto icon = [&](int row) { return tree.nodes()->index(row, 0).data(Qt::DecorationRole); };
    EXPECT_TRUE(icon(0).isValid());
    EXPECT_FALSE(icon(1).isValid()); // no image for the compressor hall
    EXPECT_TRUE(icon(2).isValid());

    const QColor ownBase = tree.palette().color(QPalette::Base);
    TkvStyle even, odd, selection, header1;
    even.SetColor(QColor(0xD9, 0xEA, 0xF7));
    odd.SetColor(QColor(0xFF, 0xF4, 0xE0));
    selection.SetColor(QColor(0x54, 0x1F, 0x0E));
    selection.SetTextColor(Qt::white);
    header1.SetBold(true);
    header1.SetColor(QColor(0xC0, 0xDC, 0xC0));
    TkvStyleSheet alternat;
    alternat.Caption = "AlternatTreeList";
    alternat.SetStyle(TkvStyleSheet::seContentEven, &even);
    alternat.SetStyle(TkvStyleSheet::seContentOdd, &odd);
    alternat.SetStyle(TkvStyleSheet::seSelection, &selection);
    const auto pixel = [&](int row) {
        const QRect r = rectOf(tree.TopNode(row), 1);
        return tree.viewport()->grab().toImage().pixelColor(r.right() - 4, r.center().y());
    };
    tree.setFocusedNode(tree.TopNode(2));
    tree.SetStyleSheet(&alternat);
    tree.SetColumnHeaderStyle(&header1);
    QApplication::processEvents();
    EXPECT_EQ(pixel(0), even.Color());
    EXPECT_EQ(pixel(1), odd.Color());
    EXPECT_EQ(pixel(2), selection.Color());
    EXPECT_TRUE(tree.nodes()->headerData(0, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    screenshot(tree, "tree_list_alternat_sheet");
    // Back to the tree's own look.
    tree.SetStyleSheet(nullptr);
    tree.SetColumnHeaderStyle(nullptr);
    tree.clearSelection();
    tree.setCurrentIndex(QModelIndex());
    QApplication::processEvents();
    EXPECT_EQ(pixel(0), ownBase);
    EXPECT_EQ(pixel(1), ownBase);
    EXPECT_FALSE(tree.nodes()->headerData(0, Qt::Horizontal, Qt::FontRole).isValid());
    screenshot(tree, "tree_list_own_sheet");
}

} // namespace
