#pragma once
// Sends statements for a SQL resolver. The owner decides the connection and
// wraps the calls in its transactions.
#include "platform/data/Value.h"
#include "platform/sqlclient/SqlClient.h"

#include <QString>

namespace kvdata {

class StatementExecutor {
public:
    virtual ~StatementExecutor() = default;
    // Runs a data-changing statement; raises on failure.
    virtual void execute(const QString& sql) = 0;
    // Runs a query and returns its rows.
    virtual QVector<Row> select(const QString& sql) = 0;
    // True when the two below bind `values` in place of the stand-in literals of `sql` (in
    // their order), rather than have them written into the text.
    virtual bool bindsValues() const { return false; }
    virtual void execute(const QString& sql, const QVector<QVariant>& values);
    virtual QVector<Row> select(const QString& sql, const QVector<QVariant>& values);
};

// Sends them straight to a client connection.
class ConnectionExecutor : public StatementExecutor {
public:
    explicit ConnectionExecutor(sqlclient::Connection& connection) : m_connection(connection) {}
    void execute(const QString& sql) override { m_connection.execute(sql); }
    QVector<Row> select(const QString& sql) override {
        sqlclient::BatchResult result = m_connection.execute(sql);
        return result.resultSets.isEmpty() ? QVector<Row>() : result.resultSets.first().rows;
    }
    bool bindsValues() const override { return m_connection.bindsLiteralValues(); }
    void execute(const QString& sql, const QVector<QVariant>& values) override {
        m_connection.executeWithValues(sql, values);
    }
    QVector<Row> select(const QString& sql, const QVector<QVariant>& values) override {
        sqlclient::BatchResult result = m_connection.executeWithValues(sql, values);
        return result.resultSets.isEmpty() ? QVector<Row>() : result.resultSets.first().rows;
    }

private:
    sqlclient::Connection& m_connection;
};

} // namespace kvdata
