#pragma once
// How values travel through the dataset: a row is one QVector<QVariant> (one
// heap block per row, no per-cell objects beyond QVariant's own); SQL NULL is a
// std::nullptr_t QVariant and an invalid QVariant is Unassigned.
#include <QMetaType>
#include <QVariant>
#include <QVector>

namespace kvdata {

using Row = QVector<QVariant>;

inline QVariant nullValue() {
    return QVariant::fromValue(nullptr);
}

// Null or Unassigned: both read as "no value".
inline bool isNullValue(const QVariant& v) {
    return !v.isValid() || v.metaType().id() == QMetaType::Nullptr;
}

} // namespace kvdata
