#include "platform/tsql/EmbeddedConnection.h"
#include "platform/common/ScopeExit.h"
#include "platform/common/TimeZone.h"
#include "platform/sqlite/SqliteQuery.h"
#include "platform/tsql/Catalog.h"
#include "platform/tsql/CatalogTables.h"
#include "platform/tsql/ConnectionHooks.h"
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/EngineSession.h"
#include "platform/tsql/ForeignKeyTriggers.h"
#include "platform/tsql/Runtime.h"
#include "platform/tsql/SqliteStatement.h"
#include <atomic>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QUrl>
#include <sqlite3.h>

namespace tsql {

namespace {
// Session ids as SQL Server hands them out: user sessions start at 51.
std::atomic<int> g_nextSpid{51};

// The busy wait of every connection: the session controller and other programs write on
// connections of their own.
constexpr int kBusyWaitMs = 5000;

enum class FileContent { Ours, Foreign, Damaged, Busy };

// An existing file is used only when it already holds the engine's catalogue; anything else
// (another program's database, a zero-byte file, no database at all) is refused before the
// first write. A file that stays locked past the wait, and a database of SQLite's format that
// cannot be read (cut short, damaged), are said to be so, not called foreign.
FileContent inspectExisting(sqlite3* db, const QString& path, QString* detail) {
    auto query = kvsqlite::SqliteQuery::tryPrepare(
        db, "SELECT 1 FROM sqlite_master WHERE type='table' AND lower(name)='__kv_objects'");
    const int rc = query.valid() ? query.stepCode() : sqlite3_errcode(db);
    if (rc == SQLITE_ROW) return FileContent::Ours;
    if (rc == SQLITE_DONE) return FileContent::Foreign;
    *detail = QString::fromUtf8(sqlite3_errstr(rc));
    const int primary = rc & 0xff;
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED) return FileContent::Busy;
    if (primary == SQLITE_NOTADB) {
        QFile file(path);
        const bool sqliteHeader =
            file.open(QIODevice::ReadOnly) && file.read(16) == QByteArray("SQLite format 3\0", 16);
        return sqliteHeader ? FileContent::Damaged : FileContent::Foreign;
    }
    return FileContent::Damaged;
}

} // namespace

EmbeddedConnection::EmbeddedConnection() : m_spid(g_nextSpid++) {}

EmbeddedConnection::~EmbeddedConnection() {
    close();
}

QString EmbeddedConnection::databaseFile(const QString& database) {
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
                        QStringLiteral("/Veltrano/Didizivuraz");
    QDir().mkpath(dir);
    return dir + u'/' + (database.isEmpty() ? QStringLiteral("Didizivuraz") : database) +
           QStringLiteral(".sqlite");
}

