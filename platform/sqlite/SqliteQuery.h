#pragma once
// A prepared SQLite statement owned by value: bind by position, step, read columns. A failed
// prepare or step goes to the raiser the owner gives (it throws the owner's error); a statement
// made by tryPrepare has none and leaves the result codes to its owner.
#include <functional>
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace kvsqlite {

// Throws the owner's error for SQLite's result code `rc` on `db`.
using ErrorRaiser = std::function<void(sqlite3* db, int rc)>;

class SqliteQuery {
public:
    SqliteQuery() = default;
    // Prepares `sql` (its first statement); a failure goes to `raise`, which must throw.
    // `prepareFlags` are sqlite3_prepare_v3's (SQLITE_PREPARE_PERSISTENT for a kept statement).
    SqliteQuery(sqlite3* db, QByteArrayView sql, ErrorRaiser raise, unsigned prepareFlags = 0);
    // Prepares without a raiser: an invalid statement when the prepare fails, and step() answers
    // false on an error as at the end.
    static SqliteQuery tryPrepare(sqlite3* db, QByteArrayView sql);
    SqliteQuery(SqliteQuery&& o) noexcept;
    SqliteQuery& operator=(SqliteQuery&& o) noexcept;
    SqliteQuery(const SqliteQuery&) = delete;
    SqliteQuery& operator=(const SqliteQuery&) = delete;
    ~SqliteQuery();

    bool valid() const { return m_stmt != nullptr; }
    sqlite3_stmt* get() const { return m_stmt; }
    sqlite3* database() const { return m_db; }

    // Parameters are numbered from 1, as SQLite numbers them. A null QString or QByteArray binds NULL;
    // a QByteArray binds its bytes as UTF-8 text.
    SqliteQuery& bind(int index, const QString& text);
    SqliteQuery& bind(int index, const QByteArray& utf8);
    SqliteQuery& bind(int index, qint64 value);
    SqliteQuery& bind(int index, int value) { return bind(index, qint64(value)); }
    SqliteQuery& bind(int index, bool value) { return bind(index, qint64(value ? 1 : 0)); }
    SqliteQuery& bind(int index, const char* text) = delete; // would bind as a bool: pass a QString
    SqliteQuery& bind(int index, double value);
    SqliteQuery& bindNull(int index);
    SqliteQuery& bindBlob(int index, const QByteArray& bytes);
    // SQLite's result code of a failed bind, SQLITE_OK (0) when every bind so far succeeded.
    int bindError() const { return m_bindError; }
    void clearBindings();

    // True when a row is ready, false when the statement is done; an error goes to the raiser.
    bool step();
    // sqlite3_step's own result code, for owners with their own error handling.
    int stepCode();
    // Steps to the end.
    void run();
    void reset();

    int columnCount() const;
    int parameterCount() const;
    bool isNull(int column) const;
    qint64 integer(int column) const;
    int int32(int column) const;
    double real(int column) const;
    QString text(int column) const; // a null QString for NULL

private:
    sqlite3* m_db = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    ErrorRaiser m_raise;
    int m_bindError = 0;
};

} // namespace kvsqlite
