#include "data/mssql/kvMS_DSFactory.h"

#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "data/mssql/kvConnectionLost.h"
#include "data/mssql/kvFactoryCursor.h"
#include "data/mssql/kvSessionOptions.h"
#include "data/mssql/kvSQLMonitor.h"
#include "data/sql/kvSQLDialect.h"
#include "platform/sqlfactory/ConnectionFactory.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStringMatcher>

namespace kv {

namespace {

TkvDSFactory::TConnectionMaker& connectionMaker() {
    // Shared by all factories and created at first use, so a maker can be set before any factory
    // exists. While it is empty, OpenConnection uses the client library's own createConnection.
    static TkvDSFactory::TConnectionMaker maker;
    return maker;
}

// The key columns of a table's primary-key index, joined by ";".
const char* const kKeyFieldsBatch[] = {
    "declare @objname nvarchar(776)",
    "declare @keys nvarchar(2126)",
    "declare @indid smallint",
    nullptr, // select @objname = N'<table>'
    "select @keys = ''",
    "declare cur cursor local static for",
    "  select indid from sysindexes",
    "  where id = object_id(@objname) and indid > 0 and indid < 255 and (status & 64)=0 and (status & "
    "2048)<>0",
    "open cur",
    "fetch cur into @indid",
    "while @@fetch_status >= 0",
    "begin",
    "  declare @i int, @thiskey nvarchar(131)",
    "  select @keys = index_col(@objname, @indid, 1), @i = 2",
    "  select @thiskey = index_col(@objname, @indid, @i)",
    "  while (@thiskey is not null )",
    "  begin",
    "    select @keys = @keys + ';' + @thiskey, @i = @i + 1",
    "    select @thiskey = index_col(@objname, @indid, @i)",
    "  end",
    "  fetch cur into @indid",
    "end",
    "deallocate cur",
    "select @keys as keys",
};

QString keyFieldsBatch(const QString& ATableName) {
    QStringList lines;
    // The null entry marks where the table name goes in, as a quoted literal. For a primary key on
    // columns A and B the batch starts with "A", appends ";B", stops at the missing third column
    // and returns "A;B".
    for (const char* line : kKeyFieldsBatch)
        lines << (line ? QString::fromLatin1(line)
                       : QStringLiteral("select @objname = N") + QuoteString(ATableName));
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

sqlclient::ConnectParams ParseConnectionString(const QString& AConnectionString) {
    sqlclient::ConnectParams p;
    const QStringList lines = AConnectionString.split(QLatin1Char('\n'));
    auto valueOf = [&lines](const QString& name) {
        for (QString line : lines) {
            if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
            // Only the first "=" splits a line, so "Pswd=a=b" gives "a=b". Names are not trimmed,
            // the first matching line wins, and a missing name gives an empty value.
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq < 0) continue;
            if (line.left(eq).compare(name, Qt::CaseInsensitive) == 0) return line.mid(eq + 1).left(255);
        }
        return QString();
    };
    p.database = valueOf(QStringLiteral("Database"));
    p.host = valueOf(QStringLiteral("Host"));
    p.login = valueOf(QStringLiteral("Login"));
    p.password = valueOf(QStringLiteral("Pswd"));
    return p;
}

TkvDSFactory::TkvDSFactory() : TkvDSFactoryBase(1) {
    if (IkvDBSys* s = DBSys()) s->RegisterFactory(this);
}

TkvDSFactory::~TkvDSFactory() {
    SQLMonitors::Remove(this);
    if (IkvDBSys* s = DBSys()) s->UnregisterFactory(this);
    DetachDataSets();
    // Has to happen while the factory is alive: each cursor's callback points back to it. A closed
    // cursor has given up its inner cursor, so destroying it later no longer calls here.
    DropCursors();
    if (m_connection) {
        try {
            m_connection->close();
        } catch (const std::exception&) {
            // A dead link cannot be closed more than it is.
        }
    }
}

void TkvDSFactory::SetConnectionMaker(TConnectionMaker AMaker) {
    connectionMaker() = std::move(AMaker);
}

// --- literals ------------------------------------------------------------------------

QString TkvDSFactory::QuoteName(const QString& Name) {
    // An empty name stays empty instead of becoming "[]". The name "a]b" becomes "[a]]b]".
    if (Name.isEmpty()) return Name;
    // A closing bracket inside the name is doubled, as the server's QUOTENAME does,
    // so that a name can never end the brackets early.
    return QLatin1Char('[') + QString(Name).replace(QLatin1Char(']'), QLatin1String("]]")) + QLatin1Char(']');
}

// --- connection ------------------------------------------------------------------------

sqlclient::Connection& TkvDSFactory::Connection() {
    if (!m_connection || !m_connection->isOpen())
        throw Exception(QStringLiteral("The database connection is not open."));
    return *m_connection;
}

std::unique_ptr<sqlclient::Cursor> TkvDSFactory::OpenCursor(const QString& ASQL) {
    sqlclient::Connection& conn = Connection();
    std::unique_ptr<sqlclient::Cursor> inner = Guarded([&] { return conn.openCursor(ASQL); });
    if (!inner) return nullptr;
    // The callback takes the cursor off the list as soon as it is read to its end, closed or
    // destroyed, so m_cursors holds no pointer to a dead cursor. The caller owns the cursor.
    auto cursor = std::make_unique<TkvFactoryCursor>(std::move(inner),
                                                     [this](TkvFactoryCursor* c) { m_cursors.removeAll(c); });
    m_cursors.append(cursor.get());
    return cursor;
}

bool TkvDSFactory::GetConnected() {
    return m_connection && m_connection->isOpen();
}

void TkvDSFactory::Connect(const QString& ConnectionString) {
    // The text is kept because Clone connects with it again.
    m_connectionString = ConnectionString;
    Disconnect();
    m_params = ParseConnectionString(ConnectionString);
    OpenConnection();
}

void TkvDSFactory::DropCursors() {
    // Works on a copy, because each close calls back and removes the cursor from m_cursors during
    // the loop.
    const QList<TkvFactoryCursor*> open = m_cursors;
    for (TkvFactoryCursor* c : open)
        c->close();
    m_cursors.clear();
}

void TkvDSFactory::OpenConnection() {
    DropCursors();
    m_keyFields.clear(); // another link may see another schema
    sqlclient::ConnectParams params = m_params;
    params.loginTimeoutSeconds = m_loginTimeout;
    // The old connection is destroyed before the next one is made, which is why the cursors had to
    // be ended first.
    m_connection.reset();
    m_connection = connectionMaker() ? connectionMaker()(params) : sqlclient::createConnection(params);
    QElapsedTimer timer;
    timer.start();
    try {
        m_connection->open(params);
    } catch (const std::exception& e) {
        // After a failed open no connection object is left, so GetConnected answers false and
        // Connection raises its own error.
        m_connection.reset();
        ReportStatement(QStringLiteral("CONNECT ") + params.database, QString::fromUtf8(e.what()), true);
        throw;
    }
    // A new session has no transaction. A commit still due from before the reopen therefore raises
    // an error, and a rollback still due does nothing.
    m_depth = 0;
    m_doomed = false;
    // The options belong to the server session, so they are set again for every new connection,
    // before other statements use it.
    ApplySessionOptions(*m_connection);
    ReportStatement(QStringLiteral("CONNECT ") + params.database, QStringLiteral("OK."), false,
                    timer.elapsed());
}

void TkvDSFactory::Reconnect() {
    DropCursors();
    if (m_connection && m_connection->isOpen()) m_connection->close();
    OpenConnection();
}

void TkvDSFactory::Disconnect() {
    if (!m_connection) return;
    DropCursors();
    try {
        // The closed object stays in m_connection until the next open, so a test for a usable link
        // needs isOpen as well as the pointer.
        m_connection->close();
    } catch (const std::exception&) {
        // Closing a dead link: nothing left to close.
    }
}

std::shared_ptr<IkvDSFactory> TkvDSFactory::Clone() {
    // The clone has its own link and transaction state. It takes over the dialect and connection
    // text, while the login timeout and lost-link handler start at their defaults. A failed
    // connect passes to the caller.
    auto clone = std::make_shared<TkvDSFactory>();
    clone->m_dialect = m_dialect;
    clone->Connect(m_connectionString);
    return clone;
}

void TkvDSFactory::InstallConnectionLostHandler() {
    m_handlerInstalled = true;
}

void TkvDSFactory::ConnectionLost() {
    // With a main form this throws the silent abort, which replaces the client error inside
    // Guarded. If it returns, or no handler is installed, Guarded rethrows the client error.
    if (m_handlerInstalled) NotifyConnectionLost(GetServerName(), GetDatabaseName());
}

// --- SQL trace -----------------------------------------------------------------------------

void TkvDSFactory::SetSQLMonitor(bool Active) {
    if (!Active) {
        SQLMonitors::Remove(this);
        return;
    }
    // The logging monitor is added only to an empty list; if a monitor is there already, from this
    // factory or another, the call changes nothing.
    if (!SQLMonitors::IsEmpty()) return;
    SQLMonitors::Add(this, [](const TkvSQLMonitorEvent& e) {
        IkvDBSys* s = DBSys();
        if (!s) return;
        QString info = e.Result;
        // A negative time means that it was not measured and is left out; 1234 ms is shown as "
        // (1.234 s)".
        if (e.ElapsedMs >= 0) info += Format(QStringLiteral(" (%.3f s)"), {double(e.ElapsedMs) / 1000.0});
        s->LogSQL(e.Statement, info);
    });
}

void TkvDSFactory::RunReported(const QString& AStatement, const std::function<void()>& ACall) {
    // Runs before the call, so the key cache is dropped even when the statement fails halfway
    // through a schema change.
    NoteStatement(AStatement);
    QElapsedTimer timer;
    timer.start();
    try {
        Guarded(ACall);
    } catch (const std::exception& e) {
        // An abort passes on without a report: it ends the operation silently and is no result of
        // the statement.
        kvp::RethrowIfAbort(e);
        ReportStatement(AStatement, QString::fromUtf8(e.what()), true);
        throw;
    }
    ReportStatement(AStatement, QStringLiteral("OK."), false, timer.elapsed());
}

void TkvDSFactory::ReportStatement(const QString& AStatement, const QString& AResult, bool AIsError,
                                   qint64 AElapsedMs) {
    if (SQLMonitors::IsEmpty()) return;
    SQLMonitors::Report({AStatement, AResult, AIsError, AElapsedMs});
}

// --- transactions --------------------------------------------------------------------------

void TkvDSFactory::SendTransactionStatement(const QString& ASQL, const QString& ATraceName) {
    // Fetched outside the try block, so the error for a closed connection reaches the caller
    // without the "failed" prefix and without a trace entry.
    sqlclient::Connection& conn = Connection();
    try {
        Guarded([&] { return conn.execute(ASQL); });
    } catch (const std::exception& e) {
        kvp::RethrowIfAbort(e);
        ReportStatement(ATraceName, QString::fromUtf8(e.what()), true);
        throw Exception(Format(QStringLiteral("%s failed: %s"), {ATraceName, QString::fromUtf8(e.what())}));
    }
    ReportStatement(ATraceName, QStringLiteral("OK."), false);
}

void TkvDSFactory::BeginTransaction() {
    if (m_depth == 0) {
        m_doomed = false;
        SendTransactionStatement(QStringLiteral("BEGIN TRANSACTION"), QStringLiteral("BEGIN TRANSACTION"));
    }
    // Counted only after the server accepted the BEGIN, so a failed one leaves the depth at 0 and
    // needs no rollback.
    ++m_depth;
}

void TkvDSFactory::CommitTransaction() {
    if (m_depth <= 0) throw Exception(QStringLiteral("There is no open transaction to commit."));
    // An inner commit only steps down one level; the work becomes final with the outermost commit.
    if (m_depth >= 2) {
        --m_depth;
        return;
    }
    // Cleared before anything is sent, so the factory can begin a new transaction even when the
    // commit fails. A rollback the caller then issues finds depth 0 and does nothing.
    m_depth = 0;
    // Example: two begins give depth 2, an inner rollback leaves depth 1 and sets m_doomed, and
    // this commit then rolls back the replacement transaction and raises the error.
    if (m_doomed) {
        m_doomed = false;
        SendTransactionStatement(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK"), QStringLiteral("ROLLBACK"));
        throw Exception(InnerRollbackMessage());
    }
    try {
        // The server may have ended the transaction itself after an error; the test on @@TRANCOUNT
        // avoids a second error about a missing transaction.
        SendTransactionStatement(QStringLiteral("IF @@TRANCOUNT > 0 COMMIT"), QStringLiteral("COMMIT"));
    } catch (const std::exception& e) {
        kvp::RethrowIfAbort(e);
        // A commit the server refused leaves nothing half done.
        try {
            // A failure of this rollback is dropped, so that the caller gets the commit's own
            // error from the rethrow below.
            Guarded([&] { return Connection().execute(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK")); });
        } catch (const std::exception&) {
        }
        throw;
    }
}

void TkvDSFactory::RollbackTransaction() {
    if (m_depth <= 0) return; // nothing open: nothing to undo
    --m_depth;
    // A dropped link took the server's transaction with it; the failure that
    // brought us here has been reported already.
    const bool linkLost = m_connection && m_connection->isConnectionLost();
    if (m_depth == 0) {
        m_doomed = false;
        if (!linkLost)
            SendTransactionStatement(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK"),
                                     QStringLiteral("ROLLBACK"));
        return;
    }
    // An earlier inner rollback has already opened the replacement transaction. From depth 3, the
    // first rollback swaps the transaction and the second only lowers the depth to 1.
    if (m_doomed) return;
    // Nothing can be sent over a dead link, but the flag still keeps the outer commit from
    // reporting success.
    if (linkLost) {
        m_doomed = true;
        return;
    }
    // An inner rollback undoes the whole transaction now; what the outer levels
    // still do runs in a fresh transaction that their commit will refuse.
    m_doomed = true;
    // The flag is set before sending, so the outer levels stay refused even if one of these two
    // statements fails.
    SendTransactionStatement(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK"), QStringLiteral("ROLLBACK"));
    SendTransactionStatement(QStringLiteral("BEGIN TRANSACTION"), QStringLiteral("BEGIN TRANSACTION"));
}

// --- scalar queries --------------------------------------------------------------------

void TkvDSFactory::ReadFirstRow(const QString& SQL, const std::function<void(const QVariant*)>& ARead) {
    QVariant first;
    bool hasRow = false;
    // The temporary cursor is destroyed at the end of this assignment, so the connection is
    // released before ARead runs. An error raised by ARead is not traced as a failure of the
    // statement.
    RunReported(SQL, [&] { hasRow = FetchFirstValue(OpenCursor(SQL).get(), first); });
    ARead(hasRow ? &first : nullptr);
}

void TkvDSFactory::ShowErrorMessage(const QString& AMessage) {
    kv::ShowError(AMessage);
}

void TkvDSFactory::RunStatement(const QString& SQL) {
    sqlclient::Connection& conn = Connection();
    RunReported(SQL, [&] { conn.execute(SQL); });
}

// --- schema ------------------------------------------------------------------------------

QString TkvDSFactory::GetKeyFields(const QString& TableName) {
    // The catalogue batch costs far more than the open it serves (every dataset asks for the keys
    // of its base tables): its answers are kept until the link is reopened or the schema changes.
    const QString cacheKey = TableName.toLower();
    if (auto it = m_keyFields.constFind(cacheKey); it != m_keyFields.constEnd()) return *it;
    QString keys;
    try {
        ReadFirstRow(keyFieldsBatch(TableName), [&](const QVariant* v) {
            if (v) keys = TrimRight(VarToStr(*v));
        });
    } catch (const std::exception& e) {
        kvp::RethrowIfAbort(e);
        // To the caller a failed lookup looks the same as a table without a key.
        return QString(); // not kept: the next ask tries again
    }
    // An empty answer is kept too, so a table without a primary key is not looked up each time.
    m_keyFields.insert(cacheKey, keys);
    return keys;
}

void TkvDSFactory::NoteStatement(const QString& ASQL) {
    // With nothing cached there is nothing to forget, which spares the text search.
    if (m_keyFields.isEmpty()) return;
    // Keys change only with a table's definition or name.
    static const QRegularExpression schemaChange(
        QStringLiteral("\\b(?:(?:CREATE|ALTER|DROP)\\s+TABLE|sp_rename)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    // Every statement passes here: the matchers skip through a text where a case-blind search
    // compares every character.
    static const QStringMatcher table(QStringLiteral("TABLE"), Qt::CaseInsensitive);
    static const QStringMatcher rename(QStringLiteral("sp_rename"), Qt::CaseInsensitive);
    // The cheap search comes first and the expression decides. "SELECT * FROM TableA" passes the
    // first test but not the second; "drop table X" passes both. The whole cache goes, because the
    // affected table is not picked out of the text.
    if ((table.indexIn(ASQL) >= 0 || rename.indexIn(ASQL) >= 0) && schemaChange.match(ASQL).hasMatch())
        m_keyFields.clear();
}

void TkvDSFactory::GetTableNames(QStringList& List) {
    // Cleared first, so a failing query does not leave old names in the list.
    List.clear();
    const QString sql = QStringLiteral("SELECT name FROM sysobjects WHERE xtype='U' ORDER BY name");
    sqlclient::Connection& conn = Connection();
    const sqlclient::BatchResult result = Guarded([&] { return conn.execute(sql); });
    ReportStatement(sql, QStringLiteral("OK."), false);
    if (result.resultSets.isEmpty()) return;
    for (const QVector<QVariant>& row : result.resultSets.first().rows)
        List << (row.isEmpty() ? QString() : VarToStr(row.first()));
}

// --- datasets --------------------------------------------------------------------------

void TkvDSFactory::AddDataSet(TkvDS* ADataSet) {
    // The list holds each dataset once and does not own it, so a dataset has to be removed before
    // it is destroyed.
    if (!m_dataSets.contains(ADataSet)) m_dataSets.append(ADataSet);
}

void TkvDSFactory::RemoveDataSet(TkvDS* ADataSet) {
    m_dataSets.removeAll(ADataSet);
}

std::shared_ptr<IkvDSFactory> CreateMSFactory() {
    return std::make_shared<TkvDSFactory>();
}

} // namespace kv
