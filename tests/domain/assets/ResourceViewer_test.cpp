// The resource tree as a user meets it: opened from the Resources menu with its validity bar,
// called by a document's resource field (the type it may return, the stack it fills, the
// resource it opens on), and re-arranged by dragging where the structure's rules allow.
#include "tests/domain/assets/AssetsFixture.h"

#include "controls/tree/kvTreeList.h"
#include "controls/TreeDragSupport.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvProperties.h"
#include "domain/assets/kvMultiSelectionWindow.h"
#include "domain/assets/kvResourceEdit.h"
#include "domain/assets/kvResourceStack.h"
#include "domain/assets/kvResourceViewer.h"
#include "forms/registry/kvFormRegistry.h"
#include "forms/toolbar/kvToolBarProxy.h"
#include "platform/common/ScopeExit.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QStatusBar>
#include <QTableWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace assetstest;

namespace {

// Expected parent entity of a position that stands at the top of the tree. Such a position has no
// parent position but still names this entity, so a crew dropped onto empty space reads back as
// 'none/' followed by this key.
const char* const kRootEntity = "E68277CAD2BC47DEBF75ED65E2C7C73A";

// Opens the tree in two ways, from the menu and as a called picker, and checks it against the
// bar's actions, the prompts and the database. Find, Center and Click build on one another: a code
// leads to a node, the node to the middle of its row, and the row to a mouse click. The place
// where the tree was left and the window of picked people can outlast a single viewer, so TearDown
// clears both.
class ResourceViewer : public AssetsFixture {
protected:
    void TearDown() override {
        // The window is reached through a static call, not through a stack, so one left open would
        // still be there for the next test.
        if (kv::TkvMultiSelectionWindow* w = kv::TkvResourceStack::Window()) w->CloseSilently();
        // The tree reopens where it was left; blanking the entry keeps one test's last focus out
        // of the next.
        kv::Tools()->WriteIniValue(QStringLiteral("frmResource\\dtrMaster"), QStringLiteral("KeyValue"),
                                   QString(), QString());
        AssetsFixture::TearDown();
    }
    // Windows of other kinds are skipped and the last match wins, which in creation order is the
    // newest viewer. The result is nullptr when no viewer is open; tests use that to prove that a
    // viewer closed or refused to open.
    static kv::TfrmResourceViewer* Newest(QMdiArea* AArea) {
        kv::TfrmResourceViewer* viewer = nullptr;
        for (QMdiSubWindow* window : AArea->subWindowList(QMdiArea::CreationOrder))
            if (auto* tree = qobject_cast<kv::TfrmResourceViewer*>(window->widget())) viewer = tree;
        if (viewer) shelltest::ResizeWindow(viewer->parentWidget(), 760, 420);
        return viewer;
    }
    // The tree from its entry of the Resources menu, clicked.
    kv::TfrmResourceViewer* OpenFromMenu() {
        shelltest::ClickMenuPath(main->MainMenu(),
                                 {QStringLiteral("actModulesMenu"), QStringLiteral("actResourcesMenu"),
                                  QStringLiteral("actResourceTree")});
        QTest::qWait(20);
        return Newest(main->MdiArea());
    }
    // The button of AName on the viewer's tool bar, clicked once the bar offers it.
    static void ClickBarButton(kv::TfrmResourceViewer* AViewer, const char* AName) {
        QToolButton* button = nullptr;
        // Climbs from the viewer through its parents, since the bar may belong to a window around
        // it, and stops at the first level where the button turns up. The button is known by its
        // action's object name, for example tb_actReturnValue.
        for (QWidget* w = AViewer; w && !button; w = w->parentWidget())
            for (auto* bar : w->findChildren<QToolBar*>())
                for (QAction* a : bar->actions())
                    if (a->objectName() == QStringLiteral("tb_") + QLatin1String(AName))
                        button = qobject_cast<QToolButton*>(bar->widgetForAction(a));
        ASSERT_NE(button, nullptr) << AName;
        // The bar may catch up with the focused node a little later, and a click on a disabled
        // button would do nothing, so the button gets up to two seconds to be offered.
        ASSERT_TRUE(QTest::qWaitFor([button] { return button->isVisible() && button->isEnabled(); }, 2000))
            << AName << " is offered";
        QTest::mouseClick(button, Qt::LeftButton);
        QTest::qWait(20);
    }
    // As a document's resource field calls its picker.
    kv::TfrmResourceViewer* Call(kv::TkvParams* AParams) {
        // A reference to the registry's own creation info, not a copy, so that OpenForm runs with
        // the flag set.
        kv::TkvFormCreationInfo& creation = *kv::FormsSys()->GetCreationInfo();
        creation.InCall = true;
        {
            // Drops the flag at the end of the inner block, also if OpenForm throws. That is
            // before the wait below, so events handled there no longer run as part of a call.
            kvp::ScopeExit endCall([&] { creation.InCall = false; });
            kv::Forms()->OpenForm(QStringLiteral("vwResourceTree"), AParams);
        }
        QTest::qWait(20);
        return Newest(main->MdiArea());
    }
    // Hands out the action itself, so a test can read whether it is enabled or visible without
    // clicking it. It climbs like ClickBarButton and gives nullptr when no bar is found.
    static QAction* BarAction(kv::TfrmResourceViewer* AViewer, const char* AName) {
        kv::TkvToolBarProxy* bar = nullptr;
        for (QWidget* w = AViewer; w && !bar; w = w->parentWidget())
            bar = w->findChild<kv::TkvToolBarProxy*>();
        return bar ? bar->FindAction(QString::fromLatin1(AName), true) : nullptr;
    }
    static QString Code(kv::TfrmResourceViewer* AViewer, kv::TkvTreeListNode* ANode) {
        // The column map is keyed in lower case, so the field resCode is looked up as rescode. A
        // null node gives an empty string, so a missing focus shows up as a failed comparison and
        // not as a crash.
        const int column = AViewer->RootLevel()->ColumnMap.value(QStringLiteral("rescode"), -1);
        return ANode ? ANode->Values(column).toString() : QString();
    }
    // Top level only, in the order shown, so comparing with a list checks the order as well as the
    // content.
    static QStringList Tops(kv::TfrmResourceViewer* AViewer) {
        QStringList codes;
        for (int i = 0; i < AViewer->TreeList()->TopCount(); ++i)
            codes << Code(AViewer, AViewer->TreeList()->TopNode(i));
        return codes;
    }
    // Searches depth first and returns the first node with the code, or nullptr. Everything is
    // expanded beforehand, which also gives the found node a visible row for Center to measure.
    static kv::TkvTreeListNode* Find(kv::TfrmResourceViewer* AViewer, const QString& ACode) {
        kv::TkvTreeList* tree = AViewer->TreeList();
        tree->expandAll();
        // A std::function, because the lambda has to call itself. A null parent stands for the top
        // level, whose nodes come from TopNode instead of Items.
        std::function<kv::TkvTreeListNode*(kv::TkvTreeListNode*, int)> find =
            [&](kv::TkvTreeListNode* AParent, int ACount) -> kv::TkvTreeListNode* {
            for (int i = 0; i < ACount; ++i) {
                kv::TkvTreeListNode* node = AParent ? AParent->Items(i) : tree->TopNode(i);
                if (Code(AViewer, node) == ACode) return node;
                if (kv::TkvTreeListNode* below = find(node, node->Count())) return below;
            }
            return nullptr;
        };
        return find(nullptr, tree->TopCount());
    }
    // Needs a node whose parents are expanded, as Find leaves them; a row hidden in a collapsed
    // branch has no rectangle to click.
    static QPoint Center(kv::TfrmResourceViewer* AViewer, kv::TkvTreeListNode* ANode) {
        kv::TkvTreeList* tree = AViewer->TreeList();
        return tree->visualRect(tree->nodes()->indexOf(ANode, tree->treePosition())).center();
    }
    // Replaces the selection, or extends it when Ctrl is passed. It calls Find and therefore
    // expands the whole tree as a side effect.
    static void Click(kv::TfrmResourceViewer* AViewer, const QString& ACode,
                      Qt::KeyboardModifiers AKeys = Qt::NoModifier) {
        kv::TkvTreeListNode* node = Find(AViewer, ACode);
        ASSERT_NE(node, nullptr) << ACode.toStdString();
        QTest::mouseClick(AViewer->TreeList()->viewport(), Qt::LeftButton, AKeys, Center(AViewer, node));
        QTest::qWait(10);
    }
    static void Exec(const QString& ASql) {
        // ASSERT leaves this helper and not the test: after a failed statement the test is marked
        // as failed but runs on.
        ASSERT_TRUE(kv::DB()->ExecSQL(ASql, true, false)) << ASql.toStdString();
    }
    QString ResourceOf(const char* ACode) {
        return Value(
            QStringLiteral("SELECT resId FROM Resources WHERE resCode='%1'").arg(QLatin1String(ACode)));
    }
    // The key of the place in structure 46001, as opposed to the resource's own key. It counts on
    // a resource standing in that structure once.
    QString PositionOf(const char* ACode) {
        return Value(QStringLiteral("SELECT e2eID FROM EI2EI WHERE e2e_esuID=46001 AND e2e_eitID='%1'")
                         .arg(ResourceOf(ACode)));
    }
};

TEST_F(ResourceViewer, TheValidityBarChoosesThePositionsShown) {
    // A third crew that stood in the tree only in 2004.
    Exec(QStringLiteral("INSERT INTO EntityItem (eitID,eit_entID) VALUES ('%1',460)")
             .arg(QStringLiteral("C3000000000000000000000000000001")));
    Exec(QStringLiteral("INSERT INTO Resources (resId,res_rcId,resCode) VALUES "
                        "('C3000000000000000000000000000001',1,'CREW3')"));
    Exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortcut,"
                        "lntShortText) VALUES (123,1033,'C3000000000000000000000000000001',"
                        "'CREW3','Crew 3')"));
    // Valid from 2004-01-01 to 2004-12-31 and without a parent, so it appears as a top node
    // whenever the chosen day falls in that year.
    Exec(QStringLiteral("INSERT INTO EI2EI (e2eID,e2e_eitID,e2e_esuID,e2eFrom,e2eTo,e2eRowNo) "
                        "VALUES ('C3000000000000000000000000000002','C3000000000000000000000000"
                        "000001',46001,'2004-01-01 00:00:00.000','2004-12-31 "
                        "00:00:00.000',3)"));
    kv::TfrmResourceViewer* viewer = OpenFromMenu();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    // The tree opens with the box ticked and on today's date, which lies after 2004, so the third
    // crew is missing from the start.
    EXPECT_TRUE(viewer->UseValidityDate()->isChecked());
    EXPECT_EQ(viewer->ValidityDateEdit()->date(), QDate::currentDate());
    EXPECT_EQ(Tops(viewer), QStringList({"CREW1", "CREW2"}));
    Shot(main.get(), QStringLiteral("TfrmResourceViewer_with_validity_date"));

    // Cleared: every validity; the day no longer counts until the box is ticked again.
    QTest::mouseClick(viewer->UseValidityDate(), Qt::LeftButton);
    EXPECT_EQ(Tops(viewer), QStringList({"CREW1", "CREW2", "CREW3"}));
    QVariant macro;
    // The macro carries the validity condition for the tree's statement; with the box cleared it
    // must be answered, but with empty text.
    ASSERT_TRUE(viewer->GetParamValue(QStringLiteral(":PlatnostSQL"), macro));
    EXPECT_TRUE(macro.toString().isEmpty());
    Shot(main.get(), QStringLiteral("TfrmResourceViewer_without_validity_date"));
    viewer->ValidityDateEdit()->setFocus();
    // A day on which the third crew no longer stood: if the date still counted, the crew would
    // vanish here. All three staying proves that it is ignored.
    viewer->ValidityDateEdit()->setDate(QDate(2005, 6, 1));
    EXPECT_EQ(Tops(viewer), QStringList({"CREW1", "CREW2", "CREW3"}));

    // Ticked again: the day typed in shows what stood then.
    QTest::mouseClick(viewer->UseValidityDate(), Qt::LeftButton);
    // Ticking applies the day set while the box was clear: 2005-06-01 is past the end of 2004, so
    // the third crew goes. With the box ticked, changing the day to 2004-06-01 brings it back at
    // once.
    EXPECT_EQ(Tops(viewer), QStringList({"CREW1", "CREW2"}));
    viewer->ValidityDateEdit()->setDate(QDate(2004, 6, 1));
    EXPECT_EQ(Tops(viewer), QStringList({"CREW1", "CREW2", "CREW3"}));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(ResourceViewer, ACallerGetsOnlyTheResourceTypeItAsksFor) {
    // One row per call: the type asked for, the node clicked and whether the return command must
    // then be enabled. An invalid QVariant asks for no particular type.
    struct Case {
        const char* What;
        QVariant Type;
        const char* Node;
        bool Enabled;
    };
    const Case cases[] = {
        {"a person where people are asked for", 2, "CREW1-P2", true},
        {"a crew where people are asked for", 2, "CREW2", false},
        {"a crew where crews are asked for, children and all", 1, "CREW1", true},
        {"a person where crews are asked for", 1, "CREW2-P1", false},
        {"a crew where any type goes", QVariant(), "CREW2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        kv::TkvParams params;
        params.SetValue(QStringLiteral("ReturnResType"), c.Type);
        kv::TfrmResourceViewer* viewer = Call(&params);
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        Click(viewer, QString::fromLatin1(c.Node));
        // Brings the bar up to date with the click, so the state read below is not left over from
        // the node focused on opening.
        viewer->UpdateToolBarState();
        QAction* single = BarAction(viewer, "actReturnValue");
        ASSERT_NE(single, nullptr);
        EXPECT_EQ(single->isEnabled(), c.Enabled);
        QAction* several = BarAction(viewer, "actReturnValues");
        ASSERT_NE(several, nullptr);
        EXPECT_FALSE(several->isVisible()) << "no stack was given";
        // Closed before the next case, so that Newest cannot hand back a viewer opened with the
        // previous type.
        viewer->parentWidget()->close();
        QApplication::processEvents();
    }
}

TEST_F(ResourceViewer, SelectedPeopleFillTheCallersStack) {
    // Two owners, as if two documents each had a list. Declared before the stacks, they are
    // destroyed after them.
    QObject documents, otherDocuments;
    kv::TkvResourceStack stack(&documents), other(&otherDocuments);
    kv::TkvParams params;
    // Passed as an object, so the viewer adds to this very stack. Its presence is also what makes
    // actReturnValues visible; the type test, which gives no stack, expects that command hidden.
    params.SetObject(QStringLiteral("ResourceStack"), &stack);
    params.SetValue(QStringLiteral("ReturnResType"), 2);
    kv::TfrmResourceViewer* viewer = Call(&params);
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    QAction* several = BarAction(viewer, "actReturnValues");
    ASSERT_NE(several, nullptr);
    EXPECT_TRUE(several->isVisible());

    // Three people of the first crew; a crew joins no selection of people.
    Click(viewer, QStringLiteral("CREW1-P1"));
    Click(viewer, QStringLiteral("CREW2"), Qt::ControlModifier);
    // Still 1: the Ctrl-click on the crew was refused, and it did not drop the person selected
    // before it either.
    EXPECT_EQ(viewer->TreeList()->SelectedNodes().size(), 1);
    Click(viewer, QStringLiteral("CREW1-P2"), Qt::ControlModifier);
    Click(viewer, QStringLiteral("CREW1-P3"), Qt::ControlModifier);
    EXPECT_EQ(viewer->TreeList()->SelectedNodes().size(), 3);
    shelltest::ClickCommand(viewer, QStringLiteral("actReturnValues"));
    QApplication::processEvents();
    ASSERT_EQ(stack.Count(), 3);
    shelltest::ClickCommand(viewer, QStringLiteral("actReturnValues")); // listed ones are only focused
    EXPECT_EQ(stack.Count(), 3);
    EXPECT_EQ(viewer->parentWidget()->isVisible(), true) << "the viewer stays open for more picks";
    kv::TkvMultiSelectionWindow* window = kv::TkvResourceStack::Window();
    ASSERT_NE(window, nullptr);
    // The row shows the short path, the crew's code and the person's code joined by a backslash.
    EXPECT_EQ(window->Grid()->item(0, 0)->text(), QStringLiteral("CREW1\\CREW1-P1"));
    EXPECT_EQ(window->Footer(), nullptr);
    // A click on a row: the status bar shows its short path, with the long one as the hint; no
    // row is drawn bold.
    QTableWidget* grid = window->Grid();
    // Row 1 is the second person listed, since the rows follow the order in which people were
    // selected.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      grid->visualRect(grid->model()->index(1, 0)).center());
    EXPECT_EQ(window->StatusBar()->currentMessage(), QStringLiteral("CREW1\\CREW1-P2"));
    EXPECT_EQ(window->StatusBar()->toolTip(),
              Value(QStringLiteral("SELECT dbo.GetResPathPri('%1',1033,2)").arg(ResourceOf("CREW1-P2"))));
    // Guards the comparison above, which would also hold if the database and the hint were both
    // empty.
    EXPECT_FALSE(window->StatusBar()->toolTip().isEmpty());
    for (int row = 0; row < grid->rowCount(); ++row)
        EXPECT_FALSE(grid->item(row, 0)->font().bold()) << row;
    EXPECT_EQ(other.Count(), 0) << "another list's stack sees nothing while this one is listed";
    // The window lists the first stack, so adding to the other one must leave its count at 3.
    other.Add(ResourceOf("CREW2-P1"));
    EXPECT_EQ(window->Count(), 3);
    shelltest::Screenshot(window, QStringLiteral("TkvResourceStack_three_people"));

    // The focused person returned: added to the stack, and the viewer closes.
    Click(viewer, QStringLiteral("CREW2-P2"));
    ClickBarButton(viewer, "actReturnValue");
    // The single return works with a stack too: the person comes fourth, at index 3, after the
    // three already listed.
    ASSERT_EQ(stack.Count(), 4);
    EXPECT_EQ(qobject_cast<kv::TkvResourceStackItem*>(stack.Item(3))->ResId.toString(),
              ResourceOf("CREW2-P2"));
    // No viewer left: returning one person closes it, while returning several kept it open.
    EXPECT_EQ(Newest(main->MdiArea()), nullptr);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// Called to fill a stack, the tree hands people back only while no edit is open: the commands
// follow the edit sheet at each update of the bar, not only when another node is focused.
TEST_F(ResourceViewer, NothingIsHandedBackWhileAnEditIsOpen) {
    QObject documents;
    kv::TkvResourceStack stack(&documents);
    kv::TkvParams params;
    params.SetObject(QStringLiteral("ResourceStack"), &stack);
    params.SetValue(QStringLiteral("ReturnResType"), 2);
    kv::TfrmResourceViewer* viewer = Call(&params);
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    QAction* several = BarAction(viewer, "actReturnValues");
    ASSERT_NE(several, nullptr);
    Click(viewer, QStringLiteral("CREW1-P2"));
    // A baseline: the command must be enabled first, or finding it disabled later would prove
    // nothing about the edit.
    ASSERT_TRUE(QTest::qWaitFor([several] { return several->isEnabled(); }, 2000));

    // The person opened on the edit sheet with a double-click and a new name typed.
    kv::TkvTreeList* tree = viewer->TreeList();
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, Center(viewer, Find(viewer, "CREW1-P2")));
    QTest::qWait(20);
    auto* editor = viewer->findChild<kv::TfrmResourceEdit*>();
    ASSERT_TRUE(editor && editor->isVisible());
    // The field's editor is a wrapper whose line edit sits inside it, hence the second lookup.
    // Both steps tolerate null, so a missing editor fails the assertion below and does not crash.
    QWidget* name = editor->EditorOf(QStringLiteral("lntShortText"));
    QLineEdit* line = name ? name->findChild<QLineEdit*>() : nullptr;
    ASSERT_NE(line, nullptr);
    line->setFocus();
    // Typing alone opens the edit. No node is clicked and no update of the bar is forced
    // afterwards, so the command has to turn itself off.
    QTest::keyClicks(line, QStringLiteral(" junior"));
    EXPECT_TRUE(QTest::qWaitFor([several] { return !several->isEnabled(); }, 2000))
        << "several people handed back past an open edit";
    Shot(main.get(), QStringLiteral("TfrmResourceViewer_called_while_editing"));

    // Saved with the bar's button: the people may be handed back again.
    QToolButton* save = nullptr;
    for (auto* bar : viewer->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (a->objectName() == QStringLiteral("tb_actSave"))
                save = qobject_cast<QToolButton*>(bar->widgetForAction(a));
    ASSERT_NE(save, nullptr);
    // Save becomes available through the typed change, so the wait also confirms that the edit was
    // noticed.
    ASSERT_TRUE(QTest::qWaitFor([save] { return save->isEnabled(); }, 2000));
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([several] { return several->isEnabled(); }, 2000));
    // The commands were only switched off and on; nobody was handed back along the way.
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
    EXPECT_TRUE(prompts->texts.isEmpty()) << prompts->texts.join(u'|').toStdString();
}

TEST_F(ResourceViewer, OpensOnTheAskedResourceOrWhereItWasLeft) {
    // A resource with no row in EI2EI, so it exists but stands nowhere in the tree.
    Exec(QStringLiteral("INSERT INTO Resources (resId,res_rcId,resCode) VALUES "
                        "('A0000000000000000000000000000001',2,'LOOSE')"));
    kv::TfrmResourceViewer* first = OpenFromMenu();
    ASSERT_NE(first, nullptr);
    // Leaves the tree on this person before closing it; the last case below, which asks for no
    // resource, expects to open there.
    Click(first, QStringLiteral("CREW2-P3"));
    first->parentWidget()->close();
    QApplication::processEvents();
    struct Case {
        const char* What;
        QVariant Locate;
        const char* Focused;
    };
    // A resource that cannot be found in the tree falls back to the first top node, CREW1. The key
    // with a quote must be taken as a plain value: it matches nothing and, as checked at the end,
    // raises no message.
    const Case cases[] = {
        {"a person", ResourceOf("CREW1-P2"), "CREW1-P2"},
        {"a crew", ResourceOf("CREW2"), "CREW2"},
        {"a resource without a position", QStringLiteral("A0000000000000000000000000000001"), "CREW1"},
        {"a key with a quote", QStringLiteral("x' OR 1=1 --"), "CREW1"},
        {"none: where it was left", QVariant(), "CREW2-P3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        kv::TkvParams params;
        params.SetValue(QStringLiteral("LocateID"), c.Locate);
        kv::TfrmResourceViewer* viewer = Call(&params);
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        QApplication::processEvents();
        EXPECT_EQ(Code(viewer, viewer->TreeList()->FocusedNode()), QString::fromLatin1(c.Focused));
        // Closed without a click elsewhere: the next opening without a resource starts there too.
        if (c.Locate.isValid()) {
            // Without this click the tree would be left on CREW1 by the case before the last, and
            // the last one would open there instead of on CREW2-P3.
            Click(viewer, QStringLiteral("CREW2-P3"));
        }
        viewer->parentWidget()->close();
        QApplication::processEvents();
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// The rules the editor applies hold for a drop too: a resource goes where the structure takes its
// component and its rules allow it under the target; elsewhere the drop says why and moves nothing.
TEST_F(ResourceViewer, ADraggedResourceGoesOnlyWhereTheRulesAllow) {
    kv::TfrmResourceViewer* viewer = OpenFromMenu();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    // Dragging is off until this command switches it on; the assertion below makes sure that it
    // took effect.
    shelltest::ClickCommand(viewer, QStringLiteral("actDragAndDropState"));
    ASSERT_EQ(viewer->TreeList()->DragMode(), kv::dmAutomatic);
    // Moved: the drop is taken and a menu offers the move. Told: the drop is taken, but a message
    // explains why nothing moves. NotAccepted: the tree turns the drag away without a message.
    enum Outcome { Moved, Told, NotAccepted };
    struct Case {
        const char* What;
        const char* Setup; // a statement run first; nullptr: none
        const char* Dragged;
        const char* Target; // empty: empty space
        Outcome Result;
        const char* Message;
    };
    // The cases share one viewer and one database, so their order counts. After the first,
    // CREW1-P1 stands under CREW2, while CREW1-P2 still belongs to CREW1 because its own drop was
    // refused. The last case deletes a rule of the structure and would change the outcome of any
    // case placed after it.
    const Case cases[] = {
        {"a person onto another crew", nullptr, "CREW1-P1", "CREW2", Moved, nullptr},
        {"a person onto a person", nullptr, "CREW1-P2", "CREW2-P1", Told,
         "'Technician 1.2' may not stand under 'Technician 2.1' in the resource tree."},
        {"a person onto empty space", nullptr, "CREW1-P3", "", Told,
         "'Technician 1.3' may not stand at the top of the resource tree."},
        {"a crew onto a crew", nullptr, "CREW2", "CREW1", Told,
         "'Crew 2' may not stand under 'Crew 1' in the resource tree."},
        {"a crew onto one of its people", nullptr, "CREW1", "CREW1-P2", NotAccepted, nullptr},
        {"a crew onto empty space", nullptr, "CREW1", "", Moved, nullptr},
        {"a person onto a crew once the structure no longer takes people",
         "DELETE FROM ResComponent2ResStructure WHERE rc2rs_rsId=46001 AND rc2rs_rcId=2", "CREW2-P2", "CREW1",
         Told, "'Technician 2.2' may not stand under 'Crew 1' in the resource tree."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        if (c.Setup) Exec(QString::fromLatin1(c.Setup));
        prompts->texts.clear();
        const QString dragged = QString::fromLatin1(c.Dragged), target = QString::fromLatin1(c.Target);
        // Read before the drop: a move changes the parent stored in the position's row and keeps
        // its key, so the same row can be read again afterwards.
        const QString position = PositionOf(c.Dragged);
        // COALESCE turns a missing parent into the word 'none', so positions at the top can be
        // compared as text like the others.
        const QString before =
            Value(QStringLiteral("SELECT COALESCE(e2eParent_e2eID,'none') FROM EI2EI WHERE e2eID='%1'")
                      .arg(position));
        kv::TkvTreeList* tree = viewer->TreeList();
        kv::TkvTreeListNode* node = Find(viewer, dragged);
        ASSERT_NE(node, nullptr);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Center(viewer, node));
        ASSERT_TRUE(tree->beginDrag());
        // The test owns the drag data and keeps it alive until the drop has been delivered and its
        // outcome checked.
        std::unique_ptr<QMimeData> data(tree->createDragData({node}));
        kv::TkvTreeListNode* onto = target.isEmpty() ? nullptr : Find(viewer, target);
        // For empty space the point lies 10 pixels above the lower edge. It works as long as the
        // rows end above it, so a smaller window or many more nodes would put it on a row.
        const QPoint at = onto ? Center(viewer, onto) : QPoint(40, tree->viewport()->height() - 10);
        EXPECT_EQ(kvtest::DeliverDrag(*tree, data.get(), at, c.Result != NotAccepted),
                  c.Result != NotAccepted);
        QMenu* menu = viewer->TreePopup();
        if (c.Result == Moved) {
            // The drop itself moves nothing: the move happens once its entry in the menu is
            // clicked.
            ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(viewer->MoveItem()).center());
            QTest::qWait(20);
        } else {
            QTest::qWait(20);
            EXPECT_FALSE(menu->isVisible()) << "nothing to choose";
        }
        // Compares whole lists, so a second message fails the case just as a missing one does.
        EXPECT_EQ(prompts->texts, c.Message ? QStringList{QString::fromUtf8(c.Message)} : QStringList());
        // Reads both halves of the parent, position and entity, since a move has to change them
        // together. CREW1-P1 dropped on CREW2 must give CREW2's position key, a slash and CREW2's
        // resource key.
        const QString parent = Value(
            QStringLiteral("SELECT COALESCE(e2eParent_e2eID,'none') + '/' + COALESCE(e2eParent_eitID,'none') "
                           "FROM EI2EI WHERE e2eID='%1'")
                .arg(position));
        // For a refused drop the parent position must be the one read before. The slash ends the
        // compared part, so a longer key that merely begins the same does not pass.
        if (c.Result != Moved)
            EXPECT_TRUE(parent.startsWith(before + u'/')) << parent.toStdString();
        else if (target.isEmpty())
            EXPECT_EQ(parent, QStringLiteral("none/") + QLatin1String(kRootEntity));
        else
            EXPECT_EQ(parent, PositionOf(c.Target) + u'/' + ResourceOf(c.Target));
    }
    Shot(main.get(), QStringLiteral("TfrmResourceViewer_after_drops"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// Several people dropped together go in one go, or none of them.
TEST_F(ResourceViewer, PeopleDroppedTogetherMoveAllOrNone) {
    kv::TfrmResourceViewer* viewer = OpenFromMenu();
    ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
    shelltest::ClickCommand(viewer, QStringLiteral("actDragAndDropState"));
    ASSERT_EQ(viewer->TreeList()->DragMode(), kv::dmAutomatic);
    struct Case {
        const char* What;
        const char* Target;
        bool Moved;
    };
    // The refused drop comes first, so both people still stand under CREW1 when the second case
    // moves them.
    const Case cases[] = {
        {"onto a person, who takes nobody", "CREW2-P1", false},
        {"onto the second crew", "CREW2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        prompts->texts.clear();
        kv::TkvTreeList* tree = viewer->TreeList();
        Click(viewer, QStringLiteral("CREW1-P1"));
        Click(viewer, QStringLiteral("CREW1-P2"), Qt::ControlModifier);
        ASSERT_EQ(tree->SelectedNodes().size(), 2);
        ASSERT_TRUE(tree->beginDrag());
        // createDragData takes nodes of the base type, and a list of derived pointers does not
        // convert by itself, so they are copied one by one.
        QList<kvgrid::TreeNode*> nodes;
        for (kv::TkvTreeListNode* node : tree->SelectedNodes())
            nodes << node;
        std::unique_ptr<QMimeData> data(tree->createDragData(nodes));
        EXPECT_TRUE(kvtest::DeliverDrag(*tree, data.get(), Center(viewer, Find(viewer, c.Target)), true));
        QMenu* menu = viewer->TreePopup();
        if (c.Moved) {
            ASSERT_TRUE(QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000));
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(viewer->MoveItem()).center());
            QTest::qWait(20);
        }
        // One message for the whole drop, not one for each of the two people.
        EXPECT_EQ(prompts->texts.size(), c.Moved ? 0 : 1) << prompts->texts.join(u'|').toStdString();
        // Both people must have the same parent afterwards, CREW1 after the refusal and CREW2
        // after the move; if one of them had gone alone, one of the comparisons would fail.
        const QString crew = ResourceOf(c.Moved ? "CREW2" : "CREW1");
        for (const char* person : {"CREW1-P1", "CREW1-P2"})
            EXPECT_EQ(Value(QStringLiteral("SELECT e2eParent_eitID FROM EI2EI WHERE e2eID='%1'")
                                .arg(PositionOf(person))),
                      crew)
                << person;
    }
    Shot(main.get(), QStringLiteral("TfrmResourceViewer_two_people_moved"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace

namespace {

// A tree statement that does not return the resource type cannot gate what is handed back: the
// viewer refuses to open and names the column.
TEST_F(ResourceViewer, ATreeStatementWithoutTheResourceTypeDoesNotOpenAndNamesIt) {
    // Takes the column out of the stored statement before the tree is opened, since the viewer has
    // to meet the changed text.
    Exec(QStringLiteral("UPDATE _SqlCommands SET sqcCommand=REPLACE(sqcCommand,'RC.rc_rsdtId,','') WHERE "
                        "sqcID='2E50000000000000000000000000C001'"));
    // REPLACE succeeds even when it finds nothing to replace, so this makes sure that the column
    // is really gone; otherwise the tree would open normally and the test would fail for the wrong
    // reason.
    ASSERT_EQ(Value(QStringLiteral(
                  "SELECT COUNT(*) FROM _SqlCommands WHERE sqcID='2E50000000000000000000000000C001' "
                  "AND sqcCommand LIKE '%rc_rsdtId%'")),
              QStringLiteral("0"));
    // The menu entry is clicked as usual, but no viewer may be left among the windows.
    EXPECT_EQ(OpenFromMenu(), nullptr);
    // Exactly one prompt, compared to the letter, including the line break after the column's
    // name.
    EXPECT_EQ(prompts->texts,
              QStringList{QStringLiteral("Main grid query have to contain these fields:\r\nrc_rsdtId\r\n")});
}

} // namespace
