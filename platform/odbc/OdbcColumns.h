#pragma once
// Result columns of an ODBC statement described with SQL Server type names, and
// their values read by the client's conventions (SqlClient.h): NULL is
// QVariant::fromValue(nullptr), text QString, integers int/qint64, bit bool,
// float, real, decimal and money double, date QDate, time QTime, date-time
// QDateTime (local, milliseconds), binary QByteArray.
#include "platform/sqlclient/SqlClient.h"

#include <sql.h>

namespace kvodbc {

struct ColumnBinding {
    SQLSMALLINT sqlType = SQL_UNKNOWN_TYPE;
};

// The SQL Server name of an ODBC SQL type; `driverTypeName` (the driver's own
// name of the column's type) wins when it is already a SQL Server name, so a
// FreeTDS "money" or "datetime" column keeps its name.
QString sqlServerTypeName(SQLSMALLINT sqlType, const QString& driverTypeName = QString());

// Describes the current result's columns (none when it has no columns).
QVector<sqlclient::ColumnInfo> describeColumns(SQLHSTMT stmt, QVector<ColumnBinding>& bindings);

// Reads the current row's values, column by column, after SQLFetch.
void readRow(SQLHSTMT stmt, const QVector<ColumnBinding>& bindings, QVector<QVariant>& row);

} // namespace kvodbc
