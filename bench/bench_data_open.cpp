// Opening a viewer statement to its first 65 rows on a 100,000-row and a
// 1,000,000-row table: through the whole data stack (SQL Server factory,
// composer, dataset, embedded engine), plainly (a fetch window of 65 rows) and
// incrementally loaded ("/*INCLOAD*/"), each against raw SQLite stepping the SQL
// the engine translated that statement into, prepared once and reset per open as
// the stack keeps its statements. Prints stack/raw per path and table size by the
// method of BenchPairs.h.
#include "bench/BenchPairs.h"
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
// makes every value of its rows too). No step past the last of them: that would
// fetch the next rows, which a grid showing these does not ask for.
bool readFirstRows(kvdata::DataSet& ds) {
    double sum = 0;
    int n = 0;
    for (ds.first(); !ds.eof(); ds.next()) {
        sum += ds.field(0)->asInteger() + ds.field(1)->asString().size() + ds.field(2)->asString().size() +
               ds.field(3)->asFloat() + double(ds.field(4)->asDateTime().time().msec()) +
               (ds.field(5)->asBoolean() ? 1 : 0);
        if (++n == kFirstRows) break;
    }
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

// What the engine made of a statement, by opening it once through the stack.
QByteArray translated(const QString& sql, int fetchWindow, int rows) {
    return bench::translatedSql(database().handle(), tableFor(rows),
                                [&] { openThroughStack(sql, fetchWindow); });
}

bool printSummary() {
    struct Path {
        const char* name;
        bool incremental;
        int fetchWindow;
    };
    for (const Path& path : {Path{"plain", false, kFirstRows}, Path{"/*INCLOAD*/", true, 0}})
        for (int rows : kSizes) {
            const QString sql = path.incremental ? incremental(rows) : bench::workOrderSelect(tableFor(rows));
            const QByteArray raw = translated(sql, path.fetchWindow, rows);
            if (raw.isEmpty() || !openThroughStack(sql, path.fetchWindow) || !stepRaw(raw)) {
                std::fprintf(stderr, "FAILED: the %s open of %d rows did not reach %d rows\n", path.name,
                             rows, kFirstRows);
                return false;
            }
            const bench::Paired p = bench::measurePairs([&] { openThroughStack(sql, path.fetchWindow); },
                                                        [&] { stepRaw(raw); }, 301);
            const QByteArray what = QStringLiteral("open %1 to %2 rows of %3")
                                        .arg(QLatin1String(path.name))
                                        .arg(kFirstRows)
                                        .arg(rows)
                                        .toUtf8();
            bench::printPaired(what.constData(), "stack", "raw SQLite (prepared once)", p, bench::kStackGoal,
                               true);
            if (rows == kSizes[1]) std::printf("  translated: %s\n", raw.constData());
        }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    bench::printMethod();
    return printSummary() ? 0 : 1;
}
