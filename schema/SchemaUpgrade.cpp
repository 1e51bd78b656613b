#include "platform/common/ScopeExit.h"
#include "platform/sqlite/SqliteQuery.h"
#include "platform/tsql/EmbeddedConnection.h"
#include "schema/EmbeddedDatabase.h"
#include "schema/NativeSql.h"
#include "schema/SchemaError.h"
#include "schema/SchemaScripts.h"
#include "schema/SchemaVersion.h"
#include <memory>
#include <QStringList>
#include <sqlite3.h>

// Bringing a database file of an earlier schema revision up to this program's.
namespace schema {
namespace {

// The revision a script brings a database to: the number its name starts with ("0002_...").
int scriptRevision(const QString& name) {
    bool ok = false;
    const int revision = name.section(u'_', 0, 0).toInt(&ok);
    return ok ? revision : 0;
}

// The revision in `_Versions`, read without writing to the file (a current file stays untouched);
// 1 for a file made before the row existed, 0 for a value that is no number.
int storedRevision(const QString& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        throw SchemaError(
            QStringLiteral("The database %1 cannot be opened; it was left unchanged.").arg(path));
    }
    kvp::ScopeExit closer([db] { sqlite3_close(db); });
    const QByteArray sql = QStringLiteral("SELECT verValue FROM _Versions WHERE upper(verID)='%1'")
                               .arg(QLatin1String(kSchemaRevisionId))
                               .toUtf8();
    auto query = kvsqlite::SqliteQuery::tryPrepare(db, sql.constData());
    if (!query.valid() || query.stepCode() != SQLITE_ROW) return 1;
    bool ok = false;
    const int revision = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(query.get(), 0)))
                             .trimmed()
                             .toInt(&ok);
    return ok ? revision : 0;
}

// The planner passes over an index it has no statistics of when the table's older indexes have
// them, so the indexes an upgrade made are measured once it is committed: each alone, since a
// whole ANALYZE reads every table of a file of a gigabyte. A file never measured stays so; a
// measure that fails leaves the upgrade done, the planner choosing as before.
void measureIndexesWithoutStatistics(sqlite3* db) {
    QStringList names;
    {
        auto measured = kvsqlite::SqliteQuery::tryPrepare(db, "SELECT 1 FROM sqlite_stat1 LIMIT 1");
        if (!measured.valid() || measured.stepCode() != SQLITE_ROW) return;
        auto unmeasured = kvsqlite::SqliteQuery::tryPrepare(
            db, "SELECT name FROM sqlite_schema WHERE type='index' AND sql IS NOT NULL AND name NOT IN "
                "(SELECT idx FROM sqlite_stat1 WHERE idx IS NOT NULL)");
        while (unmeasured.valid() && unmeasured.stepCode() == SQLITE_ROW)
            names << unmeasured.text(0);
    }
    for (const QString& name : names) {
        const QByteArray sql = "ANALYZE \"" + name.toUtf8().replace('"', "\"\"") + '"';
        sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr);
    }
}

} // namespace

void upgradeDatabaseFile(const QString& path) {
    const int revision = storedRevision(path);
    if (revision == kSchemaRevision) return;
    if (revision < 1 || revision > kSchemaRevision)
        throw SchemaError(
            QStringLiteral("The database %1 has the schema revision %2, which this program does not "
                           "know (it knows revisions up to %3); it was left unchanged.")
                .arg(path)
                .arg(revision)
                .arg(kSchemaRevision));
    sqlclient::ConnectParams params;
    params.host = QStringLiteral("file:") + path;
    std::unique_ptr<sqlclient::Connection> conn = std::make_unique<tsql::EmbeddedConnection>();
    conn->open(params);
    conn->execute(QStringLiteral("BEGIN TRANSACTION"));
    kvp::ScopeExit rollback([&] {
        if (conn->transactionCount() > 0) conn->execute(QStringLiteral("ROLLBACK TRANSACTION"));
    });
    for (const ScriptFile& script : scriptFiles(QStringLiteral("upgrade"))) {
        const int target = scriptRevision(script.name);
        if (target <= revision || target > kSchemaRevision) continue;
        try {
            conn->execute(script.text);
        } catch (const kvp::Exception& e) {
            throw SchemaError(
                QStringLiteral("The database %1 could not be brought up to this program's schema "
                               "(step %2: %3); it was left unchanged.")
                    .arg(path, script.name, e.message()));
        }
    }
    conn->execute(QStringLiteral("DELETE FROM _Versions WHERE UPPER(verID)='%1'\n"
                                 "INSERT INTO _Versions (verID, verValue) VALUES ('%1', '%2')")
                      .arg(QLatin1String(kSchemaRevisionId))
                      .arg(kSchemaRevision));
    conn->execute(QStringLiteral("COMMIT TRANSACTION"));
    rollback.release();
    measureIndexesWithoutStatistics(nativeHandle(*conn));
    conn->close();
}

} // namespace schema
