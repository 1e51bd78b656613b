#include "platform/grid/TreeListView.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QSet>

namespace kvgrid {

TreeNodesMimeData::TreeNodesMimeData(TreeListView* source, const QList<TreeNode*>& nodes) : m_source(source) {
    for (TreeNode* node : nodes)
        m_nodes.append(QPersistentModelIndex(source->nodes()->indexOf(node)));
    // The format names the kind of data; the nodes themselves never leave the process.
    setData(mimeType(), QByteArray::number(nodes.size()));
}

QList<TreeNode*> TreeNodesMimeData::nodes() const {
    QList<TreeNode*> list;
    if (!m_source) return list;
    for (const QPersistentModelIndex& index : m_nodes)
        if (index.isValid()) list.append(m_source->nodes()->nodeOf(index));
    return list;
}

// Asks the view's owner about every node that would join the selection; refused nodes stay out
// while the rest of the request (clearing, toggling off, the current range) goes through as asked.
class NodeSelectionModel : public QItemSelectionModel {
public:
    NodeSelectionModel(TreeListView* view) : QItemSelectionModel(view->nodes(), view), m_view(view) {}
    using QItemSelectionModel::select;
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
        if (!m_view->onCanSelectNode || !m_view->hasSelectionVeto() || m_view->m_vetoRunning ||
            !(command & (Select | Toggle))) {
            QItemSelectionModel::select(selection, command);
            return;
        }
        m_view->m_vetoRunning = true;
        m_view->m_vetoClears = command & Clear;
        m_view->m_vetoAccepted.clear();
        QItemSelection allowed;
        QSet<const TreeNode*> seen;
        for (const QItemSelectionRange& range : selection) {
            for (int row = range.top(); row <= range.bottom(); ++row) {
                const QModelIndex left = model()->index(row, range.left(), range.parent());
                TreeNode* node = m_view->m_nodes->nodeOf(left);
                if (seen.contains(node)) continue;
                seen.insert(node);
                const bool leaving = (command & Toggle) && isSelected(left);
                if (!leaving && !m_view->onCanSelectNode(node)) continue;
                if (!leaving) m_view->m_vetoAccepted.append(node);
                allowed.select(left, model()->index(row, range.right(), range.parent()));
            }
        }
        m_view->m_vetoRunning = false;
        m_view->m_vetoAccepted.clear();
        QItemSelectionModel::select(allowed, command);
    }

private:
    TreeListView* m_view;
};

TreeListView::TreeListView(QWidget* parent) : QTreeView(parent), m_nodes(new TreeNodeModel(this)) {
    setModel(m_nodes);
    QItemSelectionModel* standard = selectionModel();
    setSelectionModel(new NodeSelectionModel(this));
    delete standard;
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    setDragEnabled(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setExpandsOnDoubleClick(false);
    setAllColumnsShowFocus(true);
    header()->setStretchLastSection(true);
    // The footer sums again after any change of the nodes or their values.
    for (auto signal : {&QAbstractItemModel::rowsInserted, &QAbstractItemModel::rowsRemoved})
        connect(m_nodes, signal, this, &TreeListView::footerChanged);
    connect(m_nodes, &QAbstractItemModel::dataChanged, this, &TreeListView::footerChanged);
    connect(m_nodes, &QAbstractItemModel::modelReset, this, &TreeListView::footerChanged);
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& i) { afterExpandRequest(i, true); });
    connect(this, &QTreeView::collapsed, this,
            [this](const QModelIndex& i) { afterExpandRequest(i, false); });
    // Nodes coming into sight widen the tree column when their text would be cut off there.
    connect(this, &QTreeView::expanded, this, [this](const QModelIndex& i) {
        if (m_nodes->rowCount(i) > 0) fitTreeColumn(i, 0, m_nodes->rowCount(i) - 1);
    });
    connect(m_nodes, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex& parent, int first, int last) {
                if (!parent.isValid() || QTreeView::isExpanded(parent)) fitTreeColumn(parent, first, last);
            });
    // Nodes about to go leave the ordered selection before they are freed.
    connect(m_nodes, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_selectionOrder.clear(); });
    connect(m_nodes, &QAbstractItemModel::rowsAboutToBeRemoved, this,
            [this](const QModelIndex& parent, int first, int last) {
                const TreeNode* p = m_nodes->nodeOf(parent);
                m_selectionOrder.removeIf([&](const TreeNode* n) {
                    for (; n; n = n->parent())
                        if (n->parent() == p && n->index() >= first && n->index() <= last) return true;
                    return false;
                });
            });
}

