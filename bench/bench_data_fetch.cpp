// Fetching all 100,000 rows of a work-order table into a dataset through the
// whole data stack (SQL Server factory, composer, dataset, embedded engine)
// against raw SQLite stepping the same rows, reading the columns into the same
// QVariants and keeping them. Prints stack/raw.
#include "bench/BenchWorkOrders.h"
#include "platform/data/DataSet.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kRows = 100000;
const QString kTable = QStringLiteral("kvb_WO");

bench::WorkOrderDatabase& database() {
    static struct Tables : bench::WorkOrderDatabase {
        Tables() { addTable(kTable, kRows); }
    } db;
    return db;
}

int fetchThroughStack() {
    std::unique_ptr<kvdata::DataSet> ds(
        database().factory->CreateDataSet(bench::workOrderSelect(kTable), false, false));
    ds->open();
    ds->fetchAll();
    return ds->recordCount();
}

// The hand-written floor: the stored statement's plain SQLite form.
int fetchRaw() {
    const QByteArray sql = bench::workOrderSelect(kTable).toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(database().handle(), sql.constData(), int(sql.size()), &st, nullptr);
    QVector<QVector<QVariant>> rows;
    QVector<QVariant> row;
    while (bench::stepWorkOrder(st, row))
        rows.append(std::exchange(row, {}));
    sqlite3_finalize(st);
    return int(rows.size());
}

void BM_StackFetchAll100k(benchmark::State& state) {
    for (auto _ : state)
        if (fetchThroughStack() != kRows) state.SkipWithError("row count");
    state.counters["rows/s"] =
        benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StackFetchAll100k)->Unit(benchmark::kMillisecond);

void BM_RawSqliteFetchAll100k(benchmark::State& state) {
    for (auto _ : state)
        if (fetchRaw() != kRows) state.SkipWithError("row count");
    state.counters["rows/s"] =
        benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawSqliteFetchAll100k)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    fetchThroughStack();
    fetchRaw();
    const double stack = bench::bestOf(fetchThroughStack, 5);
    const double raw = bench::bestOf(fetchRaw, 5);
    std::printf("fetch all %d rows: stack %.1f ms, raw SQLite into QVariants %.1f ms, stack/raw = %.2fx "
                "(goal <= 2x)\n",
                kRows, stack / 1e6, raw / 1e6, stack / raw);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
