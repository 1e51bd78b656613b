// Record filtering: the OnFilterRecord handler while Filtered is on, and the
// local restriction of a detail dataset to its master's current record.
#include "platform/data/DataError.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/MasterLink.h"

namespace kvdata {

// A master link restricts rows here only while onMasterChange is unset; with that handler set, the
// link filters nothing.
bool DataSet::hasRecordFilter() const {
    return (m_filtered && onFilterRecord) || (m_masterLink && !onMasterChange);
}

void DataSet::applyFilter() {
    m_masterDetailFields.clear();
    if (m_masterLink && !onMasterChange) {
        // Resolved once per refilter, so that acceptRecord need not look names up for each row;
        // fields and m_masterValues pair by position.
        m_masterDetailFields = fieldList(m_masterLink->detailFields().join(QLatin1Char(';')));
        m_masterActive = m_masterLink->masterValues(m_masterValues);
    }
    if (hasRecordFilter())
        m_records.setFilter([this](Row& row) { return acceptRecord(row); });
    else
        m_records.setFilter(nullptr);
}

bool DataSet::acceptRecord(Row& row) {
    if (m_masterLink && !onMasterChange) {
        // Without an active master no row passes, so the detail is empty rather than showing every
        // record.
        if (!m_masterActive || m_masterValues.size() != m_masterDetailFields.size()) return false;
        for (int i = 0; i < m_masterDetailFields.size(); ++i) {
            const Field* f = m_masterDetailFields[i];
            // The candidate row is read by slot because it need not be the current record; a field
            // with no slot in the row compares as null.
            const QVariant v = f->m_slot >= 0 && f->m_slot < row.size() ? row.at(f->m_slot) : nullValue();
            if (!valuesMatch(v, m_masterValues[i], LocateOption::CaseInsensitive)) return false;
        }
    }
    if (m_filtered && onFilterRecord) {
        ReadScope read(*this, &row);
        StateScope filter(*this, DataSetState::Filter);
        return onFilterRecord(*this);
    }
    return true;
}

void DataSet::setFiltered(bool filtered) {
    if (filtered == m_filtered) return;
    if (isActive()) checkBrowseMode();
    m_filtered = filtered;
    refilter();
}

void DataSet::refilter() {
    if (!isActive()) return;
    checkBrowseMode();
    applyFilter();
    ++m_structureStamp;
    dropLookupIndexes();
    // No row is current while rows are filtered anew. Cursor and flags are settled before
    // listeners hear of it, so first() finds the cursor in place and fires the scroll events
    // without a Scroll notification.
    m_current = -1;
    m_resetting = true;
    ensureFetched(1);
    m_resetting = false;
    m_current = m_records.count() > 0 ? 0 : -1;
    m_bof = true;
    m_eof = m_records.count() == 0;
    notify(DataEvent::Kind::DataSetChange);
    first();
}

void DataSet::setMasterSource(DataSource* source, const QString& masterFields, const QString& detailFields) {
    m_masterLink.reset();
    m_masterValues.clear();
    m_masterActive = false;
    if (source) {
        // Empty parts do not count: "A;;B" with "X;Y" makes two pairs, while "A;B" with "X"
        // throws.
        const int pairs = int(masterFields.split(QLatin1Char(';'), Qt::SkipEmptyParts).size());
        if (pairs == 0 || pairs != detailFields.split(QLatin1Char(';'), Qt::SkipEmptyParts).size())
            throw DataSetError(QStringLiteral("%1: master and detail fields do not pair up").arg(name));
        m_masterLink = std::make_unique<MasterLink>(*this, source, masterFields, detailFields);
    }
    if (isActive()) refilter();
}

DataSource* DataSet::masterSource() const {
    return m_masterLink ? m_masterLink->source() : nullptr;
}

void DataSet::masterChanged() {
    if (!m_masterLink || !isActive()) return;
    QVariantList values;
    const bool active = m_masterLink->masterValues(values);
    // Unchanged master values end here, which spares the detail a refetch and keeps its cursor.
    // Otherwise the handler takes over, or refilter() reads the values again through
    // applyFilter().
    if (active == m_masterActive && values == m_masterValues) return;
    if (onMasterChange) {
        m_masterActive = active;
        m_masterValues = values;
        onMasterChange(*this, active ? values : QVariantList());
        return;
    }
    refilter();
}

} // namespace kvdata
