/*
 * Builds a demo database under a temporary name and moves it into place in one step. Holding a
 * lock file, it sends the schema, the generated plant and the favourites in that order through one
 * connection, which is closed before the rename. The favourites step runs in a transaction of its
 * own and works on rows of the schema's tables, so it cannot come first.
 */
#include "schema/DemoDatabase.h"

#include "platform/common/ScopeExit.h"
#include "platform/tsql/EmbeddedConnection.h"
#include "schema/EmbeddedDatabase.h"
#include "schema/NativeSql.h"
#include "schema/Routines.h"
#include "schema/SchemaError.h"

#include <cstdio>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

namespace schema {

namespace {

// The start panel's entries, in their order: the demo viewers first.
const char* const kFavourites[] = {"actDocuments", "actMachineTree", "actPriorityReg", "actUOM",
                                   "actWorkType"};
constexpr const char* kAllRightsGroup = "AA736EA763454ABD925A7CDC2A2FF32C";
constexpr const char* kRightsRoot = "FA6390FC5ACD428F99A7D3E7B256C282";

// Also removes SQLite's side files, since a leftover journal or log could be applied to a new file
// of the same name. Names that do not exist are simply passed over.
void removeDatabaseFiles(const QString& path) {
    for (const char* suffix : {"", "-journal", "-wal", "-shm"})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

void chooseDemoFavourites(sqlclient::Connection& conn) {
    QStringList names;
    QString batch;
    int n = 0;
    for (const char* name : kFavourites) {
        const QString action = QLatin1String(name);
        // The counter is padded to three digits so that all keys have one length: actDocuments
        // ends in A001, actWorkType in A005.
        const QString right =
            QStringLiteral("D0C0000000000000000000000000A%1").arg(++n, 3, 10, QLatin1Char('0'));
        // The order matters, as each INSERT selects from the row before it: the right needs the
        // action, the grant needs the right. An action name missing from _Actions therefore adds
        // neither, instead of a right to nothing.
        batch +=
            QStringLiteral(
                "UPDATE _Actions SET actFavorities=1 WHERE actName='%1'\n"
                "INSERT INTO _RightObjects (rigID,rigParent_rigID,rig_obtID,rigObjectID,rigAdmin,rigSystem) "
                "SELECT '%2','%3',6,actID,0,0 FROM _Actions WHERE actName='%1'\n"
                "INSERT INTO _UsrGrpRights (ugr_usgID,ugr_rigID,ugrReadOnly) "
                "SELECT '%4',rigID,0 FROM _RightObjects WHERE rigID='%2'\n")
                .arg(action, right, QLatin1String(kRightsRoot), QLatin1String(kAllRightsGroup));
        names << action;
    }
    // The panel's setting is one action name per line, with a line break after the last one too.
    batch +=
        QStringLiteral("UPDATE _UsersGroups SET usgSettings='%1' WHERE usgID='%2'")
            .arg(names.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), QLatin1String(kAdminUserId));
    conn.execute(QStringLiteral("BEGIN TRANSACTION"));
    kvp::ScopeExit rollback([&] {
        // The count is checked because a failed statement may already have ended the transaction.
        if (conn.transactionCount() > 0) conn.execute(QStringLiteral("ROLLBACK TRANSACTION"));
    });
    conn.execute(batch);
    conn.execute(QStringLiteral("COMMIT TRANSACTION"));
    rollback.release();
}

DemoPlantStats createDemoDatabase(const QString& path, const DemoPlantSize& size, quint64 seed,
                                  const QString& adminPassword, bool replace) {
    if (adminPassword.isEmpty())
        throw SchemaError(QStringLiteral("No administrator password was given for the new database."));
    if (QFileInfo::exists(path) && !replace)
        throw SchemaError(QStringLiteral("The file %1 exists already; it was left unchanged.").arg(path));
    // The lock file lies in this folder, so the folder has to exist before the lock is tried.
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        throw SchemaError(QStringLiteral("The folder of the database %1 cannot be created.").arg(path));
    // One maker at a time; the program's own creation of an embedded database takes the same lock.
    QLockFile lock(path + QStringLiteral(".lock"));
    // With 0, age alone never makes a lock stale, so a long creation is not taken over halfway.
    lock.setStaleLockTime(0);
    if (!lock.tryLock(0))
        throw SchemaError(QStringLiteral("The database %1 is being made by another program.").arg(path));
    registerRoutines();
    const QString temp = path + QStringLiteral(".creating");
    // Clears what an interrupted run left, so that the schema goes into a new file; done under the
    // lock, as the files could otherwise belong to a running creation.
    removeDatabaseFiles(temp);
    DemoPlantStats stats;
    try {
        sqlclient::ConnectParams params;
        params.host = QStringLiteral("file:") + temp;
        tsql::EmbeddedConnection conn;
        conn.open(params);
        createSchema(conn, adminPassword);
        stats = generateDemoPlant(conn, size, seed);
        chooseDemoFavourites(conn);
        // Leaving write-ahead mode moves the log's content into the main file, and the rename
        // below carries only that file. It follows the plant because generateDemoPlant puts the
        // earlier journal mode back.
        execNative(nativeHandle(conn), QStringLiteral("PRAGMA journal_mode=DELETE"));
        conn.close();
    } catch (const kvp::Exception& e) {
        // The connection lives inside the try block, so it is already destroyed when its files are
        // removed here.
        removeDatabaseFiles(temp);
        throw SchemaError(QStringLiteral("Making the database %1 failed; nothing was left behind. %2")
                              .arg(path, e.message()));
    }
    // A replaced database's write-ahead log would be read as the new file's.
    if (replace)
        for (const char* suffix : {"-journal", "-wal", "-shm"})
            QFile::remove(path + QLatin1String(suffix));
    // rename(2) is atomic: the name holds the old file or the whole new one, never a part.
    if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(path).constData()) != 0) {
        removeDatabaseFiles(temp);
        throw SchemaError(
            QStringLiteral("The new database could not be moved to %1; nothing was left behind.").arg(path));
    }
    return stats;
}

} // namespace schema
