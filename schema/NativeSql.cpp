/*
 * Reaches beneath an embedded connection to run SQLite's own SQL, turning a wrong connection kind
 * or a failed statement into SchemaError.
 */
#include "schema/NativeSql.h"
#include "platform/tsql/EmbeddedConnection.h"
#include "schema/SchemaError.h"
#include <sqlite3.h>

namespace schema {

sqlite3* nativeHandle(sqlclient::Connection& conn) {
    if (auto* embedded = dynamic_cast<tsql::EmbeddedConnection*>(&conn)) return embedded->handle();
    throw SchemaError(QStringLiteral("The connection is not one of the embedded database."));
}

void execNative(sqlite3* db, const QString& script) {
    char* error = nullptr;
    // Execution stops at the first failing statement; earlier ones stay done unless a transaction
    // is open.
    if (sqlite3_exec(db, script.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK) {
        const QString message = QString::fromUtf8(error ? error : sqlite3_errmsg(db));
        sqlite3_free(error);
        throw SchemaError(message);
    }
}

} // namespace schema
