/*
 * Keeps a tree of value rows and presents it to Qt's item views, with children filled on demand,
 * sorting, check marks and styling by hooks. An index carries its node's address, and the hidden
 * root stands for the invalid index; nodeOf and indexOf translate between the two. A node caches
 * its row, so renumber must run after an insertion, removal or sort and before indexes are made
 * again. Opening a marked node leads through canFetchMore to fetchMore, whose hook adds the
 * children by addNode. Changes of structure are wrapped in Qt's begin/end or layout signals, which
 * keep the views' persistent indexes right.
 */
#include "platform/grid/TreeNodeModel.h"

#include <algorithm>
#include <QDateTime>

#include <QFont>

namespace kvgrid {

// Counts the ancestors, starting at -1 because the hidden root is one of them: a top-level node
// gives 0, its child 1, and the root itself -1.
int TreeNode::level() const {
    int level = -1;
    for (const TreeNode* n = m_parent; n; n = n->m_parent)
        ++level;
    return level;
}

TreeNodeModel::TreeNodeModel(QObject* parent) : QAbstractItemModel(parent), m_root(new TreeNode) {}

TreeNodeModel::~TreeNodeModel() = default;

void TreeNodeModel::setColumns(const QStringList& captions) {
    beginResetModel();
    m_captions = captions;
    endResetModel();
}

// Rewrites the cached rows from `from` on. indexOf and deleteNode trust m_row without searching,
// so a change in the order of children has to be followed by this.
void TreeNodeModel::renumber(TreeNode* parent, int from) {
    for (int i = from; i < parent->childCount(); ++i)
        parent->m_children[size_t(i)]->m_row = i;
}

namespace {

// Nulls first, numbers by value, dates by time, anything else as text without regard to case.
bool LessValue(const QVariant& a, const QVariant& b) {
    // A null is less than a value, but two nulls are equal; calling both less than each other
    // would break the strict ordering the sort algorithms require.
    if (a.isNull() || b.isNull()) return a.isNull() && !b.isNull();
    const auto numeric = [](const QVariant& v) {
        switch (v.typeId()) {
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Double:
        case QMetaType::Float:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Bool:
            return true;
        default:
            return false;
        }
    };
    // Both sides must be numeric: 9 sorts before 10 as numbers, but the texts "9" and "10" compare
    // the other way round.
    if (numeric(a) && numeric(b)) return a.toDouble() < b.toDouble();
    // The type checks are needed besides canConvert, since a string also converts to a date and
    // would otherwise be ordered by time. A plain date counts as the start of its day.
    if (a.canConvert<QDateTime>() && b.canConvert<QDateTime>() &&
        (a.typeId() == QMetaType::QDateTime || a.typeId() == QMetaType::QDate) &&
        (b.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDate))
        return a.toDateTime() < b.toDateTime();
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive) < 0;
}

} // namespace

// A null parent means the root. An explicit position wins over the sorting, and one past the end
// appends. The model owns the node; the returned pointer is valid until the node, an ancestor or
// the whole tree is removed.
TreeNode* TreeNodeModel::addNode(TreeNode* parent, const QVariantList& values, int position) {
    if (!parent) parent = m_root.get();
    if (position < 0 && m_sortColumn >= 0) {
        // The sorted place: after the equal ones, so equal values keep the order they came in.
        const QVariant v = values.value(m_sortColumn);
        const auto& c = parent->m_children;
        // Finds the first child that sorts after the value: with 1, 3, 3, 5 ascending, a new 3
        // gets position 3. Descending swaps the arguments instead of negating the result, so equal
        // values still count as equal.
        const auto it = std::upper_bound(c.begin(), c.end(), v, [this](const QVariant& x, const auto& n) {
            return m_sortOrder == Qt::AscendingOrder ? LessValue(x, n->value(m_sortColumn))
                                                     : LessValue(n->value(m_sortColumn), x);
        });
        position = int(it - c.begin());
    }
    if (position < 0 || position > parent->childCount()) position = parent->childCount();
    beginInsertRows(indexOf(parent), position, position);
    std::unique_ptr<TreeNode> node = makeNode ? makeNode() : std::make_unique<TreeNode>();
    node->m_parent = parent;
    node->m_values = values;
    // The running number is what sort() with column -1 uses to restore the order of adding;
    // clear() does not restart it.
    node->m_sequence = m_nextSequence++;
    TreeNode* raw = node.get();
    parent->m_children.insert(parent->m_children.begin() + position, std::move(node));
    renumber(parent, position);
    ++m_count;
    endInsertRows();
    return raw;
}

