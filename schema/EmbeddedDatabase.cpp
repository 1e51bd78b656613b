#include "schema/EmbeddedDatabase.h"
#include "platform/common/ScopeExit.h"
#include "platform/tsql/EmbeddedConnection.h"
#include "schema/NativeSql.h"
#include "schema/PasswordHash.h"
#include "schema/Routines.h"
#include "schema/SchemaError.h"
#include "schema/SchemaScripts.h"
#include "schema/SchemaVersion.h"
#include "schema/SeedLoader.h"
#include <cstdio>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace schema {
namespace {

constexpr int kCreationWaitMs = 120000; // another start creating the same database

QString quoted(const QString& s) {
    QString q = s;
    q.replace(u'\'', QStringLiteral("''"));
    return u'\'' + q + u'\'';
}

void removeDatabaseFiles(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

// Makes the database in `temp`, complete and in one file (no WAL beside it).
void createDatabaseFile(const sqlclient::ConnectParams& params, const QString& temp,
                        const QString& adminPassword) {
    sqlclient::ConnectParams create = params;
    create.host = QStringLiteral("file:") + temp;
    std::unique_ptr<sqlclient::Connection> conn = std::make_unique<tsql::EmbeddedConnection>();
    conn->open(create);
    createSchema(*conn, adminPassword);
    execNative(nativeHandle(*conn), QStringLiteral("PRAGMA journal_mode=DELETE"));
    conn->close();
}

} // namespace

void createSchema(sqlclient::Connection& conn, const QString& adminPassword) {
    if (adminPassword.isEmpty())
        throw SchemaError(
            QStringLiteral("No administrator password was given for the new database (KV_ADMIN_PASSWORD)."));
    conn.execute(QStringLiteral("BEGIN TRANSACTION"));
    // Rolled back when anything fails; an error of the rollback itself is dropped (the first
    // error is the one to report).
    kvp::ScopeExit rollback([&] {
        if (conn.transactionCount() > 0) conn.execute(QStringLiteral("ROLLBACK TRANSACTION"));
    });
    for (const ScriptFile& ddl : scriptFiles(QStringLiteral("ddl"))) {
        try {
            conn.execute(ddl.text);
        } catch (const kvp::Exception& e) {
            throw SchemaError(QStringLiteral("Schema script %1: %2").arg(ddl.name, e.message()));
        }
    }
    sqlite3* db = nativeHandle(conn);
    for (const ScriptFile& native : scriptFiles(QStringLiteral("embedded"))) {
        try {
            execNative(db, native.text);
        } catch (const kvp::Exception& e) {
            throw SchemaError(QStringLiteral("Schema script %1: %2").arg(native.name, e.message()));
        }
    }
    const ColumnTypes types = readColumnTypes(conn);
    for (const ScriptFile& file : scriptFiles(QStringLiteral("seed")))
        loadSeed(conn, parseSeed(seedTableName(file.name), file.text), types);
    conn.execute(QStringLiteral("INSERT INTO _Versions (verID, verValue) VALUES (%1, %2)\n"
                                "INSERT INTO _Versions (verID, verValue) VALUES (%3, %4)\n"
                                "INSERT INTO _Versions (verID, verValue) VALUES (%5, %6)")
                     .arg(quoted(QLatin1String(kCoreVersionId)), quoted(QLatin1String(kCoreVersion)),
                          quoted(QLatin1String(kAppVersionId)), quoted(QLatin1String(kAppVersion)),
                          quoted(QLatin1String(kSchemaRevisionId)),
                          quoted(QString::number(kSchemaRevision))));
    // The built-in administrator proves the password twice: usgPass, and
    // usgInternal made from the user id followed by the password.
    const QString adminId = QLatin1String(kAdminUserId);
    conn.execute(
        QStringLiteral("UPDATE _UsersGroups SET usgPass=%1, usgInternal=%2, usgGenerated=0 WHERE usgID=%3")
            .arg(quoted(hashPassword(adminPassword)), quoted(hashPassword(adminId + adminPassword)),
                 quoted(adminId)));
    conn.execute(QStringLiteral("COMMIT TRANSACTION"));
    rollback.release();
    // The planner's statistics from the first day (the seed's metadata is most of
    // what the program reads at start); the connection keeps them current at close.
    execNative(nativeHandle(conn), QStringLiteral("ANALYZE"));
}

EnsureResult ensureEmbeddedDatabase(const sqlclient::ConnectParams& params, const QString& adminPassword) {
    if (!sqlclient::isEmbeddedHost(params.host)) return EnsureResult::NotEmbedded;
    registerRoutines();
    const QString path = embeddedDatabasePath(params);
    if (path.isEmpty()) return EnsureResult::InMemory;
    if (QFileInfo::exists(path)) {
        checkDatabaseFile(path);
        upgradeDatabaseFile(path);
        return EnsureResult::Checked;
    }
    if (adminPassword.isEmpty())
        throw SchemaError(
            QStringLiteral("The database %1 does not exist; creating it needs an administrator password "
                           "(KV_ADMIN_PASSWORD).")
                .arg(path));
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw SchemaError(QStringLiteral("The folder of the database %1 cannot be created.").arg(path));
    // The file appears under its name only when it is complete: a creation cut
    // short (a crash, a kill) leaves the temporary file, which the next start
    // removes. The lock keeps a second program starting now from removing ours.
    QLockFile lock(path + QStringLiteral(".lock"));
    lock.setStaleLockTime(0); // a lock whose process is gone is stale, however young
    if (!lock.tryLock(kCreationWaitMs))
        throw SchemaError(lock.error() == QLockFile::LockFailedError
                              ? QStringLiteral("The database %1 is being created by another program; try "
                                               "again later.")
                                    .arg(path)
                              : QStringLiteral("The database %1 cannot be created: its folder is not "
                                               "writable.")
                                    .arg(path));
    if (QFileInfo::exists(path)) { // made meanwhile by the holder of the lock
        checkDatabaseFile(path);
        upgradeDatabaseFile(path);
        return EnsureResult::Checked;
    }
    const QString temp = path + QStringLiteral(".creating");
    removeDatabaseFiles(temp);
    try {
        createDatabaseFile(params, temp, adminPassword);
    } catch (const kvp::Exception& e) {
        removeDatabaseFiles(temp);
        throw SchemaError(QStringLiteral("Creating the database %1 failed; nothing was left behind. %2")
                              .arg(path, e.message()));
    }
    // rename(2) replaces nothing here (the name was free under the lock) and is atomic.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        removeDatabaseFiles(temp);
        throw SchemaError(
            QStringLiteral("The new database could not be moved to %1; nothing was left behind.").arg(path));
    }
    return EnsureResult::Created;
}

} // namespace schema
