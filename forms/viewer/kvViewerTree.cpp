// The tree of a tree viewer: columns from the level's fields, nodes loaded parent by parent
// with a children count per sibling group, expand all with one recursive query, collapse all.
#include "controls/base/kvColumnWidth.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/util/kvFormat.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "core/util/kvWaitCursor.h"
#include "forms/viewer/kvViewer.h"
#include "forms/viewer/kvViewerText.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "platform/data/FieldFactory.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>

namespace kv {

using namespace kv::viewer;

namespace {

// Gives the class name of the cell editor for a field type. For other types the name is empty, and
// BuildTreeColumns then leaves the column with the editor it was created with.
QString EditorOf(kvdata::FieldType AType) {
    using kvdata::FieldType;
    switch (AType) {
    case FieldType::String:
    case FieldType::Memo:
    case FieldType::WideString:
        return QStringLiteral("TkvMaskEditProperties");
    case FieldType::SmallInt:
    case FieldType::Integer:
    case FieldType::LargeInt:
    case FieldType::Float:
        return QStringLiteral("TkvNumberEditProperties");
    case FieldType::Boolean:
        return QStringLiteral("TkvCheckBoxProperties");
    case FieldType::Currency:
        return QStringLiteral("TkvCurrencyEditProperties");
    case FieldType::Date:
    case FieldType::DateTime:
        return QStringLiteral("TkvDateEditProperties");
    case FieldType::Time:
        return QStringLiteral("TkvTimeEditProperties");
    default:
        return QString();
    }
}

// Fields that serve the loading of the tree rather than the user. Their columns are hidden but
// still created, so the nodes carry their values as well.
bool IsTechnical(const QString& AField) {
    return AField.startsWith(QStringLiteral("FS__"), Qt::CaseInsensitive) ||
           AField.compare(QStringLiteral("HasChildren"), Qt::CaseInsensitive) == 0;
}

// Watches the tree's keys and its viewport's double-clicks. Not the view's activation: a press
// that moves the focus to another node reloads the focused record, and the view then no longer
// takes the double-click that follows for one.
class TkvTreeEditKeys : public QObject {
public:
    TkvTreeEditKeys(TkvViewer* AViewer, TkvTreeList* ATree)
        : QObject(AViewer), m_viewer(AViewer), m_tree(ATree) {}

    // One filter object serves two widgets: key presses are taken from the tree itself and
    // double-clicks from its viewport, so the watched object is checked along with the event type.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override {
        if (AWatched == m_tree && AEvent->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(AEvent);
            // Enter on the numeric keypad carries KeypadModifier, so that one is let through. With
            // Shift, Ctrl or Alt the key goes on to the tree as usual.
            if ((key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) || !m_tree->FocusedNode() ||
                (key->modifiers() & ~Qt::KeypadModifier))
                return false;
            m_viewer->EditFocusedRecord(m_tree->FocusedColumn());
            // The key is used up here, so the tree does not act on it as well.
            return true;
        }
        if (AWatched == m_tree->viewport() && AEvent->type() == QEvent::MouseButtonDblClick) {
            auto* mouse = static_cast<QMouseEvent*>(AEvent);
            // A double-click on the empty area below the nodes has no record to edit.
            if (mouse->button() != Qt::LeftButton || !m_tree->NodeAt(mouse->position().toPoint()))
                return false;
            // After the view has taken the click (focus, expanding) as its own.
            QMetaObject::invokeMethod(
                m_viewer,
                [viewer = QPointer<TkvViewer>(m_viewer), tree = QPointer<TkvTreeList>(m_tree)] {
                    // By the time the queued call runs, the viewer or the tree may be gone or the
                    // focus lost, so all three are checked again.
                    if (viewer && tree && tree->FocusedNode())
                        viewer->EditFocusedRecord(tree->FocusedColumn());
                },
                Qt::QueuedConnection);
        }
        // The double-click is passed on even when an edit was queued, because the view still has
        // to do its own part first.
        return false;
    }

private:
    // The viewer is also the QObject parent of this filter and deletes it, so the plain pointer
    // stays valid for as long as the filter lives.
    TkvViewer* m_viewer;
    TkvTreeList* m_tree;
};

} // namespace

