#pragma once
// The extension of a SQL Server dataset: what both back ends' extensions share
// (TkvDEOBase) and this back end's own requery and refresh, statement
// execution, server-side sorting, master link, quick-open switch and load
// state. Owned by its dataset (TkvDS) and freed with it.
#include "data/dataset/kvDEOBase.h"

namespace kv {

class TkvDS;
class TkvDSFactory;

class TkvDEO : public TkvDEOBase {
public:
    TkvDEO(IkvDSFactory* AFactory, TkvDS* ADataSet);
    ~TkvDEO() override;

    // --- IkvDS
    TkvStatementList* GetStatementList() override;
    void CopyParams(kvdata::DataSet* Source) override;
    void RefreshData() override;
    void ExecSQL() override;
    void SetIndexFieldNames(const QString& Names) override;
    void LoadFromFile(const QString& FileName) override {}
    void SaveToFile(const QString& FileName, int Format) override;
    void SetMasterLink(kvdata::DataSet* Master, const QString& DetailFields, const QString& MasterFields,
                       bool NoLinkRequery) override;
    void Requery(bool KeepPosition, bool Reopen) override;

    // --- IkvDEO
    void InstallFilterRoutine() override;
    IkvDSFactory* GetFactory() override { return m_factory; }
    bool IsFullyLoaded() override;
    void DisableQuickOpen() override { m_quickOpenDisabled = true; }

    // --- TkvSQLState (the composer's view)
    bool IsClientSide() override;
    void SetExecutedSQL(const QString& SQL) override;

    // --- for the dataset
    TkvSQL& Composer() { return *m_sql; }
    bool DropLimitAtOpen() const { return m_dropLimitAtOpen; }
    void ClearDropLimitAtOpen() { m_dropLimitAtOpen = false; }
    bool QuickOpenDisabled() const { return m_quickOpenDisabled; }
    // Before an open of a linked detail: the link condition of the master's current
    // record, or (without link requery) the whole result for the client-side link.
    void PrepareLinkedOpen();
    // Cut off from a factory that is gone.
    void DetachFactory() { m_factory = nullptr; }

protected:
    void RunAfterScroll() override;
    void ShowRecordMessage(const QString& AMessage, bool AWarning) override;

private:
    TkvDS* DataSet() const;

    QString MasterLinkCondition();

    IkvDSFactory* m_factory;
    bool m_quickOpenDisabled = false;
    // The master link: detail and master fields paired by position.
    QStringList m_linkDetailFields, m_linkMasterFields;
    bool m_linkRequery = false;
};

} // namespace kv
