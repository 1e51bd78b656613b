/*
 * Turns requests on a SQL Server dataset into composer settings and open, close or refresh calls.
 * A master link works in one of two modes: with link requery, each move of the master closes and
 * reopens the detail; otherwise the detail is loaded whole and matched locally. PrepareLinkedOpen
 * has to run before the detail opens, because it hands the composer the master's current values or
 * lifts the load limit. Reloads hold the event lock until they finish, and a scope guard releases
 * it on errors too.
 */
#include "data/mssql/kvMS_DEO.h"

#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvTypes.h"
#include "core/util/kvWaitCursor.h"
#include "data/mssql/kvMS_DSFactory.h"
#include "data/mssql/kvMS_DSImpl.h"
#include "data/sql/kvPopupFilterItem.h"
#include "data/sql/kvSQL.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSource.h"

#include <QFile>

namespace kv {

TkvDEO::TkvDEO(IkvDSFactory* AFactory, TkvDS* ADataSet) : TkvDEOBase(ADataSet), m_factory(AFactory) {
    // A null factory is accepted here, which is why PrepareLinkedOpen tests for it; a factory of
    // another class is refused.
    if (AFactory && !dynamic_cast<TkvDSFactory*>(AFactory))
        throw Exception(QStringLiteral("Wrong TkvDEO.Factory!"));
}

TkvDEO::~TkvDEO() = default;

TkvDS* TkvDEO::DataSet() const {
    return static_cast<TkvDS*>(m_dataSet);
}

void TkvDEO::RunAfterScroll() {
    DataSet()->RunAfterScroll();
}

void TkvDEO::ShowRecordMessage(const QString& AMessage, bool AWarning) {
    Prompt(AMessage, AWarning ? mtWarning : mtError, {mbOK});
}

// --- statement ---------------------------------------------------------------------------

TkvStatementList* TkvDEO::GetStatementList() {
    return &DataSet()->StatementList();
}

bool TkvDEO::IsClientSide() {
    return DataSet()->IsClientSide();
}

void TkvDEO::SetExecutedSQL(const QString& SQL) {
    DataSet()->SetExecutedSQL(SQL);
}

// --- parameters ----------------------------------------------------------------------------

void TkvDEO::CopyParams(kvdata::DataSet* Source) {
    auto* source = dynamic_cast<TkvDS*>(Source);
    // A source of another dataset class copies nothing. Parameters without a value are skipped, so
    // they do not overwrite what this dataset already holds.
    if (!source) return;
    const TkvSQLParams& params = source->Extension().Composer().Params();
    for (int i = 0; i < params.Count(); ++i)
        if (!VarIsEmpty(params.Item(i).Value))
            SetParam(params.Item(i).Name, params.GetText(params.Item(i).Name));
}

void TkvDEO::Requery(bool KeepPosition, bool Reopen) {
    kvdata::DataSet& ds = *m_dataSet;
    if (ds.isActive() && !KeepPosition) return;
    TkvWaitCursor hourglass;
    LockEvents(true);
    auto filter = std::move(ds.onFilterRecord);
    ds.onFilterRecord = nullptr;
    // If an open or refresh throws, this puts the user's filter back and releases the event lock.
    // On the normal path the filter has been restored below, and only the lock is left to release.
    kvp::ScopeExit unlock([&] {
        if (!ds.onFilterRecord) ds.onFilterRecord = std::move(filter);
        LockEvents(false);
    });
    kvdata::Bookmark mark;
    if (ds.isActive()) {
        mark = ds.bookmark();
        // A refresh repeats the statement already in use, so a changed composer needs a full close
        // and open. The bookmark is taken before that, while there is still a current record.
        if (m_sql->GetRebuildNeeded() || Reopen) {
            ds.close();
            ds.open();
        } else {
            ds.refresh();
        }
    } else {
        ds.open();
        // A dataset that was closed has no earlier position, so it starts at the first record.
        KeepPosition = false;
    }
    ds.onFilterRecord = std::move(filter);
    // The filter is applied before the bookmark is looked up, so a record that it now hides counts
    // as gone and the first record is taken.
    if (ds.onFilterRecord && ds.isFiltered()) ds.refilter();
    if (KeepPosition && mark.isValid()) {
        if (!ds.gotoBookmark(mark)) ds.first();
    } else if (ds.isActive()) {
        ds.first();
    }
}

void TkvDEO::RefreshData() {
    // The whole result is read again and the current record found by its key
    // (or position); the first record when it is gone.
    kvdata::DataSet& ds = *m_dataSet;
    const kvdata::Bookmark mark = ds.bookmark();
    LockEvents(true);
    kvp::ScopeExit unlock([&] { LockEvents(false); }); // the after-scroll handling runs here
    ds.refresh();
    if (mark.isValid() && !ds.gotoBookmark(mark)) ds.first();
}

void TkvDEO::ExecSQL() {
    // Pending composer changes have to reach the statement before it runs.
    if (m_sql->GetRebuildNeeded()) m_sql->Apply();
    DataSet()->ExecuteStatement();
}

void TkvDEO::SetIndexFieldNames(const QString& Names) {
    // The server sorts: the index follows the user's sort columns.
    m_sql->SetIndexOrder(Names);
}

void TkvDEO::SaveToFile(const QString& FileName, int Format) {
    // The rows as tab-separated text with a header line.
    kvdata::DataSet& ds = *m_dataSet;
    QFile file(FileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFOpenError(kv::Format(QStringLiteral("Cannot create file \"%s\"."), {FileName}));
    QStringList names;
    for (kvdata::Field* f : ds.fields())
        names << f->fieldName();
    file.write(names.join(QLatin1Char('\t')).toUtf8() + "\n");
    // A closed dataset leaves a file with just the header line.
    if (!ds.isActive()) return;
    // recordCount bounds the loop below, so rows still waiting at the server are read first.
    ds.fetchAll();
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList values;
        ds.withRecord(r, [&] {
            for (kvdata::Field* f : ds.fields())
                values << f->asString();
            return 0;
        });
        file.write(values.join(QLatin1Char('\t')).toUtf8() + "\n");
    }
}

void TkvDEO::SetMasterLink(kvdata::DataSet* Master, const QString& DetailFields, const QString& MasterFields,
                           bool NoLinkRequery) {
    kvdata::DataSet& ds = *m_dataSet;
    if (!m_masterSource) m_masterSource = std::make_unique<kvdata::DataSource>();
    m_masterSource->setDataSet(Master);
    // Without a master both lists become empty and the requery flag false, which turns
    // PrepareLinkedOpen into a no-op.
    m_linkDetailFields = Master ? DetailFields.split(QLatin1Char(';'), Qt::SkipEmptyParts) : QStringList();
    m_linkMasterFields = Master ? MasterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts) : QStringList();
    m_linkRequery = Master && !NoLinkRequery;
    // With link requery the detail is read again with the master's values as its
    // condition whenever the master moves. Without it the detail holds its whole
    // result (no incremental limit) and shows the rows whose detail fields equal
    // the master's values.
    if (m_linkRequery)
        ds.onMasterChange = [this](kvdata::DataSet& detail, const QVariantList&) {
            if (!detail.isActive()) return;
            detail.checkBrowseMode();
            detail.close();
            detail.open();
        };
    else
        ds.onMasterChange = nullptr;
    // An open detail is closed around the change, so that its rows are loaded again under the new
    // link.
    const bool reopen = ds.isActive();
    if (reopen) ds.close();
    ds.setMasterSource(Master ? m_masterSource.get() : nullptr, MasterFields, DetailFields);
    if (!Master) m_sql->SetLinkCondition(QString());
    if (reopen) ds.open();
}