// Needs m_tree to exist. The viewer owns the filter object, so nothing has to be kept here for
// removing it.
void TkvViewer::InstallTreeEditKeys() {
    auto* keys = new TkvTreeEditKeys(this, m_tree);
    m_tree->installEventFilter(keys);
    m_tree->viewport()->installEventFilter(keys);
}

// Makes a column for each field of the root level and sets up two links that the loading code
// depends on: the column's Tag holds the field name by which CopyRowToNode finds the value, and
// ColumnMap leads from the field name to the column index for NodeKey.
void TkvViewer::BuildTreeColumns() {
    for (const auto& [name, type] : m_root->Fields) {
        TkvTreeListColumn* column = m_tree->CreateColumn();
        column->setObjectName(m_tree->objectName() + name);
        column->SetCaption(name);
        column->Tag = name;
        const QString editor = EditorOf(type);
        if (!editor.isEmpty()) column->SetPropertiesClassName(editor);
        if (IsTechnical(name)) column->SetVisible(false);
        // A field that the dataset does not have leaves its column at the default width.
        if (kvdata::Field* field = m_root->DataSet->findField(name))
            column->SetWidth(
                DefaultColumnWidth(*field, column->Width(), m_tree->fontMetrics().averageCharWidth()));
        // Keys are stored in lower case and NodeKey looks them up in lower case, so the spelling
        // of KeyField need not match that of the field.
        m_root->ColumnMap.insert(name.toLower(), column->ItemIndex());
    }
}

// Reads the key from the node's own column values, not from the dataset, which may by now be
// closed or hold other rows. No node, or a key field without a column, gives Null, which the
// loading methods take as the top of the tree.
QVariant TkvViewer::NodeKey(TkvTreeListNode* ANode) const {
    if (!ANode) return Null();
    auto it = m_root->ColumnMap.constFind(m_root->KeyField.toLower());
    return it == m_root->ColumnMap.cend() ? Null() : ANode->Values(*it);
}

// Copies the dataset's current row. A column whose field is absent from the dataset is left as it
// is.
void TkvViewer::CopyRowToNode(TkvTreeListNode* ANode) {
    kvdata::DataSet* ds = m_root->DataSet.get();
    for (int i = 0; i < m_tree->ColumnCount(); ++i) {
        kvdata::Field* field = ds->findField(m_tree->GetColumn(i)->Tag.toString());
        if (field) ANode->SetValues(i, field->value());
    }
}

// Tells whether the current row is a child of AParentValue. In a fully loaded tree the rows of all
// parents are mixed in one dataset, so Null is translated to the root value and the row must match
// it. Otherwise the query has already picked the rows, so a Null parent or a missing ParentId
// field accepts the row.
bool TkvViewer::RowBelongs(const QVariant& AParentValue) const {
    kvdata::DataSet* ds = m_root->DataSet.get();
    kvdata::Field* parentField = ds->findField(QStringLiteral("ParentId"));
    if (m_root->TreeFullyLoaded) {
        const QVariant expected = VarIsNull(AParentValue) ? m_root->GetRootValue() : AParentValue;
        return parentField && VarSameValue(parentField->value(), expected);
    }
    return !parentField || VarIsNull(AParentValue) || VarSameValue(parentField->value(), AParentValue);
}

