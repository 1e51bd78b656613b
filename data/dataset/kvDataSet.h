#pragma once
// The dataset component that forms, modules and services create in code: one
// back-end dataset made by a dataset factory, plus the record rules forms would
// otherwise repeat: the key field and its MAX+1 numbering, auto-fill and
// auto-increment rules, default values, who/when columns, mandatory fields,
// lookup fields, statements run with a delete, a master-detail link, the
// EntityItem row, language texts and entity extenders. SQL composition,
// parameters, requery and posting belong to the dataset's extension
// (IkvDS/IkvDEO), reached through AsDS/AsDEO.
#include "core/interfaces/kvDataInterfaces.h"
#include "core/interfaces/kvValueRecords.h"
#include "platform/data/FieldType.h"

#include <functional>
#include <memory>
#include <QHash>
#include <QObject>
#include <QVariant>
#include <vector>

namespace kvdata {
class DataSet;
class Field;
} // namespace kvdata

namespace kv {

class IkvEntityExtender;
class TkvAutoSetEntityItem;

// Auto-fill kinds: 0 new identifier, 1 Value, 2 the value of the field named by
// Value (always), 3 current language id, 4 now, 5 now (always). Kinds other
// than 2 and 5 fill only a Null field.
struct TkvAutoFillParams {
    QString FieldName;
    quint8 Kind = 0;
    QVariant Value;
    bool Visible = false;
};

// On insert, TargetField := MAX(FieldName) of TableName + Increment.
struct TkvAutoIncParams {
    QString TableName;
    QString FieldName;
    QString TargetField; // FieldName when empty
    int Increment = 1;
};

// Who/when columns; the two "updated" names may be empty.
struct TkvAutoCreateUpdateUser {
    QString WhenInserted;
    QString WhoInserted;
    QString WhenUpdated;
    QString WhoUpdated;
};

class TkvDataSet : public QObject {
public:
    // AFactory nullptr: the database service's current factory. Factory errors propagate.
    TkvDataSet(const QString& ASQL, const QString& AKeyFieldName, bool AEditable, quint8 AKeyMode,
               const QString& ATableName, bool AClientSide, IkvDSFactory* AFactory = nullptr);
    ~TkvDataSet() override;

    kvdata::DataSet* GetDataSet() const { return m_dataSet.get(); }
    IkvDSFactory* GetFactory() const { return m_factory; }
    IkvDS* DS() const;
    IkvDEO* DEO() const { return m_deo; }

    void SetSQL(const QString& ASQL);
    void Requery(bool AKeepPosition);
    bool TryRequery(bool AKeepPosition);
    void Close();
    bool IsEmpty();
    void LockEvents(bool ALock);
    bool IsEndingInsert();

    // Key field, key mode (2: numbered MAX + 1 of ATableName on insert) and table.
    void SetKey(const QString& AKeyFieldName, quint8 AKeyMode, const QString& ATableName);
    const QString& KeyFieldName() const { return m_keyFieldName; }
    quint8 KeyMode() const { return m_keyMode; }
    const QString& TableName() const { return m_tableName; }
    bool IsClientSide() const { return m_clientSide; }
    bool IsEditable() const { return m_editable; }

    // Persistent fields read from the statement's empty result (once, while closed).
    void CreateFields();
    void ClearFields();
    bool FieldsCreated() const { return m_fieldsCreated; }
    kvdata::Field* AddCalculatedField(kvdata::FieldType AFieldType, const QString& AFieldName, int ASize);

    void AddLookup(const QString& ALookupFieldName, const QString& AKeyFieldName, TkvDataSet* ALookupDataSet,
                   const QString& AResultFields, const QString& ALookupKeyField = QString(),
                   quint8 AOption = 0);
    void AddLookupWithDefault(const QString& ALookupFieldName, const QString& AKeyFieldName,
                              TkvDataSet* ALookupDataSet, const QString& AResultFields,
                              const QVariant& ADefault, const QString& ALookupKeyField = QString(),
                              quint8 AOption = 0);
    // The same over a plain dataset that another owner keeps (a module's shared look-up).
    void AddLookupOn(const QString& ALookupFieldName, const QString& AKeyFieldName,
                     kvdata::DataSet* ALookupDataSet, const QString& ALookupKeyField,
                     const QString& AResultFields, const QVariant& ADefault);
    TkvLookupInfo* FindLookupInfo(const QString& AFieldName) const;
    void RequeryLookups(bool AKeepPosition);

