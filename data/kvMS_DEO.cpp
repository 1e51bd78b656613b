/*
 * Keeps a SQL Server dataset and its composer in step: a changed parameter or load limit marks the
 * statement for rebuilding, and the rows are read again when the dataset is opened. Requery,
 * RefreshData and DeleteRecord wrap their work in LockEvents, which counts nested locks and runs
 * the after-scroll handling once the last one is released. LoadMore raises or lifts the limit and
 * reopens at the same record number. Errors follow two routes: the Try and Query methods and
 * DeleteRecord turn them into a message and false, while the others let them through.
 */
#include "data/kvMS_DEO.h"

#include "core/kvFormat.h"
#include "core/kvMsgDialog.h"
#include "core/kvUtils.h"
#include "data/kvMS_DSFactory.h"
#include "data/kvMS_DSImpl.h"
#include "data/kvPopupFilterItem.h"
#include "data/kvSQL.h"
#include "platform/data/DataSource.h"

#include <QFile>

namespace kv {

namespace {

// Abort means a deliberate stop, not an error to show. TryRequery and QueryVariant rethrow it;
// DeleteRecord returns false without a message.
bool isAbort(const std::exception& e) {
    return dynamic_cast<const kvp::Abort*>(&e) != nullptr;
}

void showError(const std::exception& e) {
    MsgDialog(QString::fromUtf8(e.what()), mtError, {mbOK});
}

} // namespace

TkvDEO::TkvDEO(IkvDSFactory* AFactory, TkvDS* ADataSet)
    : m_factory(AFactory), m_dataSet(ADataSet), m_lookupInfos(std::make_unique<TkvStringList>()),
      m_mandatoryValues(std::make_unique<TkvStringList>()),
      m_defaultValues(std::make_unique<TkvStringList>()),
      m_userValidations(std::make_unique<TkvStringList>()) {
    // A null factory is accepted here and fails only when Factory() is called; a factory of
    // another back end is refused at once.
    if (AFactory && !dynamic_cast<TkvDSFactory*>(AFactory))
        throw Exception(QStringLiteral("Wrong TkvDEO.Factory!"));
    // Made last, when the factory has been checked and the lists exist, because the composer
    // receives this object.
    m_sql = std::make_unique<TkvSQL>(this);
}

// Defined here because the header only declares TkvSQL and DataSource, and their unique_ptr
// members need the full types to delete them.
TkvDEO::~TkvDEO() = default;

// For code that can't go on without a connection: it throws where GetFactory would hand out null.
IkvDSFactory* TkvDEO::Factory() {
    if (!m_factory) throw Exception(QStringLiteral("The dataset's database connection is gone."));
    return m_factory;
}

// --- statement ---------------------------------------------------------------------------

QString TkvDEO::GetSQL() {
    return m_sql->GetStatement();
}

QString TkvDEO::GetComposedSQL() {
    return m_sql->ComposeSQL();
}

QString TkvDEO::GetFinalSQL() {
    // The parameters are put into the composed text afterwards, so this is the form to read when
    // the values matter.
    return m_sql->PutParams(m_sql->ComposeSQL());
}

void TkvDEO::SetSQL(const QString& SQL) {
    m_sql->SetSQLText(SQL);
}

TkvStatementList* TkvDEO::GetStatementList() {
    return &m_dataSet->StatementList();
}

kvdata::DataSet* TkvDEO::GetDataSet() {
    return m_dataSet;
}

bool TkvDEO::IsClientSide() {
    return m_dataSet->IsClientSide();
}

void TkvDEO::SetExecutedSQL(const QString& SQL) {
    m_dataSet->SetExecutedSQL(SQL);
}

IkvSQL* TkvDEO::GetSQLObject() {
    return m_sql.get();
}

// The text before the first marker replaces the statement list and the text after it goes to Rest.
// Without a marker the list keeps its content.
void TkvDEO::ExtractStatementList(const QString& SQL, QString& Rest) {
    static const QString marker = QStringLiteral("/*END_STMT_LIST*/");
    const int at = SQL.indexOf(marker);
    if (at < 0) {
        Rest = SQL;
        return;
    }
    m_dataSet->StatementList().SetText(SQL.left(at));
    Rest = SQL.mid(at + marker.size());
}

// --- parameters ----------------------------------------------------------------------------

void TkvDEO::SetParams(const QString& Text) {
    if (Text.trimmed().isEmpty()) return;
    // For "id=5;name='a=b'" the first equals sign of each piece counts, so name gets 'a=b' with
    // its quotes. Pieces without one are passed over.
    for (const QString& pair : Text.split(QLatin1Char(';'))) {
        const int eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        SetParam(pair.left(eq), pair.mid(eq + 1));
    }
}

void TkvDEO::SetParam(const QString& Name, const QString& Value) {
    // Marked before closing, so even if closing throws, the next Apply check finds the statement
    // due for rebuilding.
    m_sql->SetRebuildNeeded(true);
    m_dataSet->close();
    // The caller passes an SQL literal (made by the factory's formatter).
    m_sql->SetParamLiteral(Name, Value);
}

QString TkvDEO::GetParam(const QString& Name) {
    return m_sql->Params().GetText(Name);
}

int TkvDEO::GetParamCount() {
    return m_sql->Params().Count();
}

QString TkvDEO::GetParamName(int Index) {
    if (Index < 0 || Index >= GetParamCount()) return QString();
    return m_sql->Params().Item(Index).Name;
}

void TkvDEO::CopyParams(kvdata::DataSet* Source) {
    auto* source = dynamic_cast<TkvDS*>(Source);
    if (!source) return;
    const TkvSQLParams& params = source->Extension().Composer().Params();
    // Values travel as the text GetText gives and arrive as literals, whatever they were in the
    // source. Empty ones are skipped, so they don't wipe out a value already set here.
    for (int i = 0; i < params.Count(); ++i)
        if (!VarIsEmpty(params.Item(i).Value))
            SetParam(params.Item(i).Name, params.GetText(params.Item(i).Name));
}

// --- record operations ---------------------------------------------------------------------

bool TkvDEO::IsEmpty() {
    return DB()->IsDataSetEmpty(m_dataSet);
}

int TkvDEO::QuerySaveChanges(bool WithCancel) {
    return DB()->QuerySaveChanges(m_dataSet, WithCancel);
}

bool TkvDEO::CanDelete(bool Ask) {
    return DB()->CanDelete(m_dataSet, Ask);
}

bool TkvDEO::CancelChanges(bool Ask) {
    return DB()->CancelChanges(m_dataSet, Ask);
}

// Returns whether something was posted; AppendRecord and InsertRecord ignore the result, since
// having nothing to post is fine for them.
bool TkvDEO::PostChanges() {
    if (!m_dataSet->isEditingOrInserting()) return false;
    m_dataSet->post();
    return true;
}

bool TkvDEO::AppendRecord() {
    if (!m_dataSet->isActive()) return false;
    PostChanges();
    m_dataSet->append();
    return true;
}

bool TkvDEO::InsertRecord() {
    if (!m_dataSet->isActive()) return false;
    PostChanges();
    m_dataSet->insert();
    return true;
}

void TkvDEO::AssignDefaultName(const QString& Prefix, const QString& Suffix) {
    if (m_dataSet->name.isEmpty()) m_dataSet->name = QStringLiteral("dst") + Prefix + Suffix;
}

// Refusal by CanDelete, Abort and a database error all give false. RequeryOnError reads the rows
// again after a failure, keeping the position, before the message is shown.
bool TkvDEO::DeleteRecord(bool Ask, bool RequeryOnError) {
    if (!CanDelete(Ask)) return false;
    if (m_dataSet->isInserting()) {
        m_dataSet->cancel();
        return true;
    }
    // Unsaved edits are dropped, as the row is about to go anyway.
    if (m_dataSet->isEditing()) m_dataSet->cancel();
    try {
        LockEvents(true);
        try {
            m_dataSet->deleteRecord();
        } catch (...) {
            // Unlocking here, before the outer handler, keeps the lock count balanced for the
            // Requery that may follow.
            LockEvents(false);
            throw;
        }
        LockEvents(false);
        return true;
    } catch (const std::exception& e) {
        if (RequeryOnError) Requery(true, false);
        if (!isAbort(e))
            MsgDialog(QStringLiteral("The record can't be deleted. Probably annother record points to it."),
                      mtWarning, {mbOK});
        return false;
    }
}

// An open dataset is read again only with KeepPosition true. Otherwise the method serves to open a
// closed one, which then stands on its first row.
void TkvDEO::Requery(bool KeepPosition, bool Reopen) {
    kvdata::DataSet& ds = *m_dataSet;
    if (ds.isActive() && !KeepPosition) return;
    CursorScope hourglass;
    LockEvents(true);
    // Rows are loaded without the filter and refiltered once afterwards. The null assignment gives
    // the moved-from function a defined state.
    auto filter = std::move(ds.onFilterRecord);
    ds.onFilterRecord = nullptr;
    try {
        kvdata::Bookmark mark;
        if (ds.isActive()) {
            mark = ds.bookmark();
            // A changed statement takes effect only through a new opening; refresh is enough when
            // the text is the same and the caller doesn't insist on Reopen.
            if (m_sql->GetRebuildNeeded() || Reopen) {
                ds.close();
                ds.open();
            } else {
                ds.refresh();
            }
        } else {
            ds.open();
            // There was no row to return to, so the code below goes to the first one.
            KeepPosition = false;
        }
        ds.onFilterRecord = std::move(filter);
        if (ds.onFilterRecord && ds.isFiltered()) ds.refilter();
        // Positioning follows the refilter, so a bookmarked row that no longer passes the filter
        // counts as missing.
        if (KeepPosition && mark.isValid()) {
            if (!ds.gotoBookmark(mark)) ds.first();
        } else if (ds.isActive()) {
            ds.first();
        }
    } catch (...) {
        // The test tells the two failure points apart: before the filter was put back it is still
        // in the local variable; afterwards that variable is empty and must not overwrite the
        // dataset's filter.
        if (!ds.onFilterRecord) ds.onFilterRecord = std::move(filter);
        LockEvents(false);
        throw;
    }
    LockEvents(false);
}

bool TkvDEO::TryRequery(bool KeepPosition) {
    try {
        Requery(KeepPosition, false);
        return true;
    } catch (const std::exception& e) {
        if (isAbort(e)) throw;
        showError(e);
        return false;
    }
}

void TkvDEO::RefreshData() {
    // The whole result is read again and the current record found by its key
    // (or position); the first record when it is gone.
    kvdata::DataSet& ds = *m_dataSet;
    // Taken before the refresh, while the current row is still known. If it isn't valid, the
    // position the refresh leaves is kept.
    const kvdata::Bookmark mark = ds.bookmark();
    LockEvents(true);
    try {
        ds.refresh();
        if (mark.isValid() && !ds.gotoBookmark(mark)) ds.first();
    } catch (...) {
        LockEvents(false);
        throw;
    }
    LockEvents(false); // the after-scroll handling runs here
}

void TkvDEO::ExecSQL() {
    // Parameters and order changes only mark the statement; without this step the previous text
    // would be executed.
    if (m_sql->GetRebuildNeeded()) m_sql->Apply();
    m_dataSet->ExecuteStatement();
}

void TkvDEO::SetIndexFieldNames(const QString& Names) {
    // The server sorts: the composer's order is the dataset's index.
    m_sql->ClearOrder();
    for (const QString& name : Names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        m_sql->AddOrder(name.trimmed(), 1);
}

void TkvDEO::SaveToFile(const QString& FileName, int Format) {
    // The rows as tab-separated text with a header line.
    kvdata::DataSet& ds = *m_dataSet;
    QFile file(FileName);
    // An existing file is emptied at this point. Text mode is not requested, so lines end in a
    // bare line feed on each platform.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EFOpenError(kv::Format(QStringLiteral("Cannot create file \"%s\"."), {FileName}));
    QStringList names;
    for (kvdata::Field* f : ds.fields())
        names << f->fieldName();
    file.write(names.join(QLatin1Char('\t')).toUtf8() + "\n");
    // A closed dataset leaves a file with just the header line.
    if (!ds.isActive()) return;
    // The loop goes by recordCount, so all rows are fetched before it is read.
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
    // Created on first use and kept, so changing the master only redirects it. A null Master
    // removes the link from the dataset, while the source object stays for the next call.
    if (!m_masterSource) m_masterSource = std::make_unique<kvdata::DataSource>();
    m_masterSource->setDataSet(Master);
    // The detail shows the rows whose detail fields equal the master's current values.
    m_dataSet->setMasterSource(Master ? m_masterSource.get() : nullptr, MasterFields, DetailFields);
}

// The dataset's own statement is replaced by SQL and the dataset is closed again after reading.
// True with a Null value can mean an empty result; false means that an error was shown.
bool TkvDEO::QueryVariant(const QString& SQL, QVariant& Value) {
    Value = Null();
    try {
        m_sql->SetSQLText(SQL);
        m_dataSet->open();
        if (!m_dataSet->isEmpty() && m_dataSet->fieldCount() > 0) Value = m_dataSet->field(0)->value();
        m_dataSet->close();
        return true;
    } catch (const std::exception& e) {
        if (isAbort(e)) throw;
        showError(e);
        return false;
    }
}

// --- events and form information -------------------------------------------------------------

void TkvDEO::Fire(THandler AHandler) {
    // An empty slot is skipped. The event lock isn't looked at here, so whoever fires must respect
    // it.
    if (m_handlers[AHandler]) m_handlers[AHandler](m_dataSet);
}

void TkvDEO::FireFieldChange(kvdata::Field* AField) {
    if (m_onFieldChange) m_onFieldChange(AField);
}

bool TkvDEO::IsEndingInsert() {
    return m_dataSet->isEndingInsert();
}

// The depth is lowered before the test and raised after it, so only the outermost pair changes the
// flag: true, true, false, false gives depths 1, 2, 1, 0, and the handling runs at the last step.
void TkvDEO::LockEvents(bool Lock) {
    if (!Lock && m_lockDepth > 0) --m_lockDepth;
    if (Lock != m_eventsLocked && m_lockDepth == 0) {
        m_eventsLocked = Lock;
        if (!Lock && m_dataSet->isActive()) m_dataSet->RunAfterScroll();
    }
    if (Lock) ++m_lockDepth;
}

TkvLookupInfo* TkvDEO::FindLookupInfo(const QString& FieldName) {
    const int i = m_lookupInfos->IndexOf(FieldName);
    return i < 0 ? nullptr : dynamic_cast<TkvLookupInfo*>(m_lookupInfos->GetObject(i));
}

QVariant TkvDEO::GetDefaultValue(const QString& FieldName) {
    for (int i = 0; i < m_defaultValues->Count(); ++i) {
        // The cast is unchecked, so this list must hold nothing but TkvDefValue objects; a null
        // entry is skipped. IsMandatory relies on the same rule for its own list.
        auto* v = static_cast<TkvDefValue*>(m_defaultValues->GetObject(i));
        if (v && v->FieldName.compare(FieldName, Qt::CaseInsensitive) == 0) return v->Value;
    }
    return Null();
}

bool TkvDEO::IsMandatory(const QString& FieldName) {
    for (int i = 0; i < m_mandatoryValues->Count(); ++i) {
        auto* v = static_cast<TkvMandatoryValue*>(m_mandatoryValues->GetObject(i));
        if (v && v->FieldName.compare(FieldName, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

void TkvDEO::InstallFilterRoutine() {
    // The filter keeps the composer's address, which stays the same for as long as this extension
    // exists.
    TkvSQL* sql = m_sql.get();
    m_dataSet->onFilterRecord = [sql](kvdata::DataSet& ds) { return AcceptPopupFilterRecord(*sql, ds); };
}

// --- incremental load ------------------------------------------------------------------------

bool TkvDEO::IsOnLoadMoreRow() {
    // With a limit of 50 this holds on record 51 only; a negative limit switches it off.
    return m_loadLimit >= 0 && m_dataSet->isActive() && m_dataSet->recNo() == m_loadLimit + 1;
}

bool TkvDEO::IsAtLoadLimit() {
    const int recNo = m_dataSet->recNo();
    return recNo >= m_askPoint && recNo == m_loadLimit;
}

bool TkvDEO::IsFullyLoaded() {
    if (!m_dataSet->isFullyLoaded()) return false;
    // A result as large as the limit may have been cut off: with a limit of 100, 99 rows prove
    // that everything is there, but 100 rows do not.
    return m_loadLimit < 0 || m_dataSet->recordCount() < m_loadLimit;
}

void TkvDEO::LoadMore(bool All) {
    // Stops a handler that runs during the reopening from starting another one.
    if (m_loadingMore) return;
    kvdata::DataSet& ds = *m_dataSet;
    if (!ds.isActive()) {
        // Kept for the next opening, where the dataset can read it through DropLimitAtOpen.
        if (All) m_dropLimitAtOpen = true;
        return;
    }
    if (m_loadLimit < 0) return;
    // Reloading isn't a real close for whoever listens, so the slot is emptied for the duration
    // and refilled by restore on both paths.
    TDataSetNotifyEvent afterCloseEarly = std::move(m_handlers[hAfterCloseEarly]);
    m_handlers[hAfterCloseEarly] = nullptr;
    CursorScope hourglass;
    m_loadingMore = true;
    auto restore = [&] {
        m_loadingMore = false;
        m_handlers[hAfterCloseEarly] = std::move(afterCloseEarly);
    };
    try {
        // Doubling takes 100 to 200, then 400; -1 removes the limit, after which further calls
        // return early.
        m_loadLimit = All ? -1 : m_loadLimit * 2;
        const int recNo = ds.recNo();
        ds.close();
        m_sql->SetRebuildNeeded(true);
        ds.open();
        // Numbers start at 1, so without a current record there is no place to return to.
        if (recNo > 0) ds.setRecNo(recNo);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

} // namespace kv
