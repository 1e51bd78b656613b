#pragma once
// The ADO back end's tests: a fresh SQLite file reached through the SQLite ODBC
// driver (by its library path, so no odbcinst.ini entry is needed), a factory
// connected to it, and catchers for the messages the factory and datasets show.
#include "common/kvNullServices.h"
#include "core/services/kvToolsImpl.h"
#include "data/ado/kvADO_DSFactory.h"
#include "data/ado/kvADO_DSImpl.h"

#include <gtest/gtest.h>
#include <QTemporaryDir>

namespace kvtest::ado {

inline QString SqliteOdbcConnectionString(const QString& AFile) {
    return QStringLiteral("DRIVER=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so;Database=%1").arg(AFile);
}

// Keeps every message the factory and its datasets would show in a box.
class ShownMessages {
public:
    ShownMessages() {
        m_factory = kv::ado::TkvDSFactory::ShowError;
        m_deo = kv::ado::TkvDEO::ShowMessage;
        kv::ado::TkvDSFactory::ShowError = [this](const QString& m) { texts << m; };
        kv::ado::TkvDEO::ShowMessage = [this](const QString& m, bool warning) {
            texts << m;
            if (warning) ++warnings;
        };
    }
    ~ShownMessages() {
        kv::ado::TkvDSFactory::ShowError = m_factory;
        kv::ado::TkvDEO::ShowMessage = m_deo;
    }
    QStringList texts;
    int warnings = 0;

private:
    std::function<void(const QString&)> m_factory;
    std::function<void(const QString&, bool)> m_deo;
};

// The database service's answers that the record operations ask for.
class FakeDB : public NullIkvDB {
public:
    bool CanDelete(kvdata::DataSet*, bool) override { return true; }
    bool IsDataSetEmpty(kvdata::DataSet* ds) override { return !ds || ds->isEmpty(); }
};

class AdoFixture : public ::testing::Test {
protected:
    void SetUp() override {
        kv::SetTools(std::make_shared<kv::TkvToolsImpl>()); // the composer reads macro names through it
        factory = std::make_shared<kv::ado::TkvDSFactory>();
        factory->Connect(ConnectionString());
        Exec("CREATE TABLE Item (ID varchar(32) NOT NULL PRIMARY KEY, Name varchar(50), Qty integer, "
             "Made datetime)");
        Exec("INSERT INTO Item VALUES ('A', 'Pump', 1, '2020-01-31 13:05:07.000')");
        Exec("INSERT INTO Item VALUES ('B', 'Valve', 2, NULL)");
        Exec("INSERT INTO Item VALUES ('C', 'Motor', 3, NULL)");
    }
    void TearDown() override {
        kv::SetTools(nullptr);
        kv::SetDB(nullptr);
    }
    QString ConnectionString() const { return SqliteOdbcConnectionString(dir.filePath("ado.db")); }
    void Exec(const QString& sql) { factory->Connection().execute(sql); }
    int Count(const QString& where = QString()) {
        return factory->QueryInteger("SELECT COUNT(*) FROM Item" +
                                     (where.isEmpty() ? QString() : " WHERE " + where));
    }
    // A dataset of the factory, owned by the test.
    std::unique_ptr<kv::ado::TkvDS> Make(const QString& sql, bool editable = true) {
        return std::unique_ptr<kv::ado::TkvDS>(
            static_cast<kv::ado::TkvDS*>(factory->CreateDataSet(sql, editable, true)));
    }

    QTemporaryDir dir;
    ShownMessages shown;
    std::shared_ptr<kv::ado::TkvDSFactory> factory;
};

} // namespace kvtest::ado
