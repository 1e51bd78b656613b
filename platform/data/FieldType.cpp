/*
 * Maps each field type to a fixed display name; the names are not translated and mostly match the
 * enumerators, except that Bcd reads "BCD".
 */
#include "platform/data/FieldType.h"

namespace kvdata {

QString fieldTypeName(FieldType type) {
    // There is no default branch, so compilers that check enum switches can warn when a new field
    // type has no name here.
    switch (type) {
    case FieldType::String:
        return QStringLiteral("String");
    case FieldType::WideString:
        return QStringLiteral("WideString");
    case FieldType::Guid:
        return QStringLiteral("Guid");
    case FieldType::Integer:
        return QStringLiteral("Integer");
    case FieldType::SmallInt:
        return QStringLiteral("SmallInt");
    case FieldType::LargeInt:
        return QStringLiteral("LargeInt");
    case FieldType::Boolean:
        return QStringLiteral("Boolean");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::Currency:
        return QStringLiteral("Currency");
    case FieldType::Bcd:
        return QStringLiteral("BCD");
    case FieldType::Date:
        return QStringLiteral("Date");
    case FieldType::Time:
        return QStringLiteral("Time");
    case FieldType::DateTime:
        return QStringLiteral("DateTime");
    case FieldType::Memo:
        return QStringLiteral("Memo");
    case FieldType::Blob:
        return QStringLiteral("Blob");
    case FieldType::Graphic:
        return QStringLiteral("Graphic");
    }
    // Reached only by a value outside the enumerators, for example one cast from an integer; the
    // result is a null string.
    return {};
}

} // namespace kvdata
