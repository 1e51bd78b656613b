/*
 * Joins three views in one object: callers work through IkvDS and IkvDEO, the composer sees the
 * dataset through TkvSQLState, and the dataset itself uses the public methods near the end. A
 * statement is held by the composer, which returns the text to run through SetExecutedSQL.
 * Handlers set from outside land in one array, from which the dataset fires them by slot. The load
 * limit, the lock depth and the flags are shared by these views, so a change to one affects them
 * all.
 */
#pragma once
// The extension of a SQL Server dataset: its statement with markers and
// parameters (through the composer), the Early and Late handlers around the
// dataset's events, event locking, form information (defaults, mandatory
// values, lookups), the incremental-load state and the framework's record
// operations. Owned by its dataset (TkvDS) and freed with it.
#include "core/kvCore_Interfaces.h"
#include "data/kvSQLState.h"

#include <memory>

namespace kvdata {
class DataSource;
}

namespace kv {

class TkvDS;
class TkvDSFactory;
class TkvSQL;

// The factory, the dataset and the owner object are plain pointers that this class never deletes;
// the composer, the lists and the master source belong to it.
class TkvDEO : public IkvDS, public IkvDEO, public TkvSQLState {
public:
    // The handler slots around the twelve wrapped dataset events.
    enum THandler {
        // The values index m_handlers and their names are pasted together by KV_DEO_HANDLER, so
        // renaming one means changing its macro line as well.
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
        // A single slot, with no Early and Late pair.
        hBeforeActivate,
        // Must stay last: it gives the array its size, now 25 for twelve pairs and one single
        // slot.
        HandlerCount
    };

    // Throws if AFactory belongs to another back end; null is allowed.
    TkvDEO(IkvDSFactory* AFactory, TkvDS* ADataSet);
    ~TkvDEO() override;

    // --- IkvDS
    QString GetSQL() override;
    QString GetFinalSQL() override;
    QString GetComposedSQL() override;
    void SetSQL(const QString& SQL) override;
    QString GetRecordType() override { return m_recordType; }
    void SetRecordType(const QString& Value) override { m_recordType = Value; }
    TkvStatementList* GetStatementList() override;
    void SetParams(const QString& Text) override;
    // Closes the dataset and expects Value as SQL literal text, quotes included where SQL needs
    // them.
    void SetParam(const QString& Name, const QString& Value) override;
    QString GetParam(const QString& Name) override;
    int GetParamCount() override;
    QString GetParamName(int Index) override;
    void CopyParams(kvdata::DataSet* Source) override;
    void RefreshData() override;
    void ExecSQL() override;
    void SetIndexFieldNames(const QString& Names) override;
    void LoadFromFile(const QString& FileName) override {}
    void SaveToFile(const QString& FileName, int Format) override;
    void SetMasterLink(kvdata::DataSet* Master, const QString& DetailFields, const QString& MasterFields,
                       bool NoLinkRequery) override;
    bool IsEmpty() override;
    int QuerySaveChanges(bool WithCancel) override;
    bool CanDelete(bool Ask) override;
    bool CancelChanges(bool Ask) override;
    bool PostChanges() override;
    bool AppendRecord() override;
    bool InsertRecord() override;
    // Reopen forces a close and open even if the statement is unchanged; it has no effect when the
    // dataset is closed or the call returns early.
    void Requery(bool KeepPosition, bool Reopen) override;
    bool TryRequery(bool KeepPosition) override;
    bool DeleteRecord(bool Ask, bool RequeryOnError) override;
    void AssignDefaultName(const QString& Prefix, const QString& Suffix) override;
    void ExtractStatementList(const QString& SQL, QString& Rest) override;
    bool QueryVariant(const QString& SQL, QVariant& Value) override;

