#pragma once
// A prepared SQLite statement owned by value, with binding and stepping that
// raise the engine's errors.
#include <QByteArray>
#include <QString>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

namespace tsql {

class SqliteStatement {
public:
    SqliteStatement() = default;
    SqliteStatement(sqlite3* db, const QByteArray& sql);
    SqliteStatement(SqliteStatement&& o) noexcept;
    SqliteStatement& operator=(SqliteStatement&& o) noexcept;
    SqliteStatement(const SqliteStatement&) = delete;
    SqliteStatement& operator=(const SqliteStatement&) = delete;
    ~SqliteStatement();

    bool valid() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }
    // 1-based, as SQLite numbers parameters.
    void bind(int index, const QVariant& value);
    void clearBindings();
    // True when a row is ready; false when the statement is done. Raises SqlError.
    bool step();
    void reset();
    int columnCount() const;
    int parameterCount() const;
    // `statementKind` words constraint errors ("INSERT", "UPDATE", "DELETE").
    void setStatementKind(const QString& kind) { m_kind = kind; }

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    QString m_kind;
};

// Runs SQL that returns no rows (several statements allowed); raises SqlError.
void execNative(sqlite3* db, const QByteArray& sql);

} // namespace tsql
