#pragma once
// A prepared SQLite statement of the engine: the shared statement wrapper with the engine's
// errors (SqlError with SQL Server's numbers) and its binding of client values.
#include "platform/sqlite/SqliteQuery.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace tsql {

class SqliteStatement : public kvsqlite::SqliteQuery {
public:
    SqliteStatement() = default;
    // Prepared to be kept (SQLITE_PREPARE_PERSISTENT); a failure raises SqlError.
    SqliteStatement(sqlite3* db, const QByteArray& sql);

    // 1-based, as SQLite numbers parameters. Raises SqlError.
    void bind(int index, const QVariant& value);
    // True when a row is ready; false when the statement is done. Raises SqlError (a routine's
    // own error when a routine failed inside the statement) and resets the statement.
    bool step();
    // `statementKind` words constraint errors ("INSERT", "UPDATE", "DELETE").
    void setStatementKind(const QString& kind) { m_kind = kind; }

private:
    QString m_kind;
};

// Runs SQL that returns no rows (several statements allowed); raises SqlError.
void execNative(sqlite3* db, const QByteArray& sql);

} // namespace tsql
