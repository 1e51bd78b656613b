/*
 * Simulates a user's mouse and keyboard input on the main window to open master-detail containers
 * and work in their tree, pages, tool bars and splitter. The container taken last is kept in
 * `container`, and the tree, page and splitter helpers act on it, so an opening call has to
 * succeed before them. Node codes joined by hyphens are resolved to tree rows, whose ancestors are
 * opened one by one before the node itself is clicked. Short waits after the input let the event
 * loop finish the work a click started. The SQL helpers write rows directly, so that a menu entry
 * can exist before the menu is read.
 */
#include "tests/domain/assets/TaskContainerFixture.h"

#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "domain/assets/kvProdLineViewer.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/containers/kvContainerKinds.h"
#include "forms/registry/kvFormRegistry.h"
#include "forms/viewer/kvViewer.h"
#include "tests/domain/assets/TreeNodes.h"

#include <functional>
#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace assetstest {

// The result is looked up by name after the click, not taken from the click itself, so an instance
// already open is returned if the click opens none.
kv::TfrmMasterDetailContainer* TaskContainerFixture::OpenFromMenu(const QStringList& APath,
                                                                  const QString& AName) {
    container = nullptr;
    shelltest::ClickMenuPath(main->MainMenu(), APath);
    return TakeNewest(AName);
}

// When no form matches, or the match is not a master-detail container, `container` becomes null
// and the resize is skipped; callers have to check the result.
kv::TfrmMasterDetailContainer* TaskContainerFixture::TakeNewest(const QString& AName) {
    container = qobject_cast<kv::TfrmMasterDetailContainer*>(Newest(AName));
    if (container) shelltest::ResizeWindow(container->FrameWindow(), 1000, 720);
    QTest::qWait(20);
    return container;
}

QWidget* TaskContainerFixture::Newest(const QString& AName) {
    // An opened form is an instance of its name ("_1", "_2" ...): the newest is the one.
    QWidget* newest = nullptr;
    // The last match wins, so this relies on OpenForms listing forms in the order they were
    // opened. The underscore is part of the test: for "cntMachineTasks" the name
    // "cntMachineTasks_2" matches, while "cntMachineTasksOld" does not.
    for (QWidget* form : kv::TkvFormRegistry::Instance()->OpenForms())
        if (form->objectName() == AName || form->objectName().startsWith(AName + u'_')) newest = form;
    return newest;
}

kv::TfrmMasterDetailContainer* TaskContainerFixture::OpenTasks() {
    return OpenFromMenu(
        {QStringLiteral("actModulesMenu"), QStringLiteral("actPlantMenu"), QStringLiteral("actMachineTasks")},
        QStringLiteral("cntMachineTasks"));
}

// Null when no container is held, when it has no inner form of that name, or when the entry's Form
// is not set.
kv::TkvMDIForm* TaskContainerFixture::Inner(const char* AName) const {
    kv::TkvIFInfo* info = container ? container->FindInnerInfo(QLatin1String(AName)) : nullptr;
    return info ? info->Form.data() : nullptr;
}

kv::TfrmProdLineViewer* TaskContainerFixture::Tree() const {
    return qobject_cast<kv::TfrmProdLineViewer*>(Inner("vwMachineTree"));
}

// The assertions here end only this helper, not the test that called it; a test that depends on
// the page has to check for a fatal failure itself.
void TaskContainerFixture::ShowPage(const char* AName) {
    QTabWidget* pages = container->DetailPages();
    ASSERT_NE(pages, nullptr);
    kv::TkvIFInfo* info = container->FindInnerInfo(QLatin1String(AName));
    ASSERT_NE(info, nullptr) << AName;
    for (int i = 0; i < pages->count(); ++i) {
        // The tab is recognised by its host widget, not by its caption, so translated captions do
        // not matter.
        if (pages->widget(i) != info->Host) continue;
        QTabBar* bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        QTest::qWait(20);
        // A click into the page's list makes its form the one the commands act on.
        if (info->Form)
            for (auto* area : info->Form->findChildren<QAbstractScrollArea*>())
                if (area->isVisible()) {
                    // Only the first visible scroll area is clicked, close to its top left corner.
                    // A page whose form is not set gets no such click and still counts as shown.
                    QTest::mouseClick(area->viewport(), Qt::LeftButton, {}, QPoint(4, 4));
                    QTest::qWait(20);
                    break;
                }
        return;
    }
    ADD_FAILURE() << "no page of " << AName;
}