// Counts the node itself and everything below it, so a leaf gives 1.
int TreeNodeModel::countOf(const TreeNode* node) const {
    int n = 1;
    for (const auto& c : node->m_children)
        n += countOf(c.get());
    return n;
}

void TreeNodeModel::deleteNode(TreeNode* node) {
    if (!node || node == m_root.get()) return;
    TreeNode* parent = node->m_parent;
    const int row = node->m_row;
    beginRemoveRows(indexOf(parent), row, row);
    // The subtree must be counted before the erase, which frees the node together with its
    // descendants.
    m_count -= countOf(node);
    parent->m_children.erase(parent->m_children.begin() + row);
    renumber(parent, row);
    endRemoveRows();
}

void TreeNodeModel::deleteChildren(TreeNode* node) {
    if (!node) node = m_root.get();
    if (node->m_children.empty()) return;
    beginRemoveRows(indexOf(node), 0, node->childCount() - 1);
    // Less one, because the node itself stays: with two leaf children countOf gives 3 and the
    // count drops by 2.
    m_count -= countOf(node) - 1;
    node->m_children.clear();
    // A marked node may ask for its children again the next time it is expanded.
    node->m_childrenAsked = false;
    endRemoveRows();
}

void TreeNodeModel::clear() {
    beginResetModel();
    // Replacing the root frees the whole tree, so node pointers held outside, the old root
    // included, are dead afterwards. Captions and the sort column stay.
    m_root.reset(new TreeNode);
    m_count = 0;
    endResetModel();
}

void TreeNodeModel::setValue(TreeNode* node, int column, const QVariant& value) {
    if (!node || column < 0) return;
    // Rows may hold fewer values than there are columns; the gap is filled with nulls, so setting
    // column 3 of a one-value row adds three entries.
    while (node->m_values.size() <= column)
        node->m_values.append(QVariant());
    node->m_values[column] = value;
    const QModelIndex i = indexOf(node, column);
    emit dataChanged(i, i);
}

void TreeNodeModel::setHasChildren(TreeNode* node, bool mark) {
    if (!node) return;
    node->m_hasChildrenMark = mark;
    // Setting the mark, even to the value it had, lets the expanding hook be asked again.
    node->m_childrenAsked = false;
    const QModelIndex i = indexOf(node);
    emit dataChanged(i, i);
}

