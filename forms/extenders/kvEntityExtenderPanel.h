#pragma once
// Extra fields of a kind of record, defined in EntityExtenders/EntityExtenderItems and kept in
// a table of their own, one row per extended record: a labelled editor per field in a scroll
// box, a one-row dataset that follows the master record, defaults and mandatory fields.
#include "data/dataset/kvEntityExtender.h"

#include <memory>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariant>

class QLabel;
class QScrollArea;

namespace kvdata {
class DataSource;
}

namespace kv {

class TkvCustomEdit;
class TkvDataSet;

class TkvEntityExtender : public QObject, public IkvEntityExtender {
    Q_OBJECT
public:
    enum ItemType { Text = 1, Number = 2, CheckBox = 3, Date = 4, Lookup = 5, Memo = 6 };

    TkvEntityExtender(QWidget* AParent, TkvDataSet* AMaster, const QString& AEntityName);
    ~TkvEntityExtender() override;

    // Reads the definition and builds the editors; false when the name has not exactly one row.
    bool Load();

    int GetHeight() const { return int(m_items.size()) * 24 + 10; }
    int GetWidth() const { return 375; }
    QWidget* GetItemControl(const QString& AFieldName) const;
    QLabel* GetItemLabel(const QString& AFieldName) const;
    TkvDataSet* ExtDataSet() const { return m_ext.get(); }
    QString TableName() const { return m_tableName; }
    QWidget* ScrollBox() const;
    // Some look-up list depends on fields of the master record ("#MDST_<field>#" parameters).
    bool HasMasterParams() const { return m_hasMasterParams; }
    // The list dataset of a look-up field; nullptr for other fields.
    TkvDataSet* ItemList(const QString& AFieldName) const;

    // A table name as a quoted identifier (each part of "schema.table" bracketed).
    static QString QuoteTableName(const QString& AName);
    // The value a default text stands for in a field of AType.
    static QVariant ParseDefault(int AType, const QString& AText);

    void Open(const QString& AID) override;
    void Append() override;
    void Post() override;
    void Delete() override;
    void Close() override;
    void MasterFieldChanged(kvdata::Field* AField) override;
    void RememberValues() override;
    void RestoreValues() override;
    QString GetMissingMandatory() override;

private:
    struct Item {
        int Type = Text;
        bool Mandatory = false;
        QString Caption;
        QString FieldName;
        QVariant DefaultValue;
        QLabel* Label = nullptr;
        TkvCustomEdit* Editor = nullptr;
        std::unique_ptr<TkvDataSet> List;
        std::unique_ptr<kvdata::DataSource> ListSource;
    };
    void AddItem(int AType, const QString& AFieldName, const QString& ACaption, bool AMandatory,
                 const QString& ADefault, const QString& APosition, const QString& AListCommand,
                 bool AEditable);
    void SetUpList(Item& AItem, const QString& ACommandID);
    // Gives the list's master parameters the values of the master record's fields; with
    // AField only the parameter of that field, clearing the item's value when it has one.
    void FillMasterParams(Item& AItem, kvdata::Field* AField);

    QPointer<QWidget> m_parent;
    TkvDataSet* m_master;
    QString m_entityName;
    QString m_tableName;
    bool m_hasMasterParams = false;
    std::unique_ptr<TkvDataSet> m_ext;
    std::unique_ptr<kvdata::DataSource> m_source;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_box = nullptr;
    std::vector<std::unique_ptr<Item>> m_items;
    QList<QPair<QString, QVariant>> m_remembered;
};

} // namespace kv
