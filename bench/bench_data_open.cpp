// Opening a 100,000-row statement to its first 65 rows: through the whole data stack
// (SQL Server factory, composer, dataset, embedded engine) against raw SQLite stepping
// the same 65 rows of the same table. Compare the times as ratios within one run.
#include "data/kvMS_DSFactory.h"
#include "platform/data/DataSet.h"
#include "platform/tsql/EmbeddedConnection.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <QTemporaryDir>
#include <sqlite3.h>

namespace {

constexpr int kRows = 100000;
constexpr int kFirstRows = 65;
const QString kSelect = QStringLiteral("SELECT rowID, rowName, rowQty FROM kvb_Row ORDER BY rowID");

struct Fixture {
    Fixture() {
        factory = std::make_shared<kv::TkvDSFactory>();
        factory->Connect(QStringLiteral("Database=Bench\r\nHost=file:%1\r\nLogin=sa\r\nPswd=x")
                             .arg(dir.filePath(QStringLiteral("bench.sqlite"))));
        factory->ExecSQL(
            QStringLiteral("CREATE TABLE kvb_Row (rowID int NOT NULL PRIMARY KEY, rowName varchar(40) NULL,"
                           " rowQty float NULL)"),
            false, true);
        auto& conn = dynamic_cast<tsql::EmbeddedConnection&>(factory->Connection());
        conn.executeNative(
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                           "INSERT INTO kvb_Row SELECT x, 'Row ' || x, x * 0.5 FROM c")
                .arg(kRows));
    }
    QTemporaryDir dir;
    std::shared_ptr<kv::TkvDSFactory> factory;
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void readFirstRows(kvdata::DataSet& ds, benchmark::State& state) {
    double sum = 0;
    int n = 0;
    for (ds.first(); !ds.eof() && n < kFirstRows; ds.next(), ++n)
        sum += ds.field(2)->asFloat() + ds.field(1)->asString().size();
    if (n != kFirstRows) state.SkipWithError("too few rows");
    benchmark::DoNotOptimize(sum);
}

void BM_StackOpenFirstRows(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        std::unique_ptr<kvdata::DataSet> ds(f.factory->CreateDataSet(kSelect, false, false));
        ds->setFetchWindow(kFirstRows);
        ds->open();
        readFirstRows(*ds, state);
    }
}
BENCHMARK(BM_StackOpenFirstRows)->Unit(benchmark::kMicrosecond);

void BM_StackOpenIncremental(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        std::unique_ptr<kvdata::DataSet> ds(
            f.factory->CreateDataSet(QStringLiteral("/*INCLOAD*/") + kSelect, false, false));
        ds->open();
        readFirstRows(*ds, state);
    }
}
BENCHMARK(BM_StackOpenIncremental)->Unit(benchmark::kMicrosecond);

void BM_RawSqliteFirstRows(benchmark::State& state) {
    Fixture& f = fixture();
    sqlite3* db = dynamic_cast<tsql::EmbeddedConnection&>(f.factory->Connection()).handle();
    const QByteArray sql = kSelect.toUtf8();
    for (auto _ : state) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &st, nullptr);
        double sum = 0;
        int n = 0;
        while (n < kFirstRows && sqlite3_step(st) == SQLITE_ROW) {
            sum += sqlite3_column_double(st, 2) + sqlite3_column_bytes(st, 1) + sqlite3_column_int(st, 0) * 0;
            ++n;
        }
        sqlite3_finalize(st);
        if (n != kFirstRows) state.SkipWithError("too few rows");
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_RawSqliteFirstRows)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
