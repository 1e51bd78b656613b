#include "tests/domain/assets/TaskContainerFixture.h"

#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/ui/kvChildAction.h"
#include "domain/assets/kvProdLineViewer.h"
#include "forms/bases/kvMDIForm.h"
#include "forms/containers/kvContainerKinds.h"
#include "forms/registry/kvFormRegistry.h"
#include "forms/toolbar/kvToolBarProxy.h"
#include "forms/viewer/kvViewer.h"
#include "tests/domain/assets/TreeNodes.h"

#include <functional>
#include <QAbstractScrollArea>
#include <QAction>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

namespace assetstest {

kv::TfrmMasterDetailContainer* TaskContainerFixture::OpenContainer(const QString& AName) {
    kv::Forms()->OpenContainer(AName, QString(), nullptr, false);
    QTest::qWait(20);
    return TakeNewest(AName);
}

kv::TfrmMasterDetailContainer* TaskContainerFixture::OpenFromMenu(const QStringList& APath,
                                                                  const QString& AName) {
    container = nullptr;
    shelltest::ClickMenuPath(main->MainMenu(), APath);
    return TakeNewest(AName);
}

kv::TfrmMasterDetailContainer* TaskContainerFixture::TakeNewest(const QString& AName) {
    container = qobject_cast<kv::TfrmMasterDetailContainer*>(Newest(AName));
    if (container) shelltest::ResizeWindow(container->FrameWindow(), 1000, 720);
    QTest::qWait(20);
    return container;
}

QWidget* TaskContainerFixture::Newest(const QString& AName) {
    // An opened form is an instance of its name ("_1", "_2" ...): the newest is the one.
    QWidget* newest = nullptr;
    for (QWidget* form : kv::TkvFormRegistry::Instance()->OpenForms())
        if (form->objectName() == AName || form->objectName().startsWith(AName + u'_')) newest = form;
    return newest;
}

kv::TfrmMasterDetailContainer* TaskContainerFixture::OpenTasks() {
    return OpenFromMenu(
        {QStringLiteral("actModulesMenu"), QStringLiteral("actPlantMenu"), QStringLiteral("actMachineTasks")},
        QStringLiteral("cntMachineTasks"));
}

kv::TkvMDIForm* TaskContainerFixture::Inner(const char* AName) const {
    kv::TkvIFInfo* info = container ? container->FindInnerInfo(QLatin1String(AName)) : nullptr;
    return info ? info->Form.data() : nullptr;
}

kv::TfrmProdLineViewer* TaskContainerFixture::Tree() const {
    return qobject_cast<kv::TfrmProdLineViewer*>(Inner("vwMachineTree"));
}

void TaskContainerFixture::ShowPage(const char* AName) {
    QTabWidget* pages = container->DetailPages();
    ASSERT_NE(pages, nullptr);
    kv::TkvIFInfo* info = container->FindInnerInfo(QLatin1String(AName));
    ASSERT_NE(info, nullptr) << AName;
    for (int i = 0; i < pages->count(); ++i) {
        if (pages->widget(i) != info->Host) continue;
        QTabBar* bar = pages->tabBar();
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        QTest::qWait(20);
        // A click into the page's list makes its form the one the commands act on.
        if (info->Form)
            for (auto* area : info->Form->findChildren<QAbstractScrollArea*>())
                if (area->isVisible()) {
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

QPoint TaskContainerFixture::Center(const QString& ACode) const {
    kv::TkvTreeList* tree = Tree()->TreeList();
    kv::TkvTreeListNode* node = Find(ACode);
    return node ? treenodes::ScrolledRowCentre(tree, node) : QPoint();
}

void TaskContainerFixture::OpenNode(const QString& ACode) {
    kv::TkvTreeList* tree = Tree()->TreeList();
    // The nodes above are expanded as the user does: a click on each, then the right arrow.
    const QStringList parts = ACode.split(u'-');
    for (int depth = 1; depth < parts.size(); ++depth) {
        const QString above = parts.mid(0, depth).join(u'-');
        if (!Find(above)) continue;
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, Center(above));
        QTest::keyClick(tree, Qt::Key_Right);
        QTest::qWait(20);
    }
    ASSERT_NE(Find(ACode), nullptr) << ACode.toStdString();
    const QPoint at = Center(ACode);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, at);
    QTest::qWait(20);
}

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
    ASSERT_TRUE(QTest::qWaitFor([button] { return button->isVisible() && button->isEnabled(); }, 2000))
        << AAction.toStdString() << " is offered";
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::qWait(20);
}

void TaskContainerFixture::Shortcut(QWidget* AForm, const QString& AAction) {
    // The form's own bar holds the program's command; its key works where the bar does.
    kv::TkvChildAction* action = nullptr;
    for (auto* bar : AForm->findChildren<kv::TkvToolBarProxy*>())
        if (kv::FrameworkFormOf(bar) == AForm && (action = bar->FindAction(AAction, true))) break;
    ASSERT_NE(action, nullptr) << AAction.toStdString();
    action->trigger();
    QTest::qWait(20);
}

void TaskContainerFixture::Exec(const QString& ASql) {
    ASSERT_TRUE(kv::DB()->ExecSQL(ASql, false, true)) << ASql.toStdString();
}

void TaskContainerFixture::ShotContainer(const QString& AName) {
    Shot(container->FrameWindow(), AName);
}

} // namespace assetstest
