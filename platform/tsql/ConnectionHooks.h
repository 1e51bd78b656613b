#pragma once
// How stored routines reach the connection they run on.
//
// The embedded connection implements ConnectionHooks and registers itself for its
// SQLite handle right after registerRuntime(db):
//     tsql::setConnectionHooks(db, this);      // and setConnectionHooks(db, nullptr) before closing
// A routine called from SQL (scalar function, table function) or by EXEC gets a
// RoutineContext whose execute() forwards to these hooks, so it runs T-SQL on the
// same connection and inside the caller's transaction. The interpreter makes the
// context for EXEC with makeRoutineContext(db).
//
// An exception a routine throws inside a SQLite call ends that statement with the
// routine's message; the original exception is kept for the connection to rethrow
// (takeRoutineError) so that the number and severity of a SqlError survive.
#include "platform/tsql/Runtime.h"
#include <exception>
#include <memory>
#include <QByteArrayView>

namespace tsql {

class ConnectionHooks {
public:
    virtual ~ConnectionHooks() = default;
    // Runs a T-SQL batch on the connection (nested inside whatever it is running).
    virtual sqlclient::BatchResult execute(const QString& batch) = 0;
};

void setConnectionHooks(sqlite3* db, ConnectionHooks* hooks);
ConnectionHooks* connectionHooks(sqlite3* db);

// A context for routines on `db`; execute() throws SqlError when no hooks are set.
std::unique_ptr<RoutineContext> makeRoutineContext(sqlite3* db);

// The exception the last failing routine threw on `db` (cleared by this call),
// or a null pointer.
std::exception_ptr takeRoutineError(sqlite3* db);
void setRoutineError(sqlite3* db, std::exception_ptr error);

// What routines keep on their connection between calls (prepared statements, settings
// read once), under keys of their own. The slot is empty at first; its object lives
// until releaseRoutineKept, which the connection calls before it closes (a kept
// statement would keep SQLite from closing). Null when `db` has no engine runtime.
std::shared_ptr<void>* routineKept(sqlite3* db, QByteArrayView key);
void releaseRoutineKept(sqlite3* db);

// Every row an insert, update or delete writes on `db` (triggers' included).
// SQLite keeps one update hook per connection: listeners share it through
// these (never set sqlite3_update_hook directly). Adding a listener twice
// keeps one; a listener must not run statements on the connection.
using RowChangeListener = void (*)(void* context, int op, const char* database, const char* table,
                                   long long rowid);
void addRowChangeListener(sqlite3* db, RowChangeListener fn, void* context);
void removeRowChangeListener(sqlite3* db, RowChangeListener fn, void* context);

} // namespace tsql
