#pragma once
// What the dataset extensions of both back ends (SQL Server and ODBC) share:
// the statement and its parameters through the composer, the Early and Late
// handlers around the dataset's events, event locking, form information
// (defaults, mandatory values, lookups), the incremental-load state and the
// framework's record operations. A back end keeps what its dataset does its
// own way: requery, refresh, execution, sorting, the master link, files, the
// record filter and the load state it reports.
#include "core/interfaces/kvDataInterfaces.h"
#include "core/interfaces/kvValueRecords.h"
#include "core/util/kvTypes.h"
#include "data/sql/kvSQLState.h"
#include "platform/data/DataSet.h"

#include <memory>

namespace kvdata {
class DataSource;
}

namespace kv {

class TkvSQL;

class TkvDEOBase : public IkvDS, public IkvDEO, public TkvSQLState {
public:
    // The handler slots around the twelve wrapped dataset events.
    enum THandler {
        hBeforeOpenEarly,
        hBeforeOpenLate,
        hAfterOpenEarly,
        hAfterOpenLate,
        hBeforeInsertEarly,
        hBeforeInsertLate,
        hAfterInsertEarly,
        hAfterInsertLate,
        hBeforePostEarly,
        hBeforePostLate,
        hAfterPostEarly,
        hAfterPostLate,
        hBeforeDeleteEarly,
        hBeforeDeleteLate,
        hAfterDeleteEarly,
        hAfterDeleteLate,
        hBeforeCloseEarly,
        hBeforeCloseLate,
        hAfterCloseEarly,
        hAfterCloseLate,
        hAfterCancelEarly,
        hAfterCancelLate,
        hAfterScrollEarly,
        hAfterScrollLate,
        hBeforeActivate,
        HandlerCount
    };

    ~TkvDEOBase() override;

    // --- IkvDS
    QString GetSQL() override;
    QString GetFinalSQL() override;
    QString GetComposedSQL() override;
    void SetSQL(const QString& SQL) override;
    QString GetRecordType() override { return m_recordType; }
    void SetRecordType(const QString& Value) override { m_recordType = Value; }
    // The dataset's statement list (for the composer too).
    TkvStatementList* GetStatementList() override = 0;
    void SetParams(const QString& Text) override;
    void SetParam(const QString& Name, const QString& Value) override;
    QString GetParam(const QString& Name) override;
    int GetParamCount() override;
    QString GetParamName(int Index) override;
    bool IsEmpty() override;
    int QuerySaveChanges(bool WithCancel) override;
    bool CanDelete(bool Ask) override;
    bool CancelChanges(bool Ask) override;
    bool PostChanges() override;
    bool AppendRecord() override;
    bool InsertRecord() override;
    bool TryRequery(bool KeepPosition) override;
    bool DeleteRecord(bool Ask, bool RequeryOnError) override;
    void AssignDefaultName(const QString& Prefix, const QString& Suffix) override;
    void ExtractStatementList(const QString& SQL, QString& Rest) override;
    bool QueryVariant(const QString& SQL, QVariant& Value) override;

