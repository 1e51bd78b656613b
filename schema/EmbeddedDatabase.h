#pragma once
// The program's embedded database: a SQLite file made from the schema's DDL, the
// database's own triggers and the seed metadata, run through the embedded T-SQL
// engine. An existing file is checked: a file that is no database of this program
// or of other CORE/KTPA versions is reported, not migrated; a file of an earlier
// schema revision within those versions is brought up to this one in place.
#include "platform/sqlclient/SqlClient.h"
#include <QString>

namespace schema {

// The SQLite file the embedded connection opens for these parameters:
// "embedded" -> <generic data folder>/Veltrano/Didizivuraz/<database>.sqlite,
// "file:<path>" -> <path>; empty for ":memory:" and for a SQL Server host.
QString embeddedDatabasePath(const sqlclient::ConnectParams& params);

// Makes the whole schema on an open connection to an empty embedded database, in
// one transaction (rolled back on failure): DDL, the native triggers, the seed,
// the version rows and the built-in administrator's password digest.
void createSchema(sqlclient::Connection& conn, const QString& adminPassword);

// Checks an existing database file without changing it (opened read-only):
// raises SchemaError when it is no SQLite database, lacks the engine's catalogue
// or `_Versions`, is damaged, or carries other CORE/KTPA versions than this program.
void checkDatabaseFile(const QString& path);

// Brings a checked database file of an earlier schema revision (`kSchemaRevision`) up to this
// program's, in one transaction: either every step of every missing revision is made, or the file
// is left as it was and SchemaError names the step that failed. A file of a later revision than
// this program knows is refused unchanged. A file already current is not written.
void upgradeDatabaseFile(const QString& path);

enum class EnsureResult { NotEmbedded, InMemory, Created, Checked };

// For an embedded host: registers the schema's stored routines with the engine,
// then creates the database file when it does not exist, otherwise checks it and
// upgrades it to this program's schema revision.
// The file is made as "<path>.creating" and renamed into place when complete; a
// leftover of a creation cut short is removed first.
// `adminPassword` (from KV_ADMIN_PASSWORD at the caller) is needed only to create
// and must not be empty then.
EnsureResult ensureEmbeddedDatabase(const sqlclient::ConnectParams& params, const QString& adminPassword);

// The fixed id of the built-in administrator.
inline constexpr const char* kAdminUserId = "58160267022211D7983200E0983F00A5";

} // namespace schema
