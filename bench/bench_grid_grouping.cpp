// Grouping in the record view, measured: a work-order list of 1,000,000 rows in the embedded
// engine, loaded in full, then grouped by one column. Figures: grouping to the first painted
// page (reading the column's values, the stable sort by them, finding the groups, painting),
// opening a group to its painted page, and closing it again; for a column of many small groups
// (977 names) and of a few large ones (a Boolean: two groups of 333,333 and 666,667 rows).
// Paints are the view's real paint events. Printed, never asserted.
#include "bench/BenchPaint.h"
#include "bench/BenchWorkOrders.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/grid/RecordView.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <QApplication>

namespace {

constexpr int kRows = 1000000;

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

std::shared_ptr<kv::TkvDSFactory> g_factory;

struct LoadedView {
    std::unique_ptr<kvdata::DataSet> ds;
    std::unique_ptr<kvdata::DataSetModel> model;
    std::unique_ptr<kvgrid::RecordView> view;
    std::unique_ptr<bench::PaintCounter> paints;
    LoadedView() {
        ds.reset(g_factory->CreateDataSet(bench::workOrderSelect(QStringLiteral("kvb_WO")), false, false));
        ds->open();
        ds->fetchAll();
        model = std::make_unique<kvdata::DataSetModel>(ds.get());
        view = std::make_unique<kvgrid::RecordView>();
        view->setGridMode(false);
        view->setModel(model.get());
        view->createAllColumns();
        paints = std::make_unique<bench::PaintCounter>(view->viewport());
        view->resize(900, 600);
        view->show();
        paints->waitForPaintAfter(0, "loaded view first paint");
    }
    void paint(const char* what) {
        const int before = paints->count();
        view->viewport()->update();
        paints->waitForPaintAfter(before, what);
    }
};

void report(const char* field) {
    LoadedView v;
    kvgrid::GridColumn* column = v.view->columnByFieldName(QString::fromLatin1(field));
    QElapsedTimer t;
    t.start();
    v.view->setGroupIndex(column, 0);
    v.paint("grouped first page");
    const double grouped = msSince(t);
    const int groups = v.view->groupCount();
    // The largest group opens and closes.
    int largest = 0;
    for (int g = 0; g < groups; ++g)
        if (v.view->groupLastRow(g) - v.view->groupFirstRow(g) >
            v.view->groupLastRow(largest) - v.view->groupFirstRow(largest))
            largest = g;
    t.restart();
    v.view->setGroupExpanded(largest, true);
    v.paint("group opened");
    const double opened = msSince(t);
    t.restart();
    v.view->setGroupExpanded(largest, false);
    v.paint("group closed");
    const double closed = msSince(t);
    std::printf("grouped by %-6s %8d rows, %4d groups: grouping to first painted page %7.1f ms, opening a "
                "group of %6d rows %6.1f ms, closing it %6.1f ms\n",
                field, v.view->rowCount(), groups, grouped,
                v.view->groupLastRow(largest) - v.view->groupFirstRow(largest) + 1, opened, closed);
    std::fflush(stdout);
}

void BM_OpenAGroupOfTheNameGrouping(benchmark::State& state) {
    static LoadedView v;
    static bool grouped = false;
    if (!grouped) {
        v.view->setGroupIndex(v.view->columnByFieldName(QStringLiteral("woName")), 0);
        grouped = true;
    }
    for (auto _ : state) {
        v.view->setGroupExpanded(7, true);
        v.paint("group opened");
        v.view->setGroupExpanded(7, false);
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    static bench::WorkOrderDatabase db;
    db.addTable(QStringLiteral("kvb_WO"), kRows);
    g_factory = db.factory;
    std::printf("A loaded list of %d work orders grouped by one column:\n", kRows);
    report("woName");
    report("woDone");
    benchmark::RegisterBenchmark("BM_OpenAGroupOfTheNameGrouping", BM_OpenAGroupOfTheNameGrouping)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
