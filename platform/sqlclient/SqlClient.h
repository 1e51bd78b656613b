#pragma once
// The client interface of the program's SQL Server connections. Two
// implementations stand behind it: the embedded T-SQL engine over SQLite
// (platform/tsql) and a real SQL Server through FreeTDS db-lib (platform/freetds);
// platform/sqlfactory chooses between them by host name.
//
// Values: a row is a QVector<QVariant>; SQL NULL is QVariant::fromValue(nullptr),
// text is QString, integers qint64/int, bit is bool, float double, money double,
// datetime QDateTime (local, millisecond precision), binary QByteArray.
#include "platform/common/Exception.h"
#include "platform/sqlclient/RowSink.h"
#include <functional>
#include <memory>
#include <QString>
#include <QVariant>
#include <QVector>

namespace sqlclient {

struct ConnectParams {
    QString host;     // server name, or "embedded", or "file:<path>", or ":memory:"
    QString database; // database name ("Didizivuraz", "Didizivuraz_<postfix>")
    QString login;
    QString password;
    int loginTimeoutSeconds = 15;
    QString applicationName = QStringLiteral("Didizivuraz");
};

// One column of a result set, described with SQL Server type names.
struct ColumnInfo {
    QString name;     // column label as the statement names it
    QString typeName; // "char", "varchar", "nvarchar", "int", "smallint", "bit", "datetime", ...
    int size = 0;     // declared length of character/binary types, 0 otherwise
    int precision = 0;
    int scale = 0;
    bool nullable = true;
    QString baseTable; // table and column the value comes from, empty for expressions
    QString baseColumn;
    bool isKey = false; // part of baseTable's primary key
};

struct ServerMessage {
    int number = 0;
    int severity = 0; // 0..10 informational, 11+ errors
    int state = 0;
    int line = 0;
    QString text;
};

// An error the server (or the engine) reported, or a lost connection.
class SqlError : public kvp::Exception {
public:
    SqlError(QString message, int number = 0, int severity = 16, int line = 0, int position = -1,
             bool connectionLost = false)
        : kvp::Exception(std::move(message)), m_number(number), m_severity(severity), m_line(line),
          m_position(position), m_connectionLost(connectionLost) {}
    int number() const { return m_number; }
    int severity() const { return m_severity; }
    int line() const { return m_line; }
    int position() const { return m_position; } // character offset in the batch, -1 when unknown
    bool connectionLost() const { return m_connectionLost; }

private:
    int m_number, m_severity, m_line, m_position;
    bool m_connectionLost;
};

// One fully read result set.
struct ResultSet {
    QVector<ColumnInfo> columns;
    QVector<QVector<QVariant>> rows;
};

// What a batch gave back: its result sets in order, the rows the last
// data-changing statement touched, and the informational messages.
struct BatchResult {
    QVector<ResultSet> resultSets;
    qint64 rowsAffected = -1;
    QVector<ServerMessage> messages;
};

// The first result set of a batch, read row by row on demand. Statements of the
// batch before the first row-returning one have run when the cursor is handed out;
// statements after it run when the cursor is exhausted or closed.
class Cursor {
public:
    virtual ~Cursor() = default;
    virtual const QVector<ColumnInfo>& columns() const = 0;
    // Reads the next row into `row`; false at the end (the cursor is then finished).
    virtual bool fetch(QVector<QVariant>& row) = 0;
    // True when fetchInto hands rows to a sink directly.
    virtual bool fetchesInto() const { return false; }
    // Reads the next row value by value into `sink` (the values fetch would give);
    // false at the end. Only where fetchesInto() says so.
    virtual bool fetchInto(RowSink& sink) { return false; }
    virtual bool atEnd() const = 0;
    // Drops the unread rows and finishes the batch.
    virtual void close() = 0;
};

class Connection {
public:
    virtual ~Connection() = default;

    virtual void open(const ConnectParams& params) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // True once the link to the server was lost; every call then raises SqlError
    // with connectionLost() set.
    virtual bool isConnectionLost() const = 0;

    // Runs a batch to its end and returns all its result sets.
    virtual BatchResult execute(const QString& batch) = 0;
    // Runs a batch and hands out its first result set incrementally
    // (nullptr when the batch returns no rows).
    virtual std::unique_ptr<Cursor> openCursor(const QString& batch) = 0;
    // True when executeWithValues binds values in place of a batch's literals.
    virtual bool bindsLiteralValues() const { return false; }
    // Runs a batch whose literals stand in for `values`, in the order they stand in the text
    // ('' for a text, 0 for a whole number, 0E0 for a float; NULL stays the keyword): the values
    // are bound in their places, never written into the text for the server to read back.
    // Only where bindsLiteralValues() says so; otherwise it raises SqlError.
    virtual BatchResult executeWithValues(const QString& batch, const QVector<QVariant>& values);

    virtual int transactionCount() = 0;     // @@TRANCOUNT
    virtual int sessionId() = 0;            // @@SPID
    virtual QString serverKind() const = 0; // "embedded" or "mssql"
    const ConnectParams& params() const { return m_params; }

    // Informational messages (PRINT, warnings) as they arrive.
    std::function<void(const ServerMessage&)> onMessage;

protected:
    ConnectParams m_params;
};

// True when the host names the embedded engine: "embedded", "file:<path>", ":memory:".
bool isEmbeddedHost(const QString& host);

} // namespace sqlclient
