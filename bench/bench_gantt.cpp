// The Gantt panel over 10,000 events of 200 machines across a year: from loading the open
// dataset to the first real paint of the scheduler, at the time line's coarsest and finest zoom.
// The baseline is the least a scene of that size costs: a plain QGraphicsScene with one
// rectangle item per event, shown to its first paint. Several samples are printed with their
// median; nothing is asserted (the program fails only when a paint never came).
#include "controls/gantt/kvGanttPanel.h"

#include "bench/BenchPaint.h"
#include "platform/data/DataSet.h"
#include "platform/data/VectorRowProvider.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QGraphicsRectItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QSlider>
#include <vector>

namespace {

constexpr int kEvents = 10000;
constexpr int kMachines = 200;

std::shared_ptr<kvdata::VectorRowProvider> makeRows() {
    using kvdata::makeColumn;
    QVector<kvdata::Row> rows;
    rows.reserve(kEvents);
    const QDateTime start(QDate(2026, 1, 1), QTime(6, 0));
    for (int i = 0; i < kEvents; ++i) {
        const QDateTime from = start.addSecs(qint64(i % 50) * 7 * 86400 + (i % 7) * 3600);
        rows.append({i + 1, QStringLiteral("Order %1").arg(i + 1), i % kMachines,
                     QStringLiteral("Machine %1").arg(i % kMachines), from, from.addSecs(3600 * (4 + i % 40)),
                     i % 13 == 0 ? 1 : 0, i % 5});
    }
    return std::make_shared<kvdata::VectorRowProvider>(
        QVector<sqlclient::ColumnInfo>{makeColumn("ItemID", "int"), makeColumn("ItemCaption", "varchar", 30),
                                       makeColumn("ResourceID", "int"),
                                       makeColumn("ResourceCaption", "varchar", 30),
                                       makeColumn("DateFrom", "datetime"), makeColumn("DateTill", "datetime"),
                                       makeColumn("AllDayEvent", "int"), makeColumn("DMSCount", "int")},
        std::move(rows));
}

double showGantt(const std::shared_ptr<kvdata::VectorRowProvider>& AProvider, int AZoom) {
    kvdata::DataSet data(QStringLiteral("Plan"));
    data.setProvider(AProvider);
    data.open();
    data.fetchAll();
    QElapsedTimer t;
    t.start();
    kv::TkvGanttPanel panel({}, {});
    panel.ZoomBar()->setValue(AZoom);
    panel.LoadEvents(&data);
    bench::PaintCounter paints(panel.Scheduler()->viewport());
    panel.resize(1200, 800);
    panel.show();
    paints.waitForPaintAfter(0, "Gantt panel first paint");
    return double(t.nsecsElapsed()) / 1e6;
}

// The same number of bars in a bare scene: items made, placed and painted once.
double showPlainScene() {
    QElapsedTimer t;
    t.start();
    QGraphicsScene scene;
    for (int i = 0; i < kEvents; ++i)
        scene.addRect((i % 50) * 7 * 32 + (i % 7), (i % kMachines) * 40 + (i / kMachines % 2) * 17,
                      (4 + i % 40) * 32 / 24.0, 15);
    QGraphicsView view(&scene);
    bench::PaintCounter paints(view.viewport());
    view.resize(1200, 800);
    view.show();
    paints.waitForPaintAfter(0, "plain scene first paint");
    return double(t.nsecsElapsed()) / 1e6;
}

double median(std::vector<double> ASamples) {
    std::sort(ASamples.begin(), ASamples.end());
    return ASamples[ASamples.size() / 2];
}

void BM_Gantt10kFirstPaint(benchmark::State& state) {
    const auto rows = makeRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(showGantt(rows, int(state.range(0))));
}
BENCHMARK(BM_Gantt10kFirstPaint)->Arg(4)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PlainScene10kFirstPaint(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(showPlainScene());
}
BENCHMARK(BM_PlainScene10kFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const auto rows = makeRows();
    std::vector<double> months, hours, plain;
    for (int i = 0; i < 5; ++i) {
        months.push_back(showGantt(rows, 4));
        hours.push_back(showGantt(rows, 1));
        plain.push_back(showPlainScene());
    }
    std::printf(
        "Gantt panel, %d events of %d machines, load to first paint (median of 5): month scale %.1f ms, "
        "hour scale %.1f ms (goal < 1000 ms); plain scene of %d rectangles %.1f ms; ratio %.2f\n",
        kEvents, kMachines, median(months), median(hours), kEvents, median(plain),
        median(months) / median(plain));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
