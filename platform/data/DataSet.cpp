// Lifecycle of a dataset: fields, open/close/refresh, fetching rows, field
// values and the notifications to bound views.
#include "platform/data/DataSet.h"

#include "platform/common/ScopeExit.h"
#include "platform/data/DataError.h"
#include "platform/data/MasterLink.h"

#include <algorithm>

namespace kvdata {

DataSet::DataSet(const QString& name) : name(name) {}

DataSet::~DataSet() {
    // Closing without events: the owner is going away.
    m_reader.reset();
    m_masterLink.reset();
    // The list is copied and emptied before the links are told, so a link that calls removeLink
    // from dataSetDestroyed finds nothing to erase and cannot disturb the loop.
    const std::vector<DataLink*> links = m_links;
    m_links.clear();
    for (DataLink* link : links)
        link->dataSetDestroyed(*this);
}

// --- fields -----------------------------------------------------------------

QList<Field*> DataSet::fields() const {
    QList<Field*> list;
    list.reserve(int(m_fields.size()));
    for (const auto& f : m_fields)
        list.append(f.get());
    return list;
}

Field* DataSet::findField(const QString& name) const {
    for (const auto& f : m_fields)
        if (f->fieldName().compare(name, Qt::CaseInsensitive) == 0) return f.get();
    return nullptr;
}

Field& DataSet::fieldByName(const QString& name) const {
    Field* f = findField(name);
    if (!f) throw DataSetError(QStringLiteral("Field '%1' not found").arg(name));
    return *f;
}

int DataSet::fieldIndex(const Field* f) const {
    for (size_t i = 0; i < m_fields.size(); ++i)
        if (m_fields[i].get() == f) return int(i);
    return -1;
}

// Calculated fields also have a slot, numbered from the column count up, so isDataField keeps them
// out. When two data fields share a column, the earlier one in field order is returned.
Field* DataSet::fieldForColumn(int column) const {
    for (const auto& f : m_fields)
        if (f->isDataField() && f->m_slot == column) return f.get();
    return nullptr;
}

// Takes ownership of the field. The name check ignores case, so "ID" and "id" collide. The
// returned reference stays good while more fields are added, because the vector moves only the
// owning pointers and not the fields.
Field& DataSet::addField(std::unique_ptr<Field> field) {
    if (isActive()) throw DataSetError(QStringLiteral("Cannot perform this operation on an open dataset"));
    if (findField(field->fieldName()))
        throw DataSetError(QStringLiteral("Duplicate field name '%1'").arg(field->fieldName()));
    field->m_dataSet = this;
    m_fields.push_back(std::move(field));
    return *m_fields.back();
}

Field& DataSet::addField(std::unique_ptr<Field> field, const QString& name) {
    field->setFieldName(name);
    field->setFieldKind(FieldKind::Data);
    return addField(std::move(field));
}

Field& DataSet::addCalculatedField(std::unique_ptr<Field> field, const QString& name) {
    field->setFieldName(name);
    field->setFieldKind(FieldKind::Calculated);
    return addField(std::move(field));
}

Field& DataSet::addLookupField(std::unique_ptr<Field> field, const QString& name, const QString& keyFields,
                               DataSet* lookupDataSet, const QString& lookupKeyFields,
                               const QString& lookupResultField) {
    field->setFieldName(name);
    field->setFieldKind(FieldKind::Lookup);
    field->keyFields = keyFields;
    field->lookupDataSet = lookupDataSet;
    field->lookupKeyFields = lookupKeyFields;
    field->lookupResultField = lookupResultField;
    return addField(std::move(field));
}

void DataSet::removeField(Field* field) {
    if (isActive()) throw DataSetError(QStringLiteral("Cannot perform this operation on an open dataset"));
    auto it =
        std::find_if(m_fields.begin(), m_fields.end(), [field](const auto& f) { return f.get() == field; });
    if (it != m_fields.end()) m_fields.erase(it);
}

void DataSet::clearFields() {
    if (isActive()) throw DataSetError(QStringLiteral("Cannot perform this operation on an open dataset"));
    m_fields.clear();
    m_defaultFieldCount = 0;
}

// Gives each field its slot in a row. With 5 result columns and 2 calculated fields, data fields
// use slots 0 to 4, the calculated ones 5 and 6, and m_rowWidth becomes 7. Look-up fields store
// nothing and keep slot -1.
void DataSet::bindFields() {
    m_defs.clear();
    m_defs.reserve(m_columns.size());
    for (const auto& c : m_columns)
        m_defs.append(fieldDefFromColumn(c));

    const bool hasDataFields =
        std::any_of(m_fields.begin(), m_fields.end(), [](const auto& f) { return f->isDataField(); });
    if (!hasDataFields) {
        std::vector<std::unique_ptr<Field>> defaults;
        for (const FieldDef& def : m_defs) {
            auto f = FieldFactory::create(def);
            f->m_dataSet = this;
            defaults.push_back(std::move(f));
        }
        m_defaultFieldCount = int(defaults.size());
        // Default fields go in front of the persistent calculated and look-up fields, because
        // releaseDefaultFields drops exactly the first m_defaultFieldCount entries.
        m_fields.insert(m_fields.begin(), std::make_move_iterator(defaults.begin()),
                        std::make_move_iterator(defaults.end()));
    }
    int calcSlot = int(m_columns.size());
    m_hasCalcFields = false;
    for (auto& f : m_fields) {
        switch (f->fieldKind()) {
        case FieldKind::Data: {
            f->m_slot = -1;
            for (int c = 0; c < m_columns.size(); ++c)
                if (m_columns[c].name.compare(f->fieldName(), Qt::CaseInsensitive) == 0) {
                    f->m_slot = c;
                    break;
                }
            // A persistent data field without a matching column fails the whole open; the guard in
            // open() then brings the dataset back to Inactive.
            if (f->m_slot < 0)
                throw DataSetError(QStringLiteral("%1: Field '%2' not found").arg(name, f->fieldName()));
            break;
        }
        case FieldKind::Calculated:
            f->m_slot = calcSlot++;
            m_hasCalcFields = true;
            break;
        case FieldKind::Lookup:
            f->m_slot = -1;
            // The look-up dataset is opened on demand here, but close() of this dataset leaves it
            // open.
            if (f->lookupDataSet && !f->lookupDataSet->isActive()) f->lookupDataSet->open();
            break;
        }
    }
    m_rowWidth = calcSlot;
}

void DataSet::releaseDefaultFields() {
    if (m_defaultFieldCount > 0) m_fields.erase(m_fields.begin(), m_fields.begin() + m_defaultFieldCount);
    m_defaultFieldCount = 0;
}

// --- open, close, refresh ---------------------------------------------------

void DataSet::open() {
    if (isActive()) return;
    if (!m_provider) throw DataSetError(QStringLiteral("%1: no row provider").arg(name));
    doBeforeOpen();
    // Set up after doBeforeOpen, so an error from that handler leaves everything as it was. From
    // here until release, any error drops the reader, the rows and the default fields and returns
    // to Inactive.
    kvp::ScopeExit closeOnError([&] {
        m_resetting = false;
        m_state = DataSetState::Inactive;
        m_reader.reset();
        m_records.clear();
        releaseDefaultFields();
    });
    m_reader = m_provider->open();
    m_columns = m_reader->columns();
    bindFields();
    m_records.clear();
    m_records.setFilter(nullptr);
    m_current = -1;
    ++m_generation;
    ++m_structureStamp;
    dropLookupIndexes();
    // The filter callbacks read the fields, which need a non-inactive state.
    m_state = DataSetState::Browse;
    // While this is set, finishRead sends no RowsFetched events; the views get a single
    // DataSetChange once the cursor is placed.
    m_resetting = true;
    applyFilter();
    // The count is of visible records, so with a filter this goes on reading windows until one
    // record passes or the reader runs out.
    ensureFetched(1);
    m_resetting = false;
    closeOnError.release();
    m_current = m_records.count() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_records.count() == 0;
    // Back to Inactive for a moment, because setState returns early when the state is unchanged
    // and the links would then miss the StateChange to Browse.
    m_state = DataSetState::Inactive;
    setState(DataSetState::Browse);
    notify(DataEvent::Kind::DataSetChange);
    doAfterOpen();
    if (!isEmpty()) doAfterScroll();
}

void DataSet::close() {
    if (!isActive()) return;
    // The dataset is still active here, so the handler can read the current record, and an error
    // it raises leaves the dataset open.
    doBeforeClose();
    // Pending edits are dropped without cancel events.
    if (m_reader) {
        m_reader->close();
        m_reader.reset();
    }
    m_records.clear();
    m_current = -1;
    m_bof = m_eof = true;
    m_modified = false;
    m_oldRow.clear();
    ++m_generation;
    ++m_structureStamp;
    dropLookupIndexes();
    // The links hear StateChange while the default fields still exist, and DataSetChange only
    // after those are destroyed. A pointer to a default field must not be used past this close.
    setState(DataSetState::Inactive);
    releaseDefaultFields();
    notify(DataEvent::Kind::DataSetChange);
    doAfterClose();
}

void DataSet::refresh() {
    checkActive();
    checkBrowseMode();
    doBeforeRefresh();
    // Taken before the rows are cleared, since the record's position and key values come from
    // them. The fields keep the slots open() gave them, as bindFields is not run again.
    const Bookmark mark = bookmark();
    if (m_reader) {
        m_reader->close();
        m_reader.reset();
    }
    m_records.clear();
    m_current = -1;
    ++m_generation;
    ++m_structureStamp;
    dropLookupIndexes();
    m_resetting = true;
    // If the provider fails, the dataset stays active without a current record, and the views are
    // told that their old rows are gone.
    kvp::ScopeExit endResetOnError([&] {
        m_resetting = false;
        notify(DataEvent::Kind::DataSetChange);
    });
    m_reader = m_provider->open();
    applyFilter();
    ensureFetched(1);
    endResetOnError.release();
    m_current = m_records.count() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_records.count() == 0;
    // Back to the same record when it is still there (key, else position).
    if (mark.isValid()) {
        int row = -1;
        if (!m_keyFields.isEmpty() && !mark.key.isEmpty())
            row = findRecord(m_keyFields, mark.key, {}, SearchReach::Reader);
        else {
            ensureFetched(mark.recNo);
            // With recNo 300 and a window of 256, the first window is already in, a second is
            // read, and row 299 becomes current. If only 120 records are left, row stays -1 and
            // the first record remains current.
            row = mark.recNo <= m_records.count() ? mark.recNo - 1 : -1;
        }
        if (row >= 0) {
            m_current = row;
            m_bof = m_eof = false;
        }
    }
    m_resetting = false;
    notify(DataEvent::Kind::DataSetChange);
    doAfterRefresh();
    if (!isEmpty()) doAfterScroll();
}

// --- fetching -----------------------------------------------------------------

int DataSet::fetchMore(int rows) {
    if (!m_reader) return 0;
    // Physical rows are counted, so rows the filter hides are part of the result; the number of
    // visible records may grow by less.
    const int before = m_records.physicalCount();
    readRows(rows > 0 ? rows : m_fetchWindow);
    return m_records.physicalCount() - before;
}

void DataSet::fetchAll() {
    // Ends when readRows resets m_reader at the end of the data. Sixteen windows at a time, 4096
    // rows by default, means fewer RowsFetched events than going window by window.
    while (m_reader)
        readRows(m_fetchWindow * 16);
}

void DataSet::ensureFetched(int count) {
    // Reads at least a window, or more when more is missing: with 300 records there, asking for
    // 301 reads 256 rows and asking for 1000 reads 700. The loop repeats when a filter hides some
    // of them.
    while (m_reader && m_records.count() < count)
        readRows(qMax(m_fetchWindow, count - m_records.count()));
}

void DataSet::readRows(int count) {
    if (!m_reader) return;
    const int firstNew = m_records.count();
    // Rows the reader can hand over value by value go straight into the buffer's
    // packing; calculated fields need each row as values first.
    if (!m_hasCalcFields && m_reader->fetchesInto()) {
        for (int i = 0; i < count; ++i)
            if (!m_records.appendFetched(*m_reader, m_rowWidth)) {
                // Dropping the reader is what marks the dataset as fully loaded, and it stops the
                // loops in fetchAll and ensureFetched.
                m_reader->close();
                m_reader.reset();
                break;
            }
        finishRead(firstNew);
        return;
    }
    // One row reused for every fetch: the buffer keeps the values packed.
    Row row;
    row.reserve(m_rowWidth);
    for (int i = 0; i < count; ++i) {
        if (!m_reader->fetch(row)) {
            m_reader->close();
            m_reader.reset();
            break;
        }
        if (row.size() != m_rowWidth) row.resize(m_rowWidth);
        // Calculated slots are filled while the row is still loose, so append stores them together
        // with the fetched values.
        if (m_hasCalcFields) calculateFields(row);
        m_records.append(row);
    }
    finishRead(firstNew);
}

void DataSet::finishRead(int firstNew) {
    dropLookupIndexes();
    const int added = m_records.count() - firstNew;
    // Nothing is sent when the filter hid every new row, as the visible records are then
    // unchanged.
    if (added > 0 && !m_resetting) notify(DataEvent::Kind::RowsFetched, firstNew, added);
}

void DataSet::calculateFields(Row& row) {
    if (!onCalcFields) return;
    // The read scope makes the fields read this row instead of the current record, and the state
    // scope lets setFieldValue write its calculated slots. Both are undone when the handler
    // returns or throws.
    ReadScope read(*this, &row);
    StateScope calc(*this, DataSetState::CalcFields);
    // Cleared first, so a field the handler skips reads as null and not as the value of an earlier
    // run or of the row fetched before.
    for (int s = int(m_columns.size()); s < m_rowWidth; ++s)
        row[s] = nullValue();
    onCalcFields(*this);
}

// --- values -------------------------------------------------------------------

QVariant DataSet::fieldValue(const Field& field) const {
    if (field.isLookup()) return lookupFieldValue(field);
    if (field.m_slot < 0) return nullValue();
    // A row set by ReadScope takes precedence over the current record; this is how withRecord, the
    // calculation handler and other scoped reads share one path.
    if (m_readRow) return field.m_slot < m_readRow->size() ? m_readRow->at(field.m_slot) : nullValue();
    if (m_current < 0 || m_current >= m_records.count() || m_state == DataSetState::Inactive)
        return nullValue();
    // Reading leaves a packed row packed.
    return m_records.value(m_current, field.m_slot);
}

QVariant DataSet::valueAt(int row, const Field& field) const {
    // A look-up field has no slot of its own; its value is worked out from other fields, which
    // must therefore read this row.
    if (field.isLookup()) return withRecord(row, [&field] { return field.value(); });
    if (field.m_slot < 0 || row < 0 || row >= m_records.count()) return nullValue();
    return m_records.value(row, field.m_slot);
}

QVariant DataSet::fieldOldValue(const Field& field) const {
    // The saved row counts only for the current record during an edit. An inserted record has null
    // old values, and in other cases, scoped reads included, the old value is the present one.
    if (!m_readRow && m_state == DataSetState::Edit && field.m_slot >= 0 && field.m_slot < m_oldRow.size())
        return m_oldRow.at(field.m_slot);
    if (!m_readRow && m_state == DataSetState::Insert) return nullValue();
    return fieldValue(field);
}

void DataSet::setFieldValue(Field& field, const QVariant& value) {
    if (m_state == DataSetState::CalcFields || m_state == DataSetState::Filter) {
        // While a handler calculates or filters, only calculated fields of the row being read can
        // be written, without validation, events or marking the record as modified.
        if (!field.isCalculated() || !m_readRow)
            throw DataSetError(QStringLiteral("Field '%1' cannot be modified").arg(field.fieldName()));
        (*m_readRow)[field.m_slot] = value;
        return;
    }
    if (field.isLookup() || field.isReadOnly())
        throw DataSetError(QStringLiteral("Field '%1' cannot be modified").arg(field.fieldName()));
    if (!isEditingOrInserting())
        throw DataSetError(QStringLiteral("%1: Dataset not in edit or insert mode").arg(name));
    Row& row = m_records.row(m_current);
    const int slot = field.m_slot;
    QVariant previous = row[slot];
    row[slot] = value;
    if (field.onValidate) {
        // The new value is already stored, so onValidate reads it through the field. If the
        // handler throws, the previous value returns and none of the flags or events below take
        // place.
        kvp::ScopeExit restoreOnError([&] { m_records.row(m_current)[slot] = previous; });
        field.onValidate(field);
        restoreOnError.release();
    }
    if (slot < m_assigned.size()) m_assigned.setBit(slot);
    // Assigning a calculated field alone leaves the record unmodified, since its value is not part
    // of the result's columns.
    if (field.isDataField()) m_modified = true;
    dropLookupIndexes();
    // Done before the events, so listeners see matching calculated values. It is skipped for a
    // calculated field because calculateFields would first clear the value just assigned.
    if (m_hasCalcFields && !field.isCalculated()) calculateFields(m_records.row(m_current));
    notify(DataEvent::Kind::FieldChange, m_current, 0, &field);
    if (field.onChange) field.onChange(field);
    doFieldChange(field);
}

// --- notifications --------------------------------------------------------------

void DataSet::setState(DataSetState state) {
    if (m_state == state) return;
    m_state = state;
    notify(DataEvent::Kind::StateChange);
}

void DataSet::notify(DataEvent::Kind kind, int row, int count, Field* field) {
    if (m_state == DataSetState::SetKey && kind == DataEvent::Kind::FieldChange) return;
    if (m_disableCount > 0) {
        // Only the fact that something happened is kept; the row, count and field of the event are
        // lost, and enableControls sends one DataSetChange in their place.
        m_eventWhileDisabled = true;
        return;
    }
    sendEvent(DataEvent{kind, row, count, field});
}

void DataSet::sendEvent(const DataEvent& e) {
    // Links may detach themselves while handling an event.
    const std::vector<DataLink*> links = m_links;
    // Each pointer is looked up in the live list before use, so a link removed by an earlier
    // handler is skipped without being touched. A link added meanwhile waits for the next event.
    for (DataLink* link : links)
        if (std::find(m_links.begin(), m_links.end(), link) != m_links.end()) link->dataEvent(*this, e);
}

void DataSet::addLink(DataLink* link) {
    if (std::find(m_links.begin(), m_links.end(), link) == m_links.end()) m_links.push_back(link);
}

void DataSet::removeLink(DataLink* link) {
    m_links.erase(std::remove(m_links.begin(), m_links.end(), link), m_links.end());
}

void DataSet::disableControls() {
    // Calls nest, and only the outermost one records the state to compare against later.
    if (m_disableCount++ == 0) {
        m_stateAtDisable = m_state;
        m_eventWhileDisabled = false;
    }
}

void DataSet::enableControls() {
    if (m_disableCount == 0) return;
    if (--m_disableCount > 0) return;
    // One update for everything that happened while disabled.
    if (m_stateAtDisable != m_state) sendEvent(DataEvent{DataEvent::Kind::StateChange});
    // A close and reopen while disabled ends in the state it began with, so no StateChange goes
    // out, but the flag still brings a DataSetChange.
    if (m_eventWhileDisabled || m_stateAtDisable != m_state)
        sendEvent(DataEvent{DataEvent::Kind::DataSetChange});
    m_eventWhileDisabled = false;
}

// --- checks -------------------------------------------------------------------

void DataSet::checkActive() const {
    if (!isActive())
        throw DataSetError(QStringLiteral("%1: Cannot perform this operation on a closed dataset").arg(name));
}

void DataSet::checkCanModify() const {
    if (!canModify()) throw DataSetError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(name));
}

QList<Field*> DataSet::fieldList(const QString& names) const {
    QList<Field*> list;
    // "ID; Name;" gives two fields in that order: empty parts are skipped and blanks trimmed. An
    // unknown name raises the error of fieldByName.
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        list.append(&fieldByName(n.trimmed()));
    return list;
}

} // namespace kvdata