// The tree column holds a node's indent and expand button before its text, so a deeper node
// needs more room: the column grows to show the new rows' texts whole (never shrinks, never
// past half the view's width beyond what it had). Only the rows that came into sight are
// measured, a bounded number of them.
void TreeListView::fitTreeColumn(const QModelIndex& parent, int first, int last) {
    const int column = qMax(0, treePosition());
    if (header()->isSectionHidden(column) || header()->count() < 2) return;
    constexpr int kMeasured = 256;
    last = qMin(last, first + kMeasured - 1);
    const TreeNode* parentNode = m_nodes->nodeOf(parent);
    const int depth = (parentNode ? parentNode->level() + 1 : 0) + (rootIsDecorated() ? 1 : 0);
    int needed = 0;
    for (int row = first; row <= last; ++row)
        needed = qMax(needed, sizeHintForIndex(m_nodes->index(row, column, parent)).width());
    needed += depth * indentation();
    const int now = header()->sectionSize(column);
    if (needed > now) header()->resizeSection(column, qMin(needed, now + viewport()->width() / 2));
}

TreeNode* TreeListView::focusedNode() const {
    const QModelIndex i = currentIndex();
    return i.isValid() ? m_nodes->nodeOf(i) : nullptr;
}

void TreeListView::setFocusedNode(TreeNode* node) {
    setCurrentIndex(m_nodes->indexOf(node));
}

int TreeListView::selectedCount() const {
    if (!m_vetoRunning) return int(m_selectionOrder.size());
    return int((m_vetoClears ? 0 : m_selectionOrder.size()) + m_vetoAccepted.size());
}

QList<TreeNode*> TreeListView::selectedNodes() const {
    if (!m_vetoRunning) return m_selectionOrder;
    QList<TreeNode*> list = m_vetoClears ? QList<TreeNode*>() : m_selectionOrder;
    for (TreeNode* node : m_vetoAccepted)
        if (!list.contains(node)) list.append(node);
    return list;
}

bool TreeListView::isExpanded(const TreeNode* node) const {
    return QTreeView::isExpanded(m_nodes->indexOf(node));
}

// Qt's view emits expanded/collapsed only on a change; fill a marked node's
// children first, then tell the hooks.
void TreeListView::afterExpandRequest(const QModelIndex& index, bool expanded) {
    if (m_requesting) return;
    TreeNode* node = m_nodes->nodeOf(index);
    if (expanded && m_nodes->canFetchMore(index)) {
        m_nodes->fetchMore(index);
        if (m_nodes->canFetchMore(index)) { // refused
            m_requesting = true;
            collapse(index);
            m_requesting = false;
            return;
        }
    }
    if (!node->canExpand()) return;
    if (expanded && onExpandedHook) onExpandedHook(node);
    if (!expanded && onCollapsedHook) onCollapsedHook(node);
}

bool TreeListView::fillBeforeExpand(const QModelIndex& index) {
    if (!index.isValid() || QTreeView::isExpanded(index) || !m_nodes->canFetchMore(index)) return true;
    m_nodes->fetchMore(index);
    return !m_nodes->canFetchMore(index);
}

