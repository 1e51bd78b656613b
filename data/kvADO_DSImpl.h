#pragma once
// The dataset side of the ODBC ("ADO") back end: the dataset TkvDS and its
// extension TkvDEO (IkvDS, IkvDEO). They behave as the SQL Server dataset and
// extension do, with these differences of their own:
//   - the composed statement never gets an OPTION(FAST n);
//   - rows are read whole at open (a client cursor), so IsFullyLoaded is true;
//   - Requery always closes and reopens; RefreshData re-reads the rows and
//     leaves the position to that re-read;
//   - no quick-open switch, no lost-connection handling;
//   - the record filter checks the master link before each local pop-up item.
// The statement list before "/*END_STMT_LIST*/" runs before each statement of
// the dataset, as on the SQL Server back end.
#include "core/kvCore_Interfaces.h"
#include "data/kvSQLState.h"
#include "platform/data/DataSet.h"

#include <functional>
#include <memory>
#include <optional>

namespace kvdata {
class DataSource;
class StatementExecutor;
} // namespace kvdata

namespace kvodbc {
class OdbcConnection;
}

namespace kv {
class TkvSQL;
}

namespace kv::ado {

class TkvDSFactory;
class TkvDEO;

class TkvDS : public kvdata::DataSet, public IkvDataSetLink {
public:
    enum TLockType { ltReadOnly, ltOptimistic };
    enum TCursorLocation { clUseClient, clUseServer };

    explicit TkvDS(TkvDSFactory* AFactory);
    ~TkvDS() override;

    // --- IkvDataSetLink
    IkvDS* GetDS() override;

    TkvDEO* Extension() const { return m_deo.get(); }
    // nullptr once the factory is gone.
    TkvDSFactory* Factory() const { return m_factory; }
    TkvStatementList* StatementList() { return m_statementList.get(); }

    // Settings the factory gives every dataset.
    int CommandTimeout = 300;
    bool ParamCheck = false;
    TCursorLocation CursorLocation = clUseServer;
    void SetLockType(TLockType AValue);
    TLockType GetLockType() const { return m_lockType; }
    // The last applied composition: the text each open and Execute sends.
    QString CommandText;
    // True only while an Execute without records runs.
    bool ExecuteNoRecords = false;
    // The local sort order (";"-separated), kept for the master link.
    QString IndexFieldNames;

    // Finds a record like locate and, in an incrementally loaded list, loads more rows
    // (LoadMore) until it is found or the list is complete; events locked meanwhile.
    bool Locate(const QString& AKeyFields, const QVariantList& AValues, kvdata::LocateOptions AOptions = {});
    // Runs CommandText (after the statement list); its result is discarded.
    void Execute();
    // The after-scroll handling (Early, standard, Late) unless locked, re-entered or posting.
    void AfterScroll() { doAfterScroll(); }
    // The factory is going: the dataset is closed and keeps no reference to it.
    void DetachFactory();
    // Closes the dataset and opens it on these rows instead of the server's (a loaded file).
    void OpenRecordset(sqlclient::ResultSet ARows);

protected:
    void doBeforeOpen() override;
    void doAfterOpen() override;
    void doBeforeClose() override;
    void doAfterClose() override;
    void doBeforeInsert() override;
    void doAfterInsert() override;
    void doBeforePost() override;
    void doAfterPost() override;
    void doBeforeDelete() override;
    void doAfterDelete() override;
    void doAfterCancel() override;
    void doAfterScroll() override;
    void doFieldChange(kvdata::Field& AField) override;

private:
    friend class TkvDEO;
    kvodbc::OdbcConnection& Connection();
    // Each statement of the list, "#ForFields#" filled in; the first failure stops the list.
    void RunStatementList();
    sqlclient::BatchResult Run(const QString& ASQL);
    void WrapPost(const std::function<void()>& ABody);

    TkvDSFactory* m_factory;
    std::shared_ptr<TkvDEO> m_deo;
    std::unique_ptr<TkvStatementList> m_statementList;
    std::shared_ptr<kvdata::StatementExecutor> m_executor;
    TLockType m_lockType = ltReadOnly;
    bool m_inScroll = false;
    std::optional<sqlclient::ResultSet> m_loaded;
};

class TkvDEO : public IkvDS, public IkvDEO, public TkvSQLState {
public:
    TkvDEO(TkvDSFactory* AFactory, TkvDS* ADataSet);
    ~TkvDEO() override;

    // How record operations show errors and warnings (the message box); replaceable so that
    // tests can watch it.
    static std::function<void(const QString& AMessage, bool AWarning)> ShowMessage;