// Maps the key text of the sibling nodes to whether they have children. The dataset must stand on
// the first row of the sibling group and is back there on return. A key that is not in the map has
// no children, which is how AddChildNodes reads it.
QHash<QString, bool> TkvViewer::CountChildren(const QVariant& AParentValue) {
    TkvViewerLevel* level = m_root.get();
    kvdata::DataSet* ds = level->DataSet.get();
    IkvSQL* composer = AsDEO(ds)->GetSQLObject();
    QHash<QString, bool> result;
    // Counts in a dataset of its own, so the level's dataset keeps its rows and position. It takes
    // over the level's SQL and parameters, and AFilter replaces the parent filter. Results are
    // added to the map, so several runs can build one answer.
    auto run = [&](const QString& AFilter, const QString& ATail) {
        std::unique_ptr<kvdata::DataSet> count(DB()->CreateDataSet(QString(), false, true));
        IkvDS* cds = AsDS(count.get());
        IkvSQL* countComposer = AsDEO(count.get())->GetSQLObject();
        cds->SetSQL(AsDS(ds)->GetSQL());
        cds->CopyParams(ds);
        cds->SetParam(QStringLiteral("TreeParentFilter"), AFilter);
        // The level's filter is set just while the final SQL is read. It is cleared before the
        // wrapped text is assigned, so that it is not applied again to the outer query.
        countComposer->SetFilter(composer->GetFilter());
        const TkvTreeStatement statement = SplitTreeStatement(cds->GetFinalSQL(), level->LevelName);
        countComposer->SetFilter(QString());
        cds->SetSQL(WrapTreeStatement(statement, ATail));
        count->open();
        for (; !count->eof(); count->next())
            result.insert(count->field(0)->asString(), count->field(1)->asInteger() != 0);
    };
    const QString format = level->GetExtInfo(QStringLiteral("TreeParentFilter"));
    if (format.isEmpty()) {
        const QVariant parent = VarIsNull(AParentValue) ? level->GetRootValue() : AParentValue;
        // In SQL "=NULL" matches no row, hence the separate form. A root value of 0 gives "=0".
        const QString condition =
            VarIsNull(parent) ? QStringLiteral(" IS NULL") : QStringLiteral("=") + DB()->VarToSQL(parent);
        // Without a parent filter one query reads the siblings and counts the rows under each of
        // them. The conversion to bit turns a count of 3 into 1 and leaves 0 as 0.
        run(QString(),
            Format(QStringLiteral(" SELECT T.%s,CONVERT(bit,(SELECT COUNT(*) FROM OrigQuery WHERE "
                                  "ParentId=T.%s)) AS HasChildren FROM OrigQuery T WHERE T.ParentId%s"),
                   {level->KeyField, level->KeyField, condition}));
        return result;
    }
    // With a parent filter the statement itself reads only the children of the new nodes, through
    // the index of its parent column: one query per few hundred siblings instead of a count over
    // the whole tree for each of them.
    kvdata::Field* key = ds->findField(level->KeyField);
    if (!key) return result;
    QStringList literals;
    // Collecting the keys moves the cursor to the end of the group, while AddChildNodes still has
    // to read the same rows. From record 5 the way back is first() and then 4 rows on.
    const int start = ds->recNo();
    for (; !ds->eof() && RowBelongs(AParentValue); ds->next())
        literals << DB()->VarToSQL(key->value());
    // Back to the group's first row (a move to the row it already stands on would keep the end flag).
    ds->first();
    if (start > 1) ds->moveBy(start - 1);
    // 1200 siblings make three queries, with 500, 500 and 200 keys, and an empty group makes none.
    // The grouping returns a row just for parents that have children.
    for (qsizetype i = 0; i < literals.size(); i += 500)
        run(QString(format).replace(QStringLiteral("%s"), QStringLiteral(" IN (") +
                                                              literals.mid(i, 500).join(QLatin1Char(',')) +
                                                              QLatin1Char(')')),
            QStringLiteral(" SELECT ParentId,COUNT(*) AS Children FROM OrigQuery GROUP BY ParentId"));
    return result;
}

