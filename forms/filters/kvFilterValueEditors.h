#pragma once
// Which operators and which value editor a condition row of the filter editor offers, by its
// column's type, its operator and its value type.
#include "forms/filters/kvFilterCondition.h"

namespace kvdata {
class DataSet;
}

namespace kv::filters {

// The list a look-up column offers its constants from (not owned): its key field and the field
// shown for each entry.
struct FilterLookupList {
    kvdata::DataSet* List = nullptr;
    QString KeyField;
    QString ShownField;
};

enum class ValueEditorKind {
    Disabled,
    Text,
    Phrase,
    Number,
    Date,
    DateTime,
    Time,
    Boolean,
    Variable,
    List,
    Lookup
};

// The operators a row may choose: LIKE only on text columns, IN only with a phrase.
QStringList OperatorsFor(const FilterColumn* AColumn, int AValueType);
// The variables offered for a column (dates: "#DATE#"..., texts: "#USERNAME#"...).
QStringList VariablesFor(const FilterColumn* AColumn);
// AHasList: the column is a look-up whose list is known.
ValueEditorKind ValueEditorFor(const FilterColumn* AColumn, const QString& AOperator, int AValueType,
                               bool AHasList = false);

} // namespace kv::filters
