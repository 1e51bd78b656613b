#pragma once
// A SQL Server connection through FreeTDS db-lib. One connection is used by one
// thread at a time; several connections may live in different threads (the main
// thread and the session controller's).
//
// A lost link (see freetds::isLinkLostError, or a dead DBPROCESS) turns every
// later call into SqlError with connectionLost() set, until close().
//
// The server serves one batch at a time: a cursor still open when another batch is
// sent reads the rest of its rows into memory first and keeps handing them out.
#include "platform/freetds/FreeTdsLibrary.h"
#include "platform/sqlclient/SqlClient.h"

namespace sqlclient {

class FreeTdsCursor;
class SpillingCursor;

class FreeTdsConnection : public Connection, private freetds::HandlerSink {
public:
    FreeTdsConnection();
    ~FreeTdsConnection() override;

    void open(const ConnectParams& params) override;
    void close() override;
    bool isOpen() const override;
    bool isConnectionLost() const override;

    BatchResult execute(const QString& batch) override;
    std::unique_ptr<Cursor> openCursor(const QString& batch) override;

    int transactionCount() override;
    int sessionId() override;
    QString serverKind() const override { return QStringLiteral("mssql"); }

private:
    friend class FreeTdsCursor;

    void onLibraryError(int severity, int dbErr, int osErr, const QString& dbText,
                        const QString& osText) override;
    void onServerMessage(int number, int state, int severity, const QString& text, int line) override;

    void ensureUsable();
    void startBatch(const QString& batch);
    // Reads the current result's columns; false when it has none.
    bool readColumns(QVector<ColumnInfo>& columns);
    void readRow(const QVector<ColumnInfo>& columns, QVector<QVariant>& row);
    // Consumes the remaining results of the batch into `out` (rows of later sets included).
    void drainResults(BatchResult* out);
    void noteResultCount(BatchResult* out);
    // Raises the first error the batch produced, or a lost link; otherwise returns.
    void raisePending();
    [[noreturn]] void raiseFailure(const QString& fallback);
    void checkDead();
    void detachCursor();

    DBPROCESS* m_proc = nullptr;
    bool m_lost = false;
    int m_spid = 0;
    QVector<ServerMessage> m_errors;   // severity > 10, or library errors, of the running call
    QVector<ServerMessage> m_messages; // informational messages of the running call
    FreeTdsCursor* m_cursor = nullptr; // the open cursor, if any
    // What openCursor handed out for the open cursor: the connection serves one batch at a time, so
    // this cursor takes in its unread rows before another batch is sent.
    SpillingCursor* m_open = nullptr;
};

} // namespace sqlclient
