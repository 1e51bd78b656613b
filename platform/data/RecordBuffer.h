#pragma once
// The rows a dataset has fetched, in order, each with an id that stays with the
// row across inserts, deletes and later fetches (bookmarks point at ids). A
// record filter hides rows: positions seen from outside ("logical") then count
// only the rows that pass, through an index that exists only while filtering.
#include "platform/data/Value.h"

#include <functional>
#include <QHash>

namespace kvdata {

class RecordBuffer {
public:
    using Predicate = std::function<bool(Row& row)>;

    void clear();
    int count() const { return m_filtered ? int(m_visible.size()) : int(m_rows.size()); }
    int physicalCount() const { return int(m_rows.size()); }
    Row& row(int logical) { return m_rows[physical(logical)].values; }
    const Row& row(int logical) const { return m_rows[physical(logical)].values; }
    quint64 id(int logical) const { return m_rows[physical(logical)].id; }

    // Appends a fetched row; returns its logical position, or -1 when the filter
    // hides it.
    int append(Row&& row);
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
        Row values;
        quint64 id;
    };
    int physical(int logical) const { return m_filtered ? m_visible[logical] : logical; }
    int logicalOf(int physicalPos) const;

    QVector<Record> m_rows;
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
