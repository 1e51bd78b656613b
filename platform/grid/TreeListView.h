#pragma once
// The unbound tree list: a tree view over a TreeNodeModel with fixed row
// heights, multi-selection (with the owner's veto on each node joining it),
// hooks for the focused node and for expand/collapse requests, a replaceable
// numeric-keypad multiply key, hit flags, nested update locks, and dragging
// nodes between trees. A drag carries the nodes in our own mime data; the
// trees only ask their owners (start, over, drop) and never move a node
// themselves: the owner changes the data and refills the trees.
#include "platform/grid/TreeNodeModel.h"

#include <functional>
#include <QHash>
#include <QMimeData>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

namespace kvgrid {

class TreeListView;

// The nodes a drag carries, held by persistent indexes so that a node freed
// during the drag drops out. Only this process's trees understand it.
class TreeNodesMimeData : public QMimeData {
    Q_OBJECT
public:
    static QString mimeType() { return QStringLiteral("application/x-didizivuraz-tree-nodes"); }
    TreeNodesMimeData(TreeListView* source, const QList<TreeNode*>& nodes);
    TreeListView* source() const { return m_source; }
    QList<TreeNode*> nodes() const; // those still alive, in the order dragged

private:
    QPointer<TreeListView> m_source;
    QList<QPersistentModelIndex> m_nodes;
};

// Manual: only code starts a drag (beginDrag); automatic: the mouse does too.
enum class TreeDragMode { Manual, Automatic };

// What a tree asks its owner while something is dragged over it.
struct TreeDragInfo {
    TreeListView* source = nullptr; // the tree the drag started in
    QList<TreeNode*> nodes;         // the dragged nodes
    TreeNode* target = nullptr;     // the node under the point; none over empty space
    QPoint pos;                     // the point in the viewport
};

// What lies under a point of a tree list (flags combine).
enum TreeHitFlag : unsigned {
    TreeHitNothing = 0,
    TreeHitHeader = 1u << 0,       // the header row
    TreeHitColumnHeader = 1u << 1, // a column's header
    TreeHitNode = 1u << 2,         // a node's row
    TreeHitCell = 1u << 3,         // a node's cell (not its expand button or indent)
    TreeHitButton = 1u << 4,       // a node's expand button
    TreeHitIndent = 1u << 5,       // the indent left of a node
    TreeHitEmpty = 1u << 6,        // below the last node
};

struct TreeHitInfo {
    unsigned flags = TreeHitNothing;
    TreeNode* node = nullptr;
    int column = -1;
};

class TreeListView : public QTreeView {
    Q_OBJECT
public:
    explicit TreeListView(QWidget* parent = nullptr);

    TreeNodeModel* nodes() const { return m_nodes; }
    TreeNode* focusedNode() const;
    void setFocusedNode(TreeNode* node);
    QList<TreeNode*> selectedNodes() const; // in selection order
    int selectedCount() const;
    bool isExpanded(const TreeNode* node) const;
    // A request to expand or collapse: fills a marked node through the
    // expanding hook, then calls the expanded or collapsed hook, also when the
    // node already was in that state (nodes that cannot expand call none).
    void requestExpand(TreeNode* node, bool expand);
    TreeHitInfo hitTestAt(const QPoint& viewportPos) const;

    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateLock > 0; }

    TreeDragMode dragMode() const { return m_dragMode; }
    void setDragMode(TreeDragMode mode);
    // Starts dragging the selected nodes (the focused one when none is selected)
    // as the mouse would; false when there is nothing to drag or the owner refused.
    bool beginDrag();
    // The mime data of a drag of `nodes` from this tree (the caller owns it).
    QMimeData* createDragData(const QList<TreeNode*>& nodes);

    // The footer under the nodes: per column a summary of that column's values in every node
    // made so far (nulls left out; a count counts the values), by a number display pattern
    // ("Sum = ,0.00"; empty: two decimals in the user's locale).
    void setShowFooter(bool show);
    bool showFooter() const { return m_showFooter; }
    void setColumnSummary(int column, SummaryKind kind, const QString& format = {});
    SummaryKind columnSummaryKind(int column) const;
    QString columnSummaryFormat(int column) const;
    QVariant footerValue(int column) const; // invalid without a summary or values
    QString footerText(int column) const;
    QRect footerRect() const; // in the tree's coordinates; empty while hidden

    std::function<void()> onFocusedNodeChanged;
    std::function<void(TreeNode*)> onExpandedHook;
    std::function<void(TreeNode*)> onCollapsedHook;
    // Replaces the keypad multiply key's expand-all; called with the focused node.
    std::function<void(TreeNode*)> onMultiplyKey;
    // May `node` join the selection? While it runs selectedNodes() gives the
    // selection as it stands with the nodes already let in by the same click.
    // Asked only while hasSelectionVeto() says so.
    std::function<bool(TreeNode* node)> onCanSelectNode;
    // A drag starts with `nodes` (the owner may change the list or refuse).
    std::function<void(QList<TreeNode*>& nodes, bool& allow)> onStartDrag;
    // Something of ours is over the tree: accept or not. Without it nothing is accepted.
    std::function<void(const TreeDragInfo& info, bool& accept)> onDragOver;
    // An accepted drop; the owner does the work.
    std::function<void(const TreeDragInfo& info)> onDragDrop;

protected:
    // Whether anybody vetoes nodes joining the selection (wrappers with their own event say).
    virtual bool hasSelectionVeto() const { return bool(onCanSelectNode); }
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void updateGeometries() override;

private:
    class Footer;
    struct Summary {
        SummaryKind kind = SummaryKind::None;
        QString format;
    };
    void footerChanged(); // values or columns changed: the footer is summed again when painted
    friend class NodeSelectionModel;
    // The drag info for our mime data at `pos`; false for foreign data or one the owner refuses.
    bool acceptsDrop(const QMimeData* data, const QPoint& pos, TreeDragInfo& info) const;

    void afterExpandRequest(const QModelIndex& index, bool expanded);
    // Fills a marked node before Qt's view expands it, so the view lays out only the new
    // rows; false when the expanding handler refused.
    bool fillBeforeExpand(const QModelIndex& index);
    void fitTreeColumn(const QModelIndex& parent, int first, int last);

    TreeNodeModel* m_nodes;
    int m_updateLock = 0;
    bool m_requesting = false;
    QList<TreeNode*> m_selectionOrder;
    // While the veto runs: whether the request clears the selection, and the nodes let in so far.
    bool m_vetoClears = false;
    QList<TreeNode*> m_vetoAccepted;
    bool m_vetoRunning = false;
    TreeDragMode m_dragMode = TreeDragMode::Manual;
    // Dragging near the top or bottom edge scrolls the tree a row at a time (-1 up, 1 down).
    void dragScrollAt(const QPoint& pos);
    void dragScrollStep();
    QTimer* m_dragScroll = nullptr;
    int m_dragScrollDirection = 0;
    Footer* m_footer = nullptr;
    bool m_showFooter = false;
    QHash<int, Summary> m_summaries;
    mutable QHash<int, QVariant> m_footerValues; // by column; emptied when values change
    mutable bool m_footerDirty = true;
};

} // namespace kvgrid
