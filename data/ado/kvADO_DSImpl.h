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
#include "core/interfaces/kvDataInterfaces.h"
#include "data/dataset/kvDEOBase.h"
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

class TkvDEO : public TkvDEOBase {
public:
    TkvDEO(TkvDSFactory* AFactory, TkvDS* ADataSet);
    ~TkvDEO() override;

    // How record operations show errors and warnings (the message box); replaceable so that
    // tests can watch it.
    static std::function<void(const QString& AMessage, bool AWarning)> ShowMessage;

    // --- IkvDS
    TkvStatementList* GetStatementList() override;
    void CopyParams(kvdata::DataSet* Source) override;
    void RefreshData() override;
    void ExecSQL() override;
    void SetIndexFieldNames(const QString& Names) override;
    void LoadFromFile(const QString& FileName) override;
    void SaveToFile(const QString& FileName, int Format) override;
    void SetMasterLink(kvdata::DataSet* Master, const QString& DetailFields, const QString& MasterFields,
                       bool NoLinkRequery) override;
    void Requery(bool KeepPosition, bool Reopen) override;

    // --- IkvDEO
    void InstallFilterRoutine() override;
    IkvDSFactory* GetFactory() override;
    bool IsFullyLoaded() override { return true; }
    void DisableQuickOpen() override {}

    // --- TkvSQLState
    // Never a server cursor hint: the composer then leaves out OPTION(FAST n).
    bool IsClientSide() override { return true; }
    void SetExecutedSQL(const QString& SQL) override;

    TkvSQL* Composer() const { return m_sql.get(); }
    // Before an open: the drop-limit flag and a pending rebuild (called by the dataset).
    void PrepareOpen();
    // The record filter routine: master check and the local pop-up items.
    bool AcceptRecord(kvdata::DataSet& ADataSet);
    void FactoryGone() { m_factory = nullptr; }

protected:
    void RunAfterScroll() override;
    void ShowRecordMessage(const QString& AMessage, bool AWarning) override;

private:
    TkvDS* DataSet() const;

    TkvDSFactory* m_factory;
    QStringList m_masterFields;
};

} // namespace kv::ado
