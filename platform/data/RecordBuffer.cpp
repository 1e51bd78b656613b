/*
 * Stores fetched rows packed in an arena and turns one into a Row of its own when it is accessed
 * as a whole. value() and peek() read packed rows through one-row caches keyed by record id. With
 * a filter set, m_visible maps logical to physical positions and must stay ascending, so each
 * insert and remove shifts it along with m_rows.
 */
#include "platform/data/RecordBuffer.h"
#include "platform/data/RowProvider.h"

#include <algorithm>

namespace kvdata {

void RecordBuffer::clear() {
    m_rows.clear();
    m_arena.clear();
    m_read.clear();
    m_readOffsets.clear();
    // Ids start at 1, so 0 marks the caches as empty. m_nextId is not reset, so an id from before
    // the clear never matches a new row.
    m_readId = 0;
    m_peeked.clear();
    m_peekedId = 0;
    m_visible.clear();
    m_idIndex.clear();
    m_idIndexValid = false;
}

Row& RecordBuffer::expanded(Record& r) {
    if (!r.values) {
        r.values = std::make_unique<Row>();
        if (r.packed) unpackRow(r.packed, *r.values);
        // From here on the record's own Row is the only source, and the read caches are no longer
        // consulted for it.
        r.packed = nullptr;
    }
    return *r.values;
}

QVariant RecordBuffer::value(int logical, int column) const {
    const Record& r = m_rows[physical(logical)];
    if (!r.packed) return column >= 0 && column < r.values->size() ? r.values->at(column) : nullValue();
    if (r.id != m_readId) {
        m_readId = r.id;
        packedOffsets(r.packed, m_readOffsets);
        m_read.resize(m_readOffsets.size());
    }
    // The cast turns a negative column into a huge number, so one test covers both ends.
    if (size_t(column) >= m_readOffsets.size()) return nullValue();
    quint32& at = m_readOffsets[size_t(column)];
    QVariant& v = m_read[size_t(column)];
    if (!(at & kDone)) {
        unpackValueAt(r.packed + at, v);
        at |= kDone;
    }
    return v;
}

const Row& RecordBuffer::peek(int logical) const {
    const Record& r = m_rows[physical(logical)];
    if (!r.packed) return *r.values;
    if (r.id != m_peekedId) {
        m_peeked = Row(); // a copy a reader still holds keeps its values
        unpackRow(r.packed, m_peeked);
        m_peekedId = r.id;
    }
    return m_peeked;
}

int RecordBuffer::append(Row& row) {
    const quint64 id = m_nextId++;
    if (packRow(row, m_packing)) return appendRecord(Record{id, m_arena.store(m_packing), nullptr});
    return appendRecord(Record{id, nullptr, std::make_unique<Row>(std::move(row))});
}

bool RecordBuffer::appendFetched(RowReader& reader, int width) {
    m_packer.begin();
    // At the reader's end nothing is stored and no id is used up.
    if (!reader.fetchInto(m_packer)) return false;
    appendRecord(Record{m_nextId++, m_arena.store(m_packer.finish(width)), nullptr});
    return true;
}

int RecordBuffer::appendRecord(Record&& record) {
    const int pos = int(m_rows.size());
    const quint64 id = record.id;
    m_rows.push_back(std::move(record));
    if (m_idIndexValid) m_idIndex.insert(id, pos);
    if (!m_filtered) return pos;
    // A hidden row stays in m_rows and can appear after a later setFilter().
    if (!m_accept(expanded(m_rows.back()))) return -1;
    m_visible.append(pos);
    return int(m_visible.size()) - 1;
}

int RecordBuffer::insert(int logical, Row&& row) {
    const int pos = logical >= count() ? int(m_rows.size()) : physical(logical);
    m_rows.insert(m_rows.begin() + pos, Record{m_nextId++, nullptr, std::make_unique<Row>(std::move(row))});
    m_idIndexValid = false;
    m_idIndex.clear();
    if (!m_filtered) return pos;
    // With m_visible {0,3,5}, inserting at logical 1 means physical 3: the list shifts to {0,4,6}
    // and becomes {0,3,4,6}.
    for (int& p : m_visible)
        if (p >= pos) ++p;
    m_visible.insert(logical, pos);
    return logical;
}

void RecordBuffer::remove(int logical) {
    const int pos = physical(logical);
    m_rows.erase(m_rows.begin() + pos);
    m_idIndexValid = false;
    m_idIndex.clear();
    if (!m_filtered) return;
    m_visible.remove(logical);
    for (int& p : m_visible)
        if (p > pos) --p;
}

int RecordBuffer::logicalOf(int physicalPos) const {
    if (!m_filtered) return physicalPos;
    auto it = std::lower_bound(m_visible.cbegin(), m_visible.cend(), physicalPos);
    return (it != m_visible.cend() && *it == physicalPos) ? int(it - m_visible.cbegin()) : -1;
}

int RecordBuffer::find(quint64 id) const {
    // The index holds physical positions, so changing the filter does not invalidate it, and a run
    // of inserts or removes costs one rebuild at the next lookup.
    if (!m_idIndexValid) {
        m_idIndex.clear();
        m_idIndex.reserve(m_rows.size());
        for (int i = 0; i < int(m_rows.size()); ++i)
            m_idIndex.insert(m_rows[i].id, i);
        m_idIndexValid = true;
    }
    auto it = m_idIndex.constFind(id);
    return it == m_idIndex.constEnd() ? -1 : logicalOf(*it);
}

void RecordBuffer::setFilter(Predicate accept) {
    m_accept = std::move(accept);
    m_filtered = bool(m_accept);
    m_visible.clear();
    if (!m_filtered) return;
    // The predicate takes a whole Row, so setting a filter unpacks all rows.
    for (int i = 0; i < int(m_rows.size()); ++i)
        if (m_accept(expanded(m_rows[i]))) m_visible.append(i);
}

} // namespace kvdata
