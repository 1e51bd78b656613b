#pragma once
// How values travel through the dataset: a row is one QVector<QVariant> (one
// heap block per row, no per-cell objects beyond QVariant's own); SQL NULL and
// Unassigned as platform/common/Variants.h defines them.
#include "platform/common/Variants.h"

#include <QMetaType>
#include <QVariant>
#include <QVector>

namespace kvdata {

using Row = QVector<QVariant>;

inline QVariant nullValue() {
    return kvp::nullVariant();
}

// Null or Unassigned: both read as "no value".
inline bool isNullValue(const QVariant& v) {
    return kvp::hasNoValue(v);
}

} // namespace kvdata
