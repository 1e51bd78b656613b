#pragma once
// What a variant holds, decided in one place for every layer: SQL NULL is a QVariant holding
// std::nullptr_t, an invalid QVariant is Unassigned (no value at all), and an integer is any of
// Qt's integer kinds (bool is not one).
#include <QMetaType>
#include <QVariant>

namespace kvp {

inline QVariant nullVariant() {
    return QVariant::fromValue(nullptr);
}

// SQL NULL, not Unassigned.
inline bool isNullVariant(const QVariant& v) {
    return v.isValid() && v.typeId() == QMetaType::Nullptr;
}

// Null or Unassigned: both read as "no value".
inline bool hasNoValue(const QVariant& v) {
    return !v.isValid() || v.typeId() == QMetaType::Nullptr;
}

constexpr bool isIntegerType(int typeId) {
    switch (typeId) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

constexpr bool isFloatType(int typeId) {
    return typeId == QMetaType::Double || typeId == QMetaType::Float;
}

} // namespace kvp