kv::TkvTreeListNode* TaskContainerFixture::Find(const QString& ACode) const {
    return treenodes::NodeByCode(Tree(), ACode);
}

// A missing node yields QPoint(), which is (0,0) and so also a real point of the viewport. Check
// Find first, as OpenNode does before each use.
QPoint TaskContainerFixture::Center(const QString& ACode) const {
    kv::TkvTreeList* tree = Tree()->TreeList();
    kv::TkvTreeListNode* node = Find(ACode);
    return node ? treenodes::ScrolledRowCentre(tree, node) : QPoint();
}

void TaskContainerFixture::OpenNode(const QString& ACode) {
    kv::TkvTreeList* tree = Tree()->TreeList();
    // The nodes above are expanded as the user does: a click on each, then the right arrow.
    const QStringList parts = ACode.split(u'-');
    // For "L001-M002-C02" the loop expands "L001" and then "L001-M002"; the last part is left out
    // because the node itself need not be expanded.
    for (int depth = 1; depth < parts.size(); ++depth) {
        const QString above = parts.mid(0, depth).join(u'-');
        // An ancestor without a node is passed over; if that leaves the target out of reach, the
        // assertion after the loop reports it.
        if (!Find(above)) continue;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Center(above));
        QTest::keyClick(tree, Qt::Key_Right);
        QTest::qWait(20);
    }
    ASSERT_NE(Find(ACode), nullptr) << ACode.toStdString();
    // Taken only now, because each expansion can move the rows below it.
    const QPoint at = Center(ACode);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::qWait(20);
}

// The match is on the action's object name with the "tb_" prefix, so "actReturnValue" finds
// "tb_actReturnValue". Null also when the bar shows that action with something other than a
// QToolButton.
QToolButton* TaskContainerFixture::Button(QWidget* AForm, const QString& AAction) {
    for (auto* bar : AForm->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (a->objectName() == QStringLiteral("tb_") + AAction)
                return qobject_cast<QToolButton*>(bar->widgetForAction(a));
    return nullptr;
}

void TaskContainerFixture::Click(QWidget* AForm, const QString& AAction) {
    QToolButton* button = Button(AForm, AAction);
    ASSERT_NE(button, nullptr) << AAction.toStdString();
    // A click on a hidden or disabled button would do nothing, so up to two seconds are allowed
    // for the button to become usable.
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->isVisible() && button->isEnabled(); }, 2000))
        << AAction.toStdString() << " is offered";
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::qWait(20);
}

// A new window is recognised by a higher count of subwindows: with 2 before and 3 after, the last
// in creation order is taken. Null if the count did not grow or the new window holds another kind
// of form.
kv::TfrmProdLineViewer* TaskContainerFixture::ClickForTree(QAbstractButton* AButton) {
    const int before = int(main->MdiArea()->subWindowList().size());
    QTest::mouseClick(AButton, Qt::LeftButton);
    QTest::qWait(30);
    const QList<QMdiSubWindow*> windows = main->MdiArea()->subWindowList(QMdiArea::CreationOrder);
    if (int(windows.size()) <= before) return nullptr;
    return qobject_cast<kv::TfrmProdLineViewer*>(windows.last()->widget());
}

