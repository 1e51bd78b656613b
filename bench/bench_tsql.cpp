// The embedded T-SQL engine: translating statements (cold, and from the
// translation cache), reading a 100,000-row SELECT and summing a money column
// over 1,000,000 rows through the engine against the same work stepped on raw
// SQLite in one run; prints the ratios (medians of pairs taken in turn).
#include "bench/BenchWorkOrders.h"
#include "platform/tsql/EmbeddedConnection.h"
#include "platform/tsql/EngineSession.h"
#include "platform/tsql/SqlType.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <QDateTime>
#include <QElapsedTimer>
#include <sqlite3.h>
#include <utility>
#include <vector>

namespace {

// Row count of WorkOrder and also the factor in the rows/s counters, which holds because the
// benchmarked SELECT returns the whole table.
constexpr int kRows = 100000;
constexpr int kMoneyRows = 1000000;

// Each entry is one benchmark argument of the two translation benchmarks, so a new statement is
// measured without further changes. They are only passed to compile(), not to execute(), so the
// UPDATE and INSERT here are not run against the table that the SELECT benchmarks count on.
const char* const kTemplates[] = {
    "SELECT TOP 1 * FROM WorkOrder WHERE woValid<>0 AND woCode='WO-1' ORDER BY woDue",
    "UPDATE WorkOrder SET woName='x', woDue=GETDATE() WHERE woID=17",
    "INSERT INTO WorkOrder (woID, woCode, woName, woQty, woDue, woValid) VALUES (1, 'a', 'b', 1.5, "
    "'2020-01-31', 1)",
    "SELECT W.woCode + ' - ' + W.woName, ISNULL(W.woQty, 0), CONVERT(bit, CASE WHEN W.woQty > 1 THEN 1 ELSE "
    "0 END) "
    "AS Big FROM WorkOrder W WHERE W.woDue >= CONVERT(datetime, FLOOR(CONVERT(float, GETDATE()))) AND "
    "W.woName LIKE 'A%'",
    "SELECT W.woID, L.woCode FROM WorkOrder W OUTER APPLY (SELECT TOP 1 woCode FROM WorkOrder X WHERE "
    "X.woQty > W.woQty "
    "ORDER BY X.woQty) L WHERE W.woID < 10",
    "DECLARE @id int, @cnt int DECLARE cur CURSOR LOCAL FAST_FORWARD FOR SELECT woID FROM WorkOrder WHERE "
    "woQty > 5 "
    "OPEN cur FETCH NEXT FROM cur INTO @id SET @cnt=0 WHILE @@FETCH_STATUS = 0 BEGIN SET @cnt=@cnt+1 "
    "FETCH NEXT FROM cur INTO @id END CLOSE cur DEALLOCATE cur SELECT @cnt",
    "SELECT COUNT(*) FROM (SELECT * FROM WorkOrder WHERE woValid=1) VudodIrudi",
};

// Builds both tables in one in-memory database. Such a database belongs to its connection, so the
// raw SQLite side must read through this connection's handle to see the same rows.
struct Fixture {
    Fixture() {
        sqlclient::ConnectParams params;
        params.host = QStringLiteral(":memory:");
        conn.open(params);
        // The tables are created through the engine in T-SQL types, while the rows below go in
        // through executeNative because the recursive fill is SQLite's own dialect.
        conn.execute(
            QStringLiteral("CREATE TABLE WorkOrder (woID int NOT NULL PRIMARY KEY, woCode varchar(20), "
                           "woName varchar(60), woQty float, woDue datetime, woValid bit NOT NULL)"));
        // The recursion yields 1 to kRows inclusive. Row 250, for example, becomes 'WO-250',
        // 'Inspect pump 250', quantity 50 / 4.0 = 12.5, due 2024-01-01 04:10:00.000, not valid
        // since 250 % 3 is 1. Quantities run from 0 to 24.75, never negative or NULL.
        conn.executeNative(
            QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                "INSERT INTO WorkOrder SELECT i, 'WO-' || i, 'Inspect pump ' || (i % 977), (i % 100) / 4.0, "
                "strftime('%Y-%m-%d %H:%M:%f', '2024-01-01', '+' || i || ' minutes'), i % 3 = 0 FROM n")
                .arg(kRows));
        conn.execute(QStringLiteral("CREATE TABLE Price (prcID int NOT NULL PRIMARY KEY, prcAmount money "
                                    "NULL, prcQty decimal(10,2))"));
        // Amounts cycle from 0.00 to 999.99. A million rows make ten full cycles of 49,999,500.00
        // each, so the exact total is 499,995,000.00, a check for the sums printed at the end.
        conn.executeNative(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                          "WHERE i < %1) INSERT INTO Price SELECT i, (i % 100000) / 100.0, "
                                          "(i % 50) / 4.0 FROM n")
                               .arg(kMoneyRows));
    }
    tsql::EmbeddedConnection conn;
};

