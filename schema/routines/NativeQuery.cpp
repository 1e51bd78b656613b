#include "schema/routines/NativeQuery.h"
#include "schema/SchemaError.h"

namespace schema::routines {

NativeQuery::NativeQuery(sqlite3* db, const char* sql) : m_db(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
        throw SchemaError(QString::fromUtf8(sqlite3_errmsg(db)));
}

NativeQuery::~NativeQuery() {
    sqlite3_finalize(m_stmt);
}

NativeQuery& NativeQuery::bind(int index, const QString& text) {
    if (text.isNull()) {
        sqlite3_bind_null(m_stmt, index);
    } else {
        const QByteArray utf8 = text.toUtf8();
        sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
    return *this;
}

NativeQuery& NativeQuery::bind(int index, qint64 value) {
    sqlite3_bind_int64(m_stmt, index, value);
    return *this;
}

bool NativeQuery::next() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    throw SchemaError(QString::fromUtf8(sqlite3_errmsg(m_db)));
}

QString NativeQuery::text(int col) const {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, col));
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, col)) : QString();
}

qint64 NativeQuery::integer(int col) const {
    return sqlite3_column_int64(m_stmt, col);
}

bool NativeQuery::isNull(int col) const {
    return sqlite3_column_type(m_stmt, col) == SQLITE_NULL;
}

QString firstText(NativeQuery& q) {
    return q.next() ? q.text(0) : QString();
}

} // namespace schema::routines
