// The extended lookup combo's grid list over a large catalogue held in memory (generated rows):
// opening the list unsorted (grid mode: only the rows in sight are read), opening it sorted by
// the list column the first time (every row read and sorted) and again (the kept order), switching
// the sort between two columns by header clicks, the sort itself by collation keys against the
// former locale compare per comparison, and a search typed in the list for an item near the end.
// Printed, never asserted.
#include "bench/BenchQtMain.h"
#include "controls/editors/kvExtLookupComboBox.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/data/VectorRowProvider.h"
#include "platform/grid/LocalSort.h"

#include <benchmark/benchmark.h>
#include <numeric>
#include <QApplication>
#include <QCollator>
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
        name = view.AddColumn(QStringLiteral("colName"), QStringLiteral("lntShortText"),
                              QStringLiteral("Name"), 160);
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
    kv::TkvExtLookupColumn* name = nullptr;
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

void BM_ReopenSortedByListColumn(benchmark::State& state) {
    Catalogue c(int(state.range(0)));
    c.code->SetSortOrder(kv::TkvExtLookupColumn::soAscending);
    c.combo.DropDown();
    c.combo.CloseUp();
    for (auto _ : state) {
        c.combo.DropDown();
        c.view.viewport()->repaint();
        c.combo.CloseUp();
    }
}

void BM_SwitchSortBetweenTwoColumns(benchmark::State& state) {
    Catalogue c(int(state.range(0)));
    c.code->SetSortOrder(kv::TkvExtLookupColumn::soAscending);
    c.name->SetSortOrder(kv::TkvExtLookupColumn::soAscending);
    for (auto _ : state) {
        c.code->SetSortOrder(kv::TkvExtLookupColumn::soAscending);
        c.name->SetSortOrder(kv::TkvExtLookupColumn::soAscending);
    }
}

// The sort alone over the catalogue's codes: arg 0 compares through the locale per comparison
// (as the list did before), arg 1 through collation keys made once per row.
void BM_SortCodes(benchmark::State& state) {
    const int rows = int(state.range(0));
    kvgrid::LocalSortKey key;
    for (int i = 0; i < rows; ++i)
        key.values.append(QStringLiteral("C-%1").arg((qint64(i) * 7919) % rows, 7, 10, QLatin1Char('0')));
    for (auto _ : state) {
        if (state.range(1) == 1) {
            benchmark::DoNotOptimize(kvgrid::localSortOrder({key}, rows));
            continue;
        }
        QCollator collator;
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        QVector<int> order(rows);
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return kvgrid::compareSortValues(key.values[a], key.values[b], collator) < 0;
        });
        benchmark::DoNotOptimize(order);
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
BENCHMARK(BM_ReopenSortedByListColumn)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SwitchSortBetweenTwoColumns)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortCodes)
    ->Args({100000, 0})
    ->Args({100000, 1})
    ->Args({1000000, 0})
    ->Args({1000000, 1})
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNearTheEnd)->Arg(100000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    // A plant's locale: without one (C) texts are compared directly, not by collation keys.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    return RunWidgetBenchmarks(argc, argv);
}
