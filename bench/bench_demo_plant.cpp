// Makes a demo plant in a new embedded database file and reports how fast the
// rows went in and how large the file became. The size is the large plant
// (100,100 nodes, 1,000,000 documents) unless KV_DEMO_PLANT_SIZE says "tiny" or
// "medium". Run once; the numbers are the counters "rows/s" and "file_MB".
// KV_DEMO_PLANT_FILE=<path> keeps the plant in that file (replaced when present),
// for the benchmarks that read a large plant (bench_program_statements).
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/DemoPlant.h"
#include "schema/EmbeddedDatabase.h"
#include "schema/Routines.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

schema::DemoPlantSize chosenSize() {
    const QByteArray name = qgetenv("KV_DEMO_PLANT_SIZE");
    if (name == "tiny") return schema::DemoPlantSize::tiny();
    if (name == "medium") return schema::DemoPlantSize::medium();
    return schema::DemoPlantSize::large();
}

void BM_DemoPlant(benchmark::State& state) {
    const schema::DemoPlantSize size = chosenSize();
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const QString kept = QString::fromLocal8Bit(qgetenv("KV_DEMO_PLANT_FILE"));
        const QString file = kept.isEmpty() ? dir.filePath(QStringLiteral("plant.sqlite")) : kept;
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            QFile::remove(file + QLatin1String(suffix));
        sqlclient::ConnectParams params;
        params.host = QStringLiteral("file:") + file;
        auto conn = sqlclient::createConnection(params);
        if (!conn->isOpen()) conn->open(params);
        schema::createSchema(*conn, QStringLiteral("bench-only"));
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        const schema::DemoPlantStats stats = schema::generateDemoPlant(*conn, size, 1);
        const double seconds = timer.nsecsElapsed() / 1e9;

        state.PauseTiming();
        conn->close();
        const double megabytes = QFileInfo(file).size() / 1048576.0;
        state.counters["rows"] = double(stats.rows);
        state.counters["nodes"] = double(stats.nodes);
        state.counters["documents"] = double(stats.documents);
        state.counters["rows/s"] = stats.rows / seconds;
        state.counters["file_MB"] = megabytes;
        std::printf(
            "demo plant: %lld rows (%lld nodes, %lld documents) in %.1f s = %.0f rows/s; file %.1f MB\n",
            static_cast<long long>(stats.rows), static_cast<long long>(stats.nodes),
            static_cast<long long>(stats.documents), seconds, stats.rows / seconds, megabytes);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DemoPlant)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace

BENCHMARK_MAIN();
