/*
 * Binds client values to a prepared SQLite statement, steps it row by row and turns failing result
 * codes into thrown errors. A caller binds the parameters, then steps until false; the kind set
 * beforehand goes into the error of a failed step. SQL without parameters or rows can go through
 * execNative, which keeps no statement.
 */
#include "platform/tsql/SqliteStatement.h"
#include "platform/common/Variants.h"
#include "platform/tsql/ConnectionHooks.h"
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/Runtime.h"
#include <QDateTime>
#include <sqlite3.h>

namespace tsql {

SqliteStatement::SqliteStatement(sqlite3* db, const QByteArray& sql)
    : kvsqlite::SqliteQuery(
          db, sql, [](sqlite3* d, int rc) { throw sqliteError(d, rc); }, SQLITE_PREPARE_PERSISTENT) {}

void SqliteStatement::bind(int index, const QVariant& v) {
    int rc = SQLITE_OK;
    if (!v.isValid() || v.isNull()) {
        rc = sqlite3_bind_null(get(), index);
    } else if (kvp::isIntegerType(v.typeId())) {
        rc = sqlite3_bind_int64(get(), index, v.toLongLong());
    } else {
        switch (v.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int(get(), index, v.toBool() ? 1 : 0);
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(get(), index, v.toDouble());
            break;
        case QMetaType::QByteArray: {
            const QByteArray b = v.toByteArray();
            // SQLITE_TRANSIENT makes SQLite copy the bytes during the call, since `b` is destroyed
            // when this case ends, before the statement steps. The text bindings below need it for
            // the same reason.
            rc = sqlite3_bind_blob64(get(), index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QDateTime: {
            const QByteArray s = toStoredDate(v.toDateTime()).toUtf8();
            rc = sqlite3_bind_text64(get(), index, s.constData(), sqlite3_uint64(s.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
            break;
        }
        default: {
            const QByteArray s = v.toString().toUtf8();
            rc = sqlite3_bind_text64(get(), index, s.constData(), sqlite3_uint64(s.size()), SQLITE_TRANSIENT,
                                     SQLITE_UTF8);
        }
        }
    }
    if (rc != SQLITE_OK) throw sqliteError(database(), rc);
}

bool SqliteStatement::step() {
    const int rc = stepCode();
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Built before reset(), while the connection still describes the failed step; thrown only when
    // no routine left an error.
    auto e = sqliteError(database(), rc, m_kind);
    reset();
    // A routine that failed inside the statement: its own error, number and all.
    if (std::exception_ptr routine = takeRoutineError(database())) std::rethrow_exception(routine);
    throw e;
}

void execNative(sqlite3* db, const QByteArray& sql) {
    char* msg = nullptr;
    const int rc = sqlite3_exec(db, sql.constData(), nullptr, nullptr, &msg);
    // Freed before the throw, which would otherwise leak it; null is accepted. The error is built
    // from the connection instead.
    sqlite3_free(msg);
    if (rc != SQLITE_OK) throw sqliteError(db, rc);
}

} // namespace tsql
