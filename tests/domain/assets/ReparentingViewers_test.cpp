// The group, partner and location trees as a user re-arranges them: drag mode switched on by its
// tool-bar command, a node dragged onto another node or onto empty space, "Move..." chosen in the
// drop menu; the parent column follows, a node never goes below itself, and the tree shows the
// node under its new parent. Called by a form, each hands back only a node without children.
#include "tests/domain/assets/AssetsFixture.h"

#include "controls/tree/kvTreeList.h"
#include "controls/TreeDragSupport.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvProperties.h"
#include "domain/assets/kvBaseDnDViewer.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/registry/kvFormRegistry.h"
#include "platform/common/ScopeExit.h"
#include "tests/domain/assets/TreeNodes.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

using namespace assetstest;

namespace {

struct TreeKind {
    const char* Form;
    const char* Menu;        // its main-menu entry
    const char* ReturnField; // what a caller receives
    const char* CodeColumn;  // shown code of a node
    const char* Table;
    const char* Key;
    const char* Parent;
    const char* KeyOfCode; // a statement giving the key of the code %1
};

const TreeKind kGroups{"vwCatGroups",
                       "actCatGroups",
                       "catgId",
                       "catgCode",
                       "CatGroup",
                       "catgId",
                       "catgParent_catgId",
                       "SELECT lntObjectID FROM _LangText WHERE lnt_obtID=108 AND lntShortcut='%1'"};
const TreeKind kPartners{"vwSubjectsTree",  "actSubjectsTree",
                         "subId",           "subShortName",
                         "Subjects",        "subId",
                         "subParent_subId", "SELECT subId FROM Subjects WHERE subShortName='%1'"};
const TreeKind kLocations{"vwCatLocations",
                          "actCatLocations",
                          "catlId",
                          "catlUserCode",
                          "CatLocation",
                          "catlId",
                          "catlParent_catlId",
                          "SELECT catlId FROM CatLocation WHERE catlUserCode='%1'"};

// A form that calls a tree to pick a node and keeps what comes back.
class TreeCaller : public kv::TkvMDIForm {
public:
    QStringList Returned;
    bool ReturnValue(kv::IkvAbstractData* ASource, const QString& AFieldName, bool) override {
        Returned << ASource->GetFieldValue(AFieldName).toString();
        return true;
    }
};

class ReparentingViewers : public AssetsFixture {
protected:
    // AKind's tree called by ACaller, as the form-call service opens it.
    kv::TfrmBaseDnDViewer* Call(const TreeKind& AKind, TreeCaller* ACaller) {
        kv::TkvFormCreationInfo& creation = *kv::FormsSys()->GetCreationInfo();
        creation.InCall = true;
        creation.Caller = ACaller;
        creation.FieldName = QString::fromLatin1(AKind.ReturnField);
        {
            kvp::ScopeExit endCall([&] {
                creation.InCall = false;
                creation.Caller = nullptr;
                creation.FieldName.clear();
            });
            kv::TkvParams params;
            kv::Forms()->OpenForm(QString::fromLatin1(AKind.Form), &params);
        }
        QTest::qWait(20);
        kv::TfrmBaseDnDViewer* viewer = OpenOne(AKind);
        if (!viewer) return nullptr;
        shelltest::ResizeWindow(viewer->parentWidget(), 1000, 420); // wide enough for the whole tool bar
        viewer->TreeList()->expandAll();
        return viewer;
    }
    static QToolButton* ReturnButton(QWidget* AForm) {
        for (auto* bar : AForm->findChildren<QToolBar*>())
            for (QAction* a : bar->actions())
                if (a->objectName() == QStringLiteral("tb_actReturnValue"))
                    return qobject_cast<QToolButton*>(bar->widgetForAction(a));
        return nullptr;
    }
    // The open window of AKind's form (a new instance carries a number after its name).
    kv::TfrmBaseDnDViewer* OpenOne(const TreeKind& AKind) {
        for (QMdiSubWindow* window : main->MdiArea()->subWindowList())
            if (auto* viewer = qobject_cast<kv::TfrmBaseDnDViewer*>(window->widget()))
                if (viewer->objectName().startsWith(QLatin1String(AKind.Form))) return viewer;
        return nullptr;
    }
    // The viewer of AKind: opened (drag mode on) the first time, the open one afterwards.
    kv::TfrmBaseDnDViewer* Open(const TreeKind& AKind) {
        if (kv::TfrmBaseDnDViewer* open = OpenOne(AKind)) {
            open->parentWidget()->raise();
            open->TreeList()->expandAll();
            return open;
        }
        shelltest::ClickMainMenuEntry(main->MainMenu(), QString::fromLatin1(AKind.Menu));
        if (HasFatalFailure()) return nullptr;
        QTest::qWait(20);
        kv::TfrmBaseDnDViewer* viewer = OpenOne(AKind);
        if (!viewer) return nullptr;
        shelltest::ResizeWindow(viewer->parentWidget(), 1000, 420); // wide enough for the whole tool bar
        viewer->TreeList()->expandAll();
        shelltest::ClickCommand(viewer, QStringLiteral("actDragAndDropState"));
        EXPECT_EQ(viewer->TreeList()->DragMode(), kv::dmAutomatic);
        return viewer;
    }
    kv::TkvTreeListNode* Find(kv::TfrmBaseDnDViewer* AViewer, const TreeKind& AKind, const QString& ACode) {
        return treenodes::NodeWithField(AViewer, QString::fromLatin1(AKind.CodeColumn), ACode);
    }
    QPoint Center(kv::TfrmBaseDnDViewer* AViewer, kv::TkvTreeListNode* ANode) {
        kv::TkvTreeList* tree = AViewer->TreeList();
        return tree->visualRect(tree->nodes()->indexOf(ANode, tree->treePosition())).center();
    }
    // Clicks ADragged, drags it over ATarget (empty: empty space); true when accepted there. With
    // "Move..." chosen when ADrop.
    bool Drag(kv::TfrmBaseDnDViewer* AViewer, const TreeKind& AKind, const QString& ADragged,
              const QString& ATarget, bool ADrop) {
        kv::TkvTreeList* tree = AViewer->TreeList();
        kv::TkvTreeListNode* node = Find(AViewer, AKind, ADragged);
        if (!node) return false;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Center(AViewer, node));
        if (!tree->beginDrag()) return false;
        std::unique_ptr<QMimeData> data(tree->createDragData({node}));
        kv::TkvTreeListNode* target = ATarget.isEmpty() ? nullptr : Find(AViewer, AKind, ATarget);
        const QPoint at = target ? Center(AViewer, target) : QPoint(40, tree->viewport()->height() - 10);
        if (!kvtest::DeliverDrag(*tree, data.get(), at, ADrop)) return false;
        if (!ADrop) return true;
        QMenu* menu = AViewer->TreePopup();
        if (!QTest::qWaitFor([menu] { return menu->isVisible(); }, 2000)) return false;
        QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(AViewer->MoveItem()).center());
        QTest::qWait(20);
        return true;
    }
    QString KeyOf(const TreeKind& AKind, const QString& ACode) {
        return Value(QString::fromLatin1(AKind.KeyOfCode).arg(ACode));
    }
    QString ParentOf(const TreeKind& AKind, const QString& ACode) {
        return Value(QStringLiteral("SELECT COALESCE(%1,'none') FROM %2 WHERE %3='%4'")
                         .arg(QLatin1String(AKind.Parent), QLatin1String(AKind.Table),
                              QLatin1String(AKind.Key), KeyOf(AKind, ACode)));
    }
};

