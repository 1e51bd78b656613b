/*
 * Implements the shared half of a dataset extension: SQL text and parameters go to the composer
 * object, while record operations act on the dataset itself or go through the DB service. Event
 * locking is a nesting counter, and the outermost unlock runs the after-scroll handling that was
 * held back. The incremental load reopens the dataset with a larger row limit, so changing the
 * limit, closing, marking the SQL for rebuilding and opening form one sequence. Searches use that
 * same reload but suppress its scroll handling and name a row that must be fetched.
 */
#include "data/dataset/kvDEOBase.h"

#include "core/util/kvTypes.h"
#include "core/util/kvWaitCursor.h"
#include "data/sql/kvSQL.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

namespace kv {

TkvDEOBase::TkvDEOBase(kvdata::DataSet* ADataSet)
    : m_dataSet(ADataSet), m_sql(std::make_unique<TkvSQL>(this)) {}

TkvDEOBase::~TkvDEOBase() = default;

// --- statement and parameters ----------------------------------------------------------

QString TkvDEOBase::GetSQL() {
    return m_sql->GetStatement();
}

// Unlike GetComposedSQL, the result has the parameter values put into the text.
QString TkvDEOBase::GetFinalSQL() {
    return m_sql->PutParams(m_sql->ComposeSQL());
}

QString TkvDEOBase::GetComposedSQL() {
    return m_sql->ComposeSQL();
}

void TkvDEOBase::SetSQL(const QString& SQL) {
    m_sql->SetSQLText(SQL);
}

IkvSQL* TkvDEOBase::GetSQLObject() {
    return m_sql.get();
}

// Text before the marker becomes the statement list and text after it goes to Rest. Without a
// marker the present list stays as it is and Rest receives everything.
void TkvDEOBase::ExtractStatementList(const QString& SQL, QString& Rest) {
    static const QString marker = QStringLiteral("/*END_STMT_LIST*/");
    const qsizetype at = SQL.indexOf(marker);
    if (at < 0) {
        Rest = SQL;
        return;
    }
    GetStatementList()->SetText(SQL.left(at));
    Rest = SQL.mid(at + marker.size());
}

// Only the first equals sign splits a pair: a=1;b=x=y sets a to 1 and b to x=y. A value cannot
// hold a semicolon, and pieces without an equals sign are skipped.
void TkvDEOBase::SetParams(const QString& Text) {
    if (Text.trimmed().isEmpty()) return;
    for (const QString& pair : Text.split(QLatin1Char(';'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        SetParam(pair.left(eq), pair.mid(eq + 1));
    }
}

void TkvDEOBase::SetParam(const QString& Name, const QString& Value) {
    // The SQL must be composed again with the new value, and rows fetched with the old one no
    // longer apply, so the dataset is closed and stays closed.
    m_sql->SetRebuildNeeded(true);
    m_dataSet->close();
    // The caller passes an SQL literal (made by the factory's formatter).
    m_sql->SetParamLiteral(Name, Value);
}

QString TkvDEOBase::GetParam(const QString& Name) {
    return m_sql->Params().GetText(Name);
}

int TkvDEOBase::GetParamCount() {
    return m_sql->Params().Count();
}

QString TkvDEOBase::GetParamName(int Index) {
    return Index >= 0 && Index < GetParamCount() ? m_sql->Params().Item(Index).Name : QString();
}

// Replaces the dataset's own SQL and leaves the dataset closed after a successful read. A query
// without rows still returns true, with Null in Value.
bool TkvDEOBase::QueryVariant(const QString& SQL, QVariant& Value) {
    Value = Null();
    try {
        m_sql->SetSQLText(SQL);
        m_dataSet->open();
        QVariant read = Null();
        if (!m_dataSet->isEmpty() && m_dataSet->fieldCount() > 0) read = m_dataSet->field(0)->value();
        m_dataSet->close();
        // Assigned only after the close has succeeded, so a failure at any step leaves Value as
        // Null.
        Value = read;
        return true;
    } catch (const std::exception& e) {
        kvp::RethrowIfAbort(e);
        ShowRecordMessage(QString::fromUtf8(e.what()), false);
        return false;
    }
}

// --- record operations ---------------------------------------------------------------------

bool TkvDEOBase::IsEmpty() {
    return DB()->IsDataSetEmpty(m_dataSet);
}

int TkvDEOBase::QuerySaveChanges(bool WithCancel) {
    return DB()->QuerySaveChanges(m_dataSet, WithCancel);
}

bool TkvDEOBase::CanDelete(bool Ask) {
    return DB()->CanDelete(m_dataSet, Ask);
}

bool TkvDEOBase::CancelChanges(bool Ask) {
    return DB()->CancelChanges(m_dataSet, Ask);
}

// False means there was nothing to post; a failing post raises instead.
bool TkvDEOBase::PostChanges() {
    if (!m_dataSet->isEditingOrInserting()) return false;
    m_dataSet->post();
    return true;
}

bool TkvDEOBase::AppendRecord() {
    if (!m_dataSet->isActive()) return false;
    // A pending edit is saved before the new record starts. The result is ignored because having
    // nothing to post is fine here.
    PostChanges();
    m_dataSet->append();
    return true;
}

bool TkvDEOBase::InsertRecord() {
    if (!m_dataSet->isActive()) return false;
    PostChanges();
    m_dataSet->insert();
    return true;
}

void TkvDEOBase::AssignDefaultName(const QString& Prefix, const QString& Suffix) {
    if (m_dataSet->name.isEmpty()) m_dataSet->name = QStringLiteral("dst") + Prefix + Suffix;
}

bool TkvDEOBase::DeleteRecord(bool Ask, bool RequeryOnError) {
    if (!CanDelete(Ask)) return false;
    // A record still being inserted is not in the database yet, so cancelling it is the whole
    // deletion.
    if (m_dataSet->isInserting()) {
        m_dataSet->cancel();
        return true;
    }
    if (m_dataSet->isEditing()) m_dataSet->cancel();
    try {
        LockEvents(true);
        // The unlock also runs when the delete raises, before the handler below is entered, so the
        // requery there is outside this lock.
        kvp::ScopeExit unlock([&] { LockEvents(false); });
        m_dataSet->deleteRecord();
        return true;
    } catch (const std::exception& e) {
        if (RequeryOnError) Requery(true, false);
        // An Abort gives no message, but the caller still gets false.
        if (!dynamic_cast<const kvp::Abort*>(&e))
            ShowRecordMessage(
                QStringLiteral("The record can't be deleted. Probably annother record points to it."), true);
        return false;
    }
}

bool TkvDEOBase::TryRequery(bool KeepPosition) {
    try {
        Requery(KeepPosition, false);
        return true;
    } catch (const std::exception& e) {
        kvp::RethrowIfAbort(e);
        ShowRecordMessage(QString::fromUtf8(e.what()), false);
        return false;
    }
}

// --- events and form information -------------------------------------------------------------

void TkvDEOBase::Fire(THandler AHandler) {
    // An empty slot is skipped. The event lock is not consulted here, so a caller that must
    // respect it has to test it first.
    if (m_handlers[AHandler]) m_handlers[AHandler](m_dataSet);
}

void TkvDEOBase::FireFieldChange(kvdata::Field* AField) {
    if (m_onFieldChange) m_onFieldChange(AField);
}

bool TkvDEOBase::IsEndingInsert() {
    return m_dataSet->isEndingInsert();
}

void TkvDEOBase::LockEvents(bool Lock) {
    // The count drops before the test and rises after it, so only the outermost pair changes the
    // state. Two locks bring the depth to 2; the first unlock leaves 1 and changes nothing, the
    // second reaches 0 and runs the after-scroll handling. A surplus unlock has no effect.
    if (!Lock && m_lockDepth > 0) --m_lockDepth;
    if (Lock != m_eventsLocked && m_lockDepth == 0) {
        m_eventsLocked = Lock;
        if (!Lock && m_dataSet->isActive()) RunAfterScroll();
    }
    if (Lock) ++m_lockDepth;
}

TkvLookupInfo* TkvDEOBase::FindLookupInfo(const QString& FieldName) {
    const int i = m_lookupInfos.IndexOf(FieldName);
    return i < 0 ? nullptr : dynamic_cast<TkvLookupInfo*>(m_lookupInfos.GetObject(i));
}

// The first entry whose name matches, ignoring case, supplies the value; without one the result is
// Null.
QVariant TkvDEOBase::GetDefaultValue(const QString& FieldName) {
    for (int i = 0; i < m_defaultValues.Count(); ++i) {
        auto* v = dynamic_cast<TkvDefValue*>(m_defaultValues.GetObject(i));
        if (v && v->FieldName.compare(FieldName, Qt::CaseInsensitive) == 0) return v->Value;
    }
    return Null();
}

bool TkvDEOBase::IsMandatory(const QString& FieldName) {
    for (int i = 0; i < m_mandatoryValues.Count(); ++i) {
        auto* v = dynamic_cast<TkvMandatoryValue*>(m_mandatoryValues.GetObject(i));
        if (v && v->FieldName.compare(FieldName, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// --- incremental load ------------------------------------------------------------------------

bool TkvDEOBase::LocateLoadingMore(const QString& AKeyFields, const QVariantList& AValues,
                                   kvdata::LocateOptions AOptions) {
    // The dataset's locate loads more through its row provider (LoadMoreForSearch).
    LockEvents(true);
    // Scrolling during the search stays quiet, and the outermost unlock handles the final position
    // once.
    kvp::ScopeExit unlock([&] { LockEvents(false); });
    return m_dataSet->locate(AKeyFields, AValues, AOptions);
}

bool TkvDEOBase::LoadMoreForSearch() {
    if (m_loadingMore || m_loadLimit < 0 || !m_dataSet->isActive()) return false;
    // The search moves to its record itself: the reload runs no after-scroll
    // handling of its own, not even when it ends.
    const bool wasLocked = m_eventsLocked;
    const int depth = m_lockDepth;
    // Set directly instead of through LockEvents, whose unlock would run the after-scroll
    // handling. The raised depth keeps nested lock pairs during the reload from reaching 0.
    m_eventsLocked = true;
    ++m_lockDepth;
    // With a limit of 100, row 101 is the load-more row, so the search wants row 102 fetched.
    m_searchTargetRow = m_loadLimit + 2;
    kvp::ScopeExit restore([&] {
        m_searchTargetRow = 0;
        m_lockDepth = depth;
        m_eventsLocked = wasLocked;
    });
    LoadMore(false);
    return true;
}

bool TkvDEOBase::IsOnLoadMoreRow() {
    // A limit of -1 means no limit; without the first test, -1 + 1 would match record number 0.
    return m_loadLimit >= 0 && m_dataSet->isActive() && m_dataSet->recNo() == m_loadLimit + 1;
}

bool TkvDEOBase::IsAtLoadLimit() {
    const int recNo = m_dataSet->recNo();
    // Below the ask point the answer is false even on the last row of the load: limit 200 with ask
    // point 500 gives false at row 200.
    return recNo >= m_askPoint && recNo == m_loadLimit;
}

void TkvDEOBase::LoadMore(bool All) {
    if (m_loadingMore) return;
    kvdata::DataSet& ds = *m_dataSet;
    if (!ds.isActive()) {
        // A closed dataset has nothing to reload, so the wish for all rows is remembered for the
        // next open.
        if (All) m_dropLimitAtOpen = true;
        return;
    }
    if (m_loadLimit < 0) return;
    // The reopen below closes the dataset without its after-close handler.
    TDataSetNotifyEvent afterCloseEarly = std::move(m_handlers[hAfterCloseEarly]);
    m_handlers[hAfterCloseEarly] = nullptr;
    TkvWaitCursor hourglass;
    // Blocks a second reload started from within the close or open below.
    m_loadingMore = true;
    kvp::ScopeExit restore([&] {
        m_loadingMore = false;
        m_handlers[hAfterCloseEarly] = std::move(afterCloseEarly);
    });
    // A limit of 100 becomes 200, while All removes it.
    m_loadLimit = All ? -1 : m_loadLimit * 2;
    // Read before the close, since the position is lost with the rows.
    const int recNo = ds.recNo();
    ds.close();
    m_sql->SetRebuildNeeded(true);
    ds.open();
    // A search reads on to its target first; then the record that was current
    // comes back by its number. The dataset keeps no window of shown rows,
    // so the rows above it are left to the views.
    if (const int target = SearchTargetRow(); target > 0) ds.ensureFetched(target);
    if (recNo > 0) ds.setRecNo(recNo);
}

} // namespace kv
