// Fetching all rows of a 100,000-row and a 1,000,000-row work-order table into a
// dataset through the whole data stack (SQL Server factory, composer, dataset,
// embedded engine) against raw SQLite stepping the same rows and copying their
// values into 64 KB blocks as the dataset keeps them (the least a client keeping
// the rows must do). Prints stack/raw per size by the method of BenchPairs.h.
#include "bench/BenchPairs.h"
#include "bench/BenchWorkOrders.h"
#include "platform/data/DataSet.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <QHash>

namespace {

constexpr int kSizes[] = {100000, 1000000};

QString tableFor(int rows) {
    return QStringLiteral("kvb_WO%1").arg(rows);
}

bench::WorkOrderDatabase& database() {
    static struct Tables : bench::WorkOrderDatabase {
        Tables() {
            for (int rows : kSizes)
                addTable(tableFor(rows), rows);
        }
    } db;
    return db;
}

int fetchThroughStack(int rows) {
    std::unique_ptr<kvdata::DataSet> ds(
        database().factory->CreateDataSet(bench::workOrderSelect(tableFor(rows)), false, false));
    ds->open();
    ds->fetchAll();
    return ds->recordCount();
}

// The hand-written floor: the stored statement's plain SQLite form, prepared once.
int fetchRaw(int rows) {
    static QHash<int, sqlite3_stmt*> kept;
    sqlite3_stmt*& st = kept[rows];
    if (!st) {
        const QByteArray sql = bench::workOrderSelect(tableFor(rows)).toUtf8();
        sqlite3_prepare_v3(database().handle(), sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &st, nullptr);
    }
    bench::BlockStore store;
    int n = 0;
    while (bench::copyWorkOrder(st, store))
        ++n;
    sqlite3_reset(st);
    benchmark::DoNotOptimize(store.blocks());
    return n;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::printMethod();
    for (int rows : kSizes) {
        if (fetchThroughStack(rows) != rows || fetchRaw(rows) != rows) {
            std::fprintf(stderr, "FAILED: the %d-row table did not fetch all its rows\n", rows);
            return 1;
        }
        const bench::Paired p =
            bench::measurePairs([rows] { fetchThroughStack(rows); }, [rows] { fetchRaw(rows); }, 7);
        const QByteArray what = QStringLiteral("fetch all %1 rows").arg(rows).toUtf8();
        bench::printPaired(what.constData(), "stack", "raw SQLite into 64 KB blocks", p, bench::kStackGoal);
    }
    return 0;
}