// Built on the first call and kept until the program ends. main makes that call before timing
// starts, which keeps the filling of the tables out of the figures.
Fixture& fixture() {
    static Fixture f;
    return f;
}

// The condition holds for every row, so all 100,000 are fetched while the filter is still
// evaluated. Keep this text and the raw one below alike, column order included, because rawSelect
// reads its columns by position.
const QString kSelect =
    QStringLiteral("SELECT woID, woCode, woName, woQty, woDue, woValid FROM WorkOrder WHERE woQty >= 0");
const QByteArray kRawSelect =
    "SELECT woID, woCode, woName, woQty, woDue, woValid FROM WorkOrder WHERE woQty >= 0";

// Opens a new cursor on each call, so starting the statement is part of the measured time, as the
// prepare is in rawSelect. One row vector is reused for all fetches.
qint64 engineSelect() {
    auto cur = fixture().conn.openCursor(kSelect);
    QVector<QVariant> row;
    qint64 n = 0;
    while (cur->fetch(row))
        ++n;
    return n;
}

// The hand-written equivalent: the same values read into the same QVariant types.
qint64 rawSelect() {
    sqlite3* db = fixture().conn.handle();
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, kRawSelect.constData(), int(kRawSelect.size()), &st, nullptr);
    QVector<QVariant> row(6);
    qint64 n = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        row[0] = int(sqlite3_column_int(st, 0));
        // fromUtf8 copies the text, which is necessary because SQLite's pointer is valid only
        // until the next step or finalize.
        row[1] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)),
                                   sqlite3_column_bytes(st, 1));
        row[2] = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)),
                                   sqlite3_column_bytes(st, 2));
        row[3] = sqlite3_column_double(st, 3);
        // The date is stored as text. Parsing it with the tsql parser gives the raw side a date
        // value to produce too, instead of a plain string.
        row[4] = tsql::parseStoredDate(reinterpret_cast<const char*>(sqlite3_column_text(st, 4)),
                                       sqlite3_column_bytes(st, 4));
        // The comparison stores a bool in the variant, where the bare column value would make it
        // an int.
        row[5] = sqlite3_column_int(st, 5) != 0;
        ++n;
    }
    sqlite3_finalize(st);
    return n;
}

// The exact sum of a money column against SQLite's own floating-point sum.
double engineMoneySum() {
    // An aggregate without GROUP BY returns exactly one row, so the indexing is valid even on an
    // empty table. The conversion to double comes only after the engine has finished summing.
    const auto r = fixture().conn.execute(QStringLiteral("SELECT SUM(prcAmount) FROM Price"));
    return r.resultSets[0].rows[0][0].toDouble();
}

double rawMoneySum() {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(fixture().conn.handle(), "SELECT SUM(prcAmount) FROM Price", -1, &st, nullptr);
    // The value is read before the finalize, which ends the statement's result. A NULL sum, as
    // from an empty table, reads as 0.0.
    const double sum = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_double(st, 0) : 0.0;
    sqlite3_finalize(st);
    return sum;
}