// Adds nodes under AParent, or at the top when it is null, from the current row up to the first
// row that belongs to another parent. The rows of one parent must therefore stand together, with
// the cursor on the first of them. Afterwards the cursor is on the next group or at the end, which
// FillSubtree relies on.
void TkvViewer::AddChildNodes(TkvTreeListNode* AParent, const QVariant& AParentValue,
                              QList<TkvTreeListNode*>* AList) {
    TkvViewerLevel* level = m_root.get();
    kvdata::DataSet* ds = level->DataSet.get();
    // Which of the new nodes have children of their own: one query for the sibling group.
    QHash<QString, bool> hasChildren;
    bool counted = false;
    // The count must come before the loop, as it walks the same rows. It is left out when AList is
    // given, because the subtree query brings the deeper rows anyway, and in a fully loaded tree,
    // where nodes are first marked as having children and TreeExpanding corrects that on opening.
    if (!AList && !level->TreeFullyLoaded && !level->KeyField.isEmpty()) {
        hasChildren = CountChildren(AParentValue);
        counted = true;
    }
    kvdata::Field* keyField = level->KeyField.isEmpty() ? nullptr : ds->findField(level->KeyField);
    m_tree->BeginUpdate();
    for (; !ds->eof(); ds->next()) {
        if (!RowBelongs(AParentValue)) break;
        TkvTreeListNode* node = m_tree->Add(AParent);
        bool children = true;
        if (counted)
            children = keyField && hasChildren.value(keyField->asString(), false);
        else if (level->TreeFullyLoaded)
            children = true;
        CopyRowToNode(node);
        node->SetHasChildren(children);
        if (AList && children) AList->append(node);
    }
    m_tree->EndUpdate();
    // A node that was opened but got no rows loses its expand sign.
    if (AParent && AParent->Count() == 0) AParent->SetHasChildren(false);
}

// Loads the nodes directly under AParent from the dataset as it is open now. A null AParent loads
// the top nodes.
void TkvViewer::LoadTreeNodes(TkvTreeListNode* AParent) {
    kvdata::DataSet* ds = m_root->DataSet.get();
    ds->first();
    if (m_root->TreeFullyLoaded) {
        // The whole tree is in the dataset: the top nodes are the rows under the root value.
        for (; !ds->eof(); ds->next()) {
            kvdata::Field* parent = ds->findField(QStringLiteral("ParentId"));
            if (!parent || VarSameValue(parent->value(), m_root->GetRootValue())) break;
        }
    }
    // For the top nodes the parent value is Null, which RowBelongs and CountChildren replace by
    // the root value where they need one.
    AddChildNodes(AParent, AParent ? NodeKey(AParent) : Null(), nullptr);
}

// Loads the children when a node is opened for the first time. A node that already has child nodes
// is left alone, so opening it again reads nothing.
void TkvViewer::TreeExpanding(TkvTreeListNode* ANode) {
    // Expand all with a subtree query fills the nodes itself; expand all by levels loads here.
    if (!ANode || ANode->Count() > 0 || (m_state == 2 && m_subtreeExpanding)) return;
    TkvWaitCursor wait;
    TkvViewerLevel* level = m_root.get();
    const QVariant key = NodeKey(ANode);
    if (level->TreeFullyLoaded) {
        // Locating moves the cursor to the first child, which is where AddChildNodes has to start.
        if (level->DataSet->locate(QStringLiteral("ParentId"), key))
            AddChildNodes(ANode, key, nullptr);
        else
            ANode->SetHasChildren(false);
        return;
    }
    // Only the expanded node's children are read.
    level->DataSet->close();
    // The parent filter goes into the freshly prepared statement and has to be set before the
    // dataset opens. The rows read earlier are gone after this, but the nodes made from them keep
    // their copied values.
    level->PrepareSQL(false);
    level->SetTreeParentFilter(key);
    level->OpenDataSet();
    AddChildNodes(ANode, key, nullptr);
}

