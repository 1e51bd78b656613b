#pragma once
// The container of the machinery tree with the frequencies and measure definitions of its tasks, as
// a user works in it on the tiny demo plant: a node opened in the tree (double-click) shows its
// frequencies and measure definitions on the detail pages, whose tool bars add and save rows.
#include "tests/domain/assets/AssetsFixture.h"

#include "forms/containers/kvContainerKinds.h"

#include <QPoint>
#include <QPointer>

class QAbstractButton;
class QToolButton;

namespace kv {
class TkvMDIForm;
class TkvTreeListNode;
class TkvViewer;
} // namespace kv

namespace assetstest {

class TaskContainerFixture : public AssetsFixture {
protected:
    // The container from its entry of the Plant menu, clicked.
    kv::TfrmMasterDetailContainer* OpenTasks();
    // The container AName opened by clicks through the main menu along APath (action names).
    kv::TfrmMasterDetailContainer* OpenFromMenu(const QStringList& APath, const QString& AName);
    // The newest open instance of a form or container name (the first one bears the name itself).
    static QWidget* Newest(const QString& AName);
    kv::TfrmProdLineViewer* Tree() const;
    kv::TkvMDIForm* Inner(const char* AName) const;
    // Shows the detail page of AName (a click on its tab).
    void ShowPage(const char* AName);
    // Double-clicks the node ACode in the tree, its machine expanded first with the keyboard; the
    // tree's edit sheet shows it and the details follow.
    void OpenNode(const QString& ACode);
    kv::TkvTreeListNode* Find(const QString& ACode) const;
    QPoint Center(const QString& ACode) const;
    // The tool-bar button of an action on a form, as the user sees it.
    static QToolButton* Button(QWidget* AForm, const QString& AAction);
    void Click(QWidget* AForm, const QString& AAction);
    // Clicks AButton, which calls the machinery tree as a picker: the tree it opened, or null.
    kv::TfrmProdLineViewer* ClickForTree(QAbstractButton* AButton);
    // In a called tree: the node ACode focused (the nodes above expanded), then the bar's return
    // button.
    void ReturnNode(kv::TfrmProdLineViewer* APicker, const QString& ACode);
    // Drags the bar between the master and the details down to AHeight pixels below the master's
    // top, as a user makes room to read the record the details belong to.
    void DragMasterHeight(int AHeight);
    QString NodeOf(const QString& ACode) {
        return Value(QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode='%1'").arg(ACode));
    }
    QString CodeOf(const QString& ANode) {
        return Value(QStringLiteral("SELECT cirCode FROM CatItemRole WHERE cirId='%1'").arg(ANode));
    }
    void Exec(const QString& ASql);
    // An entry of the Plant menu opening AForm (a form or a container) under ACaption; made before
    // the main window reads its menu (BeforeMainWindow).
    void AddPlantMenuEntry(const QString& AAction, const QString& AForm, const QString& ACaption);
    // The entry AAction of the Plant menu, clicked; the newest open instance of AForm.
    QWidget* OpenFromPlantMenu(const QString& AAction, const QString& AForm);
    // The newest open container AName becomes the one the helpers work in.
    kv::TfrmMasterDetailContainer* TakeNewest(const QString& AName);
    void ShotContainer(const QString& AName);

    QPointer<kv::TfrmMasterDetailContainer> container;
};

} // namespace assetstest
