#pragma once
// Dated application parameters (_Params): each (group, code) has rows with a validity range and a
// typed value. Reading takes the row valid at a date; writing changes that row, and when no row is
// valid then, inserts one from that day on, so a saved setting is never lost.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kv {
class IkvDBBase;
}

namespace kv::params {

// Value types of _Params rows and the column each one fills.
enum class ParamType { Text = 1, Date = 2, Boolean = 3, Number = 4, ForeignId = 5, ForeignCode = 6 };
// The value column of a type; empty for an unknown type.
QString ParamValueColumn(ParamType AType);

// The last day an inserted row is valid when no later row of the parameter exists.
inline const QDate kParamValidTo(2100, 1, 1);

// The WHERE condition of the rows of (AGroup, ACode) valid at ADate.
QString ParamValidAt(IkvDBBase* ADB, int AGroup, int ACode, const QDateTime& ADate);
// The same for several codes of AGroup at once (the condition above for a single code).
QString ParamsValidAt(IkvDBBase* ADB, int AGroup, const QList<int>& ACodes, const QDateTime& ADate);

// Writes AValue for (AGroup, ACode) at ADate. A row valid at ADate keeps its own value type. Without
// one, a row of type AType is inserted, valid from ADate's day up to the day before the parameter's
// next row (or kParamValidTo), so validity ranges never overlap. Raises the database error; false
// when ADB is missing or the valid row has an unknown type.
bool WriteParam(IkvDBBase* ADB, int AGroup, int ACode, const QDateTime& ADate, const QVariant& AValue,
                ParamType AType);
// The type a new row of (AGroup, ACode) gets: that of the parameter's latest row at any date, else
// the one AValue suggests.
ParamType NewParamType(IkvDBBase* ADB, int AGroup, int ACode, const QVariant& AValue);
// The value valid at ADate, Null (an invalid variant) when no row is valid.
QVariant ReadParam(IkvDBBase* ADB, int AGroup, int ACode, const QDateTime& ADate);

} // namespace kv::params
