/*
 * Runs SQL batches over one ODBC connection, either collecting all results at once or handing out
 * a cursor over the first result that has columns. The cursor takes over the batch's statement
 * handle. Connection and open cursor point at each other, and whichever ends first clears the
 * other's pointer. Statements, transactions and catalogue calls pass through ensureOpen(), which
 * refuses a lost or closed connection and finishes a cursor left open. A lost link is remembered
 * until the next successful connect.
 */
#include "platform/odbc/OdbcConnection.h"

#include "platform/odbc/OdbcColumns.h"
#include "platform/odbc/OdbcConnectionString.h"
#include "platform/odbc/OdbcDiagnostics.h"
#include "platform/odbc/OdbcText.h"

#include <algorithm>
#include <sqlext.h>

namespace kvodbc {

namespace {

// One environment for the process, made on first use (ODBC 3 behaviour).
SQLHENV environment() {
    // If allocation throws, the static stays uninitialised and the next call tries again. The ODBC
    // version must be set before a connection handle is allocated from the environment.
    static SQLHENV env = [] {
        SQLHENV h = nullptr;
        if (!succeeded(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            throw sqlclient::SqlError(QStringLiteral("The ODBC driver manager cannot be initialised"));
        SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env;
}

} // namespace

// The first row-returning result of a batch, read on demand.
class OdbcCursor : public sqlclient::Cursor {
public:
    OdbcCursor(OdbcConnection& connection, SQLHSTMT stmt, QVector<sqlclient::ColumnInfo> columns,
               QVector<ColumnBinding> bindings)
        : m_connection(&connection), m_stmt(stmt), m_columns(std::move(columns)),
          m_bindings(std::move(bindings)) {}
    ~OdbcCursor() override {
        try {
            close();
        } catch (...) {
            // A destructor reports nothing; the statement handle is gone either way.
        }
    }

    const QVector<sqlclient::ColumnInfo>& columns() const override { return m_columns; }
    bool atEnd() const override { return m_stmt == nullptr; }

    bool fetch(QVector<QVariant>& row) override {
        if (!m_stmt) return false;
        const SQLRETURN rc = SQLFetch(m_stmt);
        // Reaching the last row also finishes the batch, so this call can raise an error from a
        // statement that follows the SELECT.
        if (rc == SQL_NO_DATA) {
            close();
            return false;
        }
        if (!succeeded(rc)) {
            // The error is built first because its diagnostics live on the handle that release()
            // frees; the loss is noted before release() clears m_connection.
            const sqlclient::SqlError e =
                makeError(SQL_HANDLE_STMT, m_stmt, QStringLiteral("Fetching a row failed"));
            if (e.connectionLost() && m_connection) m_connection->m_lost = true;
            release();
            throw e;
        }
        readRow(m_stmt, m_bindings, row);
        return true;
    }

    // The rest of the batch runs: the remaining results are stepped over.
    void close() override {
        if (!m_stmt) return;
        SQLRETURN rc = SQL_SUCCESS;
        // Errors of later statements surface through SQLMoreResults, so freeing the handle without
        // this loop would hide them.
        while ((rc = SQLMoreResults(m_stmt)) != SQL_NO_DATA) {
            if (!succeeded(rc)) {
                const sqlclient::SqlError e =
                    makeError(SQL_HANDLE_STMT, m_stmt, QStringLiteral("The batch failed"));
                if (e.connectionLost() && m_connection) m_connection->m_lost = true;
                release();
                throw e;
            }
        }
        release();
    }

    // Called by ensureOpen() before it closes the cursor: with the back pointer gone, close()
    // leaves the connection's state alone.
    void detach() { m_connection = nullptr; }
    // The connection is closing: the statement handle goes before its connection's.
    void abandon() {
        if (m_stmt) SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        m_stmt = nullptr;
        m_connection = nullptr;
    }

private:
    // Unlinks both sides, so a cursor that outlives its connection has no stale pointer to follow,
    // and a second close() finds nothing to do.
    void release() {
        if (m_stmt) SQLFreeHandle(SQL_HANDLE_STMT, m_stmt);
        m_stmt = nullptr;
        if (m_connection) m_connection->detachCursor();
        m_connection = nullptr;
    }

    OdbcConnection* m_connection;
    SQLHSTMT m_stmt;
    QVector<sqlclient::ColumnInfo> m_columns;
    QVector<ColumnBinding> m_bindings;
};

OdbcConnection::OdbcConnection() = default;

OdbcConnection::~OdbcConnection() {
    close();
}

// An earlier connection is closed first, so one object can connect repeatedly. The flags change
// only after the driver has accepted the connection; a failed attempt frees the handle and leaves
// the object closed.
void OdbcConnection::connect(const QString& connectionString) {
    close();
    check(SQLAllocHandle(SQL_HANDLE_DBC, environment(), &m_dbc), SQL_HANDLE_ENV, environment(),
          "SQLAllocHandle");
    // The timeout has to be set before connecting. It comes from the last open(); zero or less
    // leaves the driver's default.
    if (m_params.loginTimeoutSeconds > 0)
        SQLSetConnectAttr(m_dbc, SQL_ATTR_LOGIN_TIMEOUT,
                          reinterpret_cast<SQLPOINTER>(SQLULEN(m_params.loginTimeoutSeconds)), 0);
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc = SQLDriverConnectW(m_dbc, nullptr, toSqlWChar(connectionString), SQL_NTS, nullptr, 0,
                                           &outLength, SQL_DRIVER_NOPROMPT);
    if (!succeeded(rc)) {
        // The driver's message only: the connection string may hold a password.
        const sqlclient::SqlError e =
            makeError(SQL_HANDLE_DBC, m_dbc, QStringLiteral("Connecting through ODBC failed"));
        SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = nullptr;
        throw e;
    }
    m_connected = true;
    m_lost = false;
    m_inTransaction = false;
}

void OdbcConnection::open(const sqlclient::ConnectParams& params) {
    m_params = params;
    connect(connectionStringFromParams(params));
}

// The order matters: the cursor's statement goes first, then an open transaction is rolled back,
// because ODBC refuses to disconnect in the middle of one, and the connection handle goes last.
// Repeated calls do nothing more, and m_lost keeps its value.
void OdbcConnection::close() {
    if (m_cursor) {
        m_cursor->abandon();
        m_cursor = nullptr;
    }
    if (!m_dbc) return;
    if (m_connected) {
        if (m_inTransaction) SQLEndTran(SQL_HANDLE_DBC, m_dbc, SQL_ROLLBACK);
        SQLDisconnect(m_dbc);
    }
    SQLFreeHandle(SQL_HANDLE_DBC, m_dbc);
    m_dbc = nullptr;
    m_connected = false;
    m_inTransaction = false;
}

void OdbcConnection::ensureOpen() {
    if (m_lost)
        throw sqlclient::SqlError(QStringLiteral("The connection to the database was lost"), 0, 16, 0, -1,
                                  true);
    if (!isOpen()) throw sqlclient::SqlError(QStringLiteral("The ODBC connection is not open"));
    // A cursor still open when the next statement comes is abandoned: the rest of its
    // batch runs, an error there is dropped (it belongs to nobody now), a lost link stays.
    if (m_cursor) {
        // The pointer is cleared and the cursor detached before close(), so its release() does not
        // call back here. A detached cursor cannot set m_lost either, which is why the catch does.
        // The caller still owns the object and finds it at its end.
        OdbcCursor* cursor = m_cursor;
        m_cursor = nullptr;
        cursor->detach();
        try {
            cursor->close();
        } catch (const sqlclient::SqlError& e) {
            if (e.connectionLost()) {
                m_lost = true;
                throw;
            }
        }
    }
}

void OdbcConnection::detachCursor() {
    m_cursor = nullptr;
}

SQLHSTMT OdbcConnection::newStatement() {
    SQLHSTMT stmt = nullptr;
    if (!succeeded(SQLAllocHandle(SQL_HANDLE_STMT, m_dbc, &stmt)))
        fail(SQL_HANDLE_DBC, m_dbc, "SQLAllocHandle");
    return stmt;
}

void OdbcConnection::freeStatement(SQLHSTMT& stmt) {
    if (stmt) SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    stmt = nullptr;
}

// Collects the diagnostics, notes a lost link, then throws. A statement handle is freed here, so
// callers must not free or use it afterwards; a connection handle is left for close().
void OdbcConnection::fail(SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
    sqlclient::SqlError e =
        makeError(handleType, handle, QStringLiteral("ODBC call %1 failed").arg(QLatin1String(what)));
    if (e.connectionLost()) m_lost = true;
    if (handleType == SQL_HANDLE_STMT) SQLFreeHandle(SQL_HANDLE_STMT, handle);
    throw e;
}

void OdbcConnection::noteInfo(SQLHSTMT stmt, QVector<sqlclient::ServerMessage>* messages) {
    for (const DiagRecord& r : readDiagnostics(SQL_HANDLE_STMT, stmt)) {
        sqlclient::ServerMessage m;
        m.number = r.nativeError;
        m.text = r.message;
        if (messages) messages->append(m);
        if (onMessage) onMessage(m);
    }
}

SQLHSTMT OdbcConnection::run(const QString& batch, QVector<sqlclient::ServerMessage>* messages) {
    ensureOpen();
    SQLHSTMT stmt = newStatement();
    // SQL_NO_DATA is no failure here: ODBC returns it for an UPDATE or DELETE that touched no row.
    const SQLRETURN rc = SQLExecDirectW(stmt, toSqlWChar(batch), SQL_NTS);
    if (rc == SQL_SUCCESS_WITH_INFO)
        noteInfo(stmt, messages);
    else if (rc != SQL_SUCCESS && rc != SQL_NO_DATA)
        fail(SQL_HANDLE_STMT, stmt, "SQLExecDirect");
    return stmt;
}

// Walks the results in order: those with columns are read completely into memory, the others give
// a row count. Each is described anew, since its columns can differ from the last.
sqlclient::BatchResult OdbcConnection::execute(const QString& batch) {
    sqlclient::BatchResult result;
    SQLHSTMT stmt = run(batch, &result.messages);
    for (;;) {
        QVector<ColumnBinding> bindings;
        sqlclient::ResultSet set;
        try {
            set.columns = describeColumns(stmt, bindings);
        } catch (...) {
            freeStatement(stmt);
            throw;
        }
        if (!set.columns.isEmpty()) {
            SQLRETURN rc;
            while ((rc = SQLFetch(stmt)) != SQL_NO_DATA) {
                if (!succeeded(rc)) fail(SQL_HANDLE_STMT, stmt, "SQLFetch");
                QVector<QVariant> row;
                try {
                    readRow(stmt, bindings, row);
                } catch (...) {
                    freeStatement(stmt);
                    throw;
                }
                set.rows.append(std::move(row));
            }
            result.resultSets.append(std::move(set));
        } else {
            // Each count replaces the one before: updates of 3 and then 5 rows leave 5. The
            // driver's -1, for no count available, changes nothing.
            SQLLEN count = -1;
            if (succeeded(SQLRowCount(stmt, &count)) && count >= 0) result.rowsAffected = count;
        }
        const SQLRETURN more = SQLMoreResults(stmt);
        if (more == SQL_NO_DATA) break;
        if (more == SQL_SUCCESS_WITH_INFO)
            noteInfo(stmt, &result.messages);
        else if (more != SQL_SUCCESS)
            fail(SQL_HANDLE_STMT, stmt, "SQLMoreResults");
    }
    freeStatement(stmt);
    return result;
}

// Results without columns are stepped over, so an UPDATE followed by a SELECT gives a cursor on
// the SELECT. Without any such result the whole batch has run and nullptr comes back, which
// callers must test for.
std::unique_ptr<sqlclient::Cursor> OdbcConnection::openCursor(const QString& batch) {
    SQLHSTMT stmt = run(batch, nullptr);
    for (;;) {
        QVector<ColumnBinding> bindings;
        QVector<sqlclient::ColumnInfo> columns;
        try {
            columns = describeColumns(stmt, bindings);
        } catch (...) {
            freeStatement(stmt);
            throw;
        }
        if (!columns.isEmpty()) {
            auto cursor = std::make_unique<OdbcCursor>(*this, stmt, std::move(columns), std::move(bindings));
            // A plain pointer, as the caller owns the cursor; releasing the statement clears it,
            // also from the cursor's destructor.
            m_cursor = cursor.get();
            return cursor;
        }
        const SQLRETURN more = SQLMoreResults(stmt);
        if (more == SQL_NO_DATA) break;
        if (!succeeded(more)) fail(SQL_HANDLE_STMT, stmt, "SQLMoreResults");
    }
    freeStatement(stmt);
    return nullptr;
}

// With autocommit off, ODBC starts the transaction itself at the next statement.
void OdbcConnection::beginTransaction() {
    ensureOpen();
    if (m_inTransaction)
        throw sqlclient::SqlError(QStringLiteral("A transaction is already open on this connection"));
    const SQLRETURN rc = SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT,
                                           reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), SQL_IS_UINTEGER);
    if (!succeeded(rc)) fail(SQL_HANDLE_DBC, m_dbc, "SQLSetConnectAttr");
    m_inTransaction = true;
}

void OdbcConnection::commit() {
    endTransaction(SQL_COMMIT);
}

void OdbcConnection::rollback() {
    endTransaction(SQL_ROLLBACK);
}

void OdbcConnection::endTransaction(SQLSMALLINT completion) {
    ensureOpen();
    if (!m_inTransaction)
        throw sqlclient::SqlError(QStringLiteral("No transaction is open on this connection"));
    // Autocommit comes back only after SQLEndTran has succeeded: turning it on commits an open
    // transaction, so in the reverse order a rollback would keep the changes. On failure, manual
    // commit stays in force.
    if (!succeeded(SQLEndTran(SQL_HANDLE_DBC, m_dbc, completion))) fail(SQL_HANDLE_DBC, m_dbc, "SQLEndTran");
    m_inTransaction = false;
    SQLSetConnectAttr(m_dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON),
                      SQL_IS_UINTEGER);
}

QStringList OdbcConnection::tableNames() {
    ensureOpen();
    SQLHSTMT stmt = newStatement();
    const QString type = QStringLiteral("TABLE");
    if (!succeeded(SQLTablesW(stmt, nullptr, 0, nullptr, 0, nullptr, 0, toSqlWChar(type), SQL_NTS)))
        fail(SQL_HANDLE_STMT, stmt, "SQLTables");
    QStringList names;
    QVector<ColumnBinding> bindings;
    describeColumns(stmt, bindings);
    QVector<QVariant> row;
    while (succeeded(SQLFetch(stmt))) {
        readRow(stmt, bindings, row);
        // The third column of SQLTables is TABLE_NAME. The schema is not kept, so equal names in
        // two schemas appear twice.
        if (row.size() >= 3) names << row[2].toString();
    }
    freeStatement(stmt);
    return names;
}

QStringList OdbcConnection::primaryKeyColumns(const QString& table) {
    ensureOpen();
    SQLHSTMT stmt = newStatement();
    if (!succeeded(SQLPrimaryKeysW(stmt, nullptr, 0, nullptr, 0, toSqlWChar(table), SQL_NTS)))
        fail(SQL_HANDLE_STMT, stmt, "SQLPrimaryKeys");
    QStringList columns;
    QVector<ColumnBinding> bindings;
    describeColumns(stmt, bindings);
    QVector<QVariant> row;
    while (succeeded(SQLFetch(stmt))) {
        readRow(stmt, bindings, row);
        // SQLPrimaryKeys puts COLUMN_NAME fourth and orders its rows by KEY_SEQ, so the key order
        // needs no sorting here.
        if (row.size() >= 4) columns << row[3].toString();
    }
    freeStatement(stmt);
    return columns;
}

QString OdbcConnection::dbmsName() {
    ensureOpen();
    SQLWCHAR buffer[256] = {};
    SQLSMALLINT length = 0;
    if (!succeeded(SQLGetInfoW(m_dbc, SQL_DBMS_NAME, buffer, sizeof(buffer), &length))) return QString();
    // The length is in bytes and can exceed the buffer, hence the division and the cap at 255,
    // which leaves out the terminator.
    return fromSqlWChar(buffer, std::clamp<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 0, 255));
}

} // namespace kvodbc
