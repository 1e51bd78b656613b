#pragma once
// The dataset factory of the named connections of types "1", "12", "13" and
// "14" (Access-like, SQL Server, Oracle, month-first dates): one ODBC
// connection, the datasets that run on it, SQL literals of its dialect,
// transactions with a counter, scalar queries and statements.
//
// It answers the same interfaces as the SQL Server factory and shares its
// base (literals, scalar queries, ExecSQL); what differs is the dialect (set
// from the connection type), the connection's own transactions (a counter
// that joins a transaction already open on the connection), the catalogue
// calls of ODBC, and the operations that do nothing here (trace monitor,
// login timeout, lost-connection handler).
//
// The connection text is an ODBC connection string; one in the OLE DB form
// the program's connection rows were written in is translated to the driver
// that serves it here (kvodbc::odbcConnectionString).
#include "data/dataset/kvDSFactoryBase.h"
#include "platform/odbc/OdbcConnection.h"

#include <functional>
#include <memory>
#include <QHash>
#include <QList>

namespace kv::ado {

class TkvDS;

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
    quint8 GetBackEndKind() override { return 1; }
    QString GetServerName() override { return QString(); }
    QString GetDatabaseName() override { return QString(); }

    // --- IkvDSFactory
    int GetLoginTimeout() override { return -1; }
    void SetLoginTimeout(int Seconds) override {}
    void Connect(const QString& ConnectionString) override;
    bool GetConnected() override { return m_connection.isOpen(); }

    // --- IkvDSFactorySys
    void SetSQLMonitor(bool Active) override {}
    QString GetLogin() override { return QString(); }
    QString GetPassword() override { return QString(); }
    void InstallConnectionLostHandler() override {}
    std::shared_ptr<IkvDSFactory> Clone() override;
    void Reconnect() override;
    void Disconnect() override;

    // --- for the datasets of this factory
    // The connection of a connected factory; before a successful Connect it
    // raises the dataset cast error, as the missing shared dataset would.
    kvodbc::OdbcConnection& Connection();
    int TransactionCounter() const { return m_counter; }
    // A table's primary-key columns, asked once per table and connect.
    QStringList PrimaryKey(const QString& TableName);
    void AddDataSet(TkvDS* ADataSet);
    void RemoveDataSet(TkvDS* ADataSet);

    // How scalar queries and ExecSQL show an error (the error message box);
    // replaceable so that tests can watch it.
    static std::function<void(const QString& AMessage)> ShowError;

private:
    void ReadFirstRow(const QString& SQL,
                      const std::function<void(const QVariant* AFirstValue)>& ARead) override;
    void RunStatement(const QString& SQL) override;
    void ShowErrorMessage(const QString& AMessage) override;
    // Drivers without a date type give a date-time as ISO text.
    QDateTime ToDateTime(const QVariant& AValue) override;

    QString m_connectionString;
    kvodbc::OdbcConnection m_connection;
    bool m_hasSharedDataSet = false;
    int m_counter = 0;
    bool m_doomed = false; // an inner rollback undid the transaction of the outer levels
    QList<TkvDS*> m_dataSets;
    QHash<QString, QStringList> m_primaryKeys;
};

// A new unconnected ADO factory (the database service's back-end kind 1).
std::shared_ptr<IkvDSFactory> CreateADOFactory();

} // namespace kv::ado