    // --- IkvDS
    QString GetSQL() override;
    QString GetFinalSQL() override;
    QString GetComposedSQL() override;
    void SetSQL(const QString& SQL) override;
    QString GetRecordType() override { return m_recordType; }
    void SetRecordType(const QString& Value) override { m_recordType = Value; }
    TkvStatementList* GetStatementList() override;
    void SetParams(const QString& Text) override;
    void SetParam(const QString& Name, const QString& Value) override;
    QString GetParam(const QString& Name) override;
    int GetParamCount() override;
    QString GetParamName(int Index) override;
    void CopyParams(kvdata::DataSet* Source) override;
    void RefreshData() override;
    void ExecSQL() override;
    void SetIndexFieldNames(const QString& Names) override;
    void LoadFromFile(const QString& FileName) override;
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
    void Requery(bool KeepPosition, bool Reopen) override;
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
#define KV_ADO_HANDLER(Name)                                                                                 \
    TDataSetNotifyEvent Get##Name() const override {                                                         \
        return m_##Name;                                                                                     \
    }                                                                                                        \
    void Set##Name(const TDataSetNotifyEvent& AHandler) override {                                           \
        m_##Name = AHandler;                                                                                 \
    }                                                                                                        \
    TDataSetNotifyEvent m_##Name;
    KV_ADO_HANDLER(OnBeforeOpenLate)
    KV_ADO_HANDLER(OnBeforeOpenEarly)
    KV_ADO_HANDLER(OnAfterOpenLate)
    KV_ADO_HANDLER(OnAfterOpenEarly)
    KV_ADO_HANDLER(OnBeforeInsertLate)
    KV_ADO_HANDLER(OnBeforeInsertEarly)
    KV_ADO_HANDLER(OnAfterInsertLate)
    KV_ADO_HANDLER(OnAfterPostLate)
    KV_ADO_HANDLER(OnAfterScrollLate)
    KV_ADO_HANDLER(OnBeforeDeleteLate)
    KV_ADO_HANDLER(OnBeforePostLate)
    KV_ADO_HANDLER(OnAfterInsertEarly)
    KV_ADO_HANDLER(OnAfterPostEarly)
    KV_ADO_HANDLER(OnAfterScrollEarly)
    KV_ADO_HANDLER(OnBeforeDeleteEarly)
    KV_ADO_HANDLER(OnBeforePostEarly)
    KV_ADO_HANDLER(OnAfterDeleteEarly)
    KV_ADO_HANDLER(OnAfterDeleteLate)
    KV_ADO_HANDLER(OnAfterCloseLate)
    KV_ADO_HANDLER(OnAfterCloseEarly)
    KV_ADO_HANDLER(OnAfterCancelLate)
    KV_ADO_HANDLER(OnAfterCancelEarly)
    KV_ADO_HANDLER(OnBeforeCloseEarly)
    KV_ADO_HANDLER(OnBeforeCloseLate)
    KV_ADO_HANDLER(OnBeforeActivate)
#undef KV_ADO_HANDLER
    TFieldNotifyEvent GetOnFieldChange() const override {
        return m_OnFieldChange;
    }
    void SetOnFieldChange(const TFieldNotifyEvent& AHandler) override {
        m_OnFieldChange = AHandler;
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
    void InstallFilterRoutine() override;
    IkvDSFactory* GetFactory() override;
    IkvSQL* GetSQLObject() override;
    bool IsOnLoadMoreRow() override;
    void LoadMore(bool All) override;
    bool IsAtLoadLimit() override;
    bool IsFullyLoaded() override {
        return true;
    }
    void DisableQuickOpen() override {}

    // --- TkvSQLState
    kvdata::DataSet* GetDataSet() override;
    // Never a server cursor hint: the composer then leaves out OPTION(FAST n).
    bool IsClientSide() override {
        return true;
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
    void SetExecutedSQL(const QString& SQL) override;

    TkvSQL* Composer() const {
        return m_sql.get();
    }
    TFieldNotifyEvent m_OnFieldChange;
    // Before an open: the drop-limit flag and a pending rebuild (called by the dataset).
    void PrepareOpen();
    // The record filter routine: master check and the local pop-up items.
    bool AcceptRecord(kvdata::DataSet& ADataSet);
    void FactoryGone() {
        m_factory = nullptr;
    }

private:
    TkvDSFactory* m_factory;
    TkvDS* m_dataSet;
    std::unique_ptr<TkvSQL> m_sql;
    int m_loadLimit = -1;
    int m_askPoint = 0;
    bool m_loadingMore = false;
    bool m_dropLimitAtOpen = false;
    TkvStringList m_lookupInfos;
    TkvStringList m_mandatoryValues;
    TkvStringList m_defaultValues;
    TkvStringList m_userValidations;
    QString m_massUpdateFields;
    QString m_recordType;
    QObject* m_ownerObject = nullptr;
    std::unique_ptr<kvdata::DataSource> m_masterSource;
    QStringList m_masterFields;
    bool m_eventsLocked = false;
    int m_lockDepth = 0;
};

} // namespace kv::ado
