#pragma once
// Variant conventions: an invalid QVariant is Unassigned, a QVariant holding
// std::nullptr_t is Null, QVariant(QString()) is the empty string.
#include "platform/common/Exception.h"
#include <QVariant>

namespace kv {

inline QVariant Unassigned() { return QVariant(); }
inline QVariant Null() { return QVariant::fromValue(nullptr); }

inline bool VarIsEmpty(const QVariant& v) { return !v.isValid(); }
inline bool VarIsNull(const QVariant& v) { return v.isValid() && v.typeId() == QMetaType::Nullptr; }
inline bool VarIsClear(const QVariant& v) { return VarIsEmpty(v) || VarIsNull(v); }
// Unassigned, Null or an empty string: what the literal routines write as NULL.
inline bool VarIsBlank(const QVariant& v) {
    return VarIsClear(v) || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

using Exception = kvp::Exception;

} // namespace kv
