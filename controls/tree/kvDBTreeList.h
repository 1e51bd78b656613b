#pragma once
// The data-aware tree list: one node per record of a dataset, placed under the record whose key
// equals its parent value; records whose parent value is the root value (or Null, or a key no
// record has) are top nodes. The focused node and the dataset's current record are one: focusing
// a node moves the cursor before the focus hook runs, and moving the cursor focuses its node.
// The nodes follow the dataset (open, close, refresh, posts, deletes) by being built again, so an
// owner that changes records keeps their keys, not their nodes; open branches stay open. Without
// a data source the tree is empty. It has the focus hook only (no expand/collapse hooks).
#include "controls/tree/kvTreeList.h"

#include <QHash>

namespace kvdata {
class DataSet;
class DataSource;
struct DataEvent;
} // namespace kvdata

namespace kv {

class TkvDBTreeList;

// Which field a column shows.
class TkvDBItemDataBinding : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString FieldName READ FieldName WRITE SetFieldName)

public:
    explicit TkvDBItemDataBinding(QObject* AParent = nullptr) : QObject(AParent) {}
    QString FieldName() const { return m_fieldName; }
    void SetFieldName(const QString& AName);
    void Assign(const TkvDBItemDataBinding& ASource) { SetFieldName(ASource.FieldName()); }

signals:
    void Changed();

private:
    QString m_fieldName;
};

class TkvDBTreeListColumn : public TkvTreeListColumn, public IkvKitIntrospect {
    Q_OBJECT
    Q_PROPERTY(QObject* DataBinding READ DataBindingObject)

public:
    TkvDBTreeListColumn(TkvDBTreeList* ATree, int AIndex);
    TkvDBTreeList* DBTreeList() const;
    TkvDBItemDataBinding* DataBinding() { return &m_binding; }
    const TkvDBItemDataBinding* DataBinding() const { return &m_binding; }
    QObject* DataBindingObject() { return &m_binding; }
    // Writing copies the settings of ABinding into the column's own binding.
    void SetDataBinding(const TkvDBItemDataBinding& ABinding) { m_binding.Assign(ABinding); }

    // IkvKitIntrospect: the tree's dataset and the bound field.
    kvdata::DataSet* KitDataSet() override;
    kvdata::DataSource* KitDataSource() override;
    kvdata::Field* KitField() override;
    QString KitFieldName() override { return m_binding.FieldName(); }
    QString KitCaption() override { return Caption(); }

private:
    TkvDBItemDataBinding m_binding;
};

// Where the nodes come from: the data source and the key and parent fields.
class TkvDBTreeListDataController : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString KeyField READ KeyField WRITE SetKeyField)
    Q_PROPERTY(QString ParentField READ ParentField WRITE SetParentField)

public:
    explicit TkvDBTreeListDataController(TkvDBTreeList* ATree);
    QString KeyField() const { return m_keyField; }
    void SetKeyField(const QString& AName);
    QString ParentField() const { return m_parentField; }
    void SetParentField(const QString& AName);
    kvdata::DataSource* DataSource() const { return m_source; }
    // Attaches the tree to ASource (nil detaches it and empties the tree).
    void SetDataSource(kvdata::DataSource* ASource);
    kvdata::DataSet* DataSet() const;

private:
    TkvDBTreeList* m_tree;
    QString m_keyField;
    QString m_parentField;
    QPointer<kvdata::DataSource> m_source;
};

class TkvDBTreeList : public TkvCustomTreeList {
    Q_OBJECT
    Q_PROPERTY(QVariant RootValue READ RootValue WRITE SetRootValue)
    Q_PROPERTY(QObject* DataController READ DataControllerObject)

public:
    explicit TkvDBTreeList(QWidget* AParent = nullptr);
    ~TkvDBTreeList() override;

    TkvDBTreeListDataController* DataController() { return &m_controller; }
    QObject* DataControllerObject() { return &m_controller; }
    // The parent value of the top records.
    QVariant RootValue() const { return m_rootValue; }
    void SetRootValue(const QVariant& AValue);

    TkvDBTreeListColumn* CreateColumn() {
        return static_cast<TkvDBTreeListColumn*>(TkvCustomTreeList::CreateColumn());
    }
    TkvDBTreeListColumn* GetColumn(int AIndex) const {
        return static_cast<TkvDBTreeListColumn*>(TkvCustomTreeList::GetColumn(AIndex));
    }
    // The node of the record with key AKey; nil when none.
    TkvTreeListNode* FindNodeByKey(const QVariant& AKey) const;
    // Reads every record again and rebuilds the nodes, keeping open branches open.
    void FullRefresh();

    // IkvKitIntrospect.
    kvdata::DataSet* KitDataSet() override { return m_controller.DataSet(); }
    kvdata::DataSource* KitDataSource() override { return m_controller.DataSource(); }

protected:
    TkvTreeListColumn* NewColumn(int AIndex) override;

private:
    friend class TkvDBTreeListDataController;
    void Attach(kvdata::DataSource* AOld, kvdata::DataSource* ANew);
    void DataSetEvent(const kvdata::DataEvent& AEvent);
    // Focuses the node of the dataset's current record (none without one).
    void FollowCursor();
    static QString KeyText(const QVariant& AKey);

    TkvDBTreeListDataController m_controller;
    QVariant m_rootValue;
    QHash<QString, TkvTreeListNode*> m_nodeByKey;
    bool m_wasActive = false;
    bool m_rebuilding = false;
    bool m_syncing = false; // the tree and the cursor are being brought together
};

// The first column, in column order, bound to AFieldName ignoring case; nil when none.
TkvDBTreeListColumn* GetColumnByFieldName(const TkvDBTreeList* ATreeList, const QString& AFieldName);

} // namespace kv
