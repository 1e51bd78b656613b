#pragma once
// The framework's unbound tree list: nodes the owner fills (values per column, a has-children
// mark, children made on first expansion), columns whose cells are painted and edited by the
// editor properties named by class, multi-selection in selection order, hit flags, nested
// update locks, and the hooks: focused node changed, expanded/collapsed (for every request on
// a node that has or may have children), and the numeric keypad's multiply key.
#include "controls/base/kvHooks.h"
#include "controls/editors/kvEditProperties.h"
#include "core/interfaces/kvKitIntrospect.h"
#include "platform/grid/TreeListView.h"

#include <QPointer>

namespace kv {

class TkvTreeList;

class TkvTreeListNode : public kvgrid::TreeNode {
public:
    TkvTreeList* TreeList() const { return m_tree; }
    TkvTreeListNode* Parent() const;
    int Count() const { return childCount(); }
    TkvTreeListNode* Items(int AIndex) const { return static_cast<TkvTreeListNode*>(child(AIndex)); }
    int Index() const { return index(); }
    int Level() const { return level(); }
    QVariant Values(int AColumn) const { return value(AColumn); }
    void SetValues(int AColumn, const QVariant& AValue);
    bool HasChildren() const { return canExpand(); }
    void SetHasChildren(bool AValue);
    bool Expanded() const;
    void Expand(bool ARecurse);
    void Collapse(bool ARecurse);
    bool Focused() const;
    void SetFocused(bool AValue);
    TkvTreeListNode* AddChild();
    void DeleteChildren();
    QVariant Data;

private:
    friend class TkvTreeList;
    TkvTreeList* m_tree = nullptr;
};

class TkvTreeListColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString PropertiesClassName READ PropertiesClassName WRITE SetPropertiesClassName)
    Q_PROPERTY(QVariant Tag MEMBER Tag)

public:
    TkvTreeListColumn(TkvTreeList* ATree, int AIndex);
    TkvTreeList* TreeList() const { return m_tree; }
    int ItemIndex() const { return m_index; }
    QString Caption() const;
    void SetCaption(const QString& ACaption);
    int Width() const;
    void SetWidth(int AWidth);
    bool Visible() const;
    void SetVisible(bool AVisible);
    // The editor of the column's cells, chosen by properties class name ("TkvNumberEditProperties").
    QString PropertiesClassName() const;
    void SetPropertiesClassName(const QString& AClassName);
    TkvCustomEditProperties* Properties() const { return m_properties; }
    QVariant Tag;

private:
    TkvTreeList* m_tree;
    int m_index;
    QPointer<TkvCustomEditProperties> m_properties;
};

class TkvTreeList : public kvgrid::TreeListView, public IkvKitIntrospect {
    Q_OBJECT
public:
    explicit TkvTreeList(QWidget* AParent = nullptr);

    // Columns.
    TkvTreeListColumn* CreateColumn();
    int ColumnCount() const { return int(m_columns.size()); }
    TkvTreeListColumn* GetColumn(int AIndex) const { return m_columns.value(AIndex); }
    TkvTreeListColumn* FocusedColumn() const { return GetColumn(currentIndex().column()); }

    // Nodes.
    TkvTreeListNode* Add(TkvTreeListNode* AParent = nullptr); // a new last child (root level for nil)
    TkvTreeListNode* FocusedNode() const { return static_cast<TkvTreeListNode*>(focusedNode()); }
    TkvTreeListNode* TopNode(int AIndex) const;
    int TopCount() const { return nodes()->root()->childCount(); }
    int NodeCount() const { return nodes()->nodeCount(); }
    void Clear() { nodes()->clear(); }
    void DeleteNode(TkvTreeListNode* ANode) { nodes()->deleteNode(ANode); }
    QList<TkvTreeListNode*> SelectedNodes() const;
    void BeginUpdate() { beginUpdate(); }
    void EndUpdate() { endUpdate(); }

    // The expanding event: fill the node's children here; AAllow false keeps it closed.
    std::function<void(TkvTreeList* ASender, TkvTreeListNode* ANode, bool& AAllow)> OnExpanding;
    std::function<void(TkvTreeListNode* ANode, int AColumn, kvgrid::CellStyle& AStyle)> OnContentStyle;

    // The hooks.
    IkvTreeListEvents& TreeListEvents() { return m_events; }
    IkvFocusEvents& FocusEvents() { return m_focusEvents; }
    void SetOnFocusChangedHook(const std::function<void(QObject*)>& AHook) {
        m_focusEvents.FocusedRecordChanged = AHook;
    }
    std::function<void(QObject*)> GetOnFocusChangedHook() const { return m_focusEvents.FocusedRecordChanged; }
    // The multiply key's handler (with the focused node); empty: the standard expand-all.
    void SetOnMultiplyKey(const std::function<void(QObject*, TkvTreeListNode*)>& AHandler);

    // Hit flags of a point of the viewport, and the last hit test made.
    kvgrid::TreeHitInfo HitTest(const QPoint& AViewportPos);
    const kvgrid::TreeHitInfo& LastHitTest() const { return m_lastHit; }

    // IkvKitIntrospect.
    QString KitViewName() override { return objectName(); }
    QObject* KitFocusedColumn() override { return FocusedColumn(); }
    void KitFocusFirstColumn() override;
    bool KitGoto(TkvKitNavigation AWhere) override;

signals:
    void FocusedNodeChanged();

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;

private:
    IkvTreeListEvents m_events;
    IkvFocusEvents m_focusEvents;
    QList<TkvTreeListColumn*> m_columns;
    kvgrid::TreeHitInfo m_lastHit;
};

} // namespace kv
