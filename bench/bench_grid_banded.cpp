// The banded record layout, measured: a work-order list of 100,000 rows in the embedded engine
// shown in bands (a fixed band on the left, a band of two nested bands, a record of two lines),
// against the same rows in the plain table layout. Figures: opening the dataset to the first
// painted page in grid mode (rows fetched as the view scrolls) and, with every row loaded, from
// showing the view to its first painted page; then paging down one page. Paints are the view's
// real paint events. Printed, never asserted.
#include "bench/BenchPaint.h"
#include "bench/BenchWorkOrders.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/grid/RecordView.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <QApplication>
#include <QKeyEvent>

namespace {

constexpr int kRows = 100000;

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

std::shared_ptr<kv::TkvDSFactory> g_factory;

// Part (fixed left): ID, Code | Work: What (Name over two lines beside Qty), When (Due, Done).
void band(kvgrid::RecordView& view) {
    view.setLayout(kvgrid::RecordView::Layout::Banded);
    const char* captions[] = {"Part", "Work", "What", "When"};
    for (const char* c : captions)
        view.addBand()->setCaption(QLatin1String(c));
    view.band(0)->setFixedKind(kvgrid::BandFixedKind::Left);
    view.band(2)->setParentBand(1);
    view.band(3)->setParentBand(1);
    view.band(2)->setColIndex(0);
    view.band(3)->setColIndex(1);
    const struct {
        const char* field;
        kvgrid::BandPosition pos;
    } places[] = {{"woID", {0, 0, 0, 1}},  {"woCode", {0, 0, 1, 1}}, {"woName", {2, 0, 0, 2}},
                  {"woQty", {2, 1, 0, 2}}, {"woDue", {3, 0, 0, 1}},  {"woDone", {3, 0, 1, 1}}};
    for (const auto& p : places)
        view.columnByFieldName(QLatin1String(p.field))->setBandPosition(p.pos);
}

struct Figures {
    double open = 0, page = 0;
};

Figures run(bool banded, bool loaded) {
    Figures f;
    QElapsedTimer t;
    t.start();
    std::unique_ptr<kvdata::DataSet> ds(
        g_factory->CreateDataSet(bench::workOrderSelect(QStringLiteral("kvb_WO")), false, false));
    ds->open();
    if (loaded) ds->fetchAll();
    kvdata::DataSetModel model(ds.get());
    kvgrid::RecordView view;
    view.setGridMode(!loaded);
    view.setModel(&model);
    view.createAllColumns();
    if (banded) band(view);
    bench::PaintCounter paints(view.viewport());
    if (loaded) t.restart(); // loaded: from showing the view
    view.resize(900, 600);
    view.show();
    paints.waitForPaintAfter(0, "first paint");
    f.open = msSince(t);
    view.setFocus();
    t.restart();
    const int before = paints.count();
    QKeyEvent key(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
    QCoreApplication::sendEvent(&view, &key);
    paints.waitForPaintAfter(before, "page down");
    f.page = msSince(t);
    return f;
}

void BM_BandedFirstPaintGridMode(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(run(true, false).open);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    static bench::WorkOrderDatabase db;
    db.addTable(QStringLiteral("kvb_WO"), kRows);
    g_factory = db.factory;
    run(true, false); // warm the engine's caches once
    std::printf("%d work orders, 900x600 view (best of 3):\n", kRows);
    for (bool loaded : {false, true})
        for (bool banded : {false, true}) {
            Figures best{1e9, 1e9};
            for (int i = 0; i < 3; ++i) {
                const Figures f = run(banded, loaded);
                best.open = std::min(best.open, f.open);
                best.page = std::min(best.page, f.page);
            }
            std::printf("  %-6s %-9s %s %7.1f ms, page down %6.1f ms\n", banded ? "banded" : "table",
                        loaded ? "loaded" : "grid mode",
                        loaded ? "show to first paint" : "open to first paint", best.open, best.page);
        }
    std::fflush(stdout);
    benchmark::RegisterBenchmark("BM_BandedFirstPaintGridMode", BM_BandedFirstPaintGridMode)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
