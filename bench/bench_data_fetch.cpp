// Fetching all rows of a 100,000-row and a 1,000,000-row work-order table into a
// dataset through the whole data stack (SQL Server factory, composer, dataset,
// embedded engine) against raw SQLite stepping the same rows and copying their
// values into one buffer (the least a client keeping the rows must do). Prints
// stack/raw per size, the median of alternating pairs.
#include "bench/BenchWorkOrders.h"
#include "platform/data/DataSet.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <QHash>

namespace {

constexpr int kSizes[] = {100000, 1000000};

QString tableFor(int rows) {
    return QStringLiteral("kvb_WO%1").arg(rows);
}

bench::WorkOrderDatabase& database() {
    static struct Tables : bench::WorkOrderDatabase {
        Tables() {
            for (int rows : kSizes)
                addTable(tableFor(rows), rows);
        }
    } db;
    return db;
}

int fetchThroughStack(int rows) {
    std::unique_ptr<kvdata::DataSet> ds(
        database().factory->CreateDataSet(bench::workOrderSelect(tableFor(rows)), false, false));
    ds->open();
    ds->fetchAll();
    return ds->recordCount();
}

// The hand-written floor: the stored statement's plain SQLite form, prepared once.
int fetchRaw(int rows) {
    static QHash<int, sqlite3_stmt*> kept;
    sqlite3_stmt*& st = kept[rows];
    if (!st) {
        const QByteArray sql = bench::workOrderSelect(tableFor(rows)).toUtf8();
        sqlite3_prepare_v3(database().handle(), sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &st, nullptr);
    }
    QByteArray buffer;
    int n = 0;
    while (bench::copyWorkOrder(st, buffer))
        ++n;
    sqlite3_reset(st);
    benchmark::DoNotOptimize(buffer.data());
    return n;
}

void BM_StackFetchAll(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state)
        if (fetchThroughStack(rows) != rows) state.SkipWithError("row count");
    state.counters["rows/s"] =
        benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StackFetchAll)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond);

void BM_RawSqliteFetchAll(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state)
        if (fetchRaw(rows) != rows) state.SkipWithError("row count");
    state.counters["rows/s"] =
        benchmark::Counter(double(rows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawSqliteFetchAll)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int rows : kSizes) {
        fetchThroughStack(rows);
        fetchRaw(rows);
        const auto [stack, raw] =
            bench::medianOfPairs([rows] { fetchThroughStack(rows); }, [rows] { fetchRaw(rows); }, 5);
        std::printf("fetch all %d rows: stack %.1f ms, raw SQLite into one buffer %.1f ms, stack/raw = %.2fx "
                    "(goal <= %.1fx: %s)\n",
                    rows, stack / 1e6, raw / 1e6, stack / raw, bench::kStackGoal,
                    bench::verdict(stack / raw, bench::kStackGoal));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
