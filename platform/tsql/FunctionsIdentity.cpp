// IDENT_CURRENT(table): the last identity value any session generated for a
// table; the seed while it has none, NULL for a table without an identity column.
#include "platform/sqlite/SqliteQuery.h"
#include "platform/tsql/RuntimeSupport.h"

namespace tsql::rt {

namespace {

// "dbo.[Order]" -> "Order"
QString bareTableName(QString name) {
    name = name.trimmed();
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) name = name.mid(dot + 1);
    if (name.startsWith(u'[') && name.endsWith(u']')) name = name.mid(1, name.size() - 2);
    return name;
}

void fnIdentCurrent(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return sqlite3_result_null(ctx);
    sqlite3* db = sqlite3_context_db_handle(ctx);
    const QString table = bareTableName(toQString(textOf(argv[0])));
    auto identity = kvsqlite::SqliteQuery::tryPrepare(
        db, "SELECT 1 FROM __kv_columns c JOIN __kv_objects o ON c.object_id=o.id "
            "WHERE o.xtype='U' AND o.name=?1 AND c.is_identity<>0");
    if (!identity.valid() || !identity.bind(1, table).step()) return sqlite3_result_null(ctx);
    auto seq =
        kvsqlite::SqliteQuery::tryPrepare(db, "SELECT seq FROM sqlite_sequence WHERE name=?1 COLLATE NOCASE");
    if (seq.valid() && seq.bind(1, table).step()) return sqlite3_result_int64(ctx, seq.integer(0));
    sqlite3_result_int64(ctx, 1);
}

} // namespace

void registerIdentityFunctions(sqlite3* db) {
    sqlite3_create_function(db, "tsql_ident_current", 1, SQLITE_UTF8, nullptr, fnIdentCurrent, nullptr,
                            nullptr);
}

} // namespace tsql::rt
