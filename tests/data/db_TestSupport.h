#pragma once
// Shared pieces of the database service, factory and dataset tests: connection
// texts for the embedded engine, a link that can be made to drop, and a scripted
// answerer of the prompts a test provokes.
#include "core/services/kvPrompter.h"
#include "platform/sqlclient/SqlClient.h"

#include <memory>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace kvtest {

// "Host=:memory:..." lines of a connection text (a private in-memory database
// unless a shared name is given).
QString EmbeddedConnectionString(const QString& AHost = QStringLiteral(":memory:"),
                                 const QString& ADatabase = QStringLiteral("Didizivuraz"));

// The SQL Server of KV_TEST_MSSQL ("host;database;login;password"); empty when unset.
QString MssqlConnectionString();

// A client connection that forwards to a real one and can be told that its link
// dropped: every later call then raises the client's lost-connection error.
class DroppingConnection : public sqlclient::Connection {
public:
    explicit DroppingConnection(std::unique_ptr<sqlclient::Connection> AInner) : m_inner(std::move(AInner)) {}
    void open(const sqlclient::ConnectParams& p) override {
        m_params = p;
        m_dropped = false;
        m_inner->open(p);
    }
    void close() override { m_inner->close(); }
    bool isOpen() const override { return m_inner->isOpen(); }
    bool isConnectionLost() const override { return m_dropped; }
    sqlclient::BatchResult execute(const QString& batch) override {
        check();
        executed << batch;
        return m_inner->execute(batch);
    }
    std::unique_ptr<sqlclient::Cursor> openCursor(const QString& batch) override {
        check();
        executed << batch;
        return m_inner->openCursor(batch);
    }
    int transactionCount() override {
        check();
        return m_inner->transactionCount();
    }
    int sessionId() override { return m_inner->sessionId(); }
    QString serverKind() const override { return m_inner->serverKind(); }

    void drop() { m_dropped = true; }
    QStringList executed; // every batch sent, in order

private:
    void check() {
        if (m_dropped)
            throw sqlclient::SqlError(QStringLiteral("Write to the server failed"), 20006, 9, 0, -1, true);
    }
    std::unique_ptr<sqlclient::Connection> m_inner;
    bool m_dropped = false;
};

// Installs a connection maker that wraps every new connection in a
// DroppingConnection (the latest one is `last`); removes it again at the end.
class DroppingConnections {
public:
    DroppingConnections();
    ~DroppingConnections();
    DroppingConnection* last = nullptr;
};

// Answers every prompt asked while it lives and keeps the texts: with the next of `answers`,
// and once they are used up with Cancel, as a user who closes the box.
class ScriptedAnswerer {
public:
    ScriptedAnswerer();
    QStringList texts;
    QList<int> answers;

private:
    kv::TkvPrompterScope m_scope;
};

// Installs the database service (the real one) and small application and tools
// services (macro names of a text, no collation wrapper) for the lifetime of the
// scope; clears every service at the end.
class ServiceScope {
public:
    ServiceScope();
    ~ServiceScope();
    QTemporaryDir appDir; // the application folder (the SQL trace files go there)
};

} // namespace kvtest
