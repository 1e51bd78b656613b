// The schema's routines on a demo plant, called as the program calls them: the document editor's
// status, information text and task path for 1,000 random documents (goal: median under 2 ms a
// document), the node rights of every node of one line (goal: under 50 ms), deleting one machine
// with its components and documents (goal: under 200 ms), generating the orders of one day (goal:
// under 10 s; a second run the same day writes nothing), and the restricted statuses allowed on
// all of 50 tasks (printed). Writes are rolled back after each measurement.
// KV_ROUTINES_PLANT names a plant file: made once with the large plant (100,100 nodes,
// 1,000,000 documents; about two minutes) when it does not exist, reused afterwards. Without it a
// medium plant is generated into a temporary folder.
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/DemoPlant.h"
#include "schema/EmbeddedDatabase.h"
#include "schema/Routines.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QStringList>
#include <QTemporaryDir>
#include <random>
#include <vector>

namespace {

const QString kViewer = QStringLiteral("D0000000000000000000000000000001");

struct Plant {
    QTemporaryDir dir;
    std::unique_ptr<sqlclient::Connection> conn;
};

sqlclient::Connection& db() {
    static Plant plant;
    if (plant.conn) return *plant.conn;
    schema::registerRoutines();
    QString file = qEnvironmentVariable("KV_ROUTINES_PLANT");
    const bool large = !file.isEmpty();
    if (!large) file = plant.dir.filePath(QStringLiteral("plant.sqlite"));
    sqlclient::ConnectParams params;
    params.host = QStringLiteral("file:") + file;
    params.database = QStringLiteral("Didizivuraz");
    const bool exists = QFileInfo::exists(file);
    if (exists) schema::ensureEmbeddedDatabase(params, QString()); // a plant of an older revision is upgraded
    plant.conn = sqlclient::createConnection(params);
    if (!plant.conn->isOpen()) plant.conn->open(params);
    if (!exists) {
        std::printf("generating the %s plant into %s ...\n", large ? "large" : "medium", qPrintable(file));
        schema::createSchema(*plant.conn, QStringLiteral("bench-only"));
        schema::generateDemoPlant(
            *plant.conn, large ? schema::DemoPlantSize::large() : schema::DemoPlantSize::medium(), 1);
    }
    return *plant.conn;
}

QVector<QVector<QVariant>> rows(const QString& sql) {
    const sqlclient::BatchResult r = db().execute(sql);
    return r.resultSets.isEmpty() ? QVector<QVector<QVariant>>() : r.resultSets.first().rows;
}

QVariant value(const QString& sql) {
    const auto r = rows(sql);
    return r.isEmpty() ? QVariant() : r.first().value(0);
}

QStringList column(const QString& sql) {
    QStringList list;
    for (const auto& r : rows(sql))
        list << r.value(0).toString().trimmed();
    return list;
}

QStringList randomDocuments(int n) {
    const qint64 documents = value(QStringLiteral("SELECT MAX(rowid) FROM Transactions")).toLongLong();
    std::mt19937_64 random(5);
    QStringList ids;
    while (ids.size() < n) {
        const QString id = value(QStringLiteral("SELECT trId FROM Transactions WHERE rowid=%1")
                                     .arg(qint64(random() % quint64(documents)) + 1))
                               .toString();
        if (!id.isEmpty()) ids << id;
    }
    return ids;
}

// What the document editor reads of a document beside its row: its status flags and text, its
// information text and the path of its task on its day.
void BM_DocumentStatusNotesAndPath(benchmark::State& state) {
    const QStringList documents = randomDocuments(1000);
    for (auto _ : state) {
        std::vector<double> ms;
        ms.reserve(size_t(documents.size()));
        QElapsedTimer timer;
        for (const QString& id : documents) {
            timer.start();
            benchmark::DoNotOptimize(
                rows(QStringLiteral("SELECT * FROM dbo.GetTranStatus('%1', 1033)").arg(id)));
            benchmark::DoNotOptimize(
                value(QStringLiteral("SELECT dbo.GetTranNotes('%1', 1033, 1, 0, 1)").arg(id)));
            benchmark::DoNotOptimize(
                value(QStringLiteral("SELECT dbo.GetCirPath(dbo.GetE2eFromCir(tr_cirId, trADate),"
                                     " 1033, 1) FROM Transactions WHERE trId='%1'")
                          .arg(id)));
            ms.push_back(timer.nsecsElapsed() / 1e6);
        }
        std::sort(ms.begin(), ms.end());
        state.counters["median_ms"] = ms[ms.size() / 2];
        state.counters["p95_ms"] = ms[ms.size() * 95 / 100];
    }
}
BENCHMARK(BM_DocumentStatusNotesAndPath)->Iterations(1)->Unit(benchmark::kMillisecond);

// The rights of a user (a member of a group) on every node of one line.
void BM_IsCirReadOnlyOnALine(benchmark::State& state) {
    const QString line =
        value(QStringLiteral("SELECT cirId FROM CatItemRole WHERE cirCode='L001'")).toString();
    const QString sql =
        QStringLiteral("SELECT COUNT(*), SUM(dbo.IsCirReadOnly(eref_eitId, '%1', GETDATE())) FROM"
                       " (SELECT DISTINCT eref_eitId FROM EntityReferences WHERE erefTop_eitId='%2'"
                       " AND eref_esuID=45001) N")
            .arg(kViewer, line);
    for (auto _ : state) {
        const auto r = rows(sql);
        state.counters["nodes"] = r.value(0).value(0).toDouble();
        state.counters["read_only"] = r.value(0).value(1).toDouble();
    }
}
BENCHMARK(BM_IsCirReadOnlyOnALine)->Unit(benchmark::kMillisecond);

// One machine with its components and their documents, a different machine each time.
void BM_CascadeDeleteMachine(benchmark::State& state) {
    const QStringList machines =
        column(QStringLiteral("SELECT TOP 20 cirId FROM CatItemRole WHERE cir_ccId=2 ORDER BY cirCode"));
    int next = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString machine = machines[next++ % machines.size()];
        db().execute(QStringLiteral("BEGIN TRANSACTION"));
        state.ResumeTiming();
        db().execute(QStringLiteral("EXEC dbo.CascadeDeleteCir '%1'").arg(machine));
        state.PauseTiming();
        db().execute(QStringLiteral("ROLLBACK TRANSACTION"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CascadeDeleteMachine)->Iterations(10)->Unit(benchmark::kMillisecond);

// The orders of one day for every automatic task, then the same day again (rolled back after).
void BM_GenerOrdersForADay(benchmark::State& state) {
    const QString run = QStringLiteral("EXEC dbo.GenerOrders '%1', '2026-12-17 00:00:00.000'")
                            .arg(QLatin1String(schema::kAdminUserId));
    for (auto _ : state) {
        state.PauseTiming();
        db().execute(QStringLiteral("BEGIN TRANSACTION"));
        state.ResumeTiming();
        const int written = value(run).toInt();
        state.PauseTiming();
        QElapsedTimer again;
        again.start();
        const int secondRun = value(run).toInt();
        state.counters["orders"] = written;
        state.counters["second_run_orders"] = secondRun;
        state.counters["second_run_ms"] = again.nsecsElapsed() / 1e6;
        db().execute(QStringLiteral("ROLLBACK TRANSACTION"));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GenerOrdersForADay)->Iterations(1)->Unit(benchmark::kSecond);

// The internal statuses a crew may give orders on every one of 50 tasks.
void BM_StatusesAllowedOnFiftyTasks(benchmark::State& state) {
    const QStringList tasks =
        column(QStringLiteral("SELECT TOP 50 cirId FROM CatItemRole WHERE cir_ccId=4 ORDER BY"
                              " cirId"));
    const QString crew =
        value(QStringLiteral("SELECT TOP 1 resId FROM Resources WHERE res_rcId=1 ORDER BY resCode"))
            .toString();
    for (auto _ : state) {
        QSet<QString> common;
        bool first = true;
        for (const QString& task : tasks) {
            const QStringList allowed = column(
                QStringLiteral("SELECT tsitID FROM dbo.GetTranStatusIntType(302001, '%1', '%2', GETDATE())")
                    .arg(task, crew));
            const QSet<QString> set(allowed.cbegin(), allowed.cend());
            common = first ? set : common.intersect(set);
            first = false;
        }
        QStringList sorted(common.cbegin(), common.cend());
        sorted.sort();
        state.counters["statuses"] = double(sorted.size());
        std::printf("statuses allowed for orders on all %lld tasks: %s\n",
                    static_cast<long long>(tasks.size()), qPrintable(sorted.join(QStringLiteral(", "))));
    }
}
BENCHMARK(BM_StatusesAllowedOnFiftyTasks)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
