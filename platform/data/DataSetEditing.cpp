// Edit, insert, post, cancel and delete, with the events in the platform's
// order:
//   insert: before-insert, before-scroll, [row appears, state insert],
//           on-new-record, after-insert, after-scroll
//   edit:   before-edit, [state edit], after-edit
//   post:   inside postTransaction: [update record], before-post,
//           [required check, write, re-read], [state browse], after-post
//   cancel: before-cancel, [row restored or dropped, state browse],
//           after-cancel, after-scroll when an insert was cancelled
//   delete: before-delete, before-scroll, [row deleted], after-delete, after-scroll
#include "platform/common/ScopeExit.h"
#include "platform/data/DataError.h"
#include "platform/data/DataSet.h"

namespace kvdata {

namespace {

// Clears a flag when the scope ends, also on error.
struct FlagScope {
    explicit FlagScope(bool& f, bool value) : flag(f) { flag = value; }
    ~FlagScope() { flag = false; }
    bool& flag;
};

} // namespace

void DataSet::updateRecord() {
    if (isEditingOrInserting()) notify(DataEvent::Kind::UpdateRecord, m_current);
}

void DataSet::checkBrowseMode() {
    checkActive();
    if (!isEditingOrInserting()) return;
    updateRecord();
    if (m_modified)
        post();
    else
        cancel();
}

void DataSet::edit() {
    checkActive();
    if (isEditingOrInserting()) return;
    if (m_records.count() == 0) {
        insert();
        return;
    }
    checkCanModify();
    doBeforeEdit();
    m_oldRow = m_records.row(m_current);
    m_assigned = QBitArray(m_rowWidth);
    m_modified = false;
    setState(DataSetState::Edit);
    notify(DataEvent::Kind::RowChanged, m_current);
    doAfterEdit();
}

void DataSet::insert() {
    beginInsert(false);
}

void DataSet::append() {
    beginInsert(true);
}

void DataSet::beginInsert(bool append) {
    checkActive();
    checkBrowseMode();
    checkCanModify();
    doBeforeInsert();
    doBeforeScroll();
    m_returnAfterInsert = m_current >= 0 ? m_records.id(m_current) : 0;
    // An appended record goes after the rows fetched so far; the rest of the
    // result is not read for it.
    const int at = (append || m_current < 0) ? m_records.count() : m_current;
    Row row(m_rowWidth, nullValue());
    notify(DataEvent::Kind::RowAboutToBeInserted, at);
    m_current = m_records.insert(at, std::move(row));
    m_bof = m_eof = false;
    m_oldRow = Row(m_rowWidth, nullValue());
    m_assigned = QBitArray(m_rowWidth);
    ++m_structureStamp;
    dropLookupIndexes();
    notify(DataEvent::Kind::RowInserted, m_current);
    setState(DataSetState::Insert);
    kvp::ScopeExit removeOnError([&] {
        // A failing new-record handler leaves no half-made record behind.
        const int row = m_current;
        notify(DataEvent::Kind::RowAboutToBeRemoved, row);
        m_records.remove(row);
        ++m_structureStamp;
        const int back = m_returnAfterInsert ? m_records.find(m_returnAfterInsert) : -1;
        m_current = back >= 0 ? back : (m_records.count() > 0 ? 0 : -1);
        m_bof = m_eof = m_records.count() == 0;
        notify(DataEvent::Kind::RowRemoved, row);
        setState(DataSetState::Browse);
    });
    // A new detail record belongs to the master's current record.
    if (m_masterLink && !onMasterChange && m_masterActive)
        for (int i = 0; i < m_masterDetailFields.size() && i < m_masterValues.size(); ++i)
            m_masterDetailFields[i]->setValue(m_masterValues[i]);
    doOnNewRecord();
    removeOnError.release();
    m_modified = false;
    doAfterInsert();
    doAfterScroll();
}

void DataSet::post() {
    checkActive();
    if (!isEditingOrInserting()) return;
    FlagScope posting(m_posting, true);
    FlagScope ending(m_endingInsert, isInserting());
    const DataSetState stateBefore = m_state;
    const quint64 id = m_records.id(m_current);
    const Row oldRow = m_oldRow;
    const QBitArray assigned = m_assigned;
    Row posted; // the values as written, taken just before the write
    auto body = [&] {
        updateRecord();
        doBeforePost();
        if (m_current < 0 || m_records.id(m_current) != id)
            throw DataSetError(QStringLiteral("%1: the posted record moved").arg(name));
        posted = m_records.row(m_current);
        writeRow();
        m_modified = false;
        m_oldRow.clear();
        setState(DataSetState::Browse);
        notify(DataEvent::Kind::RowChanged, m_current);
        doAfterPost();
    };
    kvp::ScopeExit restoreOnError([&] {
        // A failed post (the owner rolls the whole write back) leaves the
        // record in edit or insert state with the values the user had.
        if (!posted.isEmpty() && m_state == DataSetState::Browse)
            restoreAfterFailedPost(id, stateBefore, posted, oldRow, assigned);
    });
    if (postTransaction)
        postTransaction(body);
    else
        body();
    restoreOnError.release();
}

void DataSet::restoreAfterFailedPost(quint64 id, DataSetState stateBefore, const Row& values,
                                     const Row& oldRow, const QBitArray& assigned) {
    int row = m_records.find(id);
    if (row < 0) return;
    m_current = row;
    m_records.row(row) = values;
    m_oldRow = oldRow;
    m_assigned = assigned;
    m_modified = true;
    dropLookupIndexes();
    setState(stateBefore);
    notify(DataEvent::Kind::RowChanged, m_current);
}

void DataSet::writeRow() {
    for (const auto& f : m_fields)
        if (f->isDataField() && f->isRequired() && !f->isReadOnly() && f->isNull())
            throw DataSetError(QStringLiteral("Field '%1' must have a value").arg(f->displayLabel()));
    if (!m_resolver) return;
    const int columnCount = int(m_columns.size());
    RowChange change;
    change.kind = isInserting() ? RowChange::Kind::Insert : RowChange::Kind::Update;
    change.dataSet = this;
    change.columns = &m_columns;
    change.newValues = m_records.row(m_current).mid(0, columnCount);
    change.oldValues = m_oldRow.isEmpty() ? Row(columnCount, nullValue()) : m_oldRow.mid(0, columnCount);
    change.assigned = QBitArray(columnCount);
    for (int i = 0; i < columnCount && i < m_assigned.size(); ++i)
        change.assigned.setBit(i, m_assigned.testBit(i));
    for (;;) {
        try {
            m_resolver->apply(change);
            break;
        } catch (const std::exception& e) {
            if (!onPostError) throw;
            switch (onPostError(*this, e)) {
            case PostErrorAction::Retry:
                continue;
            case PostErrorAction::Abort:
                throw kvp::Abort();
            case PostErrorAction::Fail:
                throw;
            }
        }
    }
    Row fresh;
    if (m_resolver->refreshRow(change, fresh)) {
        Row& row = m_records.row(m_current);
        for (int i = 0; i < columnCount && i < fresh.size(); ++i)
            row[i] = fresh[i];
        if (m_hasCalcFields) calculateFields(row);
        dropLookupIndexes();
    }
}

void DataSet::cancel() {
    checkActive();
    if (!isEditingOrInserting()) return;
    const bool wasInsert = isInserting();
    FlagScope ending(m_endingInsert, wasInsert);
    doBeforeCancel();
    if (wasInsert) {
        const int row = m_current;
        notify(DataEvent::Kind::RowAboutToBeRemoved, row);
        m_records.remove(row);
        ++m_structureStamp;
        // Settle on the record to come back to before anyone hears of the removal.
        const int back = m_returnAfterInsert ? m_records.find(m_returnAfterInsert) : -1;
        m_current = back >= 0 ? back : qMin(row, m_records.count() - 1);
        m_bof = m_records.count() == 0;
        m_eof = m_records.count() == 0;
        notify(DataEvent::Kind::RowRemoved, row);
    } else {
        m_records.row(m_current) = m_oldRow;
    }
    dropLookupIndexes();
    m_modified = false;
    m_oldRow.clear();
    setState(DataSetState::Browse);
    if (!wasInsert) notify(DataEvent::Kind::RowChanged, m_current);
    doAfterCancel();
    if (wasInsert) doAfterScroll();
}

void DataSet::deleteRecord() {
    checkActive();
    if (isInserting()) {
        cancel();
        return;
    }
    if (isEditing()) cancel();
    if (m_records.count() == 0)
        throw DataSetError(QStringLiteral("%1: Cannot perform this operation on an empty dataset").arg(name));
    checkCanModify();
    doBeforeDelete();
    doBeforeScroll();
    const int row = m_current;
    // The next record takes its place; the previous one when it was the last. It is
    // fetched before anything is deleted (a failing read deletes nothing), so that the
    // cursor can settle on a record that exists, or on none, before anyone hears of the
    // removal: listeners read the current record right away.
    ensureFetched(row + 2);
    if (m_resolver) {
        RowChange change;
        change.kind = RowChange::Kind::Delete;
        change.dataSet = this;
        change.columns = &m_columns;
        change.oldValues = m_records.row(m_current).mid(0, m_columns.size());
        change.newValues = change.oldValues;
        change.assigned = QBitArray(int(m_columns.size()));
        m_resolver->apply(change);
    }
    notify(DataEvent::Kind::RowAboutToBeRemoved, row);
    m_records.remove(row);
    ++m_structureStamp;
    dropLookupIndexes();
    m_current = qMin(row, m_records.count() - 1);
    m_bof = m_eof = m_records.count() == 0;
    notify(DataEvent::Kind::RowRemoved, row);
    notify(DataEvent::Kind::Scroll, m_current);
    doAfterDelete();
    doAfterScroll();
}

} // namespace kvdata
