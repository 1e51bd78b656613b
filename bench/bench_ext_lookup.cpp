// The extended lookup combo's grid list over a large catalogue held in memory (generated rows):
// opening the list unsorted (grid mode: only the rows in sight are read), opening it sorted by
// the list column (every row read and sorted), and a search typed in the list for an item near the
// end. Printed, never asserted.
#include "bench/BenchQtMain.h"
#include "controls/editors/kvExtLookupComboBox.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/VectorRowProvider.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

struct Catalogue {
    explicit Catalogue(int ARows) {
        using kvdata::makeColumn;
        auto provider = std::make_shared<kvdata::GeneratedRowProvider>(
            QVector<sqlclient::ColumnInfo>{makeColumn("catId", "int", 0, "Catalogue", true),
                                           makeColumn("catUserCode", "varchar", 20),
                                           makeColumn("lntShortText", "varchar", 60)},
            ARows, [ARows](qint64 AIndex, kvdata::Row& ARow) {
                // User codes in an order other than the rows', so that sorting has work to do.
                const qint64 code = (AIndex * 7919) % ARows;
                ARow = {int(AIndex + 1), QStringLiteral("C-%1").arg(code, 7, 10, QLatin1Char('0')),
                        QStringLiteral("Spare part %1").arg(AIndex)};
            });
        dataSet.setProvider(provider);
        dataSet.open();
        view.SetDataSource(&source);
        code = view.AddColumn(QStringLiteral("colCode"), QStringLiteral("catUserCode"),
                              QStringLiteral("Cat. Code"), 100);
        view.AddColumn(QStringLiteral("colName"), QStringLiteral("lntShortText"), QStringLiteral("Name"),
                       160);
        combo.ExtProperties()->KeyFieldNames = QStringLiteral("catId");
        combo.ExtProperties()->SetView(&view);
        combo.ExtProperties()->SetListFieldItem(code);
        combo.resize(300, 24);
        combo.show();
    }
    ~Catalogue() { combo.ExtProperties()->SetView(nullptr); }
    kvdata::DataSet dataSet;
    kvdata::DataSource source{&dataSet};
    kv::TkvExtLookupView view;
    kv::TkvExtLookupColumn* code = nullptr;
    kv::TkvExtLookupComboBox combo;
};

void BM_OpenUnsorted(benchmark::State& state) {
    Catalogue c(int(state.range(0)));
    for (auto _ : state) {
        c.combo.DropDown();
        c.view.viewport()->repaint();
        c.combo.CloseUp();
    }
    state.counters["rows read"] = c.view.rowCount();
}

void BM_OpenSortedByListColumn(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        Catalogue c(int(state.range(0)));
        state.ResumeTiming();
        c.code->SetSortOrder(kv::TkvExtLookupColumn::soAscending);
        c.combo.DropDown();
        c.view.viewport()->repaint();
        state.PauseTiming();
        c.combo.CloseUp();
        state.ResumeTiming();
    }
}

void BM_SearchNearTheEnd(benchmark::State& state) {
    Catalogue c(int(state.range(0)));
    const QString wanted = QStringLiteral("C-%1").arg(state.range(0) - 3, 7, 10, QLatin1Char('0'));
    c.code->SetSortOrder(kv::TkvExtLookupColumn::soAscending);
    for (auto _ : state) {
        c.combo.DropDown();
        for (const QChar ch : wanted) {
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&c.view, &key);
        }
        c.combo.CloseUp();
    }
    state.counters["found row"] = c.view.focusedRow();
}

} // namespace

BENCHMARK(BM_OpenUnsorted)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenSortedByListColumn)->Arg(100000)->Arg(1000000)->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNearTheEnd)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv);
}
