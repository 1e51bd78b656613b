#pragma once
// A SQL Server factory on a fresh embedded database with a table of parts, for
// the tests of the SQL Server dataset.
#include "data/mssql/kvMS_DEO.h"
#include "data/mssql/kvMS_DSFactory.h"
#include "data/mssql/kvMS_DSImpl.h"
#include "data/sql/kvSQL.h"
#include "tests/data/db_TestSupport.h"

#include <gtest/gtest.h>

namespace kvtest {

class MSDataSetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        services = std::make_unique<ServiceScope>();
        f = std::make_shared<kv::TkvDSFactory>();
        f->Connect(EmbeddedConnectionString());
        exec("CREATE TABLE kvt_Part (prtID varchar(32) NOT NULL PRIMARY KEY, prtName varchar(40) NULL,"
             " prtQty int NULL)");
    }
    void exec(const QString& sql) { ASSERT_TRUE(f->ExecSQL(sql, false, true)) << sql.toStdString(); }
    // Parts P00001 .. Pn with quantity i.
    void fill(int n) {
        f->BeginTransaction();
        for (int i = 1; i <= n; ++i)
            exec(QStringLiteral("INSERT INTO kvt_Part (prtID, prtName, prtQty) VALUES ('P%1', 'Part %1', %2)")
                     .arg(i, 5, 10, QLatin1Char('0'))
                     .arg(i));
        f->CommitTransaction();
    }
    std::unique_ptr<kv::TkvDS> make(const QString& sql, bool editable = true, bool clientSide = false) {
        return std::unique_ptr<kv::TkvDS>(
            static_cast<kv::TkvDS*>(f->CreateDataSet(sql, editable, clientSide)));
    }

    std::unique_ptr<ServiceScope> services;
    std::shared_ptr<kv::TkvDSFactory> f;
};

} // namespace kvtest