    // --- IkvDEO
    QString GetMassUpdateFields() override { return m_massUpdateFields; }
    void SetMassUpdateFields(const QString& Value) override { m_massUpdateFields = Value; }
    TkvStringList* GetDefaultValues() override { return &m_defaultValues; }
    TkvStringList* GetLookupInfos() override { return &m_lookupInfos; }
    TkvStringList* GetMandatoryValues() override { return &m_mandatoryValues; }
    TkvStringList* GetUserValidations() override { return &m_userValidations; }
#define KV_DEO_HANDLER(Name)                                                                                 \
    TDataSetNotifyEvent GetOn##Name() const override {                                                       \
        return m_handlers[h##Name];                                                                          \
    }                                                                                                        \
    void SetOn##Name(const TDataSetNotifyEvent& AHandler) override {                                         \
        m_handlers[h##Name] = AHandler;                                                                      \
    }
    KV_DEO_HANDLER(BeforeOpenLate)
    KV_DEO_HANDLER(BeforeOpenEarly)
    KV_DEO_HANDLER(AfterOpenLate)
    KV_DEO_HANDLER(AfterOpenEarly)
    KV_DEO_HANDLER(BeforeInsertLate)
    KV_DEO_HANDLER(BeforeInsertEarly)
    KV_DEO_HANDLER(AfterInsertLate)
    KV_DEO_HANDLER(AfterPostLate)
    KV_DEO_HANDLER(AfterScrollLate)
    KV_DEO_HANDLER(BeforeDeleteLate)
    KV_DEO_HANDLER(BeforePostLate)
    KV_DEO_HANDLER(AfterInsertEarly)
    KV_DEO_HANDLER(AfterPostEarly)
    KV_DEO_HANDLER(AfterScrollEarly)
    KV_DEO_HANDLER(BeforeDeleteEarly)
    KV_DEO_HANDLER(BeforePostEarly)
    KV_DEO_HANDLER(AfterDeleteEarly)
    KV_DEO_HANDLER(AfterDeleteLate)
    KV_DEO_HANDLER(AfterCloseLate)
    KV_DEO_HANDLER(AfterCloseEarly)
    KV_DEO_HANDLER(AfterCancelLate)
    KV_DEO_HANDLER(AfterCancelEarly)
    KV_DEO_HANDLER(BeforeCloseEarly)
    KV_DEO_HANDLER(BeforeCloseLate)
    KV_DEO_HANDLER(BeforeActivate)
#undef KV_DEO_HANDLER
    TFieldNotifyEvent GetOnFieldChange() const override {
        return m_onFieldChange;
    }
    void SetOnFieldChange(const TFieldNotifyEvent& AHandler) override {
        m_onFieldChange = AHandler;
    }
    bool GetEventsLocked() override {
        return m_eventsLocked;
    }
    bool IsEndingInsert() override;
    void LockEvents(bool Lock) override;
    QObject* GetOwnerObject() override {
        return m_ownerObject;
    }
    void SetOwnerObject(QObject* Value) override {
        m_ownerObject = Value;
    }
    TkvLookupInfo* FindLookupInfo(const QString& FieldName) override;
    QVariant GetDefaultValue(const QString& FieldName) override;
    bool IsMandatory(const QString& FieldName) override;
    IkvSQL* GetSQLObject() override;
    bool IsOnLoadMoreRow() override;
    void LoadMore(bool All) override;
    bool IsAtLoadLimit() override;

    // --- TkvSQLState (the composer's view)
    kvdata::DataSet* GetDataSet() override {
        return m_dataSet;
    }
    int GetLoadLimit() override {
        return m_loadLimit;
    }
    void SetLoadLimit(int Value) override {
        m_loadLimit = Value;
    }
    void SetAskPoint(int Value) override {
        m_askPoint = Value;
    }

    // --- for the dataset
    void Fire(THandler AHandler);
    void FireFieldChange(kvdata::Field* AField);
    // The dataset's locate (which loads more rows of an incremental list until the
    // record is found or the list is complete) with events locked meanwhile.
    bool LocateLoadingMore(const QString& AKeyFields, const QVariantList& AValues,
                           kvdata::LocateOptions AOptions);
    // For the row provider: reloads an open incremental list with the next limit,
    // reading up to the first row past the previous load; false without a limit.
    bool LoadMoreForSearch();
    // The row a search that loads more wants fetched when the reload relocates
    // (the first row past the previous load); 0 outside such a search or
    // without incremental load.
    int SearchTargetRow() const {
        return m_loadLimit >= 0 ? m_searchTargetRow : 0;
    }

protected:
    explicit TkvDEOBase(kvdata::DataSet* ADataSet);

    // The dataset's after-scroll handling, due when the events are unlocked again.
    virtual void RunAfterScroll() = 0;
    // Shows an error, or a warning, of a record operation that does not raise.
    virtual void ShowRecordMessage(const QString& AMessage, bool AWarning) = 0;

    kvdata::DataSet* m_dataSet;
    std::unique_ptr<TkvSQL> m_sql;
    int m_loadLimit = -1;
    int m_askPoint = 0;
    bool m_loadingMore = false;
    int m_searchTargetRow = 0;
    bool m_dropLimitAtOpen = false;
    std::unique_ptr<kvdata::DataSource> m_masterSource;

private:
    TkvStringList m_lookupInfos;
    TkvStringList m_mandatoryValues;
    TkvStringList m_defaultValues;
    TkvStringList m_userValidations;
    QString m_massUpdateFields;
    QString m_recordType;
    QObject* m_ownerObject = nullptr;
    bool m_eventsLocked = false;
    int m_lockDepth = 0;
    TDataSetNotifyEvent m_handlers[HandlerCount];
    TFieldNotifyEvent m_onFieldChange;
};

} // namespace kv
