// Posting 10,000 inserted records through the whole data stack (SQL Server
// factory, editable dataset, resolver, embedded engine) inside one
// transaction, against raw SQLite inserting the same rows with one prepared
// statement inside one transaction and reading each row back by its key with a
// second prepared statement, as the dataset re-reads a posted row (values the
// server sets). Prints stack/raw by the method of BenchPairs.h.
#include "bench/BenchPairs.h"
#include "bench/BenchWorkOrders.h"
#include "platform/data/DataSet.h"

#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Two routines, one through a dataset and one on bare SQLite, each insert 10,000 rows of the same
// shape into their own table of one shared database. Both take their keys from one running
// counter, so no run repeats a key of an earlier run. main has measurePairs time them, then counts
// the rows in the dataset's table, and prints the ratio only when enough of them are there.
constexpr int kInserts = 10000;
// The goal handed to printPaired for the stack/raw ratio; the exit code depends on the row count
// alone.
constexpr double kPostGoal = 3.0;

bench::WorkOrderDatabase& database() {
    static bench::WorkOrderDatabase db;
    // The static initializer runs once, at the first call, so both tables exist before a caller
    // gets the database and later calls do not add them again.
    static const bool made = [] {
        db.addTable(QStringLiteral("kvb_Posted"), 0);
        db.addTable(QStringLiteral("kvb_Raw"), 0);
        return true;
    }();
    (void)made;
    return db;
}

// Advanced by both sides and never set back: a run that starts at 100 uses 100 to 10099, and the
// next run, of either side, starts at 10100.
int nextID = 100; // above the row each new table is made with

void postThroughStack() {
    kv::TkvDSFactory& f = *database().factory;
    // WHERE 0=1 matches no row, so the dataset opens with its columns but without the rows that
    // earlier runs left in the table.
    std::unique_ptr<kvdata::DataSet> ds(f.CreateDataSet(
        QStringLiteral("SELECT woID, woCode, woName, woQty, woDue, woDone FROM kvb_Posted WHERE 0=1"), true,
        true));
    ds->open();
    // The fields are looked up once and the references reused for every appended record, which
    // keeps the search by name out of the cost per row.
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
        // Quarters from 0 to 24.75, which a double holds exactly: key 137 gives 37 / 4 = 9.25.
        qty.setAsFloat(double(nextID % 100) / 4);
        // One minute per key: key 1500 is 25 hours after the base, 2024-01-02 01:00. insertRaw
        // derives its values by the same formulas, so change both together.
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
    sqlite3_stmt* reread = nullptr;
    sqlite3_prepare_v2(db, "SELECT woID, woCode, woName, woQty, woDue, woDone FROM kvb_Raw WHERE woID=?", -1,
                       &reread, nullptr);
    QVector<QVariant> row;
    const QDateTime base(QDate(2024, 1, 1), QTime(0, 0));
    for (int i = 0; i < kInserts; ++i, ++nextID) {
        const QByteArray code = QStringLiteral("WO-%1").arg(nextID, 7, 10, QLatin1Char('0')).toUtf8();
        const QByteArray name = QStringLiteral("Inspect pump %1").arg(nextID % 977).toUtf8();
        // SQLite has no date type of its own, so the date is bound as text; key 1500 becomes
        // "2024-01-02 01:00:00.000".
        const QByteArray due =
            base.addSecs(qint64(nextID) * 60).toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toUtf8();
        sqlite3_bind_int(st, 1, nextID);
        // SQLITE_TRANSIENT makes SQLite take its own copy of the bytes, so the binding does not
        // depend on the lifetime of this round's QByteArray.
        sqlite3_bind_text(st, 2, code.constData(), int(code.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(st, 3, name.constData(), int(name.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(st, 4, double(nextID % 100) / 4);
        sqlite3_bind_text(st, 5, due.constData(), int(due.size()), SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 6, nextID % 3 == 0);
        if (sqlite3_step(st) != SQLITE_DONE) std::fprintf(stderr, "FAILED: raw insert of row %d\n", nextID);
        // SQLite refuses new bindings on a statement that was stepped and not reset, so both
        // statements are reset before the next round binds them.
        sqlite3_reset(st);
        sqlite3_bind_int(reread, 1, nextID);
        if (!bench::stepWorkOrder(reread, row))
            std::fprintf(stderr, "FAILED: raw re-read of row %d\n", nextID);
        sqlite3_reset(reread);
    }
    sqlite3_finalize(reread);
    sqlite3_finalize(st);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
}

} // namespace

int main(int argc, char** argv) {
    // Only the library's flags are handled here; no registered benchmark is run, and the timing
    // comes from measurePairs.
    benchmark::Initialize(&argc, argv);
    bench::printMethod();
    const bench::Paired p = bench::measurePairs(postThroughStack, insertRaw, 5);
    // One run of 10,000 more than the pairs reported: with p.pairs at 5, 60,000 rows.
    const int expected = kInserts * (p.pairs + 1);
    // value(0) on an empty list gives a default value, so a query without a result counts as 0
    // rows and fails the check below.
    const int posted = database()
                           .factory->Connection()
                           .execute(QStringLiteral("SELECT COUNT(*) FROM kvb_Posted"))
                           .resultSets.value(0)
                           .rows.value(0)
                           .value(0)
                           .toInt();
    if (posted < expected) {
        std::fprintf(stderr, "FAILED: %d of %d posted rows are in the table\n", posted, expected);
        return 1;
    }
    const QByteArray what = QStringLiteral("post %1 inserts through a dataset").arg(kInserts).toUtf8();
    bench::printPaired(what.constData(), "stack", "raw SQLite prepared inserts with a re-read", p, kPostGoal);
    return 0;
}
