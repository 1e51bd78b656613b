/*
 * Drives the machinery tree with real mouse and key events and reads the outcome back from the
 * widgets and the database. An item code is the common handle: SQL turns it into a node or
 * position key, and a walk through the tree's nodes turns it into something to click. A viewer has
 * to be open first, then a node is clicked, and only then are the bar's commands asked about or
 * clicked, since they follow the focused record. The short waits between these steps let the event
 * loop deliver that change.
 */
#include "tests/domain/assets/ProdLineCommandsFixture.h"

#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "domain/assets/kvMultiSelectionWindow.h"
#include "domain/assets/kvProdLineStack.h"
#include "domain/assets/kvProdLineViewer.h"
#include "forms/registry/kvFormRegistry.h"
#include "forms/toolbar/kvToolBarProxy.h"
#include "platform/common/ScopeExit.h"
#include "platform/grid/TreeNodeModel.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

namespace assetstest {

// The value is turned into text at once, while ASource is at hand, so a test can compare it after
// the tree has closed.
bool PickerCaller::ReturnValue(kv::IkvAbstractData* ASource, const QString& AFieldName, bool) {
    Returned << AFieldName + QLatin1Char('=') + ASource->GetFieldValue(AFieldName).toString();
    return true;
}

void ProdLineCommandsFixture::TearDown() {
    // The link window is reached through a static call and belongs to no single test, so one left
    // open is closed before the base fixture tears down.
    if (kv::TkvMultiSelectionWindow* window = kv::TkvProdLineStack::Window()) window->CloseSilently();
    QApplication::processEvents();
    AssetsFixture::TearDown();
}

QString ProdLineCommandsFixture::NodeOf(const QString& ACode) {
    return Value(QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode='%1'").arg(ACode));
}

QString ProdLineCommandsFixture::PositionOf(const QString& ACode) {
    // Uses the same structure number as PrimaryTreeDrop, so the keys found here fit such a drop.
    return Value(QStringLiteral("SELECT e2eID FROM EI2EI WHERE e2e_esuID=45001 AND e2e_eitID='%1'")
                     .arg(NodeOf(ACode)));
}

kv::TfrmProdLineViewer* ProdLineCommandsFixture::CallPicker(PickerCaller* ACaller, kv::TkvParams* AParams) {
    // As the form-call service opens a called form for a caller that takes values back.
    kv::TkvFormCreationInfo& creation = *kv::FormsSys()->GetCreationInfo();
    creation.InCall = true;
    creation.Caller = ACaller;
    creation.FieldName = QStringLiteral("wor_cirId");
    {
        // The creation record is shared, so the call's marks must be gone before another form
        // opens. The block ends ahead of the wait below, whose events could open one.
        kvp::ScopeExit endCall([&] {
            creation.InCall = false;
            creation.Caller = nullptr;
            creation.FieldName.clear();
        });
        kv::Forms()->OpenForm(QStringLiteral("vwMachineTree"), AParams);
    }
    QTest::qWait(20);
    kv::TfrmProdLineViewer* viewer = nullptr;
    // The loop runs on after a hit, so with several trees open the one created last is returned.
    for (QMdiSubWindow* window : main->MdiArea()->subWindowList(QMdiArea::CreationOrder))
        if (auto* tree = qobject_cast<kv::TfrmProdLineViewer*>(window->widget())) viewer = tree;
    if (viewer) shelltest::ResizeWindow(viewer->parentWidget(), 900, 480);
    return viewer;
}

kv::TkvTreeListNode* ProdLineCommandsFixture::FindNode(kv::TfrmProdLineViewer* AViewer,
                                                       const QString& ACode) {
    kv::TkvTreeList* tree = AViewer->TreeList();
    const int column = AViewer->RootLevel()->ColumnMap.value(QStringLiteral("circode"), -1);
    // A null parent stands for the top level. The lambda calls itself, hence the std::function
    // with a name.
    std::function<kv::TkvTreeListNode*(kv::TkvTreeListNode*)> below =
        [&](kv::TkvTreeListNode* AParent) -> kv::TkvTreeListNode* {
        const int count = AParent ? AParent->Count() : tree->TopCount();
        for (int i = 0; i < count; ++i) {
            kv::TkvTreeListNode* node = AParent ? AParent->Items(i) : tree->TopNode(i);
            if (node->Values(column).toString() == ACode) return node;
            // Enters only branches that can hold the code: L001-M001-C01 leads into L001-M001 but
            // not into L001-M002. The added dash keeps a code from matching a longer sibling.
            if (ACode.startsWith(node->Values(column).toString() + QLatin1Char('-')))
                if (kv::TkvTreeListNode* found = below(node)) return found;
        }
        return nullptr;
    };
    return below(nullptr);
}

void ProdLineCommandsFixture::ClickNode(kv::TfrmProdLineViewer* AViewer, const QString& ACode,
                                        Qt::KeyboardModifiers AModifiers) {
    kv::TkvTreeList* tree = AViewer->TreeList();
    // The parents first: each is clicked and opened with the right arrow, as a user does.
    const int dash = ACode.lastIndexOf(QLatin1Char('-'));
    if (dash > 0 && !FindNode(AViewer, ACode)) {
        const QString parent = ACode.left(dash);
        // The parent is clicked without AModifiers, which replaces the selection. Nodes to be
        // added with Ctrl must therefore have their parents open already.
        ClickNode(AViewer, parent);
        QTest::keyClick(tree, Qt::Key_Right);
        QTest::qWait(10);
    }
    kv::TkvTreeListNode* node = FindNode(AViewer, ACode);
    ASSERT_NE(node, nullptr) << ACode.toStdString();
    const QModelIndex index = tree->nodes()->indexOf(node, tree->treePosition());
    // Scrolling comes first because the rectangle is in viewport coordinates, and the click would
    // miss a row outside the visible part.
    tree->scrollTo(index);
    const QRect rect = tree->visualRect(index);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, AModifiers, rect.center());
    QTest::qWait(10);
}

QAction* ProdLineCommandsFixture::Action(kv::TkvViewer* AViewer, const char* AName) {
    kv::TkvToolBarProxy* bar = nullptr;
    // Climbs from the viewer outwards, searching each widget's whole subtree, so the nearest bar
    // wins even when it lies outside the viewer.
    for (QWidget* w = AViewer; w && !bar; w = w->parentWidget())
        bar = w->findChild<kv::TkvToolBarProxy*>();
    return bar ? bar->FindAction(QString::fromLatin1(AName), true) : nullptr;
}

bool ProdLineCommandsFixture::Shown(kv::TkvViewer* AViewer, const char* AName) {
    QTest::qWait(30); // the bar follows the focused record while the program is idle
    return shelltest::CommandShown(AViewer, QString::fromLatin1(AName));
}

bool ProdLineCommandsFixture::Enabled(kv::TkvViewer* AViewer, const char* AName) {
    QTest::qWait(30);
    return shelltest::CommandEnabled(AViewer, QString::fromLatin1(AName));
}

void ProdLineCommandsFixture::Click(kv::TkvViewer* AViewer, const char* AName, shelltest::TClickWhen AWhen) {
    QTest::qWait(30);
    shelltest::ClickCommand(AViewer, QString::fromLatin1(AName), AWhen);
}

void ProdLineCommandsFixture::CloseViewer(QWidget* AViewer) {
    if (AViewer && AViewer->parentWidget()) AViewer->parentWidget()->close();
    QApplication::processEvents();
}

} // namespace assetstest
