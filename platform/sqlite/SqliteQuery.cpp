/*
 * Carries one sqlite3_stmt from prepare to finalize: the bind calls fill its parameters, step
 * moves through the rows, and the column readers read the current row. Prepare and step errors go
 * to m_raise, while a bind error is only kept in m_bindError until the owner asks. Before a
 * statement that has been stepped takes new values it needs reset(), since SQLite refuses the bind
 * otherwise.
 */
#include "platform/sqlite/SqliteQuery.h"

#include <sqlite3.h>
#include <utility>

namespace kvsqlite {

SqliteQuery::SqliteQuery(sqlite3* db, QByteArrayView sql, ErrorRaiser raise, unsigned prepareFlags)
    : m_db(db), m_raise(std::move(raise)) {
    const int rc = sqlite3_prepare_v3(db, sql.data(), int(sql.size()), prepareFlags, &m_stmt, nullptr);
    // SQLITE_OK can still leave m_stmt null, when the text holds only blanks or comments; valid()
    // is then false and nothing is raised.
    if (rc == SQLITE_OK) return;
    sqlite3_finalize(m_stmt);
    m_stmt = nullptr;
    if (m_raise) m_raise(db, rc);
}

SqliteQuery SqliteQuery::tryPrepare(sqlite3* db, QByteArrayView sql) {
    return SqliteQuery(db, sql, nullptr);
}

SqliteQuery::SqliteQuery(SqliteQuery&& o) noexcept
    : m_db(o.m_db), m_stmt(std::exchange(o.m_stmt, nullptr)), m_raise(std::move(o.m_raise)),
      m_bindError(o.m_bindError) {}

SqliteQuery& SqliteQuery::operator=(SqliteQuery&& o) noexcept {
    // Without this check a self-move would finalize the very statement it goes on to keep.
    if (this != &o) {
        sqlite3_finalize(m_stmt);
        m_db = o.m_db;
        m_stmt = std::exchange(o.m_stmt, nullptr);
        m_raise = std::move(o.m_raise);
        m_bindError = o.m_bindError;
    }
    return *this;
}

SqliteQuery::~SqliteQuery() {
    sqlite3_finalize(m_stmt);
}

namespace {
// A later success does not hide a failure: SQLITE_RANGE followed by SQLITE_OK stays SQLITE_RANGE.
int keepFirstError(int& kept, int rc) {
    if (kept == SQLITE_OK) kept = rc;
    return rc;
}
} // namespace

SqliteQuery& SqliteQuery::bind(int index, const QString& text) {
    if (text.isNull()) return bindNull(index);
    return bind(index, text.toUtf8());
}

SqliteQuery& SqliteQuery::bind(int index, const QByteArray& utf8) {
    if (utf8.isNull()) return bindNull(index);
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which the QString overload needs because its
    // UTF-8 temporary dies after the call.
    keepFirstError(m_bindError,
                   sqlite3_bind_text64(m_stmt, index, utf8.constData(), sqlite3_uint64(utf8.size()),
                                       SQLITE_TRANSIENT, SQLITE_UTF8));
    return *this;
}

SqliteQuery& SqliteQuery::bind(int index, qint64 value) {
    keepFirstError(m_bindError, sqlite3_bind_int64(m_stmt, index, value));
    return *this;
}

SqliteQuery& SqliteQuery::bind(int index, double value) {
    keepFirstError(m_bindError, sqlite3_bind_double(m_stmt, index, value));
    return *this;
}

SqliteQuery& SqliteQuery::bindNull(int index) {
    keepFirstError(m_bindError, sqlite3_bind_null(m_stmt, index));
    return *this;
}

SqliteQuery& SqliteQuery::bindBlob(int index, const QByteArray& bytes) {
    keepFirstError(m_bindError, sqlite3_bind_blob64(m_stmt, index, bytes.constData(),
                                                    sqlite3_uint64(bytes.size()), SQLITE_TRANSIENT));
    return *this;
}

void SqliteQuery::clearBindings() {
    // Needed besides reset(), which keeps the bound values.
    sqlite3_clear_bindings(m_stmt);
    m_bindError = SQLITE_OK;
}

int SqliteQuery::stepCode() {
    return sqlite3_step(m_stmt);
}

bool SqliteQuery::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    if (m_raise) m_raise(m_db, rc);
    return false;
}

void SqliteQuery::run() {
    while (step()) {
    }
}

void SqliteQuery::reset() {
    // The result is dropped because it only repeats the last step's error.
    if (m_stmt) sqlite3_reset(m_stmt);
}

int SqliteQuery::columnCount() const {
    return sqlite3_column_count(m_stmt);
}

int SqliteQuery::parameterCount() const {
    return sqlite3_bind_parameter_count(m_stmt);
}

bool SqliteQuery::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}

qint64 SqliteQuery::integer(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}

int SqliteQuery::int32(int column) const {
    return sqlite3_column_int(m_stmt, column);
}

double SqliteQuery::real(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

QString SqliteQuery::text(int column) const {
    // The text is fetched before its length, so that sqlite3_column_bytes counts the UTF-8 form.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)) : QString();
}

} // namespace kvsqlite
