#pragma once
// Native SQLite access to an embedded connection: the triggers of the database's
// own duties and the bulk loading of demo data bypass the T-SQL translation.
#include "platform/sqlclient/SqlClient.h"
#include <QString>

struct sqlite3;

namespace schema {

// The SQLite handle behind an embedded connection; SchemaError for any other kind.
sqlite3* nativeHandle(sqlclient::Connection& conn);

// Runs a script of native SQLite statements (several, triggers included).
void execNative(sqlite3* db, const QString& script);

} // namespace schema
