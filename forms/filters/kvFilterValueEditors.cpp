/*
 * Settles what one condition row of a filter offers: the operators, the variables and the kind of
 * editor for its value. The functions keep no state and answer from their arguments alone. A
 * look-up column, known by a non-empty LookupKeyField, is told apart before its data type counts.
 */
#include "forms/filters/kvFilterValueEditors.h"

namespace kv::filters {

using kvdata::FieldType;

namespace {
bool IsDateType(FieldType AType) {
    return AType == FieldType::Date || AType == FieldType::DateTime || AType == FieldType::Time;
}
} // namespace

QStringList OperatorsFor(const FilterColumn* AColumn, int AValueType) {
    QStringList out = {QStringLiteral("="),       QStringLiteral("<>"),         QStringLiteral("<"),
                       QStringLiteral(">"),       QStringLiteral("<="),         QStringLiteral(">="),
                       QStringLiteral("IS NULL"), QStringLiteral("IS NOT NULL")};
    // Without a column the type is unknown, so LIKE is left out; a look-up column is denied it
    // too, even when its own type is text.
    if (AColumn && AColumn->Type != FieldType::Boolean && !IsDateType(AColumn->Type) &&
        AColumn->LookupKeyField.isEmpty())
        out << QStringLiteral("LIKE") << QStringLiteral("NOT LIKE");
    if (AValueType == int(FilterValueKind::Phrase)) out << QStringLiteral("IN") << QStringLiteral("NOT IN");
    return out;
}

QStringList VariablesFor(const FilterColumn* AColumn) {
    if (!AColumn) return {};
    // This test precedes the type switch, so a look-up column with an integer key still gets
    // #USERID# instead of an empty list.
    if (!AColumn->LookupKeyField.isEmpty()) return {QStringLiteral("#USERID#")};
    switch (AColumn->Type) {
    case FieldType::Date:
        return {QStringLiteral("#DATE#"), QStringLiteral("#DATE+1#")};
    case FieldType::DateTime:
        return {QStringLiteral("#NOW#"), QStringLiteral("#DATE#"), QStringLiteral("#DATE+1#")};
    case FieldType::Time:
        return {};
    default:
        if (kvdata::isNumericType(AColumn->Type) || AColumn->Type == FieldType::Boolean) return {};
        return {QStringLiteral("#USERNAME#"), QStringLiteral("#USERFULLNAME#")};
    }
}

ValueEditorKind ValueEditorFor(const FilterColumn* AColumn, const QString& AOperator, int AValueType,
                               bool AHasList) {
    // Tested first, because a row with IS NULL takes no value even when its value type is Phrase
    // or List.
    if (IsNullOperator(AOperator)) return ValueEditorKind::Disabled;
    switch (FilterValueKind(AValueType)) {
    case FilterValueKind::Phrase:
        return ValueEditorKind::Phrase;
    case FilterValueKind::List:
        return ValueEditorKind::List;
    case FilterValueKind::Variable:
        return ValueEditorKind::Variable;
    default:
        break;
    }
    if (AColumn && !AColumn->LookupKeyField.isEmpty() && AHasList) return ValueEditorKind::Lookup;
    // A look-up without a known list ends here as plain text, so an integer key does not reach the
    // Number editor below.
    if (!AColumn || !AColumn->LookupKeyField.isEmpty()) return ValueEditorKind::Text;
    switch (AColumn->Type) {
    case FieldType::Date:
        return ValueEditorKind::Date;
    case FieldType::DateTime:
        return ValueEditorKind::DateTime;
    case FieldType::Time:
        return ValueEditorKind::Time;
    case FieldType::Boolean:
        return ValueEditorKind::Boolean;
    default:
        return kvdata::isNumericType(AColumn->Type) ? ValueEditorKind::Number : ValueEditorKind::Text;
    }
}

} // namespace kv::filters