void TreeNodeModel::setCheckType(TreeNode* node, TreeCheckType type) {
    if (!node || node == m_root.get()) return;
    node->m_checkType = type;
    // A two-state box has no mixed state, so a mixed mark becomes ticked.
    if (type == TreeCheckType::CheckBox && node->m_checkState == Qt::PartiallyChecked)
        node->m_checkState = Qt::Checked;
    const QModelIndex i = indexOf(node, m_markColumn);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

void TreeNodeModel::setCheckState(TreeNode* node, Qt::CheckState state) {
    if (!node || node == m_root.get() || node->m_checkState == state) return;
    node->m_checkState = state;
    const QModelIndex i = indexOf(node, m_markColumn);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

// The next state follows from the current one and the kind: a ticked tri-state box goes to mixed,
// a ticked plain box to clear.
bool TreeNodeModel::userToggleCheck(TreeNode* node) {
    if (!node || node == m_root.get() || node->m_checkType == TreeCheckType::None) return false;
    Qt::CheckState next = Qt::Unchecked;
    switch (node->m_checkState) {
    case Qt::Unchecked:
        next = Qt::Checked;
        break;
    case Qt::Checked:
        next = node->m_checkType == TreeCheckType::TriState ? Qt::PartiallyChecked : Qt::Unchecked;
        break;
    case Qt::PartiallyChecked:
        next = Qt::Unchecked;
        break;
    }
    bool allow = true;
    // The hook gets the state by reference, so what is set below is whatever the owner left there.
    // onCheckChanged then runs even if that equals the old state.
    if (onCheckChanging) onCheckChanging(node, next, allow);
    if (!allow) return false;
    setCheckState(node, next);
    if (onCheckChanged) onCheckChanged(node);
    return true;
}

void TreeNodeModel::setMarkColumn(int column) {
    if (column == m_markColumn || column < 0) return;
    m_markColumn = column;
    // An empty tree has no last row to name: rowCount() - 1 would be -1 and give an invalid index.
    if (rowCount() > 0) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void TreeNodeModel::setImages(const QList<QIcon>& images) {
    m_images = images;
    if (rowCount() > 0)
        emit dataChanged(index(0, m_markColumn), index(rowCount() - 1, m_markColumn), {Qt::DecorationRole});
}

void TreeNodeModel::setHeaderStyle(const CellStyle& style) {
    m_headerStyle = style;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

TreeNode* TreeNodeModel::nodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TreeNode*>(index.internalPointer()) : m_root.get();
}

// The inverse of nodeOf: the root yields the invalid index, which is how Qt names the top of a
// model.
QModelIndex TreeNodeModel::indexOf(const TreeNode* node, int column) const {
    if (!node || node == m_root.get()) return {};
    return createIndex(node->m_row, column, const_cast<TreeNode*>(node));
}

QModelIndex TreeNodeModel::index(int row, int column, const QModelIndex& parent) const {
    TreeNode* p = nodeOf(parent);
    if (column < 0 || column >= columnCount() || !p->child(row)) return {};
    return createIndex(row, column, p->child(row));
}

QModelIndex TreeNodeModel::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    return indexOf(nodeOf(child)->m_parent);
}

int TreeNodeModel::rowCount(const QModelIndex& parent) const {
    // By Qt's convention children hang under column 0 only; the other columns of a row report
    // none.
    if (parent.column() > 0) return 0;
    return nodeOf(parent)->childCount();
}

int TreeNodeModel::columnCount(const QModelIndex&) const {
    // At least one column, so that nodes can be shown before captions are set.
    return qMax(1, int(m_captions.size()));
}

bool TreeNodeModel::hasChildren(const QModelIndex& parent) const {
    if (parent.column() > 0) return false;
    // True for a marked node without children too, which makes the view draw its expand button
    // before anything is filled.
    return nodeOf(parent)->canExpand();
}

QVariant TreeNodeModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    TreeNode* node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->value(index.column());
    case Qt::CheckStateRole:
        if (index.column() != m_markColumn || node->m_checkType == TreeCheckType::None) return {};
        return int(node->m_checkState);
    case Qt::DecorationRole: {
        if (index.column() != m_markColumn || m_images.isEmpty()) return {};
        // The hook takes precedence over the node's own index; the default of -1 shows no image.
        const int image = onGetImageIndex ? onGetImageIndex(node) : node->imageIndex;
        return image >= 0 && image < m_images.size() ? QVariant(m_images[image]) : QVariant();
    }
    case Qt::BackgroundRole:
    case Qt::ForegroundRole:
    case Qt::FontRole: {
        if (!onContentStyle) return {};
        CellStyle style;
        // The hook runs anew for each of the three roles, so several times for one painted cell,
        // and should be quick.
        onContentStyle(node, index.column(), style);
        if (role == Qt::BackgroundRole && style.color) return *style.color;
        if (role == Qt::ForegroundRole && style.textColor) return *style.textColor;
        if (role == Qt::FontRole && style.bold) {
            QFont f;
            // Only the weight is set; the standard delegate takes family and size from the view's
            // font.
            f.setBold(*style.bold);
            return f;
        }
        return {};
    }
    default:
        return {};
    }
}

