#pragma once
// ODBC connection strings: reading "name=value;" lists, writing values safely,
// and the routes of the named connections. A connection kept in the OLE DB form
// ("Provider=SQLOLEDB;Data Source=...") is turned into the ODBC string of the
// driver that serves it here:
//   SQL Server providers (SQLOLEDB, SQLNCLI*, MSOLEDBSQL*) -> FreeTDS ODBC
//   Jet/ACE providers (Microsoft.Jet.OLEDB.*, Microsoft.ACE.OLEDB.*) -> mdbtools' driver (read-only)
//   the OLE DB provider for ODBC (MSDASQL) -> the ODBC attributes it carries
// A text without a Provider is already an ODBC string and passes unchanged, as
// does one naming a provider with no counterpart here (the driver manager then
// reports that the data source is unknown).
#include "platform/sqlclient/SqlClient.h"

#include <QList>
#include <QPair>
#include <QString>

namespace kvodbc {

// Driver names as the Debian packages register them in odbcinst.ini.
inline const QString FreeTdsDriver = QStringLiteral("FreeTDS");
inline const QString MdbToolsDriver = QStringLiteral("MDBTools");

using ConnectionAttributes = QList<QPair<QString, QString>>;

// Splits "a=1;b={x;y};c='z'" into its pairs: names trimmed, values trimmed and
// unquoted ({...} with "}}" for "}", or "..."/'...' with the quote doubled).
ConnectionAttributes parseConnectionString(const QString& text);
// The value of a name (case-insensitive), empty when missing.
QString attributeValue(const ConnectionAttributes& attributes, const QString& name);

// A value as ODBC writes it: in braces when it holds ; { } = or outer blanks.
QString quoteAttribute(const QString& value);
// "name=value" pairs joined by ";", values quoted as needed; empty values left out.
QString buildConnectionString(const ConnectionAttributes& attributes);

// SQL Server through FreeTDS: host may be "server", "server,port" or "server\instance".
QString sqlServerConnectionString(const QString& host, const QString& database, const QString& login,
                                  const QString& password);
// An Access file through mdbtools (read-only).
QString accessConnectionString(const QString& fileName);

// The text as an ODBC connection string (see above).
QString odbcConnectionString(const QString& text);

// sqlclient parameters: a host holding "=" is a whole connection string, else a DSN name.
QString connectionStringFromParams(const sqlclient::ConnectParams& params);

} // namespace kvodbc
