// Filters on a large list, measured: a work-order table of 1,000,000 rows in the embedded
// engine, shown in a grid-mode table view. Figures: a filter of three conditions applied
// (statement recomposed, dataset requeried) and the first page painted; the record count and
// the footer total of the same filtered rows by one query each; the unfiltered first paint for
// comparison. Paints are the grid's real paint events (the program fails when one never came).
// Printed, never asserted.
#include "bench/BenchPaint.h"
#include "bench/BenchWorkOrders.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvToolsImpl.h"
#include "forms/gridtools/kvGridSetup.h"
#include "forms/toolbar/kvRecordCounter.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <QApplication>

namespace {

constexpr int kRows = 1000000;
const QString kTable = QStringLiteral("kvb_WOF");
std::shared_ptr<kv::TkvDSFactory> g_factory;

const QString kFilters[] = {
    QStringLiteral("woQty > 5 AND woDone = 0 AND woName LIKE 'Inspect pump 1%'"),
    QStringLiteral("woQty > 6 AND woDone = 0 AND woName LIKE 'Inspect pump 2%'"),
};

struct Grid {
    std::unique_ptr<kvdata::DataSet> ds{g_factory->CreateDataSet(
        QStringLiteral("SELECT woID, woCode, woName, woQty, woDue, woDone FROM ") + kTable, false, false)};
    kvdata::DataSource source{ds.get()};
    kv::TkvGridDBTableView view;
    bench::PaintCounter paints{view.viewport()};
    Grid() {
        ds->open();
        view.SetDataSource(&source);
        view.CreateAllItems();
        view.resize(900, 600);
        view.show();
        paints.waitForPaintAfter(0, "grid first paint");
    }
    kv::IkvSQL* sql() { return kv::AsDEO(ds.get())->GetSQLObject(); }
    void applyFilter(const QString& AFilter) {
        sql()->SetFilter(AFilter);
        kv::AsDS(ds.get())->Requery(true, true);
        paints.paintNow("grid after the filter");
    }
};

void BM_FilterThreeConditionsToFirstPaint(benchmark::State& state) {
    Grid grid;
    int i = 0;
    for (auto _ : state)
        grid.applyFilter(kFilters[i++ % 2]);
    state.counters["fetched"] = grid.ds->recordCount();
    state.counters["shown"] = grid.view.rowCount();
}

void BM_UnfilteredOpenToFirstPaint(benchmark::State& state) {
    int fetched = 0;
    for (auto _ : state) {
        Grid grid;
        fetched = grid.ds->recordCount();
    }
    state.counters["fetched"] = fetched;
}

void BM_CountFilteredRows(benchmark::State& state) {
    Grid grid;
    grid.applyFilter(kFilters[0]);
    QVariant count;
    for (auto _ : state)
        g_factory->QueryVariant(kv::CountStatement(kv::AsDS(grid.ds.get())->GetFinalSQL()), count);
    state.counters["rows"] = count.toDouble();
}

void BM_FooterSumOfFilteredRows(benchmark::State& state) {
    Grid grid;
    grid.view.GetColumnByFieldName(QStringLiteral("woQty"))->setSummaryKind(kvgrid::SummaryKind::Sum);
    grid.applyFilter(kFilters[0]);
    for (auto _ : state)
        kv::RecalcFooterSummaries(&grid.view, QString(), nullptr);
    state.counters["sum"] = grid.view.summaries().value(0).value.toDouble();
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::WorkOrderDatabase db;
    db.addTable(kTable, kRows);
    g_factory = db.factory;
    kv::SetTools(std::make_shared<kv::TkvToolsImpl>()); // columns resolve their fields through it
    for (auto* b :
         {benchmark::RegisterBenchmark("FilterThreeConditionsToFirstPaint/1M",
                                       BM_FilterThreeConditionsToFirstPaint),
          benchmark::RegisterBenchmark("UnfilteredOpenToFirstPaint/1M", BM_UnfilteredOpenToFirstPaint),
          benchmark::RegisterBenchmark("CountFilteredRows/1M", BM_CountFilteredRows),
          benchmark::RegisterBenchmark("FooterSumOfFilteredRows/1M", BM_FooterSumOfFilteredRows)})
        b->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_factory.reset();
    kv::SetTools(nullptr);
    return 0;
}
