// Drops in the production-line tree as a user makes them: drag mode switched on by its tool-bar
// command, nodes dragged with the mouse within one viewer or from one viewer to another, the drop
// menu's items chosen by a click; each operation's rows (positions, nodes, texts, assignments,
// frequencies, the closure), its refusal, and its rollback.
#include "tests/domain/assets/AssetsFixture.h"

#include "controls/tree/kvTreeList.h"
#include "controls/TreeDragSupport.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvProperties.h"
#include "domain/assets/kvProdLineViewer.h"
#include "tests/domain/assets/TreeNodes.h"

#include <QMenu>
#include <QMimeData>
#include <QTest>

using namespace assetstest;

namespace {

class TreeOperations : public AssetsFixture {
protected:
    QString NodeOf(const QString& ACode) {
        return Value(QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode='%1'").arg(ACode));
    }
    // The open position of a node in a structure at today.
    QString PositionOf(const QString& ACode, int AStructure = 45001) {
        // A position ending today still counts as open. One cut to yesterday does not, so after a
        // move with validity the same code leads to the copy.
        return Value(
            QStringLiteral("SELECT e2eID FROM EI2EI WHERE e2e_esuID=%1 AND e2e_eitID='%2' AND e2eTo>=%3")
                .arg(AStructure)
                .arg(NodeOf(ACode), Today()));
    }
    QString Today() { return QStringLiteral("'%1'").arg(QDate::currentDate().toString(Qt::ISODate)); }
    int Count(const QString& ASql) { return Value(ASql).toInt(); }
    // The codes of the nodes under a node's open position, in row order.
    QStringList ChildCodes(const QString& ACode, int AStructure = 45001) {
        // Returns direct children only, sorted by code, so expected lists must be written in code
        // order. The parent is the node's open position in the given structure; what still hangs
        // under an ended position is not seen.
        return Column(
            QStringLiteral("SELECT C.cirCode FROM EI2EI E INNER JOIN CatItemRole C ON C.cirId=E.e2e_eitID "
                           "WHERE E.e2eParent_e2eID='%1' AND E.e2eTo>=%2 ORDER BY C.cirCode")
                .arg(PositionOf(ACode, AStructure), Today()));
    }

    // Switches the viewer's drag mode on through its tool-bar command.
    void DragModeOn(kv::TfrmProdLineViewer* AViewer) {
        // Focus passes through the main window to this viewer's tree before the command is looked
        // for, so with two viewers open the click is made for the one that was asked for. The last
        // check confirms that the tree itself changed mode, not merely that the button was
        // clicked.
        main->setFocus();
        AViewer->TreeList()->setFocus();
        ASSERT_TRUE(shelltest::CommandShown(AViewer, QStringLiteral("actDragAndDropState")));
        shelltest::ClickCommand(AViewer, QStringLiteral("actDragAndDropState"));
        ASSERT_EQ(AViewer->TreeList()->DragMode(), kv::dmAutomatic);
    }
    kv::TkvTreeListNode* Find(kv::TfrmProdLineViewer* AViewer, const QString& ACode) {
        return treenodes::NodeByCode(AViewer, ACode);
    }
    // The point is in viewport coordinates and needs a row that is laid out, so a test expands a
    // machine before it aims at one of its components. A missing node is recorded as a failure and
    // gives a null point; ASSERT cannot be used here because the function returns a value.
    QPoint Center(kv::TfrmProdLineViewer* AViewer, const QString& ACode) {
        kv::TkvTreeList* tree = AViewer->TreeList();
        kv::TkvTreeListNode* node = Find(AViewer, ACode);
        EXPECT_NE(node, nullptr) << ACode.toStdString();
        return node ? tree->visualRect(tree->nodes()->indexOf(node, tree->treePosition())).center()
                    : QPoint();
    }
    // Ten pixels above the lower edge of the tree, which is empty as long as the rows do not fill
    // the viewport. A drop there counts as one under the root of the viewer.
    QPoint EmptySpace(kv::TfrmProdLineViewer* AViewer) {
        return QPoint(40, AViewer->TreeList()->viewport()->height() - 10);
    }
    // Clicks ACode, drags it and carries the drag over ATarget's node (or empty
    // space); true when the target accepts. With ADrop the drop follows.
    bool Drag(kv::TfrmProdLineViewer* ASource, const QString& ACode, kv::TfrmProdLineViewer* ATarget,
              const QString& ATargetCode, bool ADrop) {
        // The result is false when the node is not in the source tree, when the tree does not let
        // the drag start, or when the target refuses it. Source and target may be the same viewer.
        kv::TkvTreeList* tree = ASource->TreeList();
        kv::TkvTreeListNode* node = Find(ASource, ACode);
        if (!node) return false;
        // A click selects the node; the drag starts as the mouse starts it (the offscreen platform
        // runs no drag loop, so its events are carried to the target below).
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Center(ASource, ACode));
        if (!tree->beginDrag()) return false;
        // The drag data belongs to this function and lives until the events are delivered; the
        // target only borrows it. The aim is taken after the click, so it fits the layout the tree
        // has at that moment.
        std::unique_ptr<QMimeData> data(tree->createDragData({node}));
        const QPoint at = ATargetCode.isEmpty() ? EmptySpace(ATarget) : Center(ATarget, ATargetCode);
        return kvtest::DeliverDrag(*ATarget->TreeList(), data.get(), at, ADrop);
    }
    // The drop menu's items: shown ones with "+" when enabled, "-" when not.
    QStringList MenuState(kv::TfrmProdLineViewer* AViewer) {
        // Hidden items are left out altogether, so a list also proves which operations are not
        // offered: the attach items do not appear for a drop in the primary structure.
        QStringList items;
        for (QAction* a : AViewer->TreePopup()->actions())
            if (a->isVisible() && !a->isSeparator()) items << (a->isEnabled() ? u'+' : u'-') + a->text();
        return items;
    }
    // Waits up to two seconds for the menu, which need not be open yet when the drop returns, then
    // clicks the middle of the item as a user would. The short wait afterwards lets pending events
    // run before the test reads the database.
    void Choose(kv::TfrmProdLineViewer* AViewer, QAction* AItem) {
        QMenu* menu = AViewer->TreePopup();
        ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(AItem).center());
        QTest::qWait(20);
    }
    // A second machinery tree, called on a node of the second line (its root).
    kv::TfrmProdLineViewer* SecondLineViewer() {
        // The tree is located by a machine of the second line, so its root is L002. That is why a
        // drop on its empty space places nodes under L002, while the same drop in the first viewer
        // means L001.
        kv::TkvParams params;
        params.SetValue(QStringLiteral("LocateID"), NodeOf(QStringLiteral("L002-M001")));
        params.SetValue(QStringLiteral("ReturnValueFilter"), 1);
        kv::TfrmProdLineViewer* viewer = CallMachineTree(&params);
        if (viewer) viewer->parentWidget()->move(0, 300);
        return viewer;
    }
};

