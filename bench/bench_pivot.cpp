// The pivot grid over 100,000 loaded rows: two row fields (50 machines by 8 kinds), one column
// field (the due date by month) and a summed amount. Figure: from binding the open dataset to the
// first real paint of the cell view (aggregation included). Printed, never asserted; the program
// fails when a paint never came.
#include "controls/pivot/kvDBPivotGrid.h"

#include "bench/BenchPaint.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/VectorRowProvider.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

namespace {

// Sets both the number of generated rows and the count printed in main.
constexpr int kRows = 100000;

// The values of each row stand in the order of the column list passed to the provider, so a column
// added or moved has to change in both places.
std::shared_ptr<kvdata::VectorRowProvider> makeRows() {
    using kvdata::makeColumn;
    QVector<kvdata::Row> rows;
    rows.reserve(kRows);
    // The cycles fix the shape of the grid: 50 and 8 are both even, so machine and kind always
    // share parity and only 200 of the 400 pairs occur. Row 28 gives Machine 28, Kind 4, 29
    // January and 1036 % 1000 / 10 = 3.6.
    for (int i = 0; i < kRows; ++i)
        rows.append({i + 1, QStringLiteral("Machine %1").arg(i % 50), QStringLiteral("Kind %1").arg(i % 8),
                     QDateTime(QDate(2026, 1, 1).addDays(i % 365), QTime(0, 0)),
                     double((i * 37) % 1000) / 10});
    return std::make_shared<kvdata::VectorRowProvider>(
        QVector<sqlclient::ColumnInfo>{makeColumn("ID", "int"), makeColumn("Machine", "varchar", 20),
                                       makeColumn("Kind", "varchar", 20), makeColumn("Due", "datetime"),
                                       makeColumn("Amount", "float")},
        std::move(rows));
}

double showPivot(const std::shared_ptr<kvdata::VectorRowProvider>& AProvider) {
    kvdata::DataSet data(QStringLiteral("Costs"));
    data.setProvider(AProvider);
    data.open();
    data.fetchAll();
    kvdata::DataSource source(&data);
    // Started after fetchAll, so loading is left out while building the grid and its fields
    // counts.
    QElapsedTimer t;
    t.start();
    kv::TkvDBPivotGrid pivot;
    pivot.SetDataSource(&source);
    // The FieldByName results below are dereferenced at once, so the fields must exist first.
    pivot.CreateAllFields();
    pivot.BeginUpdate();
    pivot.FieldByName(QStringLiteral("Machine"))->Area = kv::TkvPivotGridField::faRow;
    pivot.FieldByName(QStringLiteral("Kind"))->Area = kv::TkvPivotGridField::faRow;
    pivot.FieldByName(QStringLiteral("Kind"))->AreaIndex = 1;
    pivot.FieldByName(QStringLiteral("Due"))->Area = kv::TkvPivotGridField::faColumn;
    pivot.FieldByName(QStringLiteral("Due"))->GroupInterval = kv::TkvPivotGridField::giDateMonth;
    pivot.FieldByName(QStringLiteral("Amount"))->Area = kv::TkvPivotGridField::faData;
    pivot.EndUpdate();
    // Attached before show(), so the first paint is counted from zero.
    bench::PaintCounter paints(pivot.CellView()->viewport());
    pivot.resize(1000, 700);
    pivot.show();
    paints.waitForPaintAfter(0, "pivot grid first paint");
    return double(t.nsecsElapsed()) / 1e6;
}

// The benchmark's own time spans the whole call, including opening, fetching and destroying the
// grid; the narrower figure showPivot returns is discarded here.
void BM_Pivot100kFirstPaint(benchmark::State& state) {
    const auto rows = makeRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(showPivot(rows));
}
BENCHMARK(BM_Pivot100kFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Qt picks its platform plugin when QApplication is constructed, so this must come first.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    // Runs before the registered benchmarks, so the printed figure is the process's first, cold
    // showing.
    const double firstPaint = showPivot(makeRows());
    std::printf("pivot grid, %d rows by two row fields and one column field: binding to first paint %.1f ms "
                "(goal < 500 ms)\n",
                kRows, firstPaint);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
