#pragma once
// Turning the diagnostic records of an ODBC handle into the client's SqlError.
// The message is the driver's own text; the connection string never goes into
// it (it may hold a password).
#include "platform/sqlclient/SqlClient.h"

#include <sql.h>

namespace kvodbc {

struct DiagRecord {
    QString sqlState; // five characters, "08S01" and friends
    int nativeError = 0;
    QString message;
};

// Every diagnostic record of the handle, in order.
QVector<DiagRecord> readDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle);

// True for the SQL states of a link that is gone (class 08 after connect).
bool isLinkLostState(const QString& sqlState);

// The error of a failed call: the records' messages joined by line breaks, the
// first record's native error number; `fallback` when the driver left none.
sqlclient::SqlError makeError(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback);

// Raises makeError when rc is neither success nor success-with-info.
void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what);

inline bool succeeded(SQLRETURN rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

} // namespace kvodbc
