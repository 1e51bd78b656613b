// The ADO dataset's extension: what differs from the SQL Server one (see
// TkvDEOBase for what both share): parameters copied with their kind, execution,
// requery and refresh that always re-read the rows, the local sort, the master
// link, recordset files and the record filter routine.
#include "core/services/kvPrompter.h"
#include "core/util/kvTypes.h"
#include "core/util/kvWaitCursor.h"
#include "data/ado/kvADO_DSFactory.h"
#include "data/ado/kvADO_DSImpl.h"
#include "data/ado/kvADO_Recordset.h"
#include "data/sql/kvPopupFilterItem.h"
#include "data/sql/kvSQL.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSource.h"

namespace kv::ado {

std::function<void(const QString&, bool)> TkvDEO::ShowMessage = [](const QString& AMessage, bool AWarning) {
    Prompt(AMessage, AWarning ? mtWarning : mtError, {mbOK});
};

TkvDEO::TkvDEO(TkvDSFactory* AFactory, TkvDS* ADataSet) : TkvDEOBase(ADataSet), m_factory(AFactory) {}

TkvDEO::~TkvDEO() = default;

TkvDS* TkvDEO::DataSet() const {
    return static_cast<TkvDS*>(m_dataSet);
}

void TkvDEO::RunAfterScroll() {
    DataSet()->AfterScroll();
}

void TkvDEO::ShowRecordMessage(const QString& AMessage, bool AWarning) {
    if (ShowMessage) ShowMessage(AMessage, AWarning);
}

IkvDSFactory* TkvDEO::GetFactory() {
    return m_factory;
}

TkvStatementList* TkvDEO::GetStatementList() {
    return DataSet()->StatementList();
}

void TkvDEO::SetExecutedSQL(const QString& SQL) {
    DataSet()->CommandText = SQL;
}

void TkvDEO::PrepareOpen() {
    Fire(hBeforeActivate);
    // Bookmarks follow the key field, so that one survives a reopen only while its row exists.
    m_dataSet->setKeyFields(m_sql->GetKeyFieldName());
    // A linked detail is filtered on the client: rows past an incremental limit
    // would be missing from it, so it reads its whole result.
    const bool linked = m_masterSource && m_masterSource->dataSet() && m_dataSet->masterSource();
    if (m_dropLimitAtOpen || (linked && m_loadLimit >= 0)) {
        m_loadLimit = -1;
        m_dropLimitAtOpen = false;
        m_sql->SetRebuildNeeded(true); // the executed text must lose its row limit too
    }
    if (m_sql->GetRebuildNeeded()) m_sql->Apply();
}

// --- parameters ----------------------------------------------------------------------------

void TkvDEO::CopyParams(kvdata::DataSet* Source) {
    auto* source = dynamic_cast<TkvDS*>(Source);
    if (!source) return;
    const TkvSQLParams& params = source->Extension()->Composer()->Params();
    for (int i = 0; i < params.Count(); ++i) {
        const TkvSQLParam& p = params.Item(i);
        if (!p.Value.isValid()) continue;
        m_sql->SetRebuildNeeded(true);
        m_dataSet->close();
        if (p.IsLiteral)
            m_sql->SetParamLiteral(p.Name, p.Value.toString());
        else
            m_sql->SetParamValue(p.Name, p.Value);
    }
}

// --- running and re-reading --------------------------------------------------------------

void TkvDEO::ExecSQL() {
    if (m_sql->GetRebuildNeeded()) m_sql->Apply();
    TkvDS& ds = *DataSet();
    ds.ExecuteNoRecords = true;
    kvp::ScopeExit noRecordsOff([&] { ds.ExecuteNoRecords = false; });
    ds.Execute();
}

void TkvDEO::RefreshData() {
    m_dataSet->refresh();
    DataSet()->AfterScroll();
}

void TkvDEO::Requery(bool KeepPosition, bool Reopen) {
    if (m_dataSet->isActive() && !KeepPosition) return;
    TkvWaitCursor hourglass;
    LockEvents(true);
    auto filter = std::move(m_dataSet->onFilterRecord);
    m_dataSet->onFilterRecord = nullptr;
    bool filterBack = false;
    auto attachFilter = [&] {
        if (filterBack) return;
        filterBack = true;
        m_dataSet->onFilterRecord = std::move(filter);
        if (m_dataSet->isActive() && m_dataSet->isFiltered()) m_dataSet->refilter();
    };
    kvp::ScopeExit unlock([&] {
        attachFilter();
        LockEvents(false);
    });
    // This back end always reads the rows again, marked for rebuilding or not.
    if (m_dataSet->isActive()) {
        const kvdata::Bookmark bookmark = m_dataSet->bookmark();
        m_dataSet->close();
        m_dataSet->open();
        attachFilter();
        if (!m_dataSet->gotoBookmark(bookmark)) m_dataSet->first();
    } else {
        m_dataSet->open();
        attachFilter();
        m_dataSet->first();
    }
}

// --- local sort, master link, files ----------------------------------------------------------

void TkvDEO::SetIndexFieldNames(const QString& Names) {
    // The local sort: the base dataset has no index of its own, so the rows are read again in
    // the order of these fields (ascending), keeping the current record.
    DataSet()->IndexFieldNames = Names;
    m_sql->ClearOrder();
    for (const QString& name : Names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        m_sql->AddOrder(name.trimmed(), 1);
    if (m_dataSet->isActive()) Requery(true, false);
}

void TkvDEO::SetMasterLink(kvdata::DataSet* Master, const QString& DetailFields, const QString& MasterFields,
                           bool NoLinkRequery) {
    if (!m_masterSource) m_masterSource = std::make_unique<kvdata::DataSource>();
    m_masterSource->setDataSet(Master);
    DataSet()->IndexFieldNames = DetailFields;
    m_masterFields = MasterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_dataSet->setMasterSource(m_masterSource.get(), MasterFields, DetailFields);
}

void TkvDEO::LoadFromFile(const QString& FileName) {
    LoadRecordset(*DataSet(), FileName);
}

void TkvDEO::SaveToFile(const QString& FileName, int Format) {
    SaveRecordset(*m_dataSet, FileName, Format == 1 ? TkvRecordsetFormat::Xml : TkvRecordsetFormat::Binary);
}

// --- record filter -----------------------------------------------------------------------------

void TkvDEO::InstallFilterRoutine() {
    m_dataSet->onFilterRecord = [this](kvdata::DataSet& ADataSet) { return AcceptRecord(ADataSet); };
}

bool TkvDEO::AcceptRecord(kvdata::DataSet& ADataSet) {
    bool anyLocal = false;
    for (const auto& item : m_sql->PopupFilters())
        anyLocal = anyLocal || item->IsLocal();
    if (!anyLocal) return true;
    // The master check comes before the items: the same for each item, so once is enough.
    kvdata::DataSet* master = m_masterSource ? m_masterSource->dataSet() : nullptr;
    if (master && ADataSet.masterSource()) {
        const QStringList indexFields =
            DataSet()->IndexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (int i = 0; i < m_masterFields.size(); ++i) {
            const QString detailName = i < indexFields.size() ? indexFields[i] : m_masterFields[i];
            const QString detailText = ADataSet.fieldByName(detailName).asString();
            const QString masterText = master->fieldByName(m_masterFields[i]).asString();
            if (detailText.compare(masterText, Qt::CaseInsensitive) != 0) return false;
        }
    }
    return AcceptPopupFilterRecord(*m_sql, ADataSet);
}

} // namespace kv::ado
