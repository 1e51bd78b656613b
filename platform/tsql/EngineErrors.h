#pragma once
// SQL Server error numbers and messages for what goes wrong in the engine, and
// the mapping of SQLite's errors onto them.
#include "platform/sqlclient/SqlClient.h"

struct sqlite3;

namespace tsql {

namespace err {
inline constexpr int kSyntax = 102;             // Incorrect syntax near '%s'.
inline constexpr int kInvalidObject = 208;      // Invalid object name '%s'.
inline constexpr int kInvalidColumn = 207;      // Invalid column name '%s'.
inline constexpr int kMustDeclare = 137;        // Must declare the scalar variable "%s".
inline constexpr int kDuplicateKey = 2627;      // Violation of PRIMARY KEY constraint
inline constexpr int kDuplicateIndexKey = 2601; // Cannot insert duplicate key row ... unique index
inline constexpr int kNullNotAllowed = 515;
inline constexpr int kForeignKey = 547;
inline constexpr int kCommitWithoutBegin = 3902;
inline constexpr int kRollbackWithoutBegin = 3903;
inline constexpr int kObjectExists = 2714;     // There is already an object named '%s' in the database.
inline constexpr int kCursorMissing = 16916;   // A cursor with the name '%s' does not exist.
inline constexpr int kProcedureMissing = 2812; // Could not find stored procedure '%s'.
inline constexpr int kUnknownFunction = 195;   // '%s' is not a recognized built-in function name.
inline constexpr int kNotSupported = 40000;    // the engine's own: a construct it does not run
inline constexpr int kGeneric = 50000;
inline constexpr int kDatabaseLost = 40001; // the engine's own: the database file is damaged or gone
} // namespace err

sqlclient::SqlError makeError(int number, const QString& message, int position = -1);

// True for SQLite's answers that say the database file itself is damaged, cut short, unreadable
// or gone: the connection is of no further use, as a server link that dropped.
bool isFileLost(int extendedCode);

// 547 as SQL Server words it. `statementKind`: "INSERT", "UPDATE", "DELETE",
// "ALTER TABLE"; `reference`: the child side fails against the parent's key
// ("FOREIGN KEY"), the parent side against the child's rows ("REFERENCE").
// `table` and `column` name where the conflict lies (the other side of the row).
sqlclient::SqlError foreignKeyError(const QString& statementKind, bool reference, const QString& constraint,
                                    const QString& database, const QString& table, const QString& column);

// The text a foreign-key trigger raises (RAISE(ABORT, ...)); sqliteError() turns
// it back into foreignKeyError(). Fields are separated by '|'.
QString foreignKeyMarker(const QString& statementKind, bool reference, const QString& constraint,
                         const QString& table, const QString& column);

// True for errors after which SQL Server goes on with the next statement of the
// batch (constraint violations end only their statement).
bool isStatementLevelError(int number);

// The error SQLite reported on `db` (code `rc`) as SQL Server would word it.
// `statementKind` ("INSERT", "UPDATE", "DELETE") words constraint errors.
sqlclient::SqlError sqliteError(sqlite3* db, int rc, const QString& statementKind = QString());

} // namespace tsql