void TreeListView::requestExpand(TreeNode* node, bool expand) {
    if (!node) return;
    const QModelIndex index = m_nodes->indexOf(node);
    if (expand && !fillBeforeExpand(index)) return;
    if (expand != QTreeView::isExpanded(index)) {
        expand ? QTreeView::expand(index) : QTreeView::collapse(index); // the signal reports it
        return;
    }
    if (!node->canExpand()) return;
    if (expand && onExpandedHook) onExpandedHook(node);
    if (!expand && onCollapsedHook) onCollapsedHook(node);
}

TreeHitInfo TreeListView::hitTestAt(const QPoint& pos) const {
    TreeHitInfo hit;
    const QModelIndex index = indexAt(pos);
    if (!index.isValid()) {
        hit.flags = TreeHitEmpty;
        return hit;
    }
    hit.node = m_nodes->nodeOf(index);
    hit.column = index.column();
    hit.flags = TreeHitNode;
    if (index.column() == qMax(0, treePosition())) {
        // The tree column (the first one unless it is hidden) holds the indent and the expand button.
        const int depth = hit.node->level() + (rootIsDecorated() ? 1 : 0);
        const int cellLeft = visualRect(index).left();
        const int indentLeft = cellLeft - depth * indentation();
        const int buttonLeft = cellLeft - indentation();
        if (pos.x() < cellLeft && pos.x() >= buttonLeft && hit.node->canExpand())
            hit.flags |= TreeHitButton;
        else if (pos.x() < cellLeft && pos.x() >= indentLeft)
            hit.flags |= TreeHitIndent;
        else
            hit.flags |= TreeHitCell;
    } else {
        hit.flags |= TreeHitCell;
    }
    return hit;
}

void TreeListView::beginUpdate() {
    if (m_updateLock++ == 0) setUpdatesEnabled(false);
}

void TreeListView::endUpdate() {
    if (m_updateLock == 0) return;
    if (--m_updateLock == 0) {
        setUpdatesEnabled(true);
        viewport()->update();
    }
}

void TreeListView::mousePressEvent(QMouseEvent* event) {
    const TreeHitInfo hit = hitTestAt(event->position().toPoint());
    if ((hit.flags & TreeHitButton) && !fillBeforeExpand(m_nodes->indexOf(hit.node))) return;
    QTreeView::mousePressEvent(event);
}

void TreeListView::keyPressEvent(QKeyEvent* event) {
    const TreeNode* node = focusedNode();
    if (event->key() == Qt::Key_Right && !fillBeforeExpand(currentIndex().siblingAtColumn(0))) return;
    switch (event->key()) {
    case Qt::Key_Asterisk:
        if (onMultiplyKey && (event->modifiers() & Qt::KeypadModifier)) {
            // Our handler replaces the expand-all; the key is not consumed.
            if (TreeNode* focused = focusedNode()) onMultiplyKey(focused);
            event->ignore();
            return;
        }
        break;
    case Qt::Key_Plus:
        if (node) {
            requestExpand(const_cast<TreeNode*>(node), true);
            return;
        }
        break;
    case Qt::Key_Minus:
        if (node) {
            requestExpand(const_cast<TreeNode*>(node), false);
            return;
        }
        break;
    default:
        break;
    }
    QTreeView::keyPressEvent(event);
}

void TreeListView::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTreeView::currentChanged(current, previous);
    if (current.isValid() && previous.isValid() && current.row() == previous.row() &&
        current.parent() == previous.parent())
        return; // another column of the same node
    if (onFocusedNodeChanged) onFocusedNodeChanged();
}

void TreeListView::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    QTreeView::selectionChanged(selected, deselected);
    for (const QModelIndex& i : deselected.indexes())
        if (i.column() == 0) m_selectionOrder.removeAll(m_nodes->nodeOf(i));
    for (const QModelIndex& i : selected.indexes())
        if (i.column() == 0 && !m_selectionOrder.contains(m_nodes->nodeOf(i)))
            m_selectionOrder.append(m_nodes->nodeOf(i));
}

} // namespace kvgrid

