#pragma once
// Values that stored commands give filter rows: the keys and texts a list command offers, and
// the value a default-value command proposes for an asked row.
#include "forms/filters/kvFilterParams.h"

namespace kv::filters {

// The rows of a stored list command as (key, text): the key from its key field, the text from its
// first list field. Raises the database error.
QList<QPair<QVariant, QString>> ListCommandChoices(const QString& ACommandID);

// The entries of a look-up's list as (key, shown text); empty without a list.
QList<QPair<QVariant, QString>> LookupChoices(const FilterLookupList& AList);

// Gives the asked values of list rows the choices of their command and proposes the first value
// of a row's default-value command. Raises the database error of a failing command.
void FillAskedFromCommands(QList<AskedValue>& AValues, const QList<FilterRow>& ARows);

} // namespace kv::filters
