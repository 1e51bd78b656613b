#pragma once
// The order of a local sort: row positions sorted stably by one or more keys, nulls first,
// numbers and dates by value, texts by the locale ignoring case. A key column whose values are
// all texts (or nulls) is compared through collation keys made once per row, so that a large
// list costs one collation step per row rather than one per comparison; one of whole numbers or
// moments alone is read out of its values once and compared in that type.
#include <QList>
#include <QVariant>
#include <QVector>

class QCollator;

namespace kvgrid {

struct LocalSortKey {
    QVector<QVariant> values; // one per row
    bool descending = false;
};

// The rows 0..count-1 in sorted order (view row -> row).
QVector<int> localSortOrder(const QList<LocalSortKey>& keys, int count);

// The same order for keys with few distinct values (grouping): each key's distinct values are
// ranked once and the rows placed by rank, level by level, in linear time. Values equal ignoring
// case share a rank.
QVector<int> rankedSortOrder(const QList<LocalSortKey>& keys, int count);

// -1, 0 or 1 as the local sort compares two values.
int compareSortValues(const QVariant& a, const QVariant& b, const QCollator& collator);

} // namespace kvgrid
