// Fetching rows into a dataset: rows per second, and heap bytes held per
// fetched row, against the same rows generated into a plain vector.
#include "platform/data/DataSet.h"
#include "platform/data/VectorRowProvider.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {

// Rows of six values are computed from their index alone, so the dataset and the plain vector are
// filled with equal contents and the difference between them is the cost of the container. Heap
// use is the difference of two allocator readings, the second taken while the rows are still
// alive. A further benchmark opens a result ten times as large without fetching the rest of it.
constexpr qint64 kRows = 100000;

// The order here is the order of the indexes that fill writes to; a column added or moved needs
// the same change there.
QVector<sqlclient::ColumnInfo> columns() {
    using kvdata::makeColumn;
    return {makeColumn("ID", "int", 0, "WorkOrder", true),  makeColumn("Code", "varchar", 20, "WorkOrder"),
            makeColumn("Name", "varchar", 60, "WorkOrder"), makeColumn("Qty", "float", 0, "WorkOrder"),
            makeColumn("Due", "datetime", 0, "WorkOrder"),  makeColumn("Done", "bit", 0, "WorkOrder")};
}

// Assigns by index, so the row must already have six cells. Index 1500 gives ID 1501,
// "WO-0001501", "Inspect pump 523" (1500 - 977), 0.0, 2024-01-02 01:00 and true.
void fill(qint64 i, kvdata::Row& row) {
    static const QDateTime base(QDate(2024, 1, 1), QTime(0, 0));
    row[0] = int(i + 1);
    row[1] = QStringLiteral("WO-%1").arg(i + 1, 7, 10, QLatin1Char('0'));
    row[2] = QStringLiteral("Inspect pump %1").arg(i % 977);
    row[3] = double(i % 100) / 4;
    row[4] = base.addSecs(i * 60);
    row[5] = (i % 3) == 0;
}

size_t heapInUse() {
    return mallinfo2().uordblks;
}

void BM_DataSetFetchAll(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        auto provider = std::make_shared<kvdata::GeneratedRowProvider>(columns(), kRows, fill);
        kvdata::DataSet ds(QStringLiteral("Bench"));
        ds.setProvider(provider);
        // Read after the provider and the dataset are built, so that only what opening and
        // fetching allocate is counted.
        const size_t before = heapInUse();
        ds.open();
        ds.fetchAll();
        // Must stay inside the round, before ds is destroyed and frees its rows. Each round
        // overwrites the value, so the last one is reported.
        bytes = heapInUse() - before;
        benchmark::DoNotOptimize(ds.recordCount());
    }
    // kIsRate divides the total by the measured time: 10 rounds in 0.5 s give 2,000,000 rows/s.
    state.counters["rows/s"] =
        benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["bytes/row"] = double(bytes) / double(kRows);
}

// The same rows generated straight into a vector: the floor for the above.
void BM_PlainVectorOfRows(benchmark::State& state) {
    size_t bytes = 0;
    for (auto _ : state) {
        const size_t before = heapInUse();
        // No space is reserved, so the time includes the vector's growth as rows are appended.
        QVector<kvdata::Row> rows;
        const int width = columns().size();
        for (qint64 i = 0; i < kRows; ++i) {
            kvdata::Row row(width);
            fill(i, row);
            // Moving hands the cells to the vector without a copy; the next round builds a new
            // row.
            rows.append(std::move(row));
        }
        bytes = heapInUse() - before;
        benchmark::DoNotOptimize(rows.size());
    }
    state.counters["rows/s"] =
        benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
    state.counters["bytes/row"] = double(bytes) / double(kRows);
}

// Opening reads one window, however large the result.
void BM_DataSetOpenMillionRows(benchmark::State& state) {
    for (auto _ : state) {
        auto provider = std::make_shared<kvdata::GeneratedRowProvider>(columns(), 1000000, fill);
        kvdata::DataSet ds(QStringLiteral("Bench"));
        ds.setProvider(provider);
        // No fetchAll follows: the time covers building the provider and dataset, opening, and
        // destroying both.
        ds.open();
        benchmark::DoNotOptimize(ds.recordCount());
    }
}

} // namespace

// Benchmarks run in the order they are registered, so the floor is printed before the dataset's
// figures.
BENCHMARK(BM_PlainVectorOfRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetFetchAll)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DataSetOpenMillionRows)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
