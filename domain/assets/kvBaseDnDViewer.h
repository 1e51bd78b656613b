#pragma once
// The base of the viewers whose root is a tree of records pointing to their parent: nodes are
// dragged onto another node (or empty space) of the same viewer or of another open viewer of the
// same kind, and the drop offers "Move..." or "Cancel". The base keeps the drag state and the
// accept rules and refreshes both trees; a descendant says how one node is re-parented and which
// nodes lie below a node. A drag that began in a viewer of another kind is never accepted.
#include "forms/viewer/kvMassUpdateViewer.h"

#include <QPointer>
#include <QStringList>

class QAction;
class QHBoxLayout;
class QMenu;

namespace kv {

class TkvCustomTreeList;
class TkvTreeListNode;

// What the latest drag started with; one for every viewer of this base.
struct TkvDragInfo {
    QVariant SourceKey;      // the node focused when the drag started
    QStringList DraggedKeys; // the selected nodes' keys, in selection order
    QPointer<TkvViewer> SourceViewer;
    QStringList SubtreeKeys; // every key below a dragged node
    // The dragged keys as quoted SQL literals joined by "," (empty for none).
    QString KeysAsSQLList() const;
};
TkvDragInfo& DnDDragInfo();

class TfrmBaseDnDViewer : public TfrmBaseMassUpdateViewer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmBaseDnDViewer(QWidget* AParent = nullptr);

    void Initialize(TkvParams* AParams) override;
    void HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) override;
    // Flips the tree between dragging with the mouse and not.
    void ToggleDragMode();

    // Re-parents one node (Null: to the top); false when the statement failed (the error was
    // shown). Nothing here.
    virtual bool MoveNode(const QString& AKey, const QVariant& ANewParent) { return true; }
    // Adds the key text of every node below AKey, each before its own parent. Nothing here.
    virtual void CollectSubtreeKeys(const QString& AKey, QStringList& AList) {}

    QMenu* TreePopup() const { return m_popup; }
    QAction* MoveItem() const { return m_move; }
    QAction* CancelItem() const { return m_cancel; }

protected:
    // The tree's drag events; a descendant may take them over.
    virtual void StartDrag(QList<TkvTreeListNode*>& ANodes, bool& AAllow);
    virtual void DragOver(TkvCustomTreeList* ASource, TkvTreeListNode* ATarget, bool& AAccept);
    virtual void DragDrop(TkvCustomTreeList* ASource, TkvTreeListNode* ATarget, const QPoint& APos);
    // The dock "dckMaster" holding the bar "tbxMaster" that a tree viewer places above its tree;
    // the caller fills the returned bar layout and later hands the dock to PlaceToolBarDock.
    QHBoxLayout* NewMasterBarDock(QWidget*& ADock, QWidget*& ABar);
    // Whether a drag from ASource belongs to this viewer's kind and to the latest drag start.
    bool IsOwnKindDrag(TkvCustomTreeList* ASource) const;
    // "Move" chosen in the pop-up: MoveDragged here.
    virtual void MoveChosen() { MoveDragged(); }
    // "Move..." chosen: every dragged node under the drop node in one transaction (none when one
    // fails), both trees read again.
    void MoveDragged();
    // The node under the last drop, found again by its key (nullptr on empty space).
    TkvTreeListNode* DropNode() const;
    // Reads the tree again after a change: the drop node's children only when this viewer is not
    // the source, else the whole tree; then the source viewer goes to the parent of its node.
    void RefreshAfterDrop(const QVariant& ALocateKey, bool AOnlyDropNode, TkvViewer* ASource);
    // Pops the tree pop-up up at APos of the tree's viewport.
    void PopupAt(const QPoint& AViewportPos);

    QMenu* m_popup = nullptr;
    QAction* m_move = nullptr;
    QAction* m_cancel = nullptr;
    QVariant m_dropKey; // Null: the drop was on empty space
    bool m_hasDropNode = false;

private:
    bool m_wired = false;
};

// The three re-parenting viewers: one table each.
class TfrmReparentingViewer : public TfrmBaseDnDViewer {
    Q_OBJECT
public:
    explicit TfrmReparentingViewer(QWidget* AParent, const char* ATable, const char* AKey,
                                   const char* AParentKey, bool AEmptyKeyQuoted);
    bool MoveNode(const QString& AKey, const QVariant& ANewParent) override;
    void CollectSubtreeKeys(const QString& AKey, QStringList& AList) override;
    void LoadLayout() override;
    // A caller may take only a node without children: the return command is off on any other.
    void UpdateFormActions() override;
    void ReturnValueToCaller() override;

private:
    QString KeyLiteral(const QString& AKey) const;
    bool FocusedIsLeaf() const;
    QString m_table, m_key, m_parentKey;
    bool m_emptyKeyQuoted;
};

class TfrmCatGroupViewer : public TfrmReparentingViewer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmCatGroupViewer(QWidget* AParent = nullptr);

protected:
    // A new group takes the stand type ("CistID") the viewer was opened with.
    void GetNewRecordParams(TkvParams* AParams, bool ANewRecord) override;
};

class TfrmSubjectsTreeViewer : public TfrmReparentingViewer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmSubjectsTreeViewer(QWidget* AParent = nullptr);
};

class TfrmCatLocationsViewer : public TfrmReparentingViewer {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TfrmCatLocationsViewer(QWidget* AParent = nullptr);
};

} // namespace kv
