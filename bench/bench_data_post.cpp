// Posting 10,000 inserted records through the whole data stack (SQL Server
// factory, editable dataset, resolver, embedded engine) inside one
// transaction, against raw SQLite inserting the same rows with one prepared
// statement inside one transaction. Prints stack/raw.
#include "bench/BenchWorkOrders.h"
#include "platform/data/DataSet.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kInserts = 10000;

bench::WorkOrderDatabase& database() {
    static bench::WorkOrderDatabase db;
    static const bool made = [] {
        db.addTable(QStringLiteral("kvb_Posted"), 0);
        db.addTable(QStringLiteral("kvb_Raw"), 0);
        return true;
    }();
    (void)made;
    return db;
}

int nextID = 100; // above the row each new table is made with

void postThroughStack() {
    kv::TkvDSFactory& f = *database().factory;
    std::unique_ptr<kvdata::DataSet> ds(f.CreateDataSet(
        QStringLiteral("SELECT woID, woCode, woName, woQty, woDue, woDone FROM kvb_Posted WHERE 0=1"), true,
        true));
    ds->open();
    kvdata::Field& id = ds->fieldByName(QStringLiteral("woID"));
    kvdata::Field& code = ds->fieldByName(QStringLiteral("woCode"));
    kvdata::Field& name = ds->fieldByName(QStringLiteral("woName"));
    kvdata::Field& qty = ds->fieldByName(QStringLiteral("woQty"));
    kvdata::Field& due = ds->fieldByName(QStringLiteral("woDue"));
    kvdata::Field& done = ds->fieldByName(QStringLiteral("woDone"));
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0));
    f.BeginTransaction();
    for (int i = 0; i < kInserts; ++i, ++nextID) {
        ds->append();
        id.setAsInteger(nextID);
        code.setAsString(QStringLiteral("WO-%1").arg(nextID, 7, 10, QLatin1Char('0')));
        name.setAsString(QStringLiteral("Inspect pump %1").arg(nextID % 977));
        qty.setAsFloat(double(nextID % 100) / 4);
        due.setAsDateTime(base.addSecs(qint64(nextID) * 60));
        done.setAsBoolean(nextID % 3 == 0);
        ds->post();
    }
    f.CommitTransaction();
}

void insertRaw() {
    sqlite3* db = database().handle();
    sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(
        db, "INSERT INTO kvb_Raw (woID, woCode, woName, woQty, woDue, woDone) VALUES (?,?,?,?,?,?)", -1, &st,
        nullptr);
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0));
    for (int i = 0; i < kInserts; ++i, ++nextID) {
        const QByteArray code = QStringLiteral("WO-%1").arg(nextID, 7, 10, QLatin1Char('0')).toUtf8();
        const QByteArray name = QStringLiteral("Inspect pump %1").arg(nextID % 977).toUtf8();
        const QByteArray due =
            base.addSecs(qint64(nextID) * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
        sqlite3_bind_int(st, 1, nextID);
        sqlite3_bind_text(st, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 4, double(nextID % 100) / 4);
        sqlite3_bind_text(st, 5, due.constData(), int(due.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 6, nextID % 3 == 0);
        sqlite3_step(st);
        sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

void BM_StackPost10000Inserts(benchmark::State& state) {
    for (auto _ : state)
        postThroughStack();
    state.counters["rows/s"] =
        benchmark::Counter(double(kInserts) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_StackPost10000Inserts)->Unit(benchmark::kMillisecond);

void BM_RawSqlite10000Inserts(benchmark::State& state) {
    for (auto _ : state)
        insertRaw();
    state.counters["rows/s"] =
        benchmark::Counter(double(kInserts) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawSqlite10000Inserts)->Unit(benchmark::kMillisecond);

void printSummary() {
    const double stack = bench::bestOf(postThroughStack, 3);
    const double raw = bench::bestOf(insertRaw, 3);
    std::printf("post %d inserts through a dataset: stack %.1f ms, raw SQLite inserts %.1f ms, stack/raw = "
                "%.1fx\n",
                kInserts, stack / 1e6, raw / 1e6, stack / raw);
}

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    printSummary();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