void BM_EngineMoneySum1M(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(engineMoneySum());
}
BENCHMARK(BM_EngineMoneySum1M)->Unit(benchmark::kMillisecond);

void BM_RawSqliteMoneySum1M(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(rawMoneySum());
}
BENCHMARK(BM_RawSqliteMoneySum1M)->Unit(benchmark::kMillisecond);

void BM_EngineSelect100k(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(engineSelect());
    // kIsRate divides the total by the elapsed time: 10 iterations in 2 s would give 1,000,000 / 2
    // = 500,000 rows/s.
    state.counters["rows/s"] =
        benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EngineSelect100k)->Unit(benchmark::kMillisecond);

void BM_RawSqliteSelect100k(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(rawSelect());
    state.counters["rows/s"] =
        benchmark::Counter(double(kRows) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RawSqliteSelect100k)->Unit(benchmark::kMillisecond);

// Parse and translate every time (an empty cache before each statement).
void BM_TranslateCold(benchmark::State& state) {
    // One session serves all iterations, so creating it is not timed; clearing its cache is, as
    // that happens inside the loop.
    tsql::EngineSession session(fixture().conn.handle(), 90);
    const QString text = QString::fromLatin1(kTemplates[state.range(0)]);
    tsql::LiftedLiterals lifted;
    for (auto _ : state) {
        session.cache().clear();
        benchmark::DoNotOptimize(session.compile(text, lifted));
    }
}
// DenseRange includes its upper bound, hence the minus one: seven statements give arguments 0 to
// 6.
BENCHMARK(BM_TranslateCold)->DenseRange(0, int(std::size(kTemplates)) - 1)->Unit(benchmark::kMicrosecond);

// The same statement again: literals lifted, the translation found in the cache.
void BM_TranslateCached(benchmark::State& state) {
    tsql::EngineSession session(fixture().conn.handle(), 91);
    const QString text = QString::fromLatin1(kTemplates[state.range(0)]);
    tsql::LiftedLiterals lifted;
    // Fills the cache before timing. Without it the first iteration would be a cold translation
    // and raise the mean.
    session.compile(text, lifted);
    for (auto _ : state)
        benchmark::DoNotOptimize(session.compile(text, lifted));
}
BENCHMARK(BM_TranslateCached)->DenseRange(0, int(std::size(kTemplates)) - 1)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Untimed runs: the first builds the fixture, and together they warm up both paths before the
    // pairs are measured.
    engineSelect();
    rawSelect();
    // The medians are in nanoseconds, hence the division by 1e6 for printing. Medians of 150 ms
    // and 100 ms would print a ratio of 1.50. The verdict is only printed and does not change the
    // exit code.
    const auto [engine, raw] = bench::medianOfPairs([] { engineSelect(); }, [] { rawSelect(); }, 7);
    std::printf("100k-row SELECT: engine %.1f ms, raw SQLite %.1f ms, ratio %.2f (goal <= %.1f: %s)\n",
                engine / 1e6, raw / 1e6, engine / raw, bench::kEngineGoal,
                bench::verdict(engine / raw, bench::kEngineGoal));
    engineMoneySum();
    rawMoneySum();
    const auto [engineSum, rawSum] = bench::medianOfPairs([] { engineMoneySum(); }, [] { rawMoneySum(); }, 7);
    // Both sums are computed once more, outside the timing, so that the exact result and the
    // floating-point one can be compared in the output.
    std::printf("money SUM over 1M rows (exact): engine %.1f ms, raw SQLite SUM %.1f ms, ratio %.2f "
                "(goal <= %.1f: %s); engine %.4f, raw SQLite %.4f\n",
                engineSum / 1e6, rawSum / 1e6, engineSum / rawSum, bench::kEngineGoal,
                bench::verdict(engineSum / rawSum, bench::kEngineGoal), engineMoneySum(), rawMoneySum());
    // The registered benchmarks run last, so a benchmark filter on the command line limits only
    // them and the ratios above are still printed.
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
