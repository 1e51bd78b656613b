#pragma once
// The framework's two tree lists share TkvCustomTreeList: columns whose cells are painted and
// edited by the editor properties named by class, multi-selection in selection order with the
// owner's veto on each node joining it, hit flags, nested update locks, the focus hook, dragging
// nodes within and between trees (the owner moves the data; the tree never moves a node), node
// images from an event, check marks the owner answers, and a style sheet that can be switched
// while the tree is shown.
// TkvTreeList is the unbound tree: nodes the owner fills (values per column, a has-children
// mark, children made on first expansion) and the hooks of expand/collapse requests (for every
// request on a node that has or may have children) and of the numeric keypad's multiply key.
#include "controls/base/kvHooks.h"
#include "controls/base/kvStyles.h"
#include "controls/editors/kvEditProperties.h"
#include "core/interfaces/kvKitIntrospect.h"
#include "platform/grid/TreeListView.h"

#include <optional>
#include <QPalette>
#include <QPointer>

namespace kv {

class TkvCustomTreeList;
class TkvTreeList;

class TkvTreeListNode : public kvgrid::TreeNode {
public:
    TkvCustomTreeList* TreeList() const { return m_tree; }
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
    bool Selected() const;
    // The node's check mark: its kind and state (set by code: no event).
    kvgrid::TreeCheckType CheckType() const { return checkType(); }
    void SetCheckType(kvgrid::TreeCheckType AType);
    Qt::CheckState CheckState() const { return checkState(); }
    void SetCheckState(Qt::CheckState AState);
    QVariant Data;

private:
    friend class TkvCustomTreeList;
    TkvCustomTreeList* m_tree = nullptr;
};

// A column's footer summary: the kind and a number display pattern ("Sum = ,0.00").
class TkvTreeListColumnSummaryFooter : public QObject {
    Q_OBJECT
    Q_PROPERTY(TkvSummaryKind Kind READ Kind WRITE SetKind)
    Q_PROPERTY(QString Format READ Format WRITE SetFormat)

public:
    // In the order of the stored layouts' numbers.
    enum TkvSummaryKind { skNone, skSum, skMin, skMax, skCount, skAverage };
    Q_ENUM(TkvSummaryKind)
    TkvTreeListColumnSummaryFooter(TkvCustomTreeList* ATree, int AColumn);
    TkvSummaryKind Kind() const;
    void SetKind(TkvSummaryKind AKind);
    QString Format() const;
    void SetFormat(const QString& AFormat);
    void Assign(const TkvTreeListColumnSummaryFooter& ASource);

private:
    TkvCustomTreeList* m_tree;
    int m_column;
};

class TkvTreeListColumn : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* SummaryFooter READ SummaryFooterObject)
    Q_PROPERTY(QString Caption READ Caption WRITE SetCaption)
    Q_PROPERTY(int Width READ Width WRITE SetWidth)
    Q_PROPERTY(bool Visible READ Visible WRITE SetVisible)
    Q_PROPERTY(QString PropertiesClassName READ PropertiesClassName WRITE SetPropertiesClassName)
    Q_PROPERTY(QVariant Tag MEMBER Tag)

public:
    TkvTreeListColumn(TkvCustomTreeList* ATree, int AIndex);
    TkvCustomTreeList* TreeList() const { return m_tree; }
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
    TkvTreeListColumnSummaryFooter* SummaryFooter() { return &m_summaryFooter; }
    QObject* SummaryFooterObject() { return &m_summaryFooter; }
    // Writing copies the settings of AFooter into the column's own.
    void SetSummaryFooter(const TkvTreeListColumnSummaryFooter& AFooter) { m_summaryFooter.Assign(AFooter); }
    QVariant Tag;

private:
    TkvCustomTreeList* m_tree;
    int m_index;
    TkvTreeListColumnSummaryFooter m_summaryFooter;
    QPointer<TkvCustomEditProperties> m_properties;
};

enum TkvDragMode { dmManual, dmAutomatic };

// The tree's view switches as layouts address them ("OptionsView.Footer").
class TkvTreeListOptionsView : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool Footer READ Footer WRITE SetFooter)

public:
    explicit TkvTreeListOptionsView(TkvCustomTreeList* ATree);
    bool Footer() const;
    void SetFooter(bool AShow);

private:
    TkvCustomTreeList* m_tree;
};

class TkvCustomTreeList : public kvgrid::TreeListView, public IkvKitIntrospect {
    Q_OBJECT
    Q_PROPERTY(QObject* OptionsView READ OptionsViewObject)
public:
    QObject* OptionsViewObject() { return &m_optionsView; }
    // Columns.
    TkvTreeListColumn* CreateColumn();
    int ColumnCount() const { return int(m_columns.size()); }
    TkvTreeListColumn* GetColumn(int AIndex) const { return m_columns.value(AIndex); }
    TkvTreeListColumn* FocusedColumn() const { return GetColumn(currentIndex().column()); }
    // Frees every column.
    void DeleteAllColumns();

    // Nodes.
    TkvTreeListNode* FocusedNode() const { return static_cast<TkvTreeListNode*>(focusedNode()); }
    TkvTreeListNode* TopNode(int AIndex) const;
    int TopCount() const { return nodes()->root()->childCount(); }
    int NodeCount() const { return nodes()->nodeCount(); }
    QList<TkvTreeListNode*> SelectedNodes() const;
    int SelectionCount() const { return selectedCount(); }
    TkvTreeListNode* NodeAt(const QPoint& AViewportPos) const;
    void BeginUpdate() { beginUpdate(); }
    void EndUpdate() { endUpdate(); }