TEST_F(ReparentingViewers, ADroppedNodeGoesUnderItsTargetOrToTheTop) {
    struct Case {
        const char* What;
        const TreeKind* Kind;
        const char* Dragged;
        const char* Target; // empty: empty space, the top
        bool Accepted;
        const char* Shot; // nullptr: none
    };
    const Case cases[] = {
        {"a sub-group onto another group", &kGroups, "G1.1", "G2", true, "CatGroupViewer_moved"},
        {"a group onto its own sub-group", &kGroups, "G2", "G1.1", false, nullptr},
        {"a group onto itself", &kGroups, "G3", "G3", false, nullptr},
        {"a sub-group onto empty space", &kGroups, "G1.2", "", true, nullptr},
        {"a partner onto another", &kPartners, "P2", "P1", true, "SubjectsTreeViewer_moved"},
        {"a partner onto the one below it", &kPartners, "P1", "P2", false, nullptr},
        {"a shelf onto the other store", &kLocations, "S1-1", "S2", true, "CatLocationsViewer_moved"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        kv::TfrmBaseDnDViewer* viewer = Open(*c.Kind);
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        const QString dragged = QString::fromLatin1(c.Dragged), target = QString::fromLatin1(c.Target);
        const QString before = ParentOf(*c.Kind, dragged);
        EXPECT_EQ(Drag(viewer, *c.Kind, dragged, target, c.Accepted), c.Accepted);
        EXPECT_EQ(ParentOf(*c.Kind, dragged), !c.Accepted        ? before
                                              : target.isEmpty() ? QStringLiteral("none")
                                                                 : KeyOf(*c.Kind, target));
        if (c.Accepted) {
            // The tree shows the node where it went, focused.
            kv::TkvTreeListNode* node = Find(viewer, *c.Kind, dragged);
            ASSERT_NE(node, nullptr);
            EXPECT_TRUE(node->Focused());
            EXPECT_EQ(node->Parent() ? Find(viewer, *c.Kind, target) : nullptr, node->Parent());
        }
        if (c.Shot) Shot(viewer, QString::fromLatin1(c.Shot));
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

// A group, partner or location with children cannot be picked: the return button is off on it
// and a click on it hands nothing back; a node without children goes back and the tree closes.
TEST_F(ReparentingViewers, ACallerTakesOnlyANodeWithoutChildren) {
    struct Case {
        const TreeKind* Kind;
        const char* Parent; // a node with children
        const char* Leaf;
        const char* Shot;
    };
    const Case cases[] = {
        {&kGroups, "G2", "G2.1", "CatGroupViewer_called_parent"},
        {&kPartners, "P1", "P2", "SubjectsTreeViewer_called_parent"},
        {&kLocations, "S1", "S1-1", "CatLocationsViewer_called_parent"},
    };
    // The demo's partners are flat: the second goes under the first.
    shelltest::ExecSqlite(db,
                          QStringLiteral("UPDATE Subjects SET subParent_subId=(SELECT subId FROM Subjects "
                                         "WHERE subShortName='P1') WHERE subShortName='P2'"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Kind->Form);
        TreeCaller caller;
        kv::TfrmBaseDnDViewer* viewer = Call(*c.Kind, &caller);
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        QPointer<QWidget> window = viewer->parentWidget();
        kv::TkvTreeList* tree = viewer->TreeList();
        QToolButton* button = ReturnButton(viewer);
        ASSERT_NE(button, nullptr);
        struct Step {
            const char* Code;
            bool Returns;
        };
        for (const Step& step : {Step{c.Parent, false}, Step{c.Leaf, true}}) {
            SCOPED_TRACE(step.Code);
            kv::TkvTreeListNode* node = Find(viewer, *c.Kind, QString::fromLatin1(step.Code));
            ASSERT_NE(node, nullptr);
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Center(viewer, node));
            QTest::qWait(250); // the bar follows the focused row on its timer
            EXPECT_TRUE(button->isVisible());
            EXPECT_EQ(button->isEnabled(), step.Returns);
            if (!step.Returns) Shot(viewer, QString::fromLatin1(c.Shot));
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::qWait(20);
            if (!step.Returns) {
                // The command itself refuses too, whatever reaches it.
                viewer->ReturnValueToCaller();
                QTest::qWait(20);
                EXPECT_TRUE(caller.Returned.isEmpty());
                EXPECT_TRUE(window && window->isVisible()) << "the called tree stays open";
            }
        }
        EXPECT_EQ(caller.Returned, QStringList{KeyOf(*c.Kind, QString::fromLatin1(c.Leaf))});
        EXPECT_FALSE(window && window->isVisible()) << "the tree closes once it has handed the node back";
    }
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

} // namespace
