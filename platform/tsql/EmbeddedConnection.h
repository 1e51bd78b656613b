#pragma once
// The embedded engine as a client connection: T-SQL batches run on a SQLite
// database file (or an in-memory database for tests).
//
// Hosts: "embedded"      <data folder>/Veltrano/Didizivuraz/<database>.sqlite
//        "file:<path>"   that file
//        ":memory:"      a private in-memory database
//        ":memory:<name>" an in-memory database shared by the connections of this process
//                         that name it (no WAL there: a writer's open transaction makes
//                         the others' reads wait, up to the busy timeout)
#include "platform/sqlclient/SqlClient.h"
#include <memory>

struct sqlite3;

namespace tsql {

class EngineSession;

class EmbeddedConnection : public sqlclient::Connection {
public:
    EmbeddedConnection();
    ~EmbeddedConnection() override;

    void open(const sqlclient::ConnectParams& params) override;
    void close() override;
    bool isOpen() const override { return m_db != nullptr; }
    bool isConnectionLost() const override { return m_lost; }

    sqlclient::BatchResult execute(const QString& batch) override;
    bool bindsLiteralValues() const override { return true; }
    sqlclient::BatchResult executeWithValues(const QString& batch, const QVector<QVariant>& values) override;
    std::unique_ptr<sqlclient::Cursor> openCursor(const QString& batch) override;

    int transactionCount() override;
    int sessionId() override { return m_spid; }
    QString serverKind() const override { return QStringLiteral("embedded"); }

    // For the schema: the SQLite handle and raw SQLite SQL (triggers, bulk loads).
    sqlite3* handle() const { return m_db; }
    void executeNative(const QString& sqliteSql);

    // Where "embedded" keeps a database.
    static QString databaseFile(const QString& database);

private:
    sqlite3* requireOpen() const;
    sqlclient::SqlError lostError() const;
    template <class F> auto watched(F&& call);

    sqlite3* m_db = nullptr;
    bool m_onFile = false; // a database file (not memory): settings and statistics upkeep apply
    bool m_lost = false;   // the file was found damaged or gone
    QString m_path;
    std::unique_ptr<EngineSession> m_session;
    int m_spid;
};

} // namespace tsql
