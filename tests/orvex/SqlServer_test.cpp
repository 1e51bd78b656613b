// The merge context against a real SQL Server through FreeTDS, only when
// KV_TEST_MSSQL="host;database;login;password" names one. The run changes nothing:
// an empty package folder and the wildcard update number.
#include "orvex/kvOrvexUpdateNo.h"
#include "OrvexTestSupport.h"

using namespace orvextest;

TEST(SqlServerTarget, ConnectsChecksTheVersionAndCommitsAnEmptyUpdate) {
    const QStringList parts = qEnvironmentVariable("KV_TEST_MSSQL").split(u';');
    if (parts.size() < 4) GTEST_SKIP() << "KV_TEST_MSSQL names no server";
    orvex::TkvDatabaseInfo info;
    info.Host = parts[0];
    info.DbName = parts[1];
    info.Login = parts[2];
    info.Password = parts[3];
    QTemporaryDir empty;
    orvex::TkvAxInterface context(info, empty.path(), 0);
    QStringList log;
    context.OnLog = [&](const QString& line) { log << line; };
    EXPECT_TRUE(context.Execute(orvex::kUpdateNoWildcard)) << qPrintable(log.join(u'\n'));
}
