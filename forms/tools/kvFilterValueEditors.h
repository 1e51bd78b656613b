#pragma once
// Which operators and which value editor a condition row of the filter editor offers, by its
// column's type, its operator and its value type.
#include "forms/tools/kvFilterCondition.h"

namespace kv::filters {

enum class ValueEditorKind { Disabled, Text, Phrase, Number, Date, DateTime, Time, Boolean, Variable, List };

// The operators a row may choose: LIKE only on text columns, IN only with a phrase.
QStringList OperatorsFor(const FilterColumn* AColumn, int AValueType);
// The variables offered for a column (dates: "#DATE#"..., texts: "#USERNAME#"...).
QStringList VariablesFor(const FilterColumn* AColumn);
ValueEditorKind ValueEditorFor(const FilterColumn* AColumn, const QString& AOperator, int AValueType);

} // namespace kv::filters
