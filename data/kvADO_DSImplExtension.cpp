// The ADO dataset's extension: statement and parameters through the composer,
// record operations with the framework's questions, event locking, requery,
// incremental load and the record filter routine.
#include "core/kvMsgDialog.h"
#include "core/kvUtils.h"
#include "data/kvADO_DSFactory.h"
#include "data/kvADO_DSImpl.h"
#include "data/kvADO_Recordset.h"
#include "data/kvPopupFilterItem.h"
#include "data/kvSQL.h"
#include "platform/data/DataSource.h"

namespace kv::ado {

namespace {

// Ends the optional statement list at the head of an SQL text. ExtractStatementList looks for it
// with an exact, case-sensitive search, so another spacing or case is not recognised.
const QString kEndStatementList = QStringLiteral("/*END_STMT_LIST*/");

} // namespace

// A replaceable hook for messages: true gives a warning box, false an error box. The callers below
// test it first, so assigning an empty function silences them while their return values stay the
// same.
std::function<void(const QString&, bool)> TkvDEO::ShowMessage = [](const QString& AMessage, bool AWarning) {
    MsgDialog(AMessage, AWarning ? mtWarning : mtError, {mbOK});
};

TkvDEO::TkvDEO(TkvDSFactory* AFactory, TkvDS* ADataSet)
    : m_factory(AFactory), m_dataSet(ADataSet), m_sql(std::make_unique<TkvSQL>(this)) {}

TkvDEO::~TkvDEO() = default;

kvdata::DataSet* TkvDEO::GetDataSet() {
    return m_dataSet;
}

IkvDSFactory* TkvDEO::GetFactory() {
    return m_factory;
}

IkvSQL* TkvDEO::GetSQLObject() {
    return m_sql.get();
}

TkvStatementList* TkvDEO::GetStatementList() {
    return m_dataSet->StatementList();
}

void TkvDEO::SetExecutedSQL(const QString& SQL) {
    m_dataSet->CommandText = SQL;
}

// Brings the statement up to date before the rows are read. The handler runs first, so a parameter
// or order it changes still gets into the text that Apply builds at the end.
void TkvDEO::PrepareOpen() {
    if (m_OnBeforeActivate) m_OnBeforeActivate(m_dataSet);
    // Bookmarks follow the key field, so that one survives a reopen only while its row exists.
    m_dataSet->setKeyFields(m_sql->GetKeyFieldName());
    // LoadMore(true) on a closed dataset leaves this request behind. It is cleared once it is
    // honoured, so it drops the limit for one opening and a limit set later counts again.
    if (m_dropLimitAtOpen) {
        m_loadLimit = -1;
        m_dropLimitAtOpen = false;
        m_sql->SetRebuildNeeded(true); // the executed text must lose its row limit too
    }
    if (m_sql->GetRebuildNeeded()) m_sql->Apply();
}

// --- statement and parameters ----------------------------------------------------------

QString TkvDEO::GetSQL() {
    return m_sql->GetStatement();
}

// GetComposedSQL stops one step earlier, before PutParams has put the parameters into the text.
QString TkvDEO::GetFinalSQL() {
    return m_sql->PutParams(m_sql->ComposeSQL());
}

QString TkvDEO::GetComposedSQL() {
    return m_sql->ComposeSQL();
}

void TkvDEO::SetSQL(const QString& SQL) {
    m_sql->SetSQLText(SQL);
}

// Reads pairs such as "a=1;b=x=2": each semicolon ends a pair and the first equals sign splits it,
// so b gets "x=2". A piece without an equals sign is skipped, and nothing is trimmed.
void TkvDEO::SetParams(const QString& Text) {
    if (Text.trimmed().isEmpty()) return;
    for (const QString& pair : Text.split(QLatin1Char(';'))) {
        const qsizetype eq = pair.indexOf(QLatin1Char('='));
        if (eq < 0) continue;
        SetParam(pair.left(eq), pair.mid(eq + 1));
    }
}

// Value is SQL literal text, not a raw value. The dataset is closed and stays closed, because its
// rows belong to the old parameter; the caller opens it again when all parameters are set.
void TkvDEO::SetParam(const QString& Name, const QString& Value) {
    m_sql->SetRebuildNeeded(true);
    m_dataSet->close();
    m_sql->SetParamLiteral(Name, Value);
}

QString TkvDEO::GetParam(const QString& Name) {
    return m_sql->Params().GetText(Name);
}

int TkvDEO::GetParamCount() {
    return m_sql->Params().Count();
}

QString TkvDEO::GetParamName(int Index) {
    return Index >= 0 && Index < GetParamCount() ? m_sql->Params().Item(Index).Name : QString();
}

// Works between datasets of this back end; for another kind, or null, the cast fails and nothing
// changes. This dataset is closed only if at least one parameter has a value to copy.
void TkvDEO::CopyParams(kvdata::DataSet* Source) {
    auto* source = dynamic_cast<TkvDS*>(Source);
    if (!source) return;
    const TkvSQLParams& params = source->Extension()->Composer()->Params();
    for (int i = 0; i < params.Count(); ++i) {
        const TkvSQLParam& p = params.Item(i);
        if (!p.Value.isValid()) continue;
        m_sql->SetRebuildNeeded(true);
        m_dataSet->close();
        // A literal stays literal text and a typed value keeps its type, so the composer treats
        // the copy as it does the source's parameter.
        if (p.IsLiteral)
            m_sql->SetParamLiteral(p.Name, p.Value.toString());
        else
            m_sql->SetParamValue(p.Name, p.Value);
    }
}

void TkvDEO::ExtractStatementList(const QString& SQL, QString& Rest) {
    const qsizetype at = SQL.indexOf(kEndStatementList);
    if (at < 0) {
        Rest = SQL;
        return;
    }
    m_dataSet->StatementList()->SetText(SQL.left(at));
    Rest = SQL.mid(at + kEndStatementList.size());
}

// --- running and re-reading --------------------------------------------------------------

void TkvDEO::ExecSQL() {
    if (m_sql->GetRebuildNeeded()) m_sql->Apply();
    // The flag is meant for this one execution, so both the normal and the failing path take it
    // back; left on, it would carry over to the dataset's next execution.
    m_dataSet->ExecuteNoRecords = true;
    try {
        m_dataSet->Execute();
    } catch (...) {
        m_dataSet->ExecuteNoRecords = false;
        throw;
    }
    m_dataSet->ExecuteNoRecords = false;
}

void TkvDEO::RefreshData() {
    m_dataSet->refresh();
    m_dataSet->AfterScroll();
}

// For an open dataset KeepPosition must be true, otherwise the call returns at once; a closed
// dataset is opened and placed on its first row either way.
void TkvDEO::Requery(bool KeepPosition, bool Reopen) {
    if (m_dataSet->isActive() && !KeepPosition) return;
    CursorScope hourglass;
    // The lock spans closing, opening and positioning, so the unlock at the end runs AfterScroll
    // once, for the final row.
    LockEvents(true);
    // The filter is taken off while the rows are read. A moved-from function has no defined
    // content, hence the explicit null after the move.
    auto filter = std::move(m_dataSet->onFilterRecord);
    m_dataSet->onFilterRecord = nullptr;
    bool filterBack = false;
    // Puts the filter back at most once. The flag is set before anything that can throw, so when
    // refilter fails and the catch block calls this again, the emptied variable does not overwrite
    // the restored filter.
    auto attachFilter = [&] {
        if (filterBack) return;
        filterBack = true;
        m_dataSet->onFilterRecord = std::move(filter);
        if (m_dataSet->isActive() && m_dataSet->isFiltered()) m_dataSet->refilter();
    };
    try {
        // This back end always reads the rows again, marked for rebuilding or not.
        if (m_dataSet->isActive()) {
            const kvdata::Bookmark bookmark = m_dataSet->bookmark();
            m_dataSet->close();
            m_dataSet->open();
            attachFilter();
            // This comes after the filter is back, so the bookmark is looked up among the accepted
            // rows; a row that is gone leads to the first one.
            if (!m_dataSet->gotoBookmark(bookmark)) m_dataSet->first();
        } else {
            m_dataSet->open();
            attachFilter();
            m_dataSet->first();
        }
    } catch (...) {
        attachFilter();
        LockEvents(false);
        throw;
    }
    LockEvents(false);
}

// Turns a failed requery into a message and false. Abort has its own handler ahead of the general
// one, so it travels on to the caller without a message.
bool TkvDEO::TryRequery(bool KeepPosition) {
    try {
        Requery(KeepPosition, false);
        return true;
    } catch (const kvp::Abort&) {
        throw;
    } catch (const std::exception& e) {
        if (ShowMessage) ShowMessage(QString::fromUtf8(e.what()), false);
        return false;
    }
}

// Runs SQL as this dataset's own statement, replacing the former one, and returns the first field
// of the first row. No rows, or no fields, give Null with a true result.
bool TkvDEO::QueryVariant(const QString& SQL, QVariant& Value) {
    Value = Null();
    try {
        m_sql->SetSQLText(SQL);
        m_dataSet->open();
        // The value is held here until the dataset has closed, so a failure on the way leaves the
        // caller with Null and not with a half-finished result.
        QVariant read = Null();
        if (!m_dataSet->isEmpty() && m_dataSet->fieldCount() > 0) read = m_dataSet->field(0)->value();
        m_dataSet->close();
        Value = read;
        return true;
    } catch (const kvp::Abort&) {
        throw;
    } catch (const std::exception& e) {
        if (ShowMessage) ShowMessage(QString::fromUtf8(e.what()), false);
        return false;
    }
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

// False means there was nothing to post, not that posting failed; a failure comes out as an
// exception.
bool TkvDEO::PostChanges() {
    if (!m_dataSet->isEditingOrInserting()) return false;
    m_dataSet->post();
    return true;
}

// Pending changes are posted first, and if that throws, no new record is started. A closed dataset
// gives false.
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

bool TkvDEO::DeleteRecord(bool Ask, bool RequeryOnError) {
    if (!CanDelete(Ask)) return false;
    // A record still being inserted has no row to delete yet, so cancelling the insert is the
    // whole deletion.
    if (m_dataSet->isInserting()) {
        m_dataSet->cancel();
        return true;
    }
    if (m_dataSet->isEditing()) m_dataSet->cancel();
    try {
        // The inner handler releases the lock before the outer one runs, so the Requery there
        // starts from a balanced lock and its own unlock can run AfterScroll.
        LockEvents(true);
        try {
            m_dataSet->deleteRecord();
        } catch (...) {
            LockEvents(false);
            throw;
        }
        LockEvents(false);
        return true;
    } catch (const std::exception& e) {
        if (RequeryOnError) Requery(true, false);
        // Abort is quiet here: the result is false like any other failure, but no message appears
        // and nothing is rethrown.
        if (!dynamic_cast<const kvp::Abort*>(&e) && ShowMessage)
            ShowMessage(QStringLiteral("The record can't be deleted. Probably annother record points to it."),
                        true);
        return false;
    }
}

void TkvDEO::AssignDefaultName(const QString& Prefix, const QString& Suffix) {
    if (m_dataSet->name.isEmpty()) m_dataSet->name = QStringLiteral("dst") + Prefix + Suffix;
}

// --- local sort, master link, files ----------------------------------------------------------

void TkvDEO::SetIndexFieldNames(const QString& Names) {
    // The local sort: the base dataset has no index of its own, so the rows are read again in
    // the order of these fields (ascending), keeping the current record.
    m_dataSet->IndexFieldNames = Names;
    // The old order is replaced, not extended: "A; B" sorts by A, then B. Names are trimmed and
    // empty parts are skipped.
    m_sql->ClearOrder();
    for (const QString& name : Names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        m_sql->AddOrder(name.trimmed(), 1);
    if (m_dataSet->isActive()) Requery(true, false);
}

// The two field lists match by position: the first detail field belongs to the first master field.
// The data source is made on the first call and reused for later masters.
void TkvDEO::SetMasterLink(kvdata::DataSet* Master, const QString& DetailFields, const QString& MasterFields,
                           bool NoLinkRequery) {
    if (!m_masterSource) m_masterSource = std::make_unique<kvdata::DataSource>();
    m_masterSource->setDataSet(Master);
    // AcceptRecord reads the detail names from this property and the master names from
    // m_masterFields, so both are stored besides being passed to the dataset.
    m_dataSet->IndexFieldNames = DetailFields;
    m_masterFields = MasterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    m_dataSet->setMasterSource(m_masterSource.get(), MasterFields, DetailFields);
}

void TkvDEO::LoadFromFile(const QString& FileName) {
    LoadRecordset(*m_dataSet, FileName);
}

void TkvDEO::SaveToFile(const QString& FileName, int Format) {
    SaveRecordset(*m_dataSet, FileName, Format == 1 ? TkvRecordsetFormat::Xml : TkvRecordsetFormat::Binary);
}

// --- extension data ------------------------------------------------------------------------

bool TkvDEO::IsEndingInsert() {
    return m_dataSet->isEndingInsert();
}

// Locks nest. Two locks raise the depth to 2; the first unlock only lowers it to 1, and the second
// reaches 0, clears the flag and runs AfterScroll if the dataset is open. The flag is cleared
// before that call, so the handling no longer counts as locked. A surplus unlock does nothing.
void TkvDEO::LockEvents(bool Lock) {
    if (!Lock && m_lockDepth > 0) --m_lockDepth;
    if (Lock != m_eventsLocked && m_lockDepth == 0) {
        m_eventsLocked = Lock;
        if (!Lock && m_dataSet->isActive()) m_dataSet->AfterScroll();
    }
    if (Lock) ++m_lockDepth;
}

TkvLookupInfo* TkvDEO::FindLookupInfo(const QString& FieldName) {
    const int i = m_lookupInfos.IndexOf(FieldName);
    return i >= 0 ? dynamic_cast<TkvLookupInfo*>(m_lookupInfos.GetObject(i)) : nullptr;
}

// Compares the field name inside each object, not the list's own text, and ignores case. The first
// match wins; Null means that no default is registered.
QVariant TkvDEO::GetDefaultValue(const QString& FieldName) {
    for (int i = 0; i < m_defaultValues.Count(); ++i) {
        auto* v = dynamic_cast<TkvDefValue*>(m_defaultValues.GetObject(i));
        if (v && v->FieldName.compare(FieldName, Qt::CaseInsensitive) == 0) return v->Value;
    }
    return Null();
}

bool TkvDEO::IsMandatory(const QString& FieldName) {
    for (int i = 0; i < m_mandatoryValues.Count(); ++i) {
        auto* v = dynamic_cast<TkvMandatoryValue*>(m_mandatoryValues.GetObject(i));
        if (v && v->FieldName.compare(FieldName, Qt::CaseInsensitive) == 0) return true;
    }
    return false;
}

// --- incremental load ------------------------------------------------------------------------

bool TkvDEO::IsOnLoadMoreRow() {
    // With a limit of 100 this is true on record 101, the first one past the limit; -1 means no
    // limit.
    return m_loadLimit != -1 && m_dataSet->isActive() && m_dataSet->recNo() == m_loadLimit + 1;
}

// The ask point is a lower bound: with an ask point of 200, a limit of 100 gives false on record
// 100, and a limit of 200 gives true on record 200.
bool TkvDEO::IsAtLoadLimit() {
    return m_dataSet->recNo() >= m_askPoint && m_dataSet->recNo() == m_loadLimit;
}

void TkvDEO::LoadMore(bool All) {
    // The close and open below can run handlers that call LoadMore again; the nested call ends
    // here.
    if (m_loadingMore) return;
    if (!m_dataSet->isActive()) {
        // PrepareOpen picks this up. A request for just the next portion has no meaning before the
        // first opening and is dropped.
        if (All) m_dropLimitAtOpen = true;
        return;
    }
    if (m_loadLimit == -1) return;
    // The handler is set aside so that the close below does not run it; restore puts it back on
    // success and on failure.
    TDataSetNotifyEvent afterCloseEarly = m_OnAfterCloseEarly;
    m_OnAfterCloseEarly = nullptr;
    CursorScope hourglass;
    m_loadingMore = true;
    auto restore = [&] {
        m_loadingMore = false;
        m_OnAfterCloseEarly = afterCloseEarly;
    };
    try {
        // A limit of 100 becomes 200, and the reader who stood on record 101 returns to number
        // 101, now within the limit. All lifts the limit altogether.
        m_loadLimit = All ? -1 : m_loadLimit * 2;
        const int n = m_dataSet->recNo();
        m_dataSet->close();
        // PrepareOpen applies the composer only when this is set; without it the dataset would run
        // the old text with the old limit.
        m_sql->SetRebuildNeeded(true);
        m_dataSet->open();
        m_dataSet->setRecNo(n);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// --- record filter -----------------------------------------------------------------------------

void TkvDEO::InstallFilterRoutine() {
    // Replaces whatever filter the dataset had. The function holds this object's address, so it
    // must not be called after the extension is gone.
    m_dataSet->onFilterRecord = [this](kvdata::DataSet& ADataSet) { return AcceptRecord(ADataSet); };
}

bool TkvDEO::AcceptRecord(kvdata::DataSet& ADataSet) {
    bool anyLocal = false;
    for (const auto& item : m_sql->PopupFilters())
        anyLocal = anyLocal || item->IsLocal();
    // Without a local filter item each row passes, and the master comparison below is skipped as
    // well.
    if (!anyLocal) return true;
    // The master check comes before the items: the same for each item, so once is enough.
    kvdata::DataSet* master = m_masterSource ? m_masterSource->dataSet() : nullptr;
    if (master && ADataSet.masterSource()) {
        const QStringList indexFields =
            m_dataSet->IndexFieldNames.split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (int i = 0; i < m_masterFields.size(); ++i) {
            // A detail list shorter than the master list falls back to the master's name: with
            // details "A" and masters "B;C", A is compared with B and then C with C. The values
            // are compared as text, ignoring case.
            const QString detailName = i < indexFields.size() ? indexFields[i] : m_masterFields[i];
            const QString detailText = ADataSet.fieldByName(detailName).asString();
            const QString masterText = master->fieldByName(m_masterFields[i]).asString();
            if (detailText.compare(masterText, Qt::CaseInsensitive) != 0) return false;
        }
    }
    return AcceptPopupFilterRecord(*m_sql, ADataSet);
}

} // namespace kv::ado