void TkvViewer::ExpandAll() {
    if (!m_tree) return ExpandGroups(true);
    if (!m_tree->FocusedNode()) return;
    TkvWaitCursor wait;
    TkvViewerLevel* level = m_root.get();
    // One recursive query needs the ParentId field to join on and a parent filter it can empty to
    // reach the whole tree. A fully loaded tree has its rows at hand and is opened level by level.
    const bool subtree = level->DataSet->findField(QStringLiteral("ParentId")) &&
                         !level->GetExtInfo(QStringLiteral("TreeParentFilter")).isEmpty() &&
                         !level->TreeFullyLoaded;
    TkvTreeListNode* focused = m_tree->FocusedNode();
    const QList<TkvTreeListNode*> nodes = level->GetSelectedNodes(false);
    // Both members steer TreeExpanding, which runs while nodes open: with the two set it loads
    // nothing, and with m_subtreeExpanding false it loads the children as usual.
    m_state = 2;
    m_subtreeExpanding = subtree;
    {
        // Resets the state even when a query throws. Otherwise TreeExpanding could go on refusing
        // to load nodes.
        kvp::ScopeExit endState([&] { m_state = 0; });
        for (TkvTreeListNode* node : nodes) {
            if (subtree)
                ExpandSubtree(node);
            else
                ExpandLevels(node, node->Level());
        }
    }
    if (focused) focused->SetFocused(true);
}

// Reads all descendants of ANode with one recursive query and hands the rows to FillSubtree. It
// relies on the state set by ExpandAll and leaves the dataset closed, with the level's normal
// statement prepared again.
void TkvViewer::ExpandSubtree(TkvTreeListNode* ANode) {
    TkvViewerLevel* level = m_root.get();
    kvdata::DataSet* ds = level->DataSet.get();
    IkvDS* lds = AsDS(ds);
    ds->close();
    level->PrepareSQL(false);
    // An empty parent filter lets the statement cover the whole tree. The recursion then picks the
    // rows below ANode.
    lds->SetParam(QStringLiteral("TreeParentFilter"), QString());
    const TkvTreeStatement statement = SplitTreeStatement(lds->GetFinalSQL(), level->LevelName);
    // The children of ANode get TreeLevelId 1, their children 2 and so on. If 5 has the children 6
    // and 7, and 6 has the child 8, the rows are 6 and 7 at level 1 and 8 at level 2. The order by
    // level and then parent puts parents before their children and keeps siblings together, as
    // FillSubtree needs.
    const QString tail =
        Format(QStringLiteral(
                   ",TreeExpand AS ( SELECT *,1 AS TreeLevelId FROM OrigQuery WHERE ParentId=%s UNION ALL "
                   "SELECT X.*,TreeLevelId + 1 FROM OrigQuery X INNER JOIN TreeExpand T ON T.%s=X.ParentId)"
                   "SELECT * FROM (SELECT * FROM TreeExpand) VudodIrudi ORDER BY TreeLevelId,ParentId"),
               {DB()->VarToSQL(NodeKey(ANode)), level->KeyField});
    lds->SetSQL(WrapTreeStatement(statement, tail));
    // Remembers a field added just for this query, so that the restore step removes that one and
    // not a field the level already had.
    kvdata::Field* addedLevel = nullptr;
    if (!ds->findField(QStringLiteral("TreeLevelId")))
        addedLevel = &ds->addField(kvdata::FieldFactory::create(kvdata::FieldType::Integer),
                                   QStringLiteral("TreeLevelId"));
    {
        kvp::ScopeExit restore([&] {
            // The level's own statement comes back; the nodes stay.
            ds->close();
            if (addedLevel) ds->removeField(addedLevel);
            level->PrepareSQL(false);
        });
        lds->Requery(true, false);
        FillSubtree(ANode);
    }
    // The nodes are filled by now and TreeExpanding returns at once, so opening them does not
    // touch the closed dataset.
    ANode->Expand(true);
}

