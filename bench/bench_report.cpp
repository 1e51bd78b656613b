// A 20,000-row report list (about 450 pages): grouped by machine with totals, "Page n of N".
// Measured: from the command to the first page in the preview (the pass over every row and
// the first page painted), the whole report into a PDF, pages painted per second and the
// memory a prepared page holds. Printed, never asserted; the targets are a first page under
// 0.5 s and the whole PDF under 5 s.
#include "bench/BenchMemory.h"
#include "bench/BenchQtMain.h"
#include "bench/BenchWorkOrderReport.h"
#include "platform/print/PreviewWindow.h"
#include "platform/print/PrintJob.h"
#include "platform/report/Pipeline.h"
#include "platform/report/ReportDocument.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportModel.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

namespace {

constexpr int kRows = 20000;

std::unique_ptr<kvreport::TablePipeline> workOrders() {
    auto p = std::make_unique<kvreport::TablePipeline>(
        QStringLiteral("WO"),
        QStringList{QStringLiteral("woId"), QStringLiteral("woMachine"), QStringLiteral("woText"),
                    QStringLiteral("woDate"), QStringLiteral("woHours")});
    const QDate start(2024, 1, 1);
    for (int n = 0; n < kRows; ++n)
        p->addRow({n + 1, QStringLiteral("Machine %1").arg(n / 500, 3, 10, QLatin1Char('0')),
                   QStringLiteral("Replace the bearing of pump %1 on line %2").arg(n % 97).arg(n % 7),
                   start.addDays(n / 40), (n % 50) * 0.25});
    return p;
}

std::unique_ptr<kvreport::Report> listLayout() {
    auto r = std::make_unique<kvreport::Report>();
    bench::layWorkOrderList(*r);
    return r;
}

struct Fixture {
    std::unique_ptr<kvreport::TablePipeline> rows = workOrders();
    std::unique_ptr<kvreport::Report> layout = listLayout();
    kvreport::PreparedReport prepare() {
        kvreport::ReportEngine engine(*layout, QStringLiteral("Work orders"));
        engine.addPipeline(rows.get());
        return engine.run();
    }
};

// Pages painted at printer resolution (300 dpi) per second, and the memory of the prepared pages
// (first, while the process has freed nothing that the pages could reuse).
void BM_ReportPaintPages(benchmark::State& state) {
    Fixture f;
    const long before = bench::memoryKb("VmRSS:");
    kvreport::ReportDocument doc(f.prepare());
    const long after = bench::memoryKb("VmRSS:");
    QImage page(2480, 3508, QImage::Format_RGB32);
    int index = 0;
    for (auto _ : state) {
        page.fill(Qt::white);
        QPainter painter(&page);
        kvprint::paintPageScaled(doc, painter, index++ % doc.pageCount(), 300);
    }
    state.counters["pages/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["kB/page"] = double(after - before) / doc.pageCount();
}
BENCHMARK(BM_ReportPaintPages)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ReportFirstPreviewPage(benchmark::State& state) {
    Fixture f;
    int pages = 0;
    for (auto _ : state) {
        kvreport::ReportDocument doc([&] { return f.prepare(); });
        doc.layoutPages();
        kvprint::PreviewWindow window(&doc);
        window.show();
        benchmark::DoNotOptimize(window.grab());
        pages = doc.pageCount();
        window.close();
    }
    state.counters["rows"] = kRows;
    state.counters["pages"] = pages;
}
BENCHMARK(BM_ReportFirstPreviewPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_ReportWholePdf(benchmark::State& state) {
    Fixture f;
    kvreport::ReportDocument doc(f.prepare());
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("report.pdf"));
    for (auto _ : state)
        benchmark::DoNotOptimize(kvprint::writePdf(doc, path));
    state.counters["pages"] = doc.pageCount();
    state.counters["MB"] = double(QFileInfo(path).size()) / 1e6;
}
BENCHMARK(BM_ReportWholePdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv);
}
