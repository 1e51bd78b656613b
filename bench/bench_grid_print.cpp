// Printing a 20,000-row grid: the record view over rows made in memory (8 columns of numbers,
// codes, texts and dates), its report link laid out and the first page painted into a preview
// window (what the user waits for after the preview command), and the whole document written
// as a PDF. Printed, never asserted; the targets are a first page under 0.5 s and the whole
// PDF under 5 s.
#include "bench/BenchQtMain.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/VectorRowProvider.h"
#include "platform/grid/RecordView.h"
#include "platform/print/GridReportLink.h"
#include "platform/print/PreviewWindow.h"
#include "platform/print/PrintJob.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <QDir>
#include <QTemporaryDir>

namespace {

constexpr int kRows = 20000;

std::shared_ptr<kvdata::GeneratedRowProvider> workOrders() {
    QVector<sqlclient::ColumnInfo> columns{
        kvdata::makeColumn("woId", "int", 0, "WO", true), kvdata::makeColumn("woCode", "varchar", 12),
        kvdata::makeColumn("woText", "varchar", 80),      kvdata::makeColumn("woDate", "datetime"),
        kvdata::makeColumn("woHours", "float"),           kvdata::makeColumn("woMachine", "varchar", 40),
        kvdata::makeColumn("woState", "varchar", 20),     kvdata::makeColumn("woCost", "money")};
    const QDateTime start(QDate(2024, 1, 1), QTime(7, 30));
    return std::make_shared<kvdata::GeneratedRowProvider>(
        columns, kRows, [start](qint64 i, kvdata::Row& row) {
            const int n = int(i);
            row = {n + 1,
                   QStringLiteral("WO-%1").arg(n + 1, 6, 10, QLatin1Char('0')),
                   QStringLiteral("Replace the bearing of pump %1 on line %2").arg(n % 97).arg(n % 7),
                   start.addSecs(qint64(n) * 3600),
                   (n % 50) * 0.25,
                   QStringLiteral("Machine %1").arg(n % 311),
                   n % 3 ? QStringLiteral("Open") : QStringLiteral("Done"),
                   1000.0 + (n % 1000) * 12.5};
        });
}

struct Grid {
    Grid() {
        ds.setProvider(workOrders());
        ds.setKeyFields(QStringLiteral("woId"));
        ds.open();
        model = std::make_unique<kvdata::DataSetModel>(&ds);
        view.setModel(model.get());
        view.createAllColumns();
        view.resize(900, 600);
    }
    kvdata::DataSet ds{QStringLiteral("WO")};
    std::unique_ptr<kvdata::DataSetModel> model;
    kvgrid::RecordView view;
};

// From the command to the first page on screen: the remaining rows read, the pages counted and
// the first one painted in the preview window.
void BM_GridPrintFirstPreviewPage(benchmark::State& state) {
    int pages = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto grid = std::make_unique<Grid>();
        state.ResumeTiming();
        kvprint::GridReportLink link(&grid->view);
        link.layoutPages();
        kvprint::PreviewWindow window(&link);
        window.show();
        benchmark::DoNotOptimize(window.grab());
        pages = link.pageCount();
        state.PauseTiming();
        window.close();
        grid.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
    state.counters["pages"] = pages;
}
BENCHMARK(BM_GridPrintFirstPreviewPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Every page into a PDF (rows already read, as after the preview).
void BM_GridPrintWholePdf(benchmark::State& state) {
    Grid grid;
    kvprint::GridReportLink link(&grid.view);
    link.layoutPages();
    QTemporaryDir dir;
    const QString path = QDir(dir.path()).filePath(QStringLiteral("grid.pdf"));
    for (auto _ : state)
        benchmark::DoNotOptimize(kvprint::writePdf(link, path));
    state.counters["pages"] = link.pageCount();
    state.counters["MB"] = QFileInfo(path).size() / 1e6;
}
BENCHMARK(BM_GridPrintWholePdf)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv);
}
