#pragma once
// The rows a dataset has fetched, in order, each with an id that stays with the
// row across inserts, deletes and later fetches (bookmarks point at ids). A
// record filter hides rows: positions seen from outside ("logical") then count
// only the rows that pass, through an index that exists only while filtering.
//
// Fetched rows are kept packed (RowPacking.h) until something reads one as a
// whole: from then on that row is a Row of its own, so references handed out
// stay valid and writes stay put.
#include "platform/data/RowPacking.h"
#include "platform/data/Value.h"

#include <deque>
#include <functional>
#include <QHash>
#include <vector>

namespace kvdata {

class RecordBuffer {
public:
    using Predicate = std::function<bool(Row& row)>;

    void clear();
    int count() const { return m_filtered ? int(m_visible.size()) : int(m_rows.size()); }
    int physicalCount() const { return int(m_rows.size()); }
    Row& row(int logical) { return expanded(m_rows[physical(logical)]); }
    const Row& row(int logical) const { return expanded(m_rows[physical(logical)]); }
    // One value, read without unpacking the whole row; Null past the row's end.
    // The values read of the last packed row read are kept, so reading the
    // fields of one record again and again unpacks each value once.
    QVariant value(int logical, int column) const;
    // The row's values without making the record a Row of its own: a packed row
    // is unpacked into a copy kept until another packed row is peeked. Valid
    // until the next peek; copy it (a shared copy, cheap) to hold it longer.
    const Row& peek(int logical) const;
    quint64 id(int logical) const { return m_rows[physical(logical)].id; }

    // Appends a fetched row, packed when its values allow (`row` is then left as
    // it was, for the next fetch), else taken over; returns its logical position,
    // or -1 when the filter hides it.
    int append(Row& row);
    // Appends the next row of `reader` packed as it hands it over value by value
    // (reader.fetchesInto()), `width` values long; false at the reader's end.
    bool appendFetched(class RowReader& reader, int width);
    // Inserts a new row before `logical` (count() appends). The row is visible
    // whatever the filter says, until the next refilter.
    int insert(int logical, Row&& row);
    void remove(int logical);
    // Logical position of the row with `id`, -1 when gone or hidden.
    int find(quint64 id) const;

    // Applies `accept` to every row (null: no filtering).
    void setFilter(Predicate accept);
    bool isFiltered() const { return m_filtered; }

private:
    struct Record {
        quint64 id;
        const char* packed = nullptr; // in m_arena, until the row is unpacked
        std::unique_ptr<Row> values;  // the row once unpacked (or never packed)
    };
    int physical(int logical) const { return m_filtered ? m_visible[logical] : logical; }
    int logicalOf(int physicalPos) const;
    int appendRecord(Record&& record);
    static Row& expanded(Record& r);
    static const Row& expanded(const Record& r) { return expanded(const_cast<Record&>(r)); }

    // A deque: no copy of every record while the buffer grows, so no peak of
    // twice the records while fetching.
    std::deque<Record> m_rows;
    RowArena m_arena;
    PackBuffer m_packing; // scratch for the row being packed
    RowPacker m_packer;   // scratch for the row a reader hands over
    // The values read of one packed row (ids start at 1): where each starts in the
    // row, kDone set once it is in m_read.
    static constexpr quint32 kDone = 0x80000000u;
    mutable quint64 m_readId = 0;
    mutable std::vector<quint32> m_readOffsets;
    mutable std::vector<QVariant> m_read;
    mutable quint64 m_peekedId = 0;
    mutable Row m_peeked;
    QVector<int> m_visible; // physical positions of the rows that pass, ascending
    Predicate m_accept;
    bool m_filtered = false;
    quint64 m_nextId = 1;
    // id → physical position, built on the first lookup and kept up to date by
    // appends; inserts and deletes in the middle drop it.
    mutable QHash<quint64, int> m_idIndex;
    mutable bool m_idIndexValid = false;
};

} // namespace kvdata
