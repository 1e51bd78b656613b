#pragma once
// The unbound tree list: a tree view over a TreeNodeModel with fixed row
// heights, multi-selection, hooks for the focused node and for expand/collapse
// requests, a replaceable numeric-keypad multiply key, hit flags and nested
// update locks.
#include "platform/grid/TreeNodeModel.h"

#include <functional>
#include <QTreeView>

namespace kvgrid {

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
    bool isExpanded(const TreeNode* node) const;
    // A request to expand or collapse: fills a marked node through the
    // expanding hook, then calls the expanded or collapsed hook, also when the
    // node already was in that state (nodes that cannot expand call none).
    void requestExpand(TreeNode* node, bool expand);
    TreeHitInfo hitTestAt(const QPoint& viewportPos) const;

    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateLock > 0; }

    std::function<void()> onFocusedNodeChanged;
    std::function<void(TreeNode*)> onExpandedHook;
    std::function<void(TreeNode*)> onCollapsedHook;
    // Replaces the keypad multiply key's expand-all; called with the focused node.
    std::function<void(TreeNode*)> onMultiplyKey;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void afterExpandRequest(const QModelIndex& index, bool expanded);
    // Fills a marked node before Qt's view expands it, so the view lays out only the new
    // rows; false when the expanding handler refused.
    bool fillBeforeExpand(const QModelIndex& index);
    void fitTreeColumn(const QModelIndex& parent, int first, int last);

    TreeNodeModel* m_nodes;
    int m_updateLock = 0;
    bool m_requesting = false;
    QList<TreeNode*> m_selectionOrder;
};

} // namespace kvgrid
