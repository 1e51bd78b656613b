// Opening a viewer statement to its first 65 rows on a 100,000-row and a
// 1,000,000-row table: through the whole data stack (SQL Server factory,
// composer, dataset, embedded engine), plainly and incrementally loaded
// ("/*INCLOAD*/"), against raw SQLite stepping the SQL the engine translated the
// incremental statement into, prepared once and reset per open as the stack keeps
// its statements. Prints stack/raw per table size (median of alternating pairs).
#include "bench/BenchWorkOrders.h"
#include "platform/data/DataSet.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <QHash>

namespace {

constexpr int kFirstRows = 65;
constexpr int kSizes[] = {100000, 1000000};

QString tableFor(int rows) {
    return QStringLiteral("kvb_WO%1").arg(rows);
}

struct Tables : bench::WorkOrderDatabase {
    Tables() {
        for (int rows : kSizes)
            addTable(tableFor(rows), rows);
    }
};

bench::WorkOrderDatabase& database() {
    static Tables db;
    return db;
}

QString incremental(int rows) {
    return QStringLiteral("/*INCLOAD*/") + bench::workOrderSelect(tableFor(rows));
}

// Every value of the first rows, as a grid showing them reads them (the raw side
// makes every value of its rows too).
bool readFirstRows(kvdata::DataSet& ds) {
    double sum = 0;
    int n = 0;
    for (ds.first(); !ds.eof() && n < kFirstRows; ds.next(), ++n)
        sum += ds.field(0)->asInteger() + ds.field(1)->asString().size() + ds.field(2)->asString().size() +
               ds.field(3)->asFloat() + double(ds.field(4)->asDateTime().time().msec()) +
               (ds.field(5)->asBoolean() ? 1 : 0);
    benchmark::DoNotOptimize(sum);
    return n == kFirstRows;
}

bool openThroughStack(const QString& sql, int fetchWindow) {
    std::unique_ptr<kvdata::DataSet> ds(database().factory->CreateDataSet(sql, false, false));
    if (fetchWindow > 0) ds->setFetchWindow(fetchWindow);
    ds->open();
    return readFirstRows(*ds);
}

// The raw statement of one SQL text, prepared at its first use and kept.
sqlite3_stmt* preparedRaw(const QByteArray& sql) {
    static QHash<QByteArray, sqlite3_stmt*> kept;
    sqlite3_stmt*& st = kept[sql];
    if (!st)
        sqlite3_prepare_v3(database().handle(), sql.constData(), int(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &st, nullptr);
    return st;
}

bool stepRaw(const QByteArray& sql) {
    sqlite3_stmt* st = preparedRaw(sql);
    QVector<QVariant> row;
    int n = 0;
    while (n < kFirstRows && bench::stepWorkOrder(st, row))
        ++n;
    sqlite3_reset(st);
    return n == kFirstRows;
}

QByteArray translatedIncremental(int rows) {
    return bench::translatedSql(database().handle(), tableFor(rows),
                                [rows] { openThroughStack(incremental(rows), 0); });
}

void BM_StackOpenFirstRows(benchmark::State& state) {
    const QString sql = bench::workOrderSelect(tableFor(int(state.range(0))));
    for (auto _ : state)
        if (!openThroughStack(sql, kFirstRows)) state.SkipWithError("too few rows");
}
BENCHMARK(BM_StackOpenFirstRows)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMicrosecond);

void BM_StackOpenIncremental(benchmark::State& state) {
    const QString sql = incremental(int(state.range(0)));
    for (auto _ : state)
        if (!openThroughStack(sql, 0)) state.SkipWithError("too few rows");
}
BENCHMARK(BM_StackOpenIncremental)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMicrosecond);

void BM_RawSqliteTranslatedFirstRows(benchmark::State& state) {
    const QByteArray sql = translatedIncremental(int(state.range(0)));
    for (auto _ : state)
        if (!stepRaw(sql)) state.SkipWithError("too few rows");
}
BENCHMARK(BM_RawSqliteTranslatedFirstRows)->Arg(kSizes[0])->Arg(kSizes[1])->Unit(benchmark::kMicrosecond);

void printSummary() {
    for (int rows : kSizes) {
        const QString sql = incremental(rows);
        const QByteArray raw = translatedIncremental(rows);
        openThroughStack(sql, 0);
        stepRaw(raw);
        const auto [stack, direct] =
            bench::medianOfPairs([&] { openThroughStack(sql, 0); }, [&] { stepRaw(raw); }, 301);
        std::printf("open /*INCLOAD*/ to %d rows of %d: stack %.1f us, raw SQLite (prepared once) %.1f us, "
                    "stack/raw = %.2fx (goal <= %.1fx: %s)\n",
                    kFirstRows, rows, stack / 1e3, direct / 1e3, stack / direct, bench::kStackGoal,
                    bench::verdict(stack / direct, bench::kStackGoal));
    }
    std::printf("translated: %s\n", translatedIncremental(kSizes[1]).constData());
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    printSummary();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