// Needs the rows ordered by TreeLevelId and ParentId. Parents are found by key text in a map of
// the level above, so no search through the tree is needed.
void TkvViewer::FillSubtree(TkvTreeListNode* ANode) {
    kvdata::DataSet* ds = m_root->DataSet.get();
    struct UpdateLock {
        TkvTreeList* Tree;
        // Ends the update also when reading a row throws, so the tree is not left locked.
        ~UpdateLock() { Tree->EndUpdate(); }
    } lock{m_tree};
    m_tree->BeginUpdate();
    // Level by level: each group of rows with one parent goes under that parent's node.
    QHash<QString, TkvTreeListNode*> previous{{NodeKey(ANode).toString(), ANode}};
    QHash<QString, TkvTreeListNode*> current;
    kvdata::Field* levelField = ds->findField(QStringLiteral("TreeLevelId"));
    kvdata::Field* parentField = ds->findField(QStringLiteral("ParentId"));
    int currentLevel = 0;
    ds->first();
    while (!ds->eof()) {
        const int rowLevel = levelField->asInteger();
        if (rowLevel != currentLevel) {
            // At the first level previous must keep its starting entry, ANode itself. From then on
            // the nodes gathered for the finished level become the parents of the next.
            if (currentLevel != 0) previous = current;
            current.clear();
            currentLevel = rowLevel;
        }
        const QVariant parentKey = parentField->value();
        // Taking the entry out means a parent is served once. A further group with the same key
        // finds no parent and is skipped.
        TkvTreeListNode* parent = previous.take(parentKey.toString());
        if (parent && parent->Count() == 0) {
            QList<TkvTreeListNode*> added;
            const int before = parent->Count();
            // The list is passed to switch off the count query in AddChildNodes and is not read
            // afterwards. The call also moves the cursor past this group.
            AddChildNodes(parent, parentKey, &added);
            for (int i = before; i < parent->Count(); ++i)
                current.insert(NodeKey(parent->Items(i)).toString(), parent->Items(i));
        } else {
            // The parent is unknown or was loaded earlier, so no nodes are added, but the rows
            // must still be passed or the outer loop would never end. Child nodes already there
            // are entered in current, so that rows of the next level find them.
            for (; !ds->eof() && VarSameValue(parentField->value(), parentKey) &&
                   levelField->asInteger() == rowLevel;)
                ds->next();
            if (parent)
                for (int i = 0; i < parent->Count(); ++i)
                    current.insert(NodeKey(parent->Items(i)).toString(), parent->Items(i));
        }
    }
}

// Opening a node makes TreeExpanding load its children, so it must come before the loop over them.
// With ExpandDepth 2 and a start at level 3, the start node gives 3-3+1=1 and goes on, while its
// children give 2 and are opened without going deeper.
void TkvViewer::ExpandLevels(TkvTreeListNode* ANode, int AFromLevel) {
    ANode->Expand(false);
    if (ANode->Level() - AFromLevel + 1 >= m_root->ExpandDepth) return;
    for (int i = 0; i < ANode->Count(); ++i)
        ExpandLevels(ANode->Items(i), AFromLevel);
}

// The grid's counterpart for both commands, working on the focused view. Without a grid or without
// grouped rows it does nothing.
void TkvViewer::ExpandGroups(bool AExpanded) {
    TkvCustomGridTableView* view = m_grid ? m_grid->FocusedView() : nullptr;
    if (!view || !view->isGrouped()) return;
    TkvWaitCursor wait;
    view->expandAllGroups(AExpanded);
}

// Collapses the selected nodes and keeps their loaded children, so opening them again needs no
// query. The view is then scrolled back to the node that had the focus, since the rows above it
// may have moved.
void TkvViewer::CollapseAll() {
    if (!m_tree) return ExpandGroups(false);
    TkvTreeListNode* focused = m_tree->FocusedNode();
    for (TkvTreeListNode* node : m_root->GetSelectedNodes(false))
        node->Collapse(true);
    if (focused) m_tree->scrollTo(m_tree->nodes()->indexOf(focused));
}

} // namespace kv