namespace kvgrid {

void TreeListView::setDragMode(TreeDragMode mode) {
    m_dragMode = mode;
    setDragEnabled(mode == TreeDragMode::Automatic);
}

QMimeData* TreeListView::createDragData(const QList<TreeNode*>& nodes) {
    return new TreeNodesMimeData(this, nodes);
}

bool TreeListView::beginDrag() {
    QList<TreeNode*> nodes = selectedNodes();
    if (nodes.isEmpty() && focusedNode()) nodes.append(focusedNode());
    bool allow = !nodes.isEmpty();
    if (allow && onStartDrag) onStartDrag(nodes, allow);
    if (!allow || nodes.isEmpty()) return false;
    auto* drag = new QDrag(this);
    drag->setMimeData(createDragData(nodes));
    // Only moves: the tree never copies nodes on its own.
    drag->exec(Qt::MoveAction, Qt::MoveAction);
    return true;
}

void TreeListView::startDrag(Qt::DropActions) {
    beginDrag();
}

bool TreeListView::acceptsDrop(const QMimeData* data, const QPoint& pos, TreeDragInfo& info) const {
    const auto* ours = qobject_cast<const TreeNodesMimeData*>(data);
    if (!ours || !ours->source()) return false; // foreign data, or its tree is gone
    info.source = ours->source();
    info.nodes = ours->nodes();
    if (info.nodes.isEmpty()) return false;
    const QModelIndex index = indexAt(pos);
    info.target = index.isValid() ? m_nodes->nodeOf(index) : nullptr;
    info.pos = pos;
    bool accept = false;
    if (onDragOver) onDragOver(info, accept);
    return accept;
}

void TreeListView::dragEnterEvent(QDragEnterEvent* event) {
    // Our data is welcome in general; each position is decided by the move that follows.
    if (qobject_cast<const TreeNodesMimeData*>(event->mimeData())) {
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
}

void TreeListView::dragScrollAt(const QPoint& pos) {
    const int margin = autoScrollMargin();
    const int height = viewport()->height();
    m_dragScrollDirection = pos.y() < margin ? -1 : pos.y() >= height - margin ? 1 : 0;
    if (m_dragScrollDirection == 0) {
        if (m_dragScroll) m_dragScroll->stop();
        return;
    }
    if (!m_dragScroll) {
        m_dragScroll = new QTimer(this);
        m_dragScroll->setInterval(60);
        connect(m_dragScroll, &QTimer::timeout, this, &TreeListView::dragScrollStep);
    }
    if (!m_dragScroll->isActive()) m_dragScroll->start();
}

void TreeListView::dragScrollStep() {
    QScrollBar* bar = verticalScrollBar();
    const int before = bar->value();
    bar->setValue(before + m_dragScrollDirection * bar->singleStep());
    // At the end there is nothing more to scroll.
    if (bar->value() == before) m_dragScroll->stop();
}

void TreeListView::dragMoveEvent(QDragMoveEvent* event) {
    // The edges scroll whatever the owner says of the point: the place wanted may lie beyond.
    if (qobject_cast<const TreeNodesMimeData*>(event->mimeData())) dragScrollAt(event->position().toPoint());
    TreeDragInfo info;
    if (acceptsDrop(event->mimeData(), event->position().toPoint(), info)) {
        event->setDropAction(Qt::MoveAction);
        event->accept(QRect()); // ask again on every move
    } else {
        event->ignore(QRect());
    }
}

void TreeListView::dragLeaveEvent(QDragLeaveEvent* event) {
    if (m_dragScroll) m_dragScroll->stop();
    QTreeView::dragLeaveEvent(event);
}

void TreeListView::dropEvent(QDropEvent* event) {
    if (m_dragScroll) m_dragScroll->stop();
    // Asked once more at the drop point: a place refused while moving stays refused.
    TreeDragInfo info;
    if (!acceptsDrop(event->mimeData(), event->position().toPoint(), info)) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
    if (onDragDrop) onDragDrop(info);
}

} // namespace kvgrid
