#pragma once
// Variant routines: text, defaults, Boolean reading and comparison of values.
#include <QString>
#include <QVariant>

namespace kv {

// Delphi's VarToStr: the value's text, empty for Null and Unassigned, numbers with ".".
QString VarToStr(const QVariant& AValue);
// Value, or Default when Value is Null (Unassigned stays).
QVariant VarNz(const QVariant& AValue, const QVariant& ADefaultValue);
// Default when Null, else the value as Boolean (a text must read as a Boolean or a
// number, else the conversion error is raised).
bool VarToBoolDef(const QVariant& AValue, bool ADefaultValue);
// Unassigned equals only Unassigned, Null only Null; otherwise value equality.
bool VarSameValue(const QVariant& AA, const QVariant& AB);

} // namespace kv
