// Merges an update package of 10,000 metadata rows (1,500 forms with their Czech
// text, view and control, and 4,000 SQL commands of the generic table merge) into
// a copy of the demo database, and reports rows per second and where the time goes
// (package load, each phase of the update as its log lines mark it, commit).
#include "../tests/orvex/OrvexTestSupport.h"
#include "orvex/kvAxInterface.h"
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/Routines.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <QElapsedTimer>
#include <QFile>

namespace {

constexpr int kForms = 1500;
constexpr int kCommands = 4000;
constexpr int kRows = kForms * 4 + kCommands;

QString phaseOf(const QString& line) {
    static const std::pair<const char*, const char*> phases[] = {
        {"Vypínám", "constraints off"},
        {"Připravuji aktualizaci formulářů", "forms: re-keying pass"},
        {"Aktualizuji formulář ", "forms: merge pass"},
        {"Aktualizuji práva", "rights"},
        {"Připravuji aktualizaci formulářových", "form datasets"},
        {"Aktualizuji filtry", "filters"},
        {"Aktualizuji tabulku", "generic table merge"},
        {"Probíhá korekce", "rights correction"},
        {"Zapínám", "constraints on + check"},
        {"Změny zapsány", "commit"},
    };
    for (const auto& [prefix, name] : phases)
        if (line.startsWith(QString::fromUtf8(prefix))) return QString::fromUtf8(name);
    return {};
}

void BM_MergePackage(benchmark::State& state) {
    schema::registerRoutines();
    QTemporaryDir dir;
    const QString master = dir.filePath(QStringLiteral("demo.sqlite"));
    orvextest::createTargetFile(master, true);
    const QString packageFolder = dir.filePath(QStringLiteral("package"));
    {
        sqlclient::ConnectParams params;
        params.host = QStringLiteral("file:") + master;
        auto conn = sqlclient::createConnection(params);
        conn->open(params);
        orvextest::PackageBuilder p(*conn);
        p.flag("FormsChecked")
            .flag("AllChecked")
            .tableSetting(QStringLiteral("_SqlCommands"), QStringLiteral("Merge"), 1);
        p.db().execute(QStringLiteral("BEGIN"));
        const QDateTime changed(QDate(2024, 1, 1), QTime(8, 0));
        for (int i = 0; i < kForms; ++i) {
            const QByteArray tag = "BF" + QByteArray::number(i);
            orvextest::addForm(p, tag.constData(), QString::fromLatin1(tag), orvextest::kOrgGroup, changed);
        }
        for (int i = 0; i < kCommands; ++i)
            p.add(
                QStringLiteral("_SqlCommands"),
                {{QStringLiteral("sqcID"), orvextest::id(("SQ" + QByteArray::number(i)).constData())},
                 {QStringLiteral("sqcCommand"), QStringLiteral("SELECT * FROM Partner WHERE prID=%1").arg(i)},
                 {QStringLiteral("sqcLastUpdated"), changed}});
        p.db().execute(QStringLiteral("COMMIT"));
        p.save(packageFolder);
    }

    std::map<QString, double> phaseSeconds;
    double loadSeconds = 0, totalSeconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = dir.filePath(QStringLiteral("copy.sqlite"));
        QFile::remove(copy);
        QFile::copy(master, copy);
        sqlclient::ConnectParams params;
        params.host = QStringLiteral("file:") + copy;
        auto conn = sqlclient::createConnection(params);
        conn->open(params);
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        orvex::TkvAxInterface context(orvex::TkvDatabaseInfo{}, packageFolder, 0, QStringLiteral("quibel"),
                                      conn.get());
        loadSeconds += timer.nsecsElapsed() / 1e9;
        QString phase = QStringLiteral("version check, script, ModInfo");
        qint64 phaseStart = timer.nsecsElapsed();
        context.OnLog = [&](const QString& line) {
            const QString next = phaseOf(line);
            if (next.isEmpty() || next == phase) return;
            const qint64 now = timer.nsecsElapsed();
            phaseSeconds[phase] += (now - phaseStart) / 1e9;
            phase = next;
            phaseStart = now;
        };
        if (!context.Execute(0)) state.SkipWithError("the merge failed");
        phaseSeconds[phase] += (timer.nsecsElapsed() - phaseStart) / 1e9;
        totalSeconds += timer.nsecsElapsed() / 1e9;
    }
    const double runs = double(state.iterations());
    state.counters["rows"] = kRows;
    state.counters["rows/s"] = benchmark::Counter(double(kRows) * runs, benchmark::Counter::kIsRate);
    std::printf("\nMerging %d rows into the demo database: %.2f s per run, %.0f rows/s\n", kRows,
                totalSeconds / runs, kRows / (totalSeconds / runs));
    std::printf("  %-34s %7.3f s\n", "package load (staging snapshot)", loadSeconds / runs);
    for (const auto& [name, seconds] : phaseSeconds)
        std::printf("  %-34s %7.3f s  (%4.1f %%)\n", qPrintable(name), seconds / runs,
                    100.0 * seconds / totalSeconds);
}

BENCHMARK(BM_MergePackage)->Unit(benchmark::kSecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
