/*
 * Turns the records of a dataset into tree nodes and keeps the focused node and the dataset's
 * cursor on the same record. Changes to the source, the key, parent or column fields or the root
 * value end in FullRefresh, which copies the records, links them by key text and makes the nodes
 * again. Dataset events arrive in DataSetEvent, which rebuilds or only follows the cursor; focus
 * changes go the other way through the hook set in the constructor. m_rebuilding shuts out both
 * directions during a rebuild, and m_syncing keeps a focus change that came from the cursor from
 * moving the cursor again.
 */
#include "controls/tree/kvDBTreeList.h"

#include "core/util/kvTypes.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/Field.h"

#include <QSet>

namespace kv {

void TkvDBItemDataBinding::SetFieldName(const QString& AName) {
    if (AName == m_fieldName) return;
    m_fieldName = AName;
    emit Changed();
}

TkvDBTreeListColumn::TkvDBTreeListColumn(TkvDBTreeList* ATree, int AIndex)
    : TkvTreeListColumn(ATree, AIndex) {
    // Node values are copied from the fields during a rebuild, so a new field name needs the
    // records read again.
    connect(&m_binding, &TkvDBItemDataBinding::Changed, ATree, &TkvDBTreeList::FullRefresh);
}

TkvDBTreeList* TkvDBTreeListColumn::DBTreeList() const {
    return static_cast<TkvDBTreeList*>(TreeList());
}

kvdata::DataSet* TkvDBTreeListColumn::KitDataSet() {
    return DBTreeList()->DataController()->DataSet();
}

kvdata::DataSource* TkvDBTreeListColumn::KitDataSource() {
    return DBTreeList()->DataController()->DataSource();
}

// The field is looked up on every call rather than kept, so no pointer outlives a change of
// dataset.
kvdata::Field* TkvDBTreeListColumn::KitField() {
    kvdata::DataSet* ds = KitDataSet();
    return ds && !m_binding.FieldName().isEmpty() ? ds->findField(m_binding.FieldName()) : nullptr;
}

// --- the data controller -----------------------------------------------------------------------

TkvDBTreeListDataController::TkvDBTreeListDataController(TkvDBTreeList* ATree) : m_tree(ATree) {}

// Each changed name rebuilds at once. Setting the key and parent fields before the data source
// avoids reading the records several times.
void TkvDBTreeListDataController::SetKeyField(const QString& AName) {
    if (AName == m_keyField) return;
    m_keyField = AName;
    m_tree->FullRefresh();
}

void TkvDBTreeListDataController::SetParentField(const QString& AName) {
    if (AName == m_parentField) return;
    m_parentField = AName;
    m_tree->FullRefresh();
}

void TkvDBTreeListDataController::SetDataSource(kvdata::DataSource* ASource) {
    if (ASource == m_source) return;
    kvdata::DataSource* old = m_source;
    // Stored before Attach runs, because the refresh in there reaches the dataset through
    // m_source.
    m_source = ASource;
    m_tree->Attach(old, ASource);
}

kvdata::DataSet* TkvDBTreeListDataController::DataSet() const {
    return m_source ? m_source->dataSet() : nullptr;
}

// --- the tree ------------------------------------------------------------------------------------

TkvDBTreeList::TkvDBTreeList(QWidget* AParent) : TkvCustomTreeList(AParent), m_controller(this) {
    m_controller.setObjectName(QStringLiteral("DataController"));
    // The cursor moves to the focused node's record before anybody hears of the new focus.
    onFocusedNodeChanged = [this] {
        if (m_rebuilding) return; // the nodes are made again; the focus is set once they are
        // With m_syncing set the cursor is already on the record, so only the notifications below
        // are sent.
        if (!m_syncing) {
            kvdata::DataSet* ds = m_controller.DataSet();
            TkvTreeListNode* node = FocusedNode();
            if (ds && ds->isActive() && node) {
                m_syncing = true;
                try {
                    // Data holds the key that FullRefresh stored. A Scroll event raised by this
                    // call finds the node already focused when keys are unique, and FollowCursor
                    // stops there.
                    ds->locate(m_controller.KeyField(), node->Data);
                } catch (const std::exception&) {
                    // a record that cannot be reached stays where the cursor is
                }
                m_syncing = false;
            }
        }
        emit FocusedNodeChanged();
        if (m_focusEvents.FocusedRecordChanged) m_focusEvents.FocusedRecordChanged(this);
    };
}

TkvDBTreeList::~TkvDBTreeList() {
    // QObject would cut the connections only in its own destructor, after the members used by the
    // slots are gone.
    if (m_controller.DataSource()) disconnect(m_controller.DataSource(), nullptr, this, nullptr);
}

TkvTreeListColumn* TkvDBTreeList::NewColumn(int AIndex) {
    return new TkvDBTreeListColumn(this, AIndex);
}

void TkvDBTreeList::SetRootValue(const QVariant& AValue) {
    m_rootValue = AValue;
    FullRefresh();
}

void TkvDBTreeList::Attach(kvdata::DataSource* AOld, kvdata::DataSource* ANew) {
    if (AOld) disconnect(AOld, nullptr, this, nullptr);
    // Qt clears a QPointer before it emits destroyed, so the refresh on that signal finds no
    // dataset and just empties the tree.
    if (ANew) {
        connect(ANew, &kvdata::DataSource::dataSetEvent, this, &TkvDBTreeList::DataSetEvent);
        // A source that goes away leaves an empty tree.
        connect(ANew, &QObject::destroyed, this, [this] { FullRefresh(); });
    }
    FullRefresh();
}

// As text, the number 7 and the string "7" are one key, so key and parent fields of different
// types still match.
QString TkvDBTreeList::KeyText(const QVariant& AKey) {
    return VarIsClear(AKey) ? QString() : AKey.toString();
}

TkvTreeListNode* TkvDBTreeList::FindNodeByKey(const QVariant& AKey) const {
    if (VarIsClear(AKey)) return nullptr;
    return m_nodeByKey.value(KeyText(AKey));
}

void TkvDBTreeList::DataSetEvent(const kvdata::DataEvent& AEvent) {
    using Kind = kvdata::DataEvent::Kind;
    if (m_rebuilding) return;
    kvdata::DataSet* ds = m_controller.DataSet();
    const bool active = ds && ds->isActive();
    switch (AEvent.kind) {
    case Kind::Scroll:
        FollowCursor();
        break;
    case Kind::StateChange:
        // Going from browsing to editing leaves active true and keeps the nodes; opening or
        // closing flips it against the value the last refresh stored.
        if (active != m_wasActive) FullRefresh(); // opened or closed; edits wait for their post
        break;
    case Kind::DataSetChange:
    case Kind::RowInserted:
    case Kind::RowRemoved:
    case Kind::RowChanged:
    case Kind::RowsFetched:
        FullRefresh();
        break;
    default:
        break;
    }
}

void TkvDBTreeList::FollowCursor() {
    kvdata::DataSet* ds = m_controller.DataSet();
    kvdata::Field* key = ds && ds->isActive() ? ds->findField(m_controller.KeyField()) : nullptr;
    TkvTreeListNode* node = key && !ds->isEmpty() ? FindNodeByKey(key->value()) : nullptr;
    // Also ends the exchange when the tree itself moved the cursor, and covers the case of no
    // record and no focus.
    if (node == FocusedNode()) return;
    m_syncing = true;
    if (node) {
        // Its branch opens so that the focused node can be seen.
        for (TkvTreeListNode* p = node->Parent(); p; p = p->Parent())
            if (!p->Expanded()) expand(nodes()->indexOf(p));
        setFocusedNode(node);
        scrollTo(nodes()->indexOf(node));
    } else {
        setCurrentIndex(QModelIndex());
    }
    m_syncing = false;
}

void TkvDBTreeList::FullRefresh() {
    if (m_rebuilding) return;
    m_rebuilding = true;
    // Open branches stay open across the rebuild.
    QSet<QString> expanded;
    // Remembered by key text, as the node pointers do not survive the clearing below.
    for (auto it = m_nodeByKey.cbegin(); it != m_nodeByKey.cend(); ++it)
        if (it.value()->Expanded()) expanded.insert(it.key());
    m_syncing = true;
    nodes()->clear();
    m_nodeByKey.clear();
    m_syncing = false;

    kvdata::DataSet* ds = m_controller.DataSet();
    m_wasActive = ds && ds->isActive();
    kvdata::Field* keyField = m_wasActive ? ds->findField(m_controller.KeyField()) : nullptr;
    // Without an open dataset or a key field the tree stays empty. The remembered open branches
    // are dropped here, so they do not return when the dataset is opened again.
    if (!keyField) {
        m_rebuilding = false;
        return;
    }
    kvdata::Field* parentField = ds->findField(m_controller.ParentField());
    // One entry per column, null where there is no field, so that each value keeps its column's
    // position.
    QList<kvdata::Field*> columnFields;
    for (int c = 0; c < ColumnCount(); ++c)
        columnFields.append(ds->findField(GetColumn(c)->DataBinding()->FieldName()));

    struct Record {
        QVariant key, parent;
        QVariantList values;
    };
    // All records are copied before a node is made, since a child may come before its parent in
    // the dataset.
    std::vector<Record> records;
    try {
        ds->fetchAll();
        records.reserve(size_t(ds->recordCount()));
        for (int row = 0; row < ds->recordCount(); ++row)
            ds->withRecord(row, [&] {
                Record r;
                r.key = keyField->value();
                r.parent = parentField ? parentField->value() : QVariant();
                for (kvdata::Field* f : columnFields)
                    r.values.append(f ? f->value() : QVariant());
                records.push_back(std::move(r));
            });
    } catch (const std::exception&) {
        records.clear(); // a dataset that cannot be read shows no nodes
    }

    // Parent rows; top records have none. Keys are compared as text.
    QHash<QString, int> rowOfKey;
    for (int i = 0; i < int(records.size()); ++i)
        rowOfKey.insert(KeyText(records[size_t(i)].key), i); // a duplicate key: the last record wins
    const QString rootText = KeyText(m_rootValue);
    std::vector<QList<int>> children(records.size());
    QList<int> tops;
    for (int i = 0; i < int(records.size()); ++i) {
        const Record& r = records[size_t(i)];
        const QString parentText = KeyText(r.parent);
        // With root value 0, record 1 (parent 0) is a top node, record 2 (parent 1) goes under it,
        // and record 3 (parent 9) is a top node if no record has key 9.
        const int parent =
            VarIsClear(r.parent) || parentText == rootText ? -1 : rowOfKey.value(parentText, -1);
        if (parent < 0 || parent == i)
            tops.append(i);
        else
            children[size_t(parent)].append(i);
    }
    beginUpdate();
    // Marks made rows so that a loop ends: if A and B name each other as parent, A becomes a top
    // node with B below it, and B does not make A again.
    std::vector<bool> made(records.size(), false);
    std::function<void(int, TkvTreeListNode*)> make = [&](int row, TkvTreeListNode* parent) {
        made[size_t(row)] = true;
        auto* node = static_cast<TkvTreeListNode*>(nodes()->addNode(parent, records[size_t(row)].values));
        node->Data = records[size_t(row)].key;
        // With duplicate keys the node made last is the one found by key.
        m_nodeByKey.insert(KeyText(node->Data), node);
        for (int child : children[size_t(row)])
            if (!made[size_t(child)]) make(child, node);
    };
    for (int row : tops)
        make(row, nullptr);
    // Records in a parent loop are reached from no top record: they become top nodes too, so
    // that no record is lost from the tree.
    for (int row = 0; row < int(records.size()); ++row)
        if (!made[size_t(row)]) make(row, nullptr);
    for (const QString& key : expanded)
        if (TkvTreeListNode* node = m_nodeByKey.value(key)) expand(nodes()->indexOf(node));
    endUpdate();
    // Lowered before FollowCursor, or the focus hook would return at once and nobody would hear of
    // the new focus.
    m_rebuilding = false;
    FollowCursor();
}

TkvDBTreeListColumn* GetColumnByFieldName(const TkvDBTreeList* ATreeList, const QString& AFieldName) {
    if (!ATreeList) return nullptr;
    for (int i = 0; i < ATreeList->ColumnCount(); ++i) {
        TkvDBTreeListColumn* column = ATreeList->GetColumn(i);
        const QString bound = column->DataBinding()->FieldName();
        // Unbound columns are skipped, so an empty AFieldName finds nothing.
        if (!bound.isEmpty() && bound.compare(AFieldName, Qt::CaseInsensitive) == 0) return column;
    }
    return nullptr;
}

} // namespace kv