TEST_F(TreeOperations, TheRulesOfTheTargetStructureDecideWhereADropIsAccepted) {
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    DragModeOn(viewer);
    // Both machines are opened so that their components have rows the mouse can reach, as dragged
    // nodes and as targets.
    Find(viewer, QStringLiteral("L001-M001"))->Expand(false);
    Find(viewer, QStringLiteral("L001-M002"))->Expand(false);
    struct Case {
        const char* What;
        const char* Dragged;
        const char* Target; // empty: empty space (under the root, the first line)
        bool Accepted;
    };
    // Each case pairs a dragged node with a target level. The same component is accepted by a
    // machine but refused by a component and by the line, and a machine is accepted by the line
    // alone, so the answer depends on both ends of the drag.
    const Case cases[] = {
        {"a component onto another machine", "L001-M001-C01", "L001-M002", true},
        {"a component onto a component", "L001-M001-C01", "L001-M002-C01", false},
        {"a machine onto a machine", "L001-M001", "L001-M002", false},
        {"a machine onto its own component", "L001-M001", "L001-M001-C01", false},
        {"a machine onto empty space: under the line", "L001-M001", "", true},
        {"a component onto empty space: not under a line", "L001-M001-C01", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // The drag only hovers and is never dropped, so no case changes the plant and their order
        // does not matter.
        EXPECT_EQ(Drag(viewer, QString::fromLatin1(c.Dragged), viewer, QString::fromLatin1(c.Target), false),
                  c.Accepted);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(TreeOperations, AMovedComponentHangsUnderItsNewMachineAndTheClosureFollows) {
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    DragModeOn(viewer);
    Find(viewer, QStringLiteral("L001-M001"))->Expand(false);
    // The key is taken before the move, because a plain move has to keep the position and change
    // only its parent. A new key afterwards would mean that the position had been copied.
    const QString position = PositionOf(QStringLiteral("L001-M001-C01"));
    ASSERT_TRUE(Drag(viewer, QStringLiteral("L001-M001-C01"), viewer, QStringLiteral("L001-M002"), true));
    EXPECT_EQ(MenuState(viewer), QStringList({"+Move", "+Move with validity", "+Copy tree", "+Cancel"}));
    ASSERT_TRUE(QTest::qWaitFor([viewer] { return viewer->TreePopup()->isVisible(); }, 2000));
    Shot(viewer->TreePopup(), QStringLiteral("ProdLineViewer_drop_menu"));
    Choose(viewer, viewer->MoveItem());
    EXPECT_EQ(ChildCodes(QStringLiteral("L001-M002")),
              QStringList({"L001-M001-C01", "L001-M002-C01", "L001-M002-C02"}));
    EXPECT_EQ(PositionOf(QStringLiteral("L001-M001-C01")), position) << "the same position, re-parented";
    EXPECT_EQ(Value(QStringLiteral("SELECT e2eParent_eitID FROM EI2EI WHERE e2eID='%1'").arg(position)),
              NodeOf(QStringLiteral("L001-M002")))
        << "the parent node follows the parent position";
    // The closure must hold one row for each ancestor and none for the old machine. Ordered by
    // level the line comes first and the new machine second; a leftover row for L001-M001 would
    // make the list longer.
    EXPECT_EQ(
        Column(QStringLiteral("SELECT C.cirCode FROM EntityReferences R INNER JOIN CatItemRole C ON "
                              "C.cirId=R.erefTop_eitId WHERE R.eref_e2eID='%1' ORDER BY R.erefTopLevelId")
                   .arg(position)),
        QStringList({"L001", "L001-M002"}));
    // After the move the viewer must stand on the moved node in its new place.
    EXPECT_EQ(FocusedCode(viewer), QStringLiteral("L001-M001-C01"));
    Shot(main.get(), QStringLiteral("ProdLineViewer_moved"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// "Move with validity" from one viewer into another: the copies start today under the other
// line, and the whole old subtree ends yesterday (not only the dragged position).
TEST_F(TreeOperations, MoveWithValidityEndsTheWholeOldSubtreeTheDayBefore) {
    kv::TfrmProdLineViewer* first = OpenMachineTree();
    ASSERT_NE(first, nullptr) << messages.join(u'|').toStdString();
    kv::TfrmProdLineViewer* second = SecondLineViewer();
    ASSERT_NE(second, nullptr) << messages.join(u'|').toStdString();
    ASSERT_NE(first, second);
    DragModeOn(first);
    DragModeOn(second);
    // The keys are collected before the drop, while the closure still leads from the machine to
    // its components: the machine and its two components make three. Afterwards their codes lead
    // to the copies, so the old rows can be checked only through these keys.
    const QStringList oldPositions = Column(
        QStringLiteral(
            "SELECT e2eID FROM EI2EI WHERE e2eID='%1' UNION SELECT eref_e2eID FROM EntityReferences WHERE "
            "erefTop_e2eID='%1'")
            .arg(PositionOf(QStringLiteral("L001-M001"))));
    ASSERT_EQ(oldPositions.size(), 3);
    // An empty target code means the empty space of the second viewer, so the machine goes under
    // L002, the root there.
    ASSERT_TRUE(Drag(first, QStringLiteral("L001-M001"), second, QString(), true));
    EXPECT_EQ(MenuState(second), QStringList({"+Move", "+Move with validity", "+Copy tree", "+Cancel"}));
    Choose(second, second->MoveWithValidityItem());
    const QString yesterday = QDate::currentDate().addDays(-1).toString(Qt::ISODate);
    // The first ten characters hold the date without the time. A component still open here would
    // mean that only the dragged position had been ended.
    for (const QString& old : oldPositions)
        EXPECT_EQ(Value(QStringLiteral("SELECT e2eTo FROM EI2EI WHERE e2eID='%1'").arg(old)).left(10),
                  yesterday)
            << old.toStdString();
    EXPECT_EQ(ChildCodes(QStringLiteral("L002")), QStringList({"L001-M001", "L002-M001", "L002-M002"}));
    // The machine's code now leads to its copy, so this shows that both components were copied
    // under the new machine and not left behind.
    EXPECT_EQ(ChildCodes(QStringLiteral("L001-M001")), QStringList({"L001-M001-C01", "L001-M001-C02"}));
    EXPECT_EQ(Value(QStringLiteral("SELECT e2eFrom FROM EI2EI WHERE e2eID='%1'")
                        .arg(PositionOf(QStringLiteral("L001-M001-C02"))))
                  .left(10),
              QDate::currentDate().toString(Qt::ISODate));
    // One open position per node, and the copies' closure under the second line.
    EXPECT_EQ(Count(QStringLiteral(
                        "SELECT COUNT(*) FROM EI2EI E INNER JOIN CatItemRole C ON C.cirId=E.e2e_eitID WHERE "
                        "C.cirCode LIKE 'L001-M001%' AND E.e2e_esuID=45001 AND E.e2eTo>=%1")
                        .arg(Today())),
              3);
    // The component is two levels below L002, so this row exists only if the closure was written
    // for the descendants of the copied machine as well.
    EXPECT_EQ(Count(QStringLiteral(
                        "SELECT COUNT(*) FROM EntityReferences WHERE eref_e2eID='%1' AND erefTop_eitId='%2'")
                        .arg(PositionOf(QStringLiteral("L001-M001-C01")), NodeOf(QStringLiteral("L002")))),
              1);
    // The drop was made in the second viewer, yet the first one must no longer show the machine:
    // the source tree has to follow the change too.
    EXPECT_EQ(TopCodes(first), QStringList{QStringLiteral("L001-M002")});
    Shot(second, QStringLiteral("ProdLineViewer_moved_with_validity"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(TreeOperations, AFailingStatementRollsTheWholeOperationBack) {
    // A copy of the second component cannot be written.
    shelltest::ExecSqlite(db, QStringLiteral("UPDATE EI2EI SET e2eNote='refused' WHERE e2eID='%1'")
                                  .arg(PositionOf(QStringLiteral("L001-M001-C02"))));
    // The trigger looks at the note of the row being inserted, so it fires when an operation
    // carries the marked note into a copy. Updates pass, and so do inserts of the other positions,
    // which leaves partial work for the rollback to undo.
    shelltest::ExecSqlite(
        db, QStringLiteral("CREATE TRIGGER RefuseNote BEFORE INSERT ON EI2EI WHEN "
                           "NEW.e2eNote='refused' BEGIN SELECT RAISE(ABORT,'refused by test'); END"));
    kv::TfrmProdLineViewer* first = OpenMachineTree();
    ASSERT_NE(first, nullptr) << messages.join(u'|').toStdString();
    kv::TfrmProdLineViewer* second = SecondLineViewer();
    ASSERT_NE(second, nullptr);
    DragModeOn(first);
    DragModeOn(second);
    // Total and open positions are counted separately because ending a position changes only the
    // second number. Together with the closure and the nodes they show any row left over from a
    // half-done operation.
    const int positions = Count(QStringLiteral("SELECT COUNT(*) FROM EI2EI"));
    const int open = Count(QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2eTo>=%1").arg(Today()));
    const int closure = Count(QStringLiteral("SELECT COUNT(*) FROM EntityReferences"));
    const int nodes = Count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole"));
    struct Case {
        const char* What;
        std::function<QAction*()> Item;
    };
    const Case cases[] = {{"move with validity", [&] { return second->MoveWithValidityItem(); }},
                          {"copy tree", [&] { return second->CopyTreeItem(); }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        // Cleared for each case, so that the error of the first operation cannot pass for that of
        // the second.
        prompts->texts.clear();
        // The second case repeats the same drag, which works only if the first case left the
        // machine where it was.
        ASSERT_TRUE(Drag(first, QStringLiteral("L001-M001"), second, QString(), true));
        Choose(second, c.Item());
        EXPECT_FALSE(prompts->texts.isEmpty()) << "the database error is shown";
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EI2EI")), positions);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2eTo>=%1").arg(Today())), open);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EntityReferences")), closure);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole")), nodes);
    }
}

TEST_F(TreeOperations, CopyTreeWritesNewNodesWithTheirTextsAssignmentsAndFrequencies) {
    kv::TfrmProdLineViewer* first = OpenMachineTree();
    ASSERT_NE(first, nullptr) << messages.join(u'|').toStdString();
    kv::TfrmProdLineViewer* second = SecondLineViewer();
    ASSERT_NE(second, nullptr);
    DragModeOn(first);
    DragModeOn(second);
    const int nodes = Count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole"));
    // The second component carries the frequencies, and its copy is compared with these counts at
    // the end. The check that there are some keeps the later comparison from passing as zero
    // against zero.
    const QString task = NodeOf(QStringLiteral("L001-M001-C02"));
    const int assignments =
        Count(QStringLiteral("SELECT COUNT(*) FROM Res2CatItemRole WHERE r2c_cirId='%1'").arg(task));
    const int frequencies =
        Count(QStringLiteral("SELECT COUNT(*) FROM CirFrequency WHERE cirf_cirId='%1'").arg(task));
    ASSERT_GT(frequencies, 0);
    ASSERT_TRUE(Drag(first, QStringLiteral("L001-M001"), second, QString(), true));
    Choose(second, second->CopyTreeItem());
    // Unlike a move, copying a tree makes new nodes: one for the machine and one for each of its
    // two components.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CatItemRole")), nodes + 3);
    // The copies: same codes (no number register) under the second line, the originals stay.
    const QStringList copies =
        Column(QStringLiteral("SELECT C.cirId FROM EI2EI E INNER JOIN CatItemRole C ON C.cirId=E.e2e_eitID "
                              "INNER JOIN EntityReferences R ON "
                              "R.eref_e2eID=E.e2eID WHERE R.erefTop_eitId='%1' AND C.cirCode LIKE "
                              "'L001-M001%' ORDER BY C.cirCode")
                   .arg(NodeOf(QStringLiteral("L002"))));
    // The copies are found through the closure under L002, since their codes are the same as those
    // of the originals. Sorted by code, copies[0] is the machine, copies[1] the first component
    // and copies[2] the second, and the checks below rely on these places.
    ASSERT_EQ(copies.size(), 3);
    // The originals must still be open under the first line, which sets a copy apart from a move.
    EXPECT_EQ(ChildCodes(QStringLiteral("L001")), QStringList({"L001-M001", "L001-M002"}));
    // A copy is named in each language its source is: English and Czech.
    for (const QString& copy : copies) {
        EXPECT_EQ(
            Count(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lnt_obtID=112 AND lntObjectID='%1'")
                      .arg(copy)),
            2);
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EntityItem WHERE eitID='%1' AND eit_entID=450")
                            .arg(copy)),
                  1);
    }
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM Res2CatItemRole WHERE r2c_cirId='%1'").arg(copies[2])),
        assignments);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM CirFrequency WHERE cirf_cirId='%1'").arg(copies[2])),
              frequencies);
    // The new component needs two closure rows, one for each ancestor. A single row would mean
    // that its link to the copied machine or to the line is absent.
    EXPECT_EQ(Count(QStringLiteral(
                        "SELECT COUNT(*) FROM EntityReferences R INNER JOIN EI2EI E ON E.e2eID=R.eref_e2eID "
                        "WHERE E.e2e_eitID='%1'")
                        .arg(copies[1])),
              2)
        << "a copied component under its copied machine and the second line";
    Shot(second, QStringLiteral("ProdLineViewer_copied_tree"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(TreeOperations, AttachPlacesNodesAgainInTheAlternativeStructure) {
    kv::TfrmProdLineViewer* first = OpenMachineTree();
    ASSERT_NE(first, nullptr) << messages.join(u'|').toStdString();
    kv::TfrmProdLineViewer* second = SecondLineViewer();
    ASSERT_NE(second, nullptr);
    QComboBox* structure = second->StructureCombo();
    // The structure is changed by keyboard as a user would do it, and the check after it stops the
    // test if the viewer still shows the primary structure, where the menu offers other
    // operations.
    structure->setFocus();
    QTest::keyClick(structure, Qt::Key_Down);
    ASSERT_FALSE(second->IsPrimaryStructure());
    DragModeOn(first);
    DragModeOn(second);
    // These keys serve twice: their number is the base for counting new positions, and after each
    // case every position of this structure not among them is deleted.
    const QStringList before = Column(QStringLiteral("SELECT e2eID FROM EI2EI WHERE e2e_esuID=45002"));
    struct Case {
        const char* What;
        bool Tree;
        int Positions; // new positions in the maintenance areas
    };
    // L001-M002 has two components. Attaching it alone adds one position, attaching its tree adds
    // three.
    const Case cases[] = {{"attach", false, 1}, {"attach tree", true, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ASSERT_TRUE(Drag(first, QStringLiteral("L001-M002"), second, QString(), true));
        // In the alternative structure nodes are placed a second time and not moved, so the menu
        // shows the attach items in place of the move and copy items.
        EXPECT_EQ(MenuState(second), QStringList({"+Attach", "+Attach tree", "+Cancel"}));
        Choose(second, c.Tree ? second->AttachTreeItem() : second->AttachItem());
        EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EI2EI WHERE e2e_esuID=45002")),
                  before.size() + c.Positions);
        // A top position: no parent position, the root entity as parent node, open to the end.
        const QString where = QStringLiteral(" FROM EI2EI WHERE e2eID='%1'")
                                  .arg(PositionOf(QStringLiteral("L001-M002"), 45002));
        // The COUNT query is built around the position's own key, so 1 says that this one position
        // has no parent position. With a parent it would give 0.
        EXPECT_EQ(
            Value(QStringLiteral("SELECT COUNT(*)") + where + QStringLiteral(" AND e2eParent_e2eID IS NULL")),
            QStringLiteral("1"));
        EXPECT_EQ(Value(QStringLiteral("SELECT e2eParent_eitID") + where),
                  QStringLiteral("E68277CAD2BC47DEBF75ED65E2C7C73A"));
        EXPECT_EQ(Value(QStringLiteral("SELECT e2eTo") + where).left(10), QStringLiteral("2100-01-01"));
        // Tells the two operations apart below the top: a plain attach leaves the components out,
        // attach tree brings both.
        EXPECT_EQ(ChildCodes(QStringLiteral("L001-M002"), 45002).size(), c.Tree ? 2 : 0);
        // Sorted first, because the check is about which nodes stand at the top and not about
        // their order. L001-M002 is the new one between two that were there before.
        QStringList tops = TopCodes(second);
        tops.sort();
        EXPECT_EQ(tops, QStringList({"L001-M001", "L001-M002", "L002-M001"}));
        Shot(main.get(),
             QString::fromLatin1(c.Tree ? "ProdLineViewer_attached_tree" : "ProdLineViewer_attached"));
        // The next case starts from the plant as it was.
        shelltest::ExecSqlite(
            db, QStringLiteral("DELETE FROM EI2EI WHERE e2e_esuID=45002 AND e2eID NOT IN ('%1')")
                    .arg(before.join(QStringLiteral("','"))));
        // The rows were deleted behind the viewer's back, so it has to read the structure again;
        // otherwise its tree would still hold the attached node in the next case.
        second->RefreshData(false);
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(TreeOperations, ADragFromATreeOfAnotherKindIsRefused) {
    kv::TfrmProdLineViewer* viewer = OpenMachineTree();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    DragModeOn(viewer);
    // A drag in the machinery tree first, so that its state holds keys.
    ASSERT_TRUE(Drag(viewer, QStringLiteral("L001-M001"), viewer, QString(), false));
    // A tree unrelated to the plant, with one column and one node. Its start handler allows the
    // drag, so a refusal can only come from the machinery tree.
    kv::TkvTreeList other;
    other.CreateColumn()->SetCaption(QStringLiteral("Group"));
    other.SetDragMode(kv::dmAutomatic);
    other.OnStartDrag = [](QObject*, QList<kv::TkvTreeListNode*>&, bool& AAllow) { AAllow = true; };
    kv::TkvTreeListNode* node = other.Add();
    node->SetValues(0, QStringLiteral("Spare parts"));
    other.show();
    std::unique_ptr<QMimeData> data(other.createDragData({node}));
    const int positions = Count(QStringLiteral("SELECT COUNT(*) FROM EI2EI"));
    // The drop is requested and not just the hover, so the checks after it cover the menu and the
    // rows too.
    EXPECT_FALSE(kvtest::DeliverDrag(*viewer->TreeList(), data.get(),
                                     Center(viewer, QStringLiteral("L001-M002")), true));
    // Empty space is the telling target. The machine dragged before would be accepted there, so a
    // viewer that used the keys kept from that drag would wrongly take this one; on L001-M002 a
    // machine is refused anyway.
    EXPECT_FALSE(kvtest::DeliverDrag(*viewer->TreeList(), data.get(), EmptySpace(viewer), true));
    EXPECT_FALSE(viewer->TreePopup()->isVisible());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM EI2EI")), positions);
}

} // namespace
