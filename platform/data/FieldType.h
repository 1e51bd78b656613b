#pragma once
// The kinds of field a dataset knows, and how a field gets its value.
#include <QString>

namespace kvdata {

enum class FieldType {
    String,     // char/varchar: text of a declared size
    WideString, // nchar/nvarchar
    Guid,       // uniqueidentifier, kept as its text "{...}"
    Integer,
    SmallInt,
    LargeInt,
    Boolean,
    Float,
    Currency,
    Bcd,
    Date,
    Time,
    DateTime,
    Memo,
    Blob,
    Graphic,
};

// Data fields hold a result column; calculated fields are filled by the
// dataset's calc-fields handler; lookup fields read another dataset.
enum class FieldKind { Data, Calculated, Lookup };

QString fieldTypeName(FieldType type);

inline bool isNumericType(FieldType t) {
    return t == FieldType::Integer || t == FieldType::SmallInt || t == FieldType::LargeInt ||
           t == FieldType::Float || t == FieldType::Currency || t == FieldType::Bcd;
}
inline bool isTextType(FieldType t) {
    return t == FieldType::String || t == FieldType::WideString || t == FieldType::Guid ||
           t == FieldType::Memo;
}
inline bool isDateTimeType(FieldType t) {
    return t == FieldType::Date || t == FieldType::Time || t == FieldType::DateTime;
}

} // namespace kvdata