bool TreeNodeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    // A click on a mark: the next state is the node kind's, not the one the view proposes.
    if (index.isValid() && role == Qt::CheckStateRole && index.column() == m_markColumn)
        return userToggleCheck(nodeOf(index));
    if (!index.isValid() || role != Qt::EditRole) return false;
    setValue(nodeOf(index), index.column(), value);
    return true;
}

QVariant TreeNodeModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_captions.value(section);
    case Qt::BackgroundRole:
        return m_headerStyle.color ? QVariant(*m_headerStyle.color) : QVariant();
    case Qt::ForegroundRole:
        return m_headerStyle.textColor ? QVariant(*m_headerStyle.textColor) : QVariant();
    case Qt::FontRole:
        if (m_headerStyle.bold) {
            QFont f;
            f.setBold(*m_headerStyle.bold);
            return f;
        }
        return {};
    default:
        return {};
    }
}

Qt::ItemFlags TreeNodeModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractItemModel::flags(index);
    if (editable && index.isValid()) f |= Qt::ItemIsEditable;
    // The view's drag mode decides whether the mouse starts drags; drops go to the view's owner.
    if (index.isValid()) f |= Qt::ItemIsDragEnabled;
    if (index.isValid() && index.column() == m_markColumn &&
        nodeOf(index)->m_checkType != TreeCheckType::None)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

bool TreeNodeModel::canFetchMore(const QModelIndex& parent) const {
    // Top-level nodes are never asked for; the owner adds them by code.
    if (!parent.isValid()) return false;
    const TreeNode* node = nodeOf(parent);
    return node->m_hasChildrenMark && node->m_children.empty() && !node->m_childrenAsked;
}

void TreeNodeModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    TreeNode* node = nodeOf(parent);
    // Set before the hook runs, so that a view reacting to the rows being added cannot ask a
    // second time. If the handler allows but adds nothing, the flag stays and the node is not
    // asked again until setHasChildren resets it.
    node->m_childrenAsked = true;
    bool allow = true;
    if (onExpanding) onExpanding(node, allow);
    if (!allow) {
        // A refusal is not remembered: the next attempt to expand asks again.
        node->m_childrenAsked = false;
        emit expandRefused(indexOf(node));
    }
}

void TreeNodeModel::sort(int column, Qt::SortOrder order) {
    if (column >= columnCount()) return;
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QList<std::pair<TreeNode*, int>> kept;
    // Persistent indexes hold rows that are about to change, so the nodes are remembered instead;
    // sorting moves the owning pointers, not the nodes.
    for (const QModelIndex& index : before)
        kept.append({nodeOf(index), index.column()});
    m_sortColumn = column;
    m_sortOrder = order;
    const auto less = [column, order](const std::unique_ptr<TreeNode>& x,
                                      const std::unique_ptr<TreeNode>& y) {
        // Column -1 ignores the sort direction and goes by the order of adding.
        if (column < 0) return x->m_sequence < y->m_sequence;
        return order == Qt::AscendingOrder ? LessValue(x->value(column), y->value(column))
                                           : LessValue(y->value(column), x->value(column));
    };
    std::function<void(TreeNode*)> sortChildren = [&](TreeNode* parent) {
        // Stable, so children with equal values stay in the order they had before this sort.
        std::stable_sort(parent->m_children.begin(), parent->m_children.end(), less);
        renumber(parent, 0);
        for (const auto& child : parent->m_children)
            sortChildren(child.get());
    };
    sortChildren(m_root.get());
    QModelIndexList after;
    for (const auto& [node, col] : kept)
        after.append(node ? indexOf(node, col) : QModelIndex());
    // Both lists must match entry by entry. The new indexes could be made only after renumber had
    // refreshed the rows.
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

} // namespace kvgrid
