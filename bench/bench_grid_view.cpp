// The record view's base, measured: a grid-mode view over a work-order table of
// 100,000 and 1,000,000 rows in the embedded engine, opened through the whole
// data stack, for three candidate views over the same dataset model: our
// row-window painter (RecordView), QTableView and QTreeView (uniform rows).
// Each case runs in its own process so its peak memory is its own. Figures:
// open to first paint, paging down through 10,000 rows (each page painted),
// peak memory and the growth over the process before the view existed.
// Paints are the view's real paint events (the program fails when one never
// came). Printed, never asserted.
#include "bench/BenchMemory.h"
#include "bench/BenchPaint.h"
#include "bench/BenchWorkOrders.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/grid/RecordView.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QProcess>
#include <QScrollBar>
#include <QTableView>
#include <QTreeView>

namespace {

constexpr int kSizes[] = {100000, 1000000};
constexpr int kPageDownRows = 10000;

QString tableFor(int rows) {
    return QStringLiteral("kvb_WO%1").arg(rows);
}

double msSince(const QElapsedTimer& t) {
    return double(t.nsecsElapsed()) / 1e6;
}

// One case in this process: open the table, show the view, page down.
int runCase(const QString& dbPath, const QString& kind, int rows) {
    auto factory = std::make_shared<kv::TkvDSFactory>();
    factory->Connect(QStringLiteral("Database=Bench\r\nHost=file:%1\r\nLogin=sa\r\nPswd=x").arg(dbPath));
    const long rssBefore = bench::memoryKb("VmRSS:");
    QElapsedTimer t;
    t.start();
    std::unique_ptr<kvdata::DataSet> ds(
        factory->CreateDataSet(bench::workOrderSelect(tableFor(rows)), false, false));
    ds->open();
    kvdata::DataSetModel model(ds.get());
    std::unique_ptr<QAbstractScrollArea> view;
    std::function<int()> focusedRow;
    if (kind == QLatin1String("record")) {
        auto* v = new kvgrid::RecordView;
        v->setModel(&model);
        v->createAllColumns();
        focusedRow = [v] { return v->focusedRow(); };
        view.reset(v);
    } else if (kind == QLatin1String("table")) {
        auto* v = new QTableView;
        v->setModel(&model);
        v->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        v->verticalHeader()->setDefaultSectionSize(v->fontMetrics().height() + 6);
        v->setCurrentIndex(model.index(0, 0));
        focusedRow = [v] { return v->currentIndex().row(); };
        view.reset(v);
    } else {
        auto* v = new QTreeView;
        v->setRootIsDecorated(false);
        v->setUniformRowHeights(true);
        v->setModel(&model);
        v->setCurrentIndex(model.index(0, 0));
        focusedRow = [v] { return v->currentIndex().row(); };
        view.reset(v);
    }
    bench::PaintCounter paints(view->viewport());
    view->resize(900, 600);
    view->show();
    paints.waitForPaintAfter(0, "grid view first paint");
    const double firstPaint = msSince(t);
    const long rssPainted = bench::memoryKb("VmRSS:");

    t.restart();
    view->setFocus();
    int pages = 0;
    while (focusedRow() < kPageDownRows && pages < 5000) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &press);
        paints.paintNow("grid view after page down"); // deferred fetches, layouts and the page's paint
        ++pages;
    }
    const double pageDown = msSince(t);
    std::printf("%-7s %9d rows: first paint %7.1f ms, page down to row %d (%d pages) %8.1f ms, "
                "rows fetched %7d, memory +%6ld kB at first paint, +%6ld kB after paging, peak %6ld kB\n",
                qPrintable(kind), rows, firstPaint, focusedRow(), pages, pageDown, ds->recordCount(),
                rssPainted - rssBefore, bench::memoryKb("VmRSS:") - rssBefore, bench::memoryKb("VmHWM:"));
    std::fflush(stdout);
    return 0;
}

// The in-process benchmark: open to first paint of our view on the large table.
QString g_dbPath;

void BM_RecordViewOpenToFirstPaint1M(benchmark::State& state) {
    auto factory = std::make_shared<kv::TkvDSFactory>();
    factory->Connect(QStringLiteral("Database=Bench\r\nHost=file:%1\r\nLogin=sa\r\nPswd=x").arg(g_dbPath));
    for (auto _ : state) {
        std::unique_ptr<kvdata::DataSet> ds(
            factory->CreateDataSet(bench::workOrderSelect(tableFor(1000000)), false, false));
        ds->open();
        kvdata::DataSetModel model(ds.get());
        kvgrid::RecordView view;
        view.setModel(&model);
        view.createAllColumns();
        bench::PaintCounter paints(view.viewport());
        view.resize(900, 600);
        view.show();
        paints.waitForPaintAfter(0, "record view first paint");
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    // Child: --case <kind> <rows> <db>
    if (args.size() == 5 && args[1] == QLatin1String("--case"))
        return runCase(args[4], args[2], args[3].toInt());

    benchmark::Initialize(&argc, argv);
    struct Tables : bench::WorkOrderDatabase {
        Tables() {
            for (int rows : kSizes)
                addTable(tableFor(rows), rows);
        }
    };
    static Tables db;
    g_dbPath = QString::fromUtf8(sqlite3_db_filename(db.handle(), "main"));
    std::printf("Grid-mode views over the work-order table (each case in its own process):\n");
    std::fflush(stdout);
    for (const char* kind : {"record", "table", "tree"})
        for (int rows : kSizes) {
            QProcess child;
            child.setProcessChannelMode(QProcess::ForwardedChannels);
            child.start(app.applicationFilePath(), {QStringLiteral("--case"), QString::fromLatin1(kind),
                                                    QString::number(rows), g_dbPath});
            child.waitForFinished(-1);
        }
    benchmark::RegisterBenchmark("BM_RecordViewOpenToFirstPaint1M", BM_RecordViewOpenToFirstPaint1M)
        ->Unit(benchmark::kMillisecond);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
