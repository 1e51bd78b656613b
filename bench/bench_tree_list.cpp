// The unbound tree list as the viewer fills it: 100,000 top nodes carrying the
// has-children mark, whose children (ten each) are made only when a node is
// first expanded. Figures: building the nodes, show to the first real paint of
// the view, expanding 100 nodes to the next paint, and memory. Printed, never
// asserted; the program fails when a paint never came.
#include "controls/tree/kvTreeList.h"

#include "bench/BenchMemory.h"
#include "bench/BenchPaint.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>

namespace {

constexpr int kNodes = 100000;

struct Figures {
    double build = 0, firstPaint = 0, expand = 0;
};

Figures fillAndShow() {
    Figures f;
    QElapsedTimer t;
    t.start();
    kv::TkvTreeList tree;
    tree.CreateColumn()->SetCaption(QStringLiteral("Unit"));
    tree.CreateColumn()->SetCaption(QStringLiteral("Code"));
    tree.OnExpanding = [](kv::TkvTreeList*, kv::TkvTreeListNode* node, bool&) {
        for (int i = 0; i < 10; ++i) {
            kv::TkvTreeListNode* child = node->AddChild();
            child->SetValues(0, QStringLiteral("Machine %1").arg(i));
        }
    };
    tree.BeginUpdate();
    for (int i = 0; i < kNodes; ++i) {
        kv::TkvTreeListNode* n = tree.Add();
        n->SetValues(0, QStringLiteral("Unit %1").arg(i));
        n->SetValues(1, i);
        n->SetHasChildren(true);
    }
    tree.EndUpdate();
    f.build = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    bench::PaintCounter paints(tree.viewport());
    tree.resize(900, 600);
    tree.show();
    paints.waitForPaintAfter(0, "tree list first paint");
    f.firstPaint = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    for (int i = 0; i < 100; ++i)
        tree.TopNode(i * 997)->Expand(false);
    paints.paintNow("tree list after expanding");
    f.expand = double(t.nsecsElapsed()) / 1e6;
    return f;
}

void BM_TreeList100kFirstPaint(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(fillAndShow());
}
BENCHMARK(BM_TreeList100kFirstPaint)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    const long before = bench::memoryKb("VmRSS:");
    const Figures f = fillAndShow();
    std::printf("tree list, %d lazily expanded top nodes: building %.1f ms, show to first paint %.1f ms "
                "(goal < 200 ms), expanding 100 nodes %.1f ms, memory +%ld kB, peak %ld kB\n",
                kNodes, f.build, f.firstPaint, f.expand, bench::memoryKb("VmRSS:") - before,
                bench::memoryKb("VmHWM:"));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