QString TkvDEO::MasterLinkCondition() {
    kvdata::DataSet* master = m_masterSource ? m_masterSource->dataSet() : nullptr;
    // No master record: no detail rows.
    if (!master || !master->isActive() || master->isEmpty()) return QStringLiteral("0<>0");
    QStringList parts;
    // Fields pair up by position and the shorter list ends the loop. Detail fields "A;B" with
    // master values 7 and 2 give the expression of A compared with 7, AND that of B compared with
    // 2.
    for (int i = 0; i < m_linkDetailFields.size() && i < m_linkMasterFields.size(); ++i) {
        const QVariant value = master->fieldByName(m_linkMasterFields[i].trimmed()).value();
        // A comparison with NULL matches no row in SQL, so one null master value makes the whole
        // condition false.
        if (kvdata::isNullValue(value)) return QStringLiteral("0<>0");
        parts << m_sql->ColumnExpression(m_linkDetailFields[i].trimmed()) + QLatin1Char('=') +
                     m_factory->VarToSQL(value);
    }
    return parts.join(QStringLiteral(" AND "));
}

void TkvDEO::PrepareLinkedOpen() {
    if (!m_factory) return; // the open fails on the missing connection
    if (m_linkRequery) {
        m_sql->SetLinkCondition(MasterLinkCondition());
    } else if (!m_linkDetailFields.isEmpty() && m_loadLimit >= 0) {
        // Rows past an incremental limit would be missing from the local filter.
        m_loadLimit = -1;
        // The limit is part of the composed statement, so the change takes effect only after a
        // rebuild.
        m_sql->SetRebuildNeeded(true);
    }
}

// --- events and form information -------------------------------------------------------------

void TkvDEO::InstallFilterRoutine() {
    // The filter keeps a plain pointer to the composer, so it must not be called once this
    // extension is gone.
    TkvSQL* sql = m_sql.get();
    m_dataSet->onFilterRecord = [sql](kvdata::DataSet& ds) { return AcceptPopupFilterRecord(*sql, ds); };
}

// --- incremental load ------------------------------------------------------------------------

bool TkvDEO::IsFullyLoaded() {
    if (!m_dataSet->isFullyLoaded()) return false;
    // With a limit of 500, 499 rows prove that the result ended, while 500 may mean that the
    // server has more. A negative limit means none was set.
    return m_loadLimit < 0 || m_dataSet->recordCount() < m_loadLimit;
}

} // namespace kv
