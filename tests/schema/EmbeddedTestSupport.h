#pragma once
// Shared fixture of the tests that need the embedded engine: a fresh in-memory
// database made by createSchema, optionally with the tiny demo plant.
#include "platform/sqlclient/SqlClient.h"
#include "platform/tsql/EmbeddedConnection.h"
#include "schema/DemoPlant.h"
#include "schema/EmbeddedDatabase.h"
#include "schema/Routines.h"
#include <gtest/gtest.h>
#include <memory>
#include <QVariant>

namespace schematest {

inline const QString kAdminPassword = QStringLiteral("Demo-Admin-1");

inline std::unique_ptr<sqlclient::Connection> openMemoryDatabase() {
    sqlclient::ConnectParams params;
    params.host = QStringLiteral(":memory:");
    params.database = QStringLiteral("Didizivuraz");
    auto conn = std::make_unique<tsql::EmbeddedConnection>();
    if (!conn->isOpen()) conn->open(params);
    return conn;
}

inline std::unique_ptr<sqlclient::Connection> createMemoryDatabase() {
    auto conn = openMemoryDatabase();
    schema::createSchema(*conn, kAdminPassword);
    return conn;
}

// The first value of the first row of a T-SQL query; an invalid QVariant when none.
inline QVariant scalar(sqlclient::Connection& conn, const QString& sql) {
    const sqlclient::BatchResult r = conn.execute(sql);
    if (r.resultSets.isEmpty() || r.resultSets.first().rows.isEmpty()) return {};
    return r.resultSets.first().rows.first().value(0);
}

inline QVector<QVector<QVariant>> rows(sqlclient::Connection& conn, const QString& sql) {
    const sqlclient::BatchResult r = conn.execute(sql);
    return r.resultSets.isEmpty() ? QVector<QVector<QVariant>>() : r.resultSets.first().rows;
}

// One database with the tiny plant for every test of a suite (read-only use).
class TinyPlant : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        schema::registerRoutines();
        s_conn = createMemoryDatabase().release();
        s_stats = schema::generateDemoPlant(*s_conn, schema::DemoPlantSize::tiny(), 7);
    }
    static void TearDownTestSuite() {
        delete s_conn;
        s_conn = nullptr;
    }
    static sqlclient::Connection& db() { return *s_conn; }
    static inline sqlclient::Connection* s_conn = nullptr;
    static inline schema::DemoPlantStats s_stats;
};

} // namespace schematest
