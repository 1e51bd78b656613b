#pragma once
// SQL literals of the four dialects a dataset factory can speak. Both back ends
// format values through these routines; nothing else turns a value into SQL text.
//   0 Jet SQL, 1 SQL Server, 2 Oracle, 3 month-first dates.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kvdata {
enum class FieldType : int;
}

namespace kv {

enum TkvSQLDialect : quint8 { sdJet = 0, sdSQLServer = 1, sdOracle = 2, sdMonthFirst = 3 };

QString SQLDateLiteral(quint8 ADialect, const QDate& AValue);
QString SQLDateTimeLiteral(quint8 ADialect, const QDateTime& AValue);
// "NULL" unless the value holds a date or date-time.
QString SQLDateVarLiteral(quint8 ADialect, const QVariant& AValue);
QString SQLDateTimeVarLiteral(quint8 ADialect, const QVariant& AValue);
// A literal chosen by the value's own type: numbers as numbers with a decimal
// point, dates as date-times, Booleans 1/0, everything else a quoted text.
QString SQLVarLiteral(quint8 ADialect, const QVariant& AValue);
// A literal for a column of that type; raises "Value '%s' is not a valid number."
// for a number column whose value does not convert.
QString SQLFieldValueLiteral(quint8 ADialect, const QVariant& AValue, kvdata::FieldType AFieldType);
// The statement that asks the server for its date and time.
QString SQLServerTimeQuery(quint8 ADialect);

} // namespace kv
