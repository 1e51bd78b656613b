// The grid's first paint on its own, without a database: 65 visible rows x 15 columns of
// mixed values (numbers, codes, long texts that are cut off, dates, amounts) from rows made in
// memory. Two views: the record view with its plain delegate, and the framework's DB table
// view with editor properties per column, as the viewers build it. Figures: a view made,
// bound, given its columns and grabbed (its first paint), and a repaint of a view already
// painted (painting alone). Printed, never asserted.
#include "bench/BenchQtMain.h"
#include "controls/grid/kvGridTableView.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/DataSource.h"
#include "platform/data/VectorRowProvider.h"
#include "platform/grid/RecordView.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <QPixmap>
#include <QStyle>

namespace {

constexpr int kVisibleRows = 65;
constexpr int kColumns = 15;
constexpr int kColumnWidth = 90;

std::shared_ptr<kvdata::GeneratedRowProvider> workOrders() {
    QVector<sqlclient::ColumnInfo> columns{kvdata::makeColumn("woId", "int", 0, "WO", true),
                                           kvdata::makeColumn("woCode", "varchar", 12),
                                           kvdata::makeColumn("woText", "varchar", 80),
                                           kvdata::makeColumn("woDate", "datetime"),
                                           kvdata::makeColumn("woDue", "datetime"),
                                           kvdata::makeColumn("woHours", "float"),
                                           kvdata::makeColumn("woCost", "money"),
                                           kvdata::makeColumn("woQty", "int"),
                                           kvdata::makeColumn("woUnit", "varchar", 20),
                                           kvdata::makeColumn("woMachine", "varchar", 40),
                                           kvdata::makeColumn("woPriority", "int"),
                                           kvdata::makeColumn("woState", "varchar", 20),
                                           kvdata::makeColumn("woOwner", "varchar", 30),
                                           kvdata::makeColumn("woPlace", "varchar", 30),
                                           kvdata::makeColumn("woNote", "varchar", 200)};
    const QDateTime start(QDate(2024, 1, 1), QTime(7, 30));
    return std::make_shared<kvdata::GeneratedRowProvider>(
        columns, 100000, [start](qint64 i, kvdata::Row& row) {
            const int n = int(i);
            row = {n + 1,
                   QStringLiteral("WO-%1").arg(n + 1, 6, 10, QLatin1Char('0')),
                   QStringLiteral("Replace the bearing of pump %1 on line %2").arg(n % 97).arg(n % 7),
                   start.addSecs(qint64(n) * 3600),
                   start.addDays(n % 400 + 3),
                   (n % 50) * 0.25,
                   1000.0 + (n % 1000) * 12.5,
                   n % 13,
                   n % 2 ? QStringLiteral("Pumps") : QStringLiteral("Conveyors"),
                   QStringLiteral("Machine %1").arg(n % 311),
                   n % 5,
                   n % 3 ? QStringLiteral("Open") : QStringLiteral("Done"),
                   QStringLiteral("Owner %1").arg(n % 41),
                   QStringLiteral("Hall %1").arg(n % 9),
                   n % 4 ? QString() : QStringLiteral("Checked by the night shift, parts ordered")};
        });
}

struct Fixture {
    Fixture() {
        ds.setProvider(workOrders());
        ds.setKeyFields(QStringLiteral("woId"));
        ds.open();
        source.setDataSet(&ds);
    }
    kvdata::DataSet ds{QStringLiteral("WO")};
    kvdata::DataSource source;
};

// The view's size for 65 whole rows under the header and 15 columns beside the indicator and
// the vertical scroll bar.
void sizeView(kvgrid::RecordView& view) {
    for (int i = 0; i < view.columnCount(); ++i)
        view.column(i)->setWidth(kColumnWidth);
    const int bar = view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    view.resize(12 + kColumns * kColumnWidth + bar, (kVisibleRows + 1) * view.rowHeight() + 2);
}

// A plain record view or the framework's DB table view, bound and with its columns.
std::unique_ptr<kvgrid::RecordView> makeView(Fixture& f, kvdata::DataSetModel& model, bool framework) {
    if (framework) {
        auto view = std::make_unique<kv::TkvGridDBTableView>();
        view->setObjectName(QStringLiteral("grdWO"));
        view->SetDataSource(&f.source);
        view->CreateAllItems();
        sizeView(*view);
        return view;
    }
    auto view = std::make_unique<kvgrid::RecordView>();
    view->setModel(&model);
    view->createAllColumns();
    sizeView(*view);
    return view;
}

void countFigures(benchmark::State& state, const kvgrid::RecordView& view) {
    state.counters["rows"] = view.visibleRowCount();
    state.counters["columns"] = int(view.visibleColumns().size());
}

// Arg 0: the record view; arg 1: the framework's view.
void BM_GridOpenToFirstPaint(benchmark::State& state) {
    Fixture f;
    std::unique_ptr<kvgrid::RecordView> last;
    for (auto _ : state) {
        state.PauseTiming();
        f.ds.close();
        state.ResumeTiming();
        f.ds.open();
        kvdata::DataSetModel model(&f.ds);
        std::unique_ptr<kvgrid::RecordView> view = makeView(f, model, state.range(0) != 0);
        benchmark::DoNotOptimize(view->grab());
        state.PauseTiming();
        countFigures(state, *view);
        view.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridOpenToFirstPaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_GridRepaint(benchmark::State& state) {
    Fixture f;
    kvdata::DataSetModel model(&f.ds);
    std::unique_ptr<kvgrid::RecordView> view = makeView(f, model, state.range(0) != 0);
    view->show();
    QPixmap surface(view->size());
    view->render(&surface);
    for (auto _ : state)
        view->render(&surface);
    countFigures(state, *view);
}
BENCHMARK(BM_GridRepaint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv);
}
