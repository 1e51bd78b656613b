// The mass update of a viewer: one field of N selected records (N = 100, 10,000, 100,000 of a
// 100,000-row table) set in one transaction, a few hundred keys per statement, on the embedded
// engine. Beside it, the base to compare with: one UPDATE of as many rows by a key range.
#include "bench/BenchQtMain.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "data/db/kvImpl_DB.h"
#include "forms/viewer/kvMassUpdateViewer.h"
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/EmbeddedDatabase.h"
#include "tests/common/kvNullServices.h"

#include <benchmark/benchmark.h>
#include <QTemporaryDir>

namespace {

// Fills one table in a temporary database file and changes the same text column in two ways:
// through UpdateRecordsByKeys with a list of keys, and through a single UPDATE over a key range.
// Both benchmarks call Db() before their timed loop, so the table is built once per process and
// its cost stays out of the figures. They share its rows and leave them changed.
constexpr int kRows = 100000;

// The schema and rows go in over a direct connection, which is closed before the program's own
// database service connects to the same file. The destructor body runs before the members are
// destroyed, so the services are dropped before the folder is removed.
struct Database {
    QTemporaryDir dir;
    QString file;
    Database() {
        file = dir.filePath(QStringLiteral("mass.sqlite"));
        sqlclient::ConnectParams params;
        params.host = QStringLiteral("file:") + file;
        auto conn = sqlclient::createConnection(params);
        if (!conn->isOpen()) conn->open(params);
        schema::createSchema(*conn, QStringLiteral("bench-only"));
        conn->execute(
            QStringLiteral("CREATE TABLE MassDocs (docID int NOT NULL PRIMARY KEY, docKind varchar(10))"));
        // Each INSERT carries 1,000 rows, so 100 statements fill the table with keys 0 to 99,999.
        // kRows must stay a multiple of 1,000, or the last batch would run past it.
        for (int i = 0; i < kRows; i += 1000) {
            QStringList rows;
            for (int k = i; k < i + 1000; ++k)
                rows << QStringLiteral("(%1,'A')").arg(k);
            conn->execute(QStringLiteral("INSERT INTO MassDocs VALUES ") + rows.join(QLatin1Char(',')));
        }
        conn->close();
        kv::SetApp(std::make_shared<kvtest::NullIkvApp>());
        kv::SetDB(std::make_shared<kv::TkvDBImpl>());
        kv::DBSys()->Connect(
            QStringLiteral("Database=Didizivuraz\r\nHost=file:%1\r\nLogin=sa\r\nPswd=x").arg(file));
    }
    ~Database() {
        kv::SetDB(nullptr);
        kv::SetApp(nullptr);
    }
};

Database& Db() {
    static Database db;
    return db;
}

void BM_MassUpdateByKeys(benchmark::State& state) {
    Db();
    QStringList keys;
    // Spreads the keys evenly over the table: 100 records give a step of 1,000 (0, 1000, ...
    // 99000), and 100,000 give a step of 1. A count above kRows would make the step 0 and every
    // key the same.
    for (int i = 0; i < state.range(0); ++i)
        keys << QString::number(i * (kRows / state.range(0)));
    // The value alternates between C and B, so an iteration does not write what the one before it
    // wrote.
    int round = 0;
    for (auto _ : state) {
        const QString value = (round++ % 2) ? QStringLiteral("B") : QStringLiteral("C");
        if (!kv::UpdateRecordsByKeys(QStringLiteral("MassDocs"), QStringLiteral("docID"),
                                     QStringLiteral("docKind"), value, keys))
            state.SkipWithError("the update failed");
    }
    state.counters["records"] = double(keys.size());
}
BENCHMARK(BM_MassUpdateByKeys)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_OneUpdateByRange(benchmark::State& state) {
    Db();
    int round = 0;
    for (auto _ : state) {
        const char* value = (round++ % 2) ? "B" : "C";
        // Keys start at 0 without gaps, so docID<N hits exactly N rows.
        kv::DB()->ExecSQL(QStringLiteral("UPDATE MassDocs SET docKind='%1' WHERE docID<%2")
                              .arg(QLatin1String(value))
                              .arg(state.range(0)),
                          true, true);
    }
    state.counters["records"] = double(state.range(0));
}
BENCHMARK(BM_OneUpdateByRange)->Arg(100)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv);
}
