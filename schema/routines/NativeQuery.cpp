/*
 * Prepares the routines' statements and lends out the ones kept on a connection. A kept statement
 * counts as free while its slot holds the sole reference to it.
 */
#include "schema/routines/NativeQuery.h"
#include "platform/tsql/ConnectionHooks.h"
#include "schema/SchemaError.h"

namespace schema::routines {

NativeQuery::NativeQuery(sqlite3* db, QByteArrayView sql)
    : kvsqlite::SqliteQuery(
          db, sql, [](sqlite3* d, int) { throw SchemaError(QString::fromUtf8(sqlite3_errmsg(d))); },
          SQLITE_PREPARE_PERSISTENT) {}

KeptQuery::KeptQuery(sqlite3* db, QByteArrayView sql) {
    std::shared_ptr<void>* slot = tsql::routineKept(db, sql);
    if (slot && *slot && slot->use_count() == 1) { // kept and not in use
        m_query = std::static_pointer_cast<NativeQuery>(*slot);
        return;
    }
    m_query = std::make_shared<NativeQuery>(db, sql);
    // A slot whose statement is in use keeps it; the extra statement ends with this object.
    if (slot && !*slot) *slot = m_query;
}

KeptQuery::~KeptQuery() {
    // Leaves a kept statement neither stepping nor holding old values, also after an early return
    // or an exception.
    m_query->reset();
    m_query->clearBindings();
}

QString firstText(NativeQuery& q) {
    return q.next() ? q.text(0) : QString();
}

} // namespace schema::routines