    void SetAutoFill(const QString& AFieldName, quint8 AKind, const QVariant& AValue, bool AVisible);
    const std::vector<TkvAutoFillParams>& AutoFillRules() const { return m_autoFill; }
    const std::vector<TkvAutoIncParams>& AutoIncRules() const { return m_autoInc; }
    void AddAutoInc(const TkvAutoIncParams& ARule);
    void ApplyDefaultValues(bool AOverwrite);
    // ASQL holds "#field#" parameters filled from the record being deleted.
    void AddDeleteStatement(bool ARunAfterDelete, const QString& ASQL);
    // AMaster nullptr removes the link.
    void SetMaster(TkvDataSet* AMaster, const QString& ADetailFields);
    void DoLookup(const QString& AName, const QString& AFieldName, bool AOpening);

    // EntityItem rows, language texts and extenders.
    void SetupEntityItem(const QString& AEntityID, const QString& AKeyFieldName);
    void SetEntityItemWriter(const QString& AEntityID, const QString& AKeyFieldName);
    TkvAutoSetEntityItem* EntityItemWriter() const { return m_entityItem.get(); }
    void AddWhoWhen(const TkvAutoCreateUpdateUser& ARule) { m_whoWhen.push_back(ARule); }
    void SetupLangText(const QString& AObjectTypeID, const QString& AObjectIDFieldName,
                       bool ADeleteWithRecord, bool AAddOtherLanguages);
    bool IsLangTextMode() const { return m_langTextMode; }
    // Extenders are not owned; the form that made them removes them before freeing them.
    void AddExtender(IkvEntityExtender* AExtender);
    void RemoveExtender(IkvEntityExtender* AExtender);
    int ExtenderCount() const { return int(m_extenders.size()); }

    // Every field's value when the last insert started, by field name (objects are TkvLastValue).
    TkvStringList* LastValues() const { return m_lastValues.get(); }
    // The copy value a "Copy()" default writes into a new record, Unassigned when none.
    QVariant CopyValue(const QString& AFieldName) const { return m_copyValues.value(AFieldName.toLower()); }

    // Set by owners directly.
    bool HideKeyField = true;
    QString HiddenFields;           // ";"-separated
    QString DefaultValueFields;     // stored by a single-grid form
    QString DefaultValueExceptions; // excluded from stored default values

    std::function<void(const QString& AFieldName, bool& ACheck)> OnCheckMandatory;
    std::function<void(kvdata::DataSet* ADataSet)> OnBeforePost;
    std::function<void(TkvDataSet* ASender, const QString& AName, const QString& AFieldName, bool AOpening)>
        OnLookup;

private:
    struct DeleteStatement {
        bool RunAfterDelete = false;
        std::unique_ptr<kvdata::DataSet> DataSet;
    };

    void InstallHandlers();
    void RemoveHandlers();
    // Handlers around the back-end dataset's events.
    void BeforeOpenLate();
    void AfterOpenEarly();
    void BeforeInsertLate();
    void AfterInsertEarly();
    void AfterInsertLate();
    void BeforePostEarly();
    void AfterPostEarly();
    void BeforeDeleteLate();
    void AfterDeleteEarly();
    void AfterDeleteLate();
    void AfterCancelEarly();
    void AfterCloseEarly();
    void AfterScrollEarly();
    void FieldChange(kvdata::Field* AField);

    void RunPostTransaction(const std::function<void()>& ABody);
    void ApplyAutoIncrement();
    void ApplyAutoFill();
    void ApplyWhoWhen();
    void CheckMandatory();
    void ApplyKeyVisibility();
    void ApplyFieldVisibility();
    void CreateLookupField(TkvLookupInfo* AInfo);
    void RunDeleteStatements(bool ARunAfterDelete);
    void AddOtherLanguageTexts();
    QString KeyText() const;

    IkvDSFactory* m_factory = nullptr;
    std::unique_ptr<kvdata::DataSet> m_dataSet;
    QString m_tableName;
    quint8 m_keyMode = 0;
    std::vector<TkvAutoFillParams> m_autoFill;
    std::vector<TkvAutoIncParams> m_autoInc;
    std::vector<DeleteStatement> m_deleteStatements;
    std::vector<TkvAutoCreateUpdateUser> m_whoWhen;
    std::unique_ptr<TkvAutoSetEntityItem> m_entityItem;
    std::unique_ptr<TkvStringList> m_lastValues;
    QHash<QString, QVariant> m_copyValues; // lower-cased field name -> value
    bool m_clientSide = false;
    bool m_langTextMode = false;
    bool m_addOtherLanguages = false;
    IkvDEO* m_deo = nullptr;
    QString m_keyFieldName;
    bool m_editable = false;
    std::vector<IkvEntityExtender*> m_extenders;
    bool m_fieldsCreated = false;
};

// The dataset component that owns ADataSet's extension; nullptr for a foreign
// dataset or one without a component.
TkvDataSet* FindOwningDataSet(kvdata::DataSet* ADataSet);

} // namespace kv