    std::function<void(TkvTreeListNode* ANode, int AColumn, kvgrid::CellStyle& AStyle)> OnContentStyle;
    // May ANode join the multi-selection? SelectedNodes() tells what is selected already.
    std::function<void(QObject* ASender, TkvTreeListNode* ANode, bool& AAllow)> OnCanSelectNode;

    // The focus hook.
    IkvFocusEvents& FocusEvents() { return m_focusEvents; }
    void SetOnFocusChangedHook(const std::function<void(QObject*)>& AHook) {
        m_focusEvents.FocusedRecordChanged = AHook;
    }
    std::function<void(QObject*)> GetOnFocusChangedHook() const { return m_focusEvents.FocusedRecordChanged; }

    // Dragging nodes. ASource is the tree the drag started in (this one or another), ANodes the
    // dragged nodes of that tree, ATarget the node under the point (nil over empty space).
    TkvDragMode DragMode() const {
        return dragMode() == kvgrid::TreeDragMode::Automatic ? dmAutomatic : dmManual;
    }
    void SetDragMode(TkvDragMode AMode);
    void BeginDrag() { beginDrag(); }
    std::function<void(QObject* ASender, QList<TkvTreeListNode*>& ANodes, bool& AAllow)> OnStartDrag;
    std::function<void(QObject* ASender, TkvCustomTreeList* ASource, const QList<TkvTreeListNode*>& ANodes,
                       TkvTreeListNode* ATarget, const QPoint& APos, bool& AAccept)>
        OnDragOver;
    std::function<void(QObject* ASender, TkvCustomTreeList* ASource, const QList<TkvTreeListNode*>& ANodes,
                       TkvTreeListNode* ATarget, const QPoint& APos)>
        OnDragDrop;

    // Node images: the list and the event that gives a node its index (-1: none).
    void SetImages(const QList<QIcon>& AImages) { nodes()->setImages(AImages); }
    std::function<void(QObject* ASender, TkvTreeListNode* ANode, int& AImageIndex)> OnGetNodeImageIndex;

    // Check marks: a click asks OnChecking with the next state of the node's kind (change it or
    // refuse), then OnChecked follows; the owner sets any other marks itself.
    std::function<void(QObject* ASender, TkvTreeListNode* ANode, Qt::CheckState& ANewState, bool& AAllow)>
        OnChecking;
    std::function<void(QObject* ASender, TkvTreeListNode* ANode)> OnChecked;

    // The style sheet (content, even and odd rows, selection, background, column headers) and
    // a column-header style over it; either may change while the tree is shown.
    TkvStyleSheet* StyleSheet() const { return m_styleSheet; }
    void SetStyleSheet(TkvStyleSheet* ASheet);
    TkvStyle* ColumnHeaderStyle() const { return m_headerStyle; }
    void SetColumnHeaderStyle(TkvStyle* AStyle);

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
    explicit TkvCustomTreeList(QWidget* AParent);
    // The column class of the tree.
    virtual TkvTreeListColumn* NewColumn(int AIndex);
    void mousePressEvent(QMouseEvent* AEvent) override;
    bool hasSelectionVeto() const override { return bool(OnCanSelectNode); }
    // The content style of a node's cell: the sheet's, then OnContentStyle over it.
    void ContentStyle(TkvTreeListNode* ANode, int AColumn, kvgrid::CellStyle& AStyle) const;
    // Applies the sheet and the header style to the palette and the header.
    void ApplyStyles();

    IkvFocusEvents m_focusEvents;

private:
    QList<TkvTreeListNode*> Nodes(const QList<kvgrid::TreeNode*>& ANodes) const;
    static kvgrid::CellStyle CellStyleOf(const TkvStyle* AStyle);

    QList<TkvTreeListColumn*> m_columns;
    kvgrid::TreeHitInfo m_lastHit;
    QPointer<TkvStyleSheet> m_styleSheet;
    QPointer<TkvStyle> m_headerStyle;
    std::optional<QPalette> m_basePalette;
    TkvTreeListOptionsView m_optionsView{this};
};

class TkvTreeList : public TkvCustomTreeList {
    Q_OBJECT
public:
    explicit TkvTreeList(QWidget* AParent = nullptr);

    TkvTreeListNode* Add(TkvTreeListNode* AParent = nullptr); // a new last child (root level for nil)
    void Clear() { nodes()->clear(); }
    void DeleteNode(TkvTreeListNode* ANode) { nodes()->deleteNode(ANode); }

    // The expanding event: fill the node's children here; AAllow false keeps it closed.
    std::function<void(TkvTreeList* ASender, TkvTreeListNode* ANode, bool& AAllow)> OnExpanding;

    // The expand/collapse hooks.
    IkvTreeListEvents& TreeListEvents() { return m_events; }
    // The multiply key's handler (with the focused node); empty: the standard expand-all.
    void SetOnMultiplyKey(const std::function<void(QObject*, TkvTreeListNode*)>& AHandler);

private:
    IkvTreeListEvents m_events;
};

} // namespace kv
