#pragma once
// The SQL Server dataset factory: one client connection (the embedded engine or
// a SQL Server through FreeTDS), the datasets that run on it, SQL literals,
// nested transactions, scalar queries and statements.
//
// Transactions nest with one depth counter; only the outermost level talks to
// the server. A rollback at an inner level rolls the whole transaction back at
// once (and opens a fresh one, so that what the caller still does at the outer
// levels stays undoable); the outermost commit then fails with an error instead
// of committing work that was meant to be undone.
#include "data/dataset/kvDSFactoryBase.h"
#include "platform/sqlclient/SqlClient.h"

#include <functional>
#include <memory>
#include <QHash>
#include <QList>

namespace kv {

class TkvDS;
class TkvFactoryCursor;

// The parameters of a connection text: lines name=value (names "Database",
// "Host", "Login" and "Pswd" in any case; each value at most 255 characters).
sqlclient::ConnectParams ParseConnectionString(const QString& AConnectionString);

class TkvDSFactory : public TkvDSFactoryBase {
public:
    TkvDSFactory();
    ~TkvDSFactory() override;

    // --- IkvDBBase
    kvdata::DataSet* CreateDataSet(const QString& SQL, bool Editable, bool ClientSide) override;
    void BeginTransaction() override;
    void CommitTransaction() override;
    void RollbackTransaction() override;
    QString QuoteName(const QString& Name) override;
    QString GetKeyFields(const QString& TableName) override;
    void GetTableNames(QStringList& List) override;
    quint8 GetBackEndKind() override { return 2; }
    QString GetServerName() override { return m_params.host; }
    QString GetDatabaseName() override { return m_params.database; }

    // --- IkvDSFactory
    int GetLoginTimeout() override { return m_loginTimeout; }
    void SetLoginTimeout(int Seconds) override { m_loginTimeout = Seconds; }
    void Connect(const QString& ConnectionString) override;
    bool GetConnected() override;

    // --- IkvDSFactorySys
    void SetSQLMonitor(bool Active) override;
    QString GetLogin() override { return m_params.login; }
    QString GetPassword() override { return m_params.password; }
    void InstallConnectionLostHandler() override;
    std::shared_ptr<IkvDSFactory> Clone() override;
    void Reconnect() override;
    void Disconnect() override;

    // --- for the datasets of this factory
    // The open connection; raises when the factory is not connected.
    sqlclient::Connection& Connection();
    // Opens a cursor on the connection (nullptr when the batch returns no rows);
    // lost links go to the handler.
    std::unique_ptr<sqlclient::Cursor> OpenCursor(const QString& ASQL);
    int TransactionDepth() const { return m_depth; }
    bool ConnectionLostHandlerInstalled() const { return m_handlerInstalled; }
    // Runs a client call; a lost link goes to the connection-lost handler (which
    // raises the silent abort when it posted the notice) before the error passes on.
    template <class F> decltype(auto) Guarded(F&& AFn) {
        try {
            return AFn();
        } catch (const sqlclient::SqlError& e) {
            if (e.connectionLost()) ConnectionLost();
            throw;
        }
    }
    void ConnectionLost();
    // Forgets the kept key fields when a statement about to run changes a table's definition.
    void NoteStatement(const QString& ASQL);
    // Runs a client call for a statement through Guarded and tells the monitors how
    // it went: the error, or success with the time it took.
    void RunReported(const QString& AStatement, const std::function<void()>& ACall);
    // Tells the monitors about a statement.
    void ReportStatement(const QString& AStatement, const QString& AResult, bool AIsError,
                         qint64 AElapsedMs = -1);
    void AddDataSet(TkvDS* ADataSet);
    void RemoveDataSet(TkvDS* ADataSet);

    // Makes the connections of every factory (tests put a fake link in between).
    using TConnectionMaker =
        std::function<std::unique_ptr<sqlclient::Connection>(const sqlclient::ConnectParams&)>;
    static void SetConnectionMaker(TConnectionMaker AMaker);

private:
    void OpenConnection();
    void DropCursors();
    // Datasets still alive when the factory goes are closed and cut off from it.
    void DetachDataSets();
    void SendTransactionStatement(const QString& ASQL, const QString& ATraceName);
    // Reports the statement to the monitors; a lost link goes to the handler.
    void ReadFirstRow(const QString& SQL,
                      const std::function<void(const QVariant* AFirstValue)>& ARead) override;
    void RunStatement(const QString& SQL) override;
    void ShowErrorMessage(const QString& AMessage) override;
    void MonitorEvent(const QString& AStatement, const QString& AResult, bool AIsError, qint64 AElapsedMs);

    QString m_connectionString;
    sqlclient::ConnectParams m_params;
    std::unique_ptr<sqlclient::Connection> m_connection;
    int m_loginTimeout = 15;
    bool m_handlerInstalled = false;
    int m_depth = 0;
    bool m_doomed = false; // an inner rollback undid the transaction of the outer levels
    QList<TkvDS*> m_dataSets;
    QHash<QString, QString> m_keyFields; // lower-case table name -> its key fields, ';'-separated
    QList<TkvFactoryCursor*> m_cursors;  // open cursors on the connection
};

// A new unconnected SQL Server factory (the database service's back-end kind 2).
std::shared_ptr<IkvDSFactory> CreateMSFactory();

} // namespace kv
