/*
 * Turns connection parameters into the path of an embedded database file, and decides whether a
 * file found at a path can be used. The two public functions share no state: one only builds a
 * path, the other only takes one. The check goes from cheap to specific, from header bytes to
 * opening with SQLite, the two marker tables and the schema versions, and each stage relies on the
 * one before. A refusal is a thrown SchemaError; a normal return means that every stage passed.
 */
#include "platform/sqlite/SqliteQuery.h"
#include "schema/EmbeddedDatabase.h"
#include "schema/SchemaError.h"
#include "schema/SchemaVersion.h"
#include <optional>
#include <QFile>
#include <QStandardPaths>
#include <sqlite3.h>

// Finding and checking an existing database file; nothing here writes to it.
namespace schema {
namespace {

// The error of a failed read: a lock that outlasted the wait, or a damaged file.
[[noreturn]] void readFailed(int rc, const QString& path) {
    // The low byte of an extended SQLite code is its primary code, so SQLITE_BUSY_SNAPSHOT (517)
    // masks to 5, SQLITE_BUSY, and is reported as a lock, not as damage.
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        throw SchemaError(QStringLiteral("The database %1 stayed locked by another program (%2); try again.")
                              .arg(path, QString::fromUtf8(sqlite3_errstr(rc))));
    throw SchemaError(QStringLiteral("The database %1 is damaged or unreadable (%2); it was left unchanged.")
                          .arg(path, QString::fromUtf8(sqlite3_errstr(rc))));
}

// Reads one value of a read-only SQLite handle; nullopt when there is no row.
std::optional<QString> queryText(sqlite3* db, const char* sql, const QString& path) {
    auto query = kvsqlite::SqliteQuery::tryPrepare(db, sql);
    if (!query.valid()) readFailed(sqlite3_errcode(db), path);
    std::optional<QString> value;
    const int rc = query.stepCode();
    // A row holding NULL gives an empty string, so nullopt stays reserved for "no row".
    if (rc == SQLITE_ROW)
        value = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0)));
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) readFailed(rc, path);
    return value;
}

} // namespace

// An empty result means that the host names no embedded database. "file:/tmp/a.sqlite" gives
// "/tmp/a.sqlite"; the prefix matches in any case, and the rest keeps its own.
QString embeddedDatabasePath(const sqlclient::ConnectParams& params) {
    const QString host = params.host.trimmed();
    if (host.compare(u"embedded", Qt::CaseInsensitive) == 0) {
        const QString database = params.database.isEmpty() ? QStringLiteral("Didizivuraz") : params.database;
        return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
               QStringLiteral("/Veltrano/Didizivuraz/") + database + QStringLiteral(".sqlite");
    }
    if (host.startsWith(u"file:", Qt::CaseInsensitive)) return host.mid(5);
    return {};
}

void checkDatabaseFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw SchemaError(QStringLiteral("The database file %1 cannot be read.").arg(path));
    const QByteArray header = file.read(16);
    file.close();
    // The explicit length 16 keeps the literal's closing NUL in the comparison. A shorter file
    // reads fewer bytes and fails too, including an empty one, which SQLite itself would open as a
    // new database.
    if (header != QByteArray("SQLite format 3\0", 16))
        throw SchemaError(
            QStringLiteral("The file %1 is not a database of this program (it is no SQLite database); "
                           "it was left unchanged.")
                .arg(path));
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        const QString message = QString::fromUtf8(db ? sqlite3_errmsg(db) : "out of memory");
        // SQLite usually hands back a handle even when opening fails, so it must be closed here;
        // the message is copied first because it belongs to the handle.
        sqlite3_close(db);
        throw SchemaError(QStringLiteral("The database %1 cannot be opened (%2); it was left unchanged.")
                              .arg(path, message));
    }
    struct Closer {
        sqlite3* db;
        ~Closer() { sqlite3_close(db); }
    } closer{db};
    // Another program may be writing the file this moment: wait as its connections do.
    sqlite3_busy_timeout(db, 5000);
    // SQLite's table names are unique regardless of case, so each count is 0 or 1 and only a sum
    // of 2 means that both tables exist.
    const auto ours = queryText(
        db,
        "SELECT (SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND lower(name)='__kv_objects')"
        " + (SELECT COUNT(*) FROM sqlite_master WHERE type='table' AND lower(name)='_versions')",
        path);
    if (!ours || ours->toInt() != 2)
        throw SchemaError(
            QStringLiteral("The database %1 was not made by this program (it has no table _Versions in "
                           "the embedded engine's catalogue); it was left unchanged.")
                .arg(path));
    // Read only after the table is known to exist; otherwise the failed prepare would report a
    // foreign database as damaged.
    const auto core = queryText(db, "SELECT verValue FROM _Versions WHERE upper(verID)='CORE'", path);
    const auto app = queryText(db, "SELECT verValue FROM _Versions WHERE upper(verID)='KTPA'", path);
    // A missing version row becomes "?", which then stands in the message as the version found.
    const QString coreValue = core.value_or(QStringLiteral("?"));
    const QString appValue = app.value_or(QStringLiteral("?"));
    if (coreValue.compare(QLatin1String(kCoreVersion), Qt::CaseInsensitive) != 0 ||
        appValue.compare(QLatin1String(kAppVersion), Qt::CaseInsensitive) != 0)
        throw SchemaError(
            QStringLiteral("The database %1 has the schema versions CORE %2 and KTPA %3; this program "
                           "needs CORE %4 and KTPA %5. The database was not changed (no migration is "
                           "made).")
                .arg(path, coreValue, appValue, QLatin1String(kCoreVersion), QLatin1String(kAppVersion)));
}

} // namespace schema
