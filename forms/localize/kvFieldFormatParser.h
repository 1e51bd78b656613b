#pragma once
// Reads a format row of the item repository into the format the columns apply.
#include "core/interfaces/kvFieldFormat.h"

namespace kv {

// AType "NUMBER", "DATETIME", "CHECK" or "IMAGE" (case ignored); ASettings a ";"-separated list of
// Name=Value items, values in double quotes when they hold ";". An unknown type or a DATETIME
// format outside 0..4 gives a format with no properties class.
TkvFieldFormat ParseFieldFormat(const QString& AType, const QString& ASettings);

// The Name=Value items of a ";" list (double quotes keep ";" and blanks inside a value; a blank
// ends an unquoted item). Names are upper-cased.
QHash<QString, QString> ParseDelimitedSettings(const QString& AText);

} // namespace kv
