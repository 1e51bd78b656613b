#pragma once
// Values asked when a saved filter or a dataset is applied: what each asked row proposes, and
// how the answers replace the placeholders of the condition text as literals of their type.
#include "forms/filters/kvFilterCondition.h"
#include "forms/filters/kvFilterValueEditors.h"

#include <QHash>

#include <QPair>

namespace kv::filters {

// One value to ask or apply.
struct AskedValue {
    QString Name; // the placeholder ("#Row3#") or the parameter code
    QString Caption;
    QString Operator;
    kvdata::FieldType Type = kvdata::FieldType::String;
    QVariant Value;
    bool Pattern = false; // a LIKE value: wildcards "*" and "?" and a quoted text
    // Not empty: the value is picked from these keys and texts (a look-up or list row).
    QList<QPair<QVariant, QString>> Choices;
};

// The asked rows of a filter, one per placeholder, with the value each proposes. A row whose
// column the dataset no longer has is left out and its message added to ASkipped.
// A constant on a look-up column offers the look-up's list when ALookups (by lower-case field
// name) holds it.
QList<AskedValue> AskedRowsOf(const QList<FilterRow>& ARows, const QList<FilterColumn>& AColumns,
                              QStringList* ASkipped,
                              const QHash<QString, FilterLookupList>* ALookups = nullptr);

// The SQL literal of an answer (Null: the type's default, as the dialog applies it).
QString AskedValueLiteral(const AskedValue& AValue, IkvSQLFormatter* AFormatter);

// The condition text with every placeholder of AValues replaced by its literal.
QString ApplyAskedValues(QString ACondition, const QList<AskedValue>& AValues, IkvSQLFormatter* AFormatter);

// Every value of ATarget whose name (without regard to case) ASource holds takes ASource's value.
void TakeValuesByName(QList<AskedValue>& ATarget, const QList<AskedValue>& ASource);

// The value a dataset parameter of type ADspType proposes from its default text: a Boolean
// without a default proposes nothing (it must be asked), "0" False, any other text True.
QVariant ProposedParamValue(int ADspType, const QString& ADefault);

} // namespace kv::filters