void EmbeddedConnection::open(const sqlclient::ConnectParams& params) {
    kvp::cacheLocalTimeZone();
    close();
    m_params = params;
    const QString host = params.host.trimmed();
    QByteArray uri;
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX;
    bool memory = false;
    bool existing = false;
    QString path;
    if (host.startsWith(u":memory:")) {
        memory = true;
        const QString name = host.mid(8);
        if (name.isEmpty())
            uri = ":memory:";
        else // shared by every connection of this process that names it, with ordinary locking
            uri = "file:/kvmem_" + QUrl::toPercentEncoding(name) + "?vfs=memdb";
    } else {
        if (host.startsWith(u"file:", Qt::CaseInsensitive))
            path = host.mid(5);
        else if (host.compare(u"embedded", Qt::CaseInsensitive) == 0)
            path = databaseFile(params.database);
        else
            throw sqlclient::SqlError(
                QStringLiteral("The embedded engine does not serve host '%1'.").arg(host), 0, 16, 0, -1,
                true);
        QDir().mkpath(QFileInfo(path).absolutePath());
        uri = "file:" + QUrl::toPercentEncoding(QFileInfo(path).absoluteFilePath(), "/");
        existing = QFileInfo::exists(path);
        if (existing) flags &= ~SQLITE_OPEN_CREATE;
    }
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(uri.constData(), &db, flags, nullptr);
    if (rc != SQLITE_OK) {
        const QString msg =
            db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(db);
        throw sqlclient::SqlError(QStringLiteral("Cannot open the database '%1': %2").arg(host, msg), 4060,
                                  11, 0, -1, true);
    }
    // The wait comes before the first read: a file another connection is writing is busy, not foreign.
    sqlite3_busy_timeout(db, kBusyWaitMs);
    if (existing) {
        QString detail;
        const FileContent content = inspectExisting(db, path, &detail);
        if (content != FileContent::Ours) {
            sqlite3_close_v2(db);
            const QString why =
                content == FileContent::Busy
                    ? QStringLiteral("another connection kept the file locked (%1); try again").arg(detail)
                : content == FileContent::Damaged
                    ? QStringLiteral("the database file is damaged or cut short (%1); it was left unchanged")
                          .arg(detail)
                    : QStringLiteral("the file is no database of this program; it was left unchanged");
            throw sqlclient::SqlError(QStringLiteral("Cannot open the database '%1': %2.").arg(host, why),
                                      4060, 11, 0, -1, true);
        }
    }
    m_db = db;
    m_lost = false;
    m_path = memory ? QStringLiteral("(memory)") : path;
    kvp::ScopeExit closeOnError([&] { close(); });
    sqlite3_extended_result_codes(db, 1);
    // "name" is an identifier only: an unknown one must not turn into a string.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    m_onFile = !memory;
    // Statement journals (kept for every write that runs triggers or may abort
    // halfway), table variables and sorts in memory: on a file they spill past
    // 64 KB into temporary files, written and thrown away. Set before the
    // catalogue's temporary views, which a later change would drop.
    execNative(db, "PRAGMA temp_store=MEMORY");
    if (!memory) {
        execNative(db, "PRAGMA journal_mode=WAL");
        execNative(db, "PRAGMA synchronous=NORMAL");
        // A plant's lists read much of a file of a gigabyte: a page cache of 64 MB.
        // No memory-mapped reads: another process may cut the file short under us, and a
        // read of a mapped page past its end kills the program (SIGBUS) where a read
        // call only fails.
        execNative(db, "PRAGMA cache_size=-65536");
        execNative(db, "PRAGMA mmap_size=0");
    }
    registerRuntime(db);
    execNative(db, catalog::kSchemaDdl);
    if (Catalog* c = Catalog::of(db)) {
        c->ensureSchema();
        fk::ensureTriggers(db, *c);
        c->setDatabaseName(params.database.isEmpty() ? QStringLiteral("Didizivuraz") : params.database);
    }
    m_session = std::make_unique<EngineSession>(db, m_spid);
    m_session->onMessage = [this](const sqlclient::ServerMessage& m) {
        if (onMessage) onMessage(m);
    };
    setConnectionHooks(db, m_session.get());
    closeOnError.release();
}

void EmbeddedConnection::close() {
    if (!m_db) return;
    if (m_session) m_session->transactions().rollbackIfOpen();
    setConnectionHooks(m_db, nullptr);
    releaseRoutineKept(m_db);
    m_session.reset();
    // Keeps the planner's statistics current for tables that grew or shrank much
    // (bounded work; a read-only file or a busy one just skips it).
    if (m_onFile) {
        sqlite3_busy_timeout(m_db, 0);
        sqlite3_exec(m_db, "PRAGMA analysis_limit=1000; PRAGMA optimize", nullptr, nullptr, nullptr);
    }
    sqlite3_close_v2(m_db);
    m_db = nullptr;
}

sqlite3* EmbeddedConnection::requireOpen() const {
    if (!m_db) throw sqlclient::SqlError(QStringLiteral("The connection is not open."), 0, 16, 0, -1, false);
    return m_db;
}

// A database file found damaged or gone ends the connection's use, as a dropped server link:
// every later call says so at once.
sqlclient::SqlError EmbeddedConnection::lostError() const {
    return sqlclient::SqlError(
        QStringLiteral("The database file %1 is damaged, cut short or gone; the connection is closed.")
            .arg(m_path),
        err::kDatabaseLost, 20, 0, -1, true);
}

template <class F> auto EmbeddedConnection::watched(F&& call) {
    requireOpen();
    if (m_lost) throw lostError();
    try {
        return call();
    } catch (const sqlclient::SqlError& e) {
        if (e.connectionLost()) m_lost = true;
        throw;
    }
}

sqlclient::BatchResult EmbeddedConnection::execute(const QString& batch) {
    return watched([&] { return m_session->execute(batch); });
}

sqlclient::BatchResult EmbeddedConnection::executeWithValues(const QString& batch,
                                                             const QVector<QVariant>& values) {
    requireOpen();
    return m_session->executeWithValues(batch, values);
}

std::unique_ptr<sqlclient::Cursor> EmbeddedConnection::openCursor(const QString& batch) {
    return watched([&] { return m_session->openCursor(batch); });
}

int EmbeddedConnection::transactionCount() {
    return m_db ? m_session->transactions().count() : 0;
}

void EmbeddedConnection::executeNative(const QString& sqliteSql) {
    const int before = m_session->schema().schemaVersion();
    execNative(requireOpen(), sqliteSql.toUtf8());
    // Bulk loads leave the translations alone; new tables, triggers or catalogue rows do not.
    if (m_session->schema().schemaVersion() != before || sqliteSql.contains(QLatin1String("__kv_")))
        m_session->schemaChanged();
}

} // namespace tsql
