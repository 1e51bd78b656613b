#pragma once
// The nodes of an unbound tree list: each node holds one value per column, a
// tag and a "has children" mark that lets a node show its expand button before
// its children exist. Children are asked for when the node is first expanded
// (the expanding hook fills them), so a large tree is built only as far as the
// user opens it. A node may carry a check mark (two or three states) that the
// user changes only as far as the owner's hook allows, and an image from the
// model's image list.
#include "platform/grid/GridTypes.h"

#include <functional>
#include <memory>
#include <QAbstractItemModel>
#include <QIcon>
#include <vector>

namespace kvgrid {

class TreeNodeModel;

// What check mark a node shows: none, a box that toggles, or a box whose clicks go
// clear, ticked, mixed, clear.
enum class TreeCheckType { None, CheckBox, TriState };

class TreeNode {
public:
    TreeNode() = default;
    virtual ~TreeNode() = default;
    TreeNode(const TreeNode&) = delete;
    TreeNode& operator=(const TreeNode&) = delete;
    TreeNode* parent() const { return m_parent; }
    int index() const { return m_row; } // position among its siblings
    int childCount() const { return int(m_children.size()); }
    TreeNode* child(int i) const {
        return i >= 0 && i < childCount() ? m_children[size_t(i)].get() : nullptr;
    }
    int level() const;
    QVariant value(int column) const { return m_values.value(column); }
    QVariantList values() const { return m_values; }
    bool hasChildrenMark() const { return m_hasChildrenMark; }
    // Whether it can expand: children, or the mark.
    bool canExpand() const { return !m_children.empty() || m_hasChildrenMark; }
    QVariant tag;
    int imageIndex = -1;
    TreeCheckType checkType() const { return m_checkType; }
    Qt::CheckState checkState() const { return m_checkState; }

private:
    friend class TreeNodeModel;
    TreeNode* m_parent = nullptr;
    int m_row = 0;
    QVariantList m_values;
    std::vector<std::unique_ptr<TreeNode>> m_children;
    bool m_hasChildrenMark = false;
    bool m_childrenAsked = false;
    quint64 m_sequence = 0; // the order it was added in
    TreeCheckType m_checkType = TreeCheckType::None;
    Qt::CheckState m_checkState = Qt::Unchecked;
};

class TreeNodeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TreeNodeModel(QObject* parent = nullptr);
    ~TreeNodeModel() override;

    void setColumns(const QStringList& captions);
    QStringList columns() const { return m_captions; }
    TreeNode* root() const { return m_root.get(); }
    // Appends (or inserts at `position`) a child of `parent` (the root when null).
    TreeNode* addNode(TreeNode* parent, const QVariantList& values, int position = -1);
    void deleteNode(TreeNode* node);
    void deleteChildren(TreeNode* node);
    void clear();
    void setValue(TreeNode* node, int column, const QVariant& value);
    void setHasChildren(TreeNode* node, bool mark);
    int nodeCount() const { return m_count; }

    // Check marks. Code sets a mark without asking anybody; a user's click asks
    // onCheckChanging with the next state of the node's kind (the owner may
    // change it or refuse) and then tells onCheckChanged.
    void setCheckType(TreeNode* node, TreeCheckType type);
    void setCheckState(TreeNode* node, Qt::CheckState state);
    // The user's click on a node's mark; false when it has none or the owner refused.
    bool userToggleCheck(TreeNode* node);
    std::function<void(TreeNode* node, Qt::CheckState& newState, bool& allow)> onCheckChanging;
    std::function<void(TreeNode* node)> onCheckChanged;
    // The column that shows the marks and images (the tree's first shown column).
    int markColumn() const { return m_markColumn; }
    void setMarkColumn(int column);

    // Node images: the icon at a node's image index (from onGetImageIndex when set,
    // else the node's own imageIndex); indexes outside the list show none.
    void setImages(const QList<QIcon>& images);
    QList<QIcon> images() const { return m_images; }
    std::function<int(TreeNode* node)> onGetImageIndex;
    // The look of the column headers (only the assigned parts).
    void setHeaderStyle(const CellStyle& style);

    TreeNode* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const TreeNode* node, int column = 0) const;

    // Called when a node is first expanded and may still get children; the
    // handler adds them. `allow` false keeps the node closed.
    std::function<void(TreeNode* node, bool& allow)> onExpanding;
    std::function<void(TreeNode* node, int column, CellStyle& style)> onContentStyle;
    // Makes the nodes (a wrapper's node class); plain nodes when unset.
    std::function<std::unique_ptr<TreeNode>()> makeNode;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

    // Sorts the children of every node by the column's values; column -1 puts them back into the
    // order they were added. Nodes added while sorted take their sorted place.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    int sortColumn() const { return m_sortColumn; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }

    bool editable = false;

signals:
    // The expanding handler refused: the view closes the node again.
    void expandRefused(const QModelIndex& index);

private:
    static void renumber(TreeNode* parent, int from);
    int countOf(const TreeNode* node) const;

    std::unique_ptr<TreeNode> m_root;
    QStringList m_captions;
    int m_count = 0;
    quint64 m_nextSequence = 0;
    int m_sortColumn = -1;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    int m_markColumn = 0;
    QList<QIcon> m_images;
    CellStyle m_headerStyle;
};

} // namespace kvgrid
