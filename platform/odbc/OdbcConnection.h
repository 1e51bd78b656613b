#pragma once
// A database connection through unixODBC. It is a sqlclient::Connection, so the
// data layer runs statements and cursors on it as on the SQL Server client, and
// adds what ODBC has of its own: connecting with a driver connection string,
// manual-commit transactions and the catalogue calls for tables and keys.
//
// The connection runs in autocommit mode; beginTransaction switches autocommit
// off until commit or rollback ends the transaction with SQLEndTran.
//
// One statement at a time: a cursor handed out by openCursor must be read to
// its end or closed before the next call (drivers such as FreeTDS keep only one
// active result per connection).
#include "platform/sqlclient/SqlClient.h"

#include <QStringList>
#include <sql.h>

namespace kvodbc {

class OdbcCursor;

class OdbcConnection : public sqlclient::Connection {
public:
    OdbcConnection();
    ~OdbcConnection() override;
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // Connects with a driver connection string ("DRIVER=...;..." or "DSN=...;...")
    // and no prompt. Errors carry the driver manager's or driver's message only.
    void connect(const QString& connectionString);
    // The client's parameters as a connection string: host is a DSN name or a
    // whole connection string (when it holds "="); database, login and password
    // are added as DATABASE, UID and PWD.
    void open(const sqlclient::ConnectParams& params) override;
    void close() override;
    bool isOpen() const override { return m_dbc != nullptr && m_connected; }
    bool isConnectionLost() const override { return m_lost; }

    sqlclient::BatchResult execute(const QString& batch) override;
    std::unique_ptr<sqlclient::Cursor> openCursor(const QString& batch) override;

    // 1 inside a transaction begun here, else 0.
    int transactionCount() override { return m_inTransaction ? 1 : 0; }
    int sessionId() override { return 0; }
    QString serverKind() const override { return QStringLiteral("odbc"); }

    // --- transactions (manual commit) ---
    bool inTransaction() const { return m_inTransaction; }
    // Raises when a transaction is already open.
    void beginTransaction();
    // End the transaction; a failing SQLEndTran raises and leaves it open.
    void commit();
    void rollback();

    // --- catalogue ---
    // User tables (type TABLE; system tables and views excluded), as the driver lists them.
    QStringList tableNames();
    // The primary-key columns of a table in key order; empty when it has none.
    QStringList primaryKeyColumns(const QString& table);

    // The driver's DBMS name (SQL_DBMS_NAME), e.g. "SQLite" or "Microsoft SQL Server".
    QString dbmsName();

private:
    friend class OdbcCursor;
    SQLHSTMT newStatement();
    void freeStatement(SQLHSTMT& stmt);
    void ensureOpen();
    // Runs the batch on a fresh statement handle; informational records go to onMessage.
    SQLHSTMT run(const QString& batch, QVector<sqlclient::ServerMessage>* messages);
    void noteInfo(SQLHSTMT stmt, QVector<sqlclient::ServerMessage>* messages);
    void endTransaction(SQLSMALLINT completion);
    [[noreturn]] void fail(SQLSMALLINT handleType, SQLHANDLE handle, const char* what);
    void detachCursor();

    SQLHDBC m_dbc = nullptr;
    bool m_connected = false;
    bool m_lost = false;
    bool m_inTransaction = false;
    OdbcCursor* m_cursor = nullptr;
};

} // namespace kvodbc
