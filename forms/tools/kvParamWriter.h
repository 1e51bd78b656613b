#pragma once
// Writes dated application parameters (_Params): the row valid at the date gets the value; when
// no row is valid then, a row from that day on is inserted, so a saved setting is never lost.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kv {
class IkvDBBase;
}

namespace kv::params {

// Value types of _Params rows and the column each one fills.
enum class ParamType { Text = 1, Date = 2, Boolean = 3, Number = 4, ForeignId = 5, ForeignCode = 6 };
QString ParamValueColumn(ParamType AType);

// The last day the inserted rows are valid, as the seeded rows.
inline const QDate kParamValidTo(2100, 1, 1);

// Writes AValue for (AGroup, ACode) at ADate. A row valid at ADate keeps its own value type;
// a new row gets AType. Raises the database error; false when ADB is missing.
bool WriteParam(IkvDBBase* ADB, int AGroup, int ACode, const QDateTime& ADate, const QVariant& AValue,
                ParamType AType);
// The value valid at ADate, Null (an invalid variant) when no row is valid.
QVariant ReadParam(IkvDBBase* ADB, int AGroup, int ACode, const QDateTime& ADate);

} // namespace kv::params
