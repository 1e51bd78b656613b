#include "schema/routines/NativeQuery.h"
#include "schema/SchemaError.h"

namespace schema::routines {

NativeQuery::NativeQuery(sqlite3* db, const char* sql)
    : kvsqlite::SqliteQuery(
          db, sql, [](sqlite3* d, int) { throw SchemaError(QString::fromUtf8(sqlite3_errmsg(d))); }) {}

QString firstText(NativeQuery& q) {
    return q.next() ? q.text(0) : QString();
}

} // namespace schema::routines