void TaskContainerFixture::ReturnNode(kv::TfrmProdLineViewer* APicker, const QString& ACode) {
    kv::TkvTreeList* tree = APicker->TreeList();
    // Unlike Center, a missing node gives (-1,-1), which no row centre can be mistaken for; the
    // checks on x below depend on it.
    auto find = [&](const QString& ACodeToFind) -> QPoint {
        kv::TkvTreeListNode* node = treenodes::NodeByCode(APicker, ACodeToFind);
        return node ? treenodes::ScrolledRowCentre(tree, node) : QPoint(-1, -1);
    };
    const QStringList parts = ACode.split(u'-');
    for (int depth = 1; depth < parts.size(); ++depth) {
        const QPoint at = find(parts.mid(0, depth).join(u'-'));
        if (at.x() < 0) continue;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
        QTest::keyClick(tree, Qt::Key_Right);
        QTest::qWait(20);
    }
    const QPoint at = find(ACode);
    ASSERT_GE(at.x(), 0) << ACode.toStdString() << " is in the called tree";
    // The node has to be the current one before the return button is clicked, since the button is
    // given no code.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::qWait(20);
    Click(APicker, QStringLiteral("actReturnValue"));
    QTest::qWait(30);
}

void TaskContainerFixture::DragMasterHeight(int AHeight) {
    auto* splitter = container->findChild<QSplitter*>(QStringLiteral("splMain"));
    ASSERT_NE(splitter, nullptr);
    ASSERT_EQ(splitter->count(), 2) << "a master and its details";
    // Handle 1 lies between the two panes; a QSplitter keeps handle 0 hidden.
    QSplitterHandle* handle = splitter->handle(1);
    const QPoint grip = handle->rect().center();
    // The target is the grip moved by the missing height: with the master at 200, AHeight 300 and
    // the grip at y 3, it is 3 + 300 - 200 = 103. The splitter still respects the panes' minimum
    // sizes, so the final height can differ.
    const QPoint to(grip.x(), grip.y() + AHeight - splitter->sizes().value(0));
    // The handle follows a move only while the button is held: press, move, release.
    auto send = [handle](QEvent::Type AType, const QPoint& AAt, Qt::MouseButtons AButtons) {
        QMouseEvent event(AType, AAt, handle->mapToGlobal(AAt), Qt::LeftButton, AButtons, Qt::NoModifier);
        QApplication::sendEvent(handle, &event);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    QTest::qWait(20);
}

void TaskContainerFixture::Exec(const QString& ASql) {
    ASSERT_TRUE(kv::DB()->ExecSQL(ASql, false, true)) << ASql.toStdString();
}

// Writes three rows tied together by one id: the action, its place in the menu and its caption.
void TaskContainerFixture::AddPlantMenuEntry(const QString& AAction, const QString& AForm,
                                             const QString& ACaption) {
    // The ids follow the action's name: one entry per name.
    const QString id = QString::fromLatin1(
        QCryptographicHash::hash(AAction.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
    // The MD5 hash gives 32 hex digits. The place's id changes only the last one, so it always
    // differs from the action's: an id ending in 7 gets a place ending in 0, one ending in 0 a
    // place ending in 1.
    const QString place = id.left(31) + (id.endsWith(u'0') ? u'1' : u'0');
    Exec(QStringLiteral(
             "INSERT INTO _Actions (actID,actName,actGroup,actType,actExtInfo,act_otgID,"
             "actFavorities,actSystem) VALUES ('%1','%2',1,5,'%3','3EDCC491435B4394B1F217E408E85519',"
             "0,0)")
             .arg(id, AAction, AForm));
    Exec(QStringLiteral("INSERT INTO _ActionStruct (acsID,acsParent_acsID,acs_actID,acsGroup,acsPosition) "
                        "VALUES ('%1','FECDFDD9CA0C410692EADAFCBB198765','%2',1,90)")
             .arg(place, id));
    Exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) VALUES "
                        "(6,1033,'%1','%2')")
             .arg(id, ACaption));
}

// Leaves `container` as it was; call TakeNewest afterwards if the other helpers are to work in the
// opened container.
QWidget* TaskContainerFixture::OpenFromPlantMenu(const QString& AAction, const QString& AForm) {
    shelltest::ClickMenuPath(main->MainMenu(),
                             {QStringLiteral("actModulesMenu"), QStringLiteral("actPlantMenu"), AAction});
    QTest::qWait(20);
    return Newest(AForm);
}

void TaskContainerFixture::ShotContainer(const QString& AName) {
    Shot(container->FrameWindow(), AName);
}

} // namespace assetstest