    // --- IkvDEO
    QString GetMassUpdateFields() override { return m_massUpdateFields; }
    void SetMassUpdateFields(const QString& Value) override { m_massUpdateFields = Value; }
    // This list and the three below are created in the constructor and live as long as the
    // extension, so callers get a pointer that isn't null and must not delete it.
    TkvStringList* GetDefaultValues() override { return m_defaultValues.get(); }
    TkvStringList* GetLookupInfos() override { return m_lookupInfos.get(); }
    TkvStringList* GetMandatoryValues() override { return m_mandatoryValues.get(); }
    TkvStringList* GetUserValidations() override { return m_userValidations.get(); }
// KV_DEO_HANDLER(AfterOpenLate) yields GetOnAfterOpenLate and SetOnAfterOpenLate, both working on
// m_handlers[hAfterOpenLate]. A slot holds one handler, so setting replaces the former one; a
// caller who wants both must fetch the old one and call it.
#define KV_DEO_HANDLER(Name)                                                                                 \
    TDataSetNotifyEvent GetOn##Name() const override {                                                       \
        return m_handlers[h##Name];                                                                          \
    }                                                                                                        \
    void SetOn##Name(const TDataSetNotifyEvent& AHandler) override {                                         \
        m_handlers[h##Name] = AHandler;                                                                      \
    }
    // The order of these lines is free, as the slot comes from the name.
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
    // True from the outermost LockEvents(true) until its matching unlock, however many locks are
    // nested between.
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
    void InstallFilterRoutine() override;
    // Null after DetachFactory, so the result needs a check.
    IkvDSFactory* GetFactory() override {
        return m_factory;
    }
    IkvSQL* GetSQLObject() override;
    bool IsOnLoadMoreRow() override;
    void LoadMore(bool All) override;
    bool IsAtLoadLimit() override;
    bool IsFullyLoaded() override;
    // One way only: no method of this class turns it back.
    void DisableQuickOpen() override {
        m_quickOpenDisabled = true;
    }

    // --- TkvSQLState (the composer's view)
    kvdata::DataSet* GetDataSet() override;
    bool IsClientSide() override;
    int GetLoadLimit() override {
        return m_loadLimit;
    }
    // Only stores the number; a statement already composed keeps its old limit until it is
    // rebuilt. A negative value means no limit.
    void SetLoadLimit(int Value) override {
        m_loadLimit = Value;
    }
    void SetAskPoint(int Value) override {
        m_askPoint = Value;
    }
    void SetExecutedSQL(const QString& SQL) override;

    // --- for the dataset
    TkvSQL& Composer() {
        return *m_sql;
    }
    void Fire(THandler AHandler);
    void FireFieldChange(kvdata::Field* AField);
    // Set by LoadMore(true) on a closed dataset. Whoever honours it must call
    // ClearDropLimitAtOpen, or later openings would lose their limit too.
    bool DropLimitAtOpen() const {
        return m_dropLimitAtOpen;
    }
    void ClearDropLimitAtOpen() {
        m_dropLimitAtOpen = false;
    }
    bool QuickOpenDisabled() const {
        return m_quickOpenDisabled;
    }
    // Cut off from a factory that is gone.
    void DetachFactory() {
        // From here on GetFactory returns null and Factory() throws, instead of either using a
        // dead pointer.
        m_factory = nullptr;
    }

private:
    IkvDSFactory* Factory();

    IkvDSFactory* m_factory;
    TkvDS* m_dataSet;
    // Built with a pointer to this object, so it must not outlive it.
    std::unique_ptr<TkvSQL> m_sql;
    bool m_quickOpenDisabled = false;
    int m_loadLimit = -1;
    // With 0 any limit is enough for IsAtLoadLimit; a higher value keeps it false at smaller
    // limits.
    int m_askPoint = 0;
    // True only while LoadMore closes and reopens the dataset.
    bool m_loadingMore = false;
    bool m_dropLimitAtOpen = false;
    std::unique_ptr<TkvStringList> m_lookupInfos;
    std::unique_ptr<TkvStringList> m_mandatoryValues;
    std::unique_ptr<TkvStringList> m_defaultValues;
    std::unique_ptr<TkvStringList> m_userValidations;
    QString m_massUpdateFields;
    QString m_recordType;
    QObject* m_ownerObject = nullptr;
    // Null until the first SetMasterLink.
    std::unique_ptr<kvdata::DataSource> m_masterSource;
    bool m_eventsLocked = false;
    // Between calls this is above zero exactly when m_eventsLocked is true; change the two only in
    // LockEvents.
    int m_lockDepth = 0;
    TDataSetNotifyEvent m_handlers[HandlerCount];
    TFieldNotifyEvent m_onFieldChange;
};

} // namespace kv
