// Merges an update package into a copy of the demo database and reports rows per second and
// where the time goes (package load, each phase of the update as its log lines mark it,
// commit). The package holds 1,500 forms (each with its Czech text, view and control) and
// 4,000 SQL commands of the generic table merge; the rows counted are the package's distinct
// keys, and the target must gain exactly those. Two cases: every row new to the target
// (inserts), and every row there already with an older change time (updates).
// A second benchmark reads a real Jet file (the Northwind sample) into the staging database,
// and the same tables from a staging snapshot: the two forms a package arrives in.
#include "../tests/orvex/OrvexTestSupport.h"
#include "orvex/kvAxInterface.h"
#include "orvex/kvOrvexUpdateNo.h"
#include "platform/jet/StagingDatabase.h"
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/Routines.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <QElapsedTimer>
#include <QFile>
#include <vector>

namespace {

// Builds update packages, merges them into throwaway copies of a target database and splits the
// elapsed time by phase. The files come from one Setup, made on the first call of setup() and
// shared by both merge cases; an iteration changes only its own copy, so the prepared files can be
// used again. During a merge the log callback passes each line to phaseOf, which turns log text
// into phase names. The read benchmark does not use Setup and prepares its own snapshot.
constexpr int kForms = 1500;
constexpr int kCommands = 4000;
// Both the target count and the package count run over this list, so gained and expected rows can
// be compared.
const QStringList kMergedTables = {QStringLiteral("_Forms"), QStringLiteral("_LangText"),
                                   QStringLiteral("_FormView"), QStringLiteral("_FormControls"),
                                   QStringLiteral("_SqlCommands")};

// Gives the phase a log line opens, or an empty string when no prefix fits; the caller then lets
// the current phase run on. The first fitting prefix wins. The prefixes must match the start of
// the log texts, or the time of a phase is added to the one before it.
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

std::unique_ptr<sqlclient::Connection> openFile(const QString& path) {
    sqlclient::ConnectParams params;
    params.host = QStringLiteral("file:") + path;
    auto conn = sqlclient::createConnection(params);
    if (!conn->isOpen()) conn->open(params);
    return conn;
}

qint64 targetRows(sqlclient::Connection& conn) {
    qint64 n = 0;
    for (const QString& t : kMergedTables)
        n += orvextest::count(conn, QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(t));
    return n;
}

// Writes a package whose rows all carry the change time given. The tags come from the loop index
// alone (BF0, BF1, ... and SQ0, SQ1, ...), so two calls use the same tags and differ in the change
// time; the update case rests on this.
void buildPackage(sqlclient::Connection& schemaSource, const QDateTime& changed, const QString& folder) {
    orvextest::PackageBuilder p(schemaSource);
    p.flag("FormsChecked")
        .flag("AllChecked")
        .tableSetting(QStringLiteral("_SqlCommands"), QStringLiteral("Merge"), 1);
    // One transaction around all the rows spares a commit for each of them; it ends before the
    // folder is saved.
    p.db().execute(QStringLiteral("BEGIN"));
    for (int i = 0; i < kForms; ++i) {
        const QByteArray tag = "BF" + QByteArray::number(i);
        orvextest::addForm(p, tag.constData(), QString::fromLatin1(tag), orvextest::kOrgGroup, changed);
    }
    for (int i = 0; i < kCommands; ++i)
        p.add(QStringLiteral("_SqlCommands"),
              {{QStringLiteral("sqcID"), orvextest::id(("SQ" + QByteArray::number(i)).constData())},
               {QStringLiteral("sqcCommand"), QStringLiteral("SELECT * FROM Partner WHERE prID=%1").arg(i)},
               {QStringLiteral("sqcLastUpdated"), changed}});
    p.db().execute(QStringLiteral("COMMIT"));
    p.save(folder);
}

// The package's rows as distinct keys of the merged tables.
qint64 distinctPackageRows(const QString& folder) {
    jet::StagingDatabase db;
    db.loadFile(folder + u'/' + QLatin1String(orvex::kPackageDataFile));
    qint64 n = 0;
    for (const QString& t : kMergedTables) {
        const jet::Rows pk = db.query(QStringLiteral("SELECT PK FROM __AllTables WHERE Name='%1'").arg(t));
        // The key columns are listed with semicolons, so a key stored as a;b becomes a,b and can
        // stand in the SELECT list. Counting over a DISTINCT subquery also works for keys of
        // several columns.
        const QString key = pk.rows.value(0).value(0).toString().replace(u';', u',');
        n += db.query(QStringLiteral("SELECT COUNT(*) FROM (SELECT DISTINCT %1 FROM [%2])").arg(key, t))
                 .rows[0][0]
                 .toLongLong();
    }
    return n;
}

// Order matters here: both packages are built from the fresh file, and the connection's block ends
// before that file is copied. The copy then takes in the older package, so it holds the keys of
// the newer one with a change time a year earlier. A failed merge is only reported on stderr and
// the setup goes on.
struct Setup {
    QTemporaryDir dir;
    QString fresh;   // the demo database
    QString merged;  // the demo database with the package's rows, older
    QString package; // the package, newer than both
    qint64 rows = 0;
    Setup() {
        schema::registerRoutines();
        fresh = dir.filePath(QStringLiteral("demo.sqlite"));
        orvextest::createTargetFile(fresh, true);
        package = dir.filePath(QStringLiteral("package"));
        const QString older = dir.filePath(QStringLiteral("older"));
        {
            auto conn = openFile(fresh);
            buildPackage(*conn, QDateTime(QDate(2024, 1, 1), QTime(8, 0)), package);
            buildPackage(*conn, QDateTime(QDate(2023, 1, 1), QTime(8, 0)), older);
        }
        rows = distinctPackageRows(package);
        merged = dir.filePath(QStringLiteral("merged.sqlite"));
        QFile::copy(fresh, merged);
        auto conn = openFile(merged);
        if (!orvextest::runUpdate(*conn, older, orvex::kUpdateNoWildcard).ok)
            std::fprintf(stderr, "the older package did not merge\n");
    }
};

Setup& setup() {
    static Setup s;
    return s;
}

// Sorts a copy, so the samples are still printed in the order they were taken. The median is the
// element at size/2: index 2 of 5 samples, the upper middle one for an even count. The list must
// not be empty. For example, 10,000 rows with a median of 0.5 s print as 20,000 rows/s.
void printSamples(const char* what, const std::vector<double>& seconds, qint64 rows) {
    std::vector<double> sorted = seconds;
    std::sort(sorted.begin(), sorted.end());
    std::printf("\n%s: %lld rows, median %.3f s (%.0f rows/s); samples:", what, static_cast<long long>(rows),
                sorted[sorted.size() / 2], rows / sorted[sorted.size() / 2]);
    for (double s : seconds)
        std::printf(" %.3f", s);
    std::printf(" s\n");
}

// Argument 0 merges into the fresh database, 1 into the one that already has the rows. The samples
// and phase times come from a timer of its own, beside the benchmark's clock.
void BM_MergePackage(benchmark::State& state) {
    const bool updates = state.range(0) != 0;
    Setup& s = setup();
    std::map<QString, double> phaseSeconds;
    std::vector<double> samples;
    double loadSeconds = 0;
    qint64 gained = -1;
    for (auto _ : state) {
        state.PauseTiming();
        const QString copy = s.dir.filePath(QStringLiteral("copy.sqlite"));
        // QFile::copy does not overwrite an existing file, so without this removal the next
        // iteration would run on a target already merged.
        QFile::remove(copy);
        QFile::copy(updates ? s.merged : s.fresh, copy);
        auto conn = openFile(copy);
        const qint64 before = targetRows(*conn);
        state.ResumeTiming();

        QElapsedTimer timer;
        timer.start();
        // The constructor is timed by itself and reported as the package load.
        orvex::TkvAxInterface context(orvex::TkvDatabaseInfo{}, s.package, 0, QStringLiteral("quibel"),
                                      conn.get());
        loadSeconds += timer.nsecsElapsed() / 1e9;
        // Time before the first recognised log line is booked under this name.
        QString phase = QStringLiteral("version check, script, ModInfo");
        qint64 phaseStart = timer.nsecsElapsed();
        // A line of another phase closes the current one: a phase begun at 0.2 s and followed by a
        // new one at 0.5 s gains 0.3 s. A phase that comes back adds to its earlier time.
        context.OnLog = [&](const QString& line) {
            const QString next = phaseOf(line);
            if (next.isEmpty() || next == phase) return;
            const qint64 now = timer.nsecsElapsed();
            phaseSeconds[phase] += (now - phaseStart) / 1e9;
            phase = next;
            phaseStart = now;
        };
        if (!context.Execute(orvex::kUpdateNoWildcard)) state.SkipWithError("the merge failed");
        // No further line closes the last phase, so its time is added here.
        phaseSeconds[phase] += (timer.nsecsElapsed() - phaseStart) / 1e9;
        samples.push_back(timer.nsecsElapsed() / 1e9);

        state.PauseTiming();
        // Each iteration overwrites this, so the check after the loop sees the last one. The
        // starting value of -1 matches neither expected count.
        gained = targetRows(*conn) - before;
        state.ResumeTiming();
    }
    const double runs = double(state.iterations());
    // Updates find every key in place and must add no rows.
    const qint64 expected = updates ? 0 : s.rows;
    if (gained != expected) state.SkipWithError("the target did not gain the package's rows");
    state.counters["rows"] = double(s.rows);
    // The row count is for one merge, so it is multiplied by the iterations before the library
    // divides by the elapsed time.
    state.counters["rows/s"] = benchmark::Counter(double(s.rows) * runs, benchmark::Counter::kIsRate);
    printSamples(updates ? "Merging as updates (every key in the target, older)"
                         : "Merging as inserts (every key new to the target)",
                 samples, s.rows);
    std::printf("  target rows gained: %lld (expected %lld)\n", static_cast<long long>(gained),
                static_cast<long long>(expected));
    std::printf("  %-34s %7.3f s\n", "package load (staging snapshot)", loadSeconds / runs);
    // The samples include the package load, so the phase percentages add up to less than 100; the
    // load makes up most of the rest. The map lists phases by name, not in the order they ran.
    double total = 0;
    for (double x : samples)
        total += x;
    for (const auto& [name, seconds] : phaseSeconds)
        std::printf("  %-34s %7.3f s  (%4.1f %%)\n", qPrintable(name), seconds / runs,
                    100.0 * seconds / total);
}

// The snapshot is saved from the Jet file just loaded, so both cases read the same tables and
// share one row count. This preparation is outside the timed loop.
void BM_ReadPackage(benchmark::State& state) {
    const bool jetFile = state.range(0) != 0;
    QTemporaryDir dir;
    const QString jet = QString::fromUtf8(KV_JET_SAMPLE);
    const QString snapshot = dir.filePath(QStringLiteral("snapshot.dat"));
    qint64 rows = 0;
    {
        jet::StagingDatabase db;
        db.loadFile(jet);
        db.saveTo(snapshot);
        for (const QString& t : db.tableNames())
            rows += db.query(QStringLiteral("SELECT COUNT(*) FROM [%1]").arg(t)).rows[0][0].toLongLong();
    }
    std::vector<double> samples;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        jet::StagingDatabase db;
        db.loadFile(jetFile ? jet : snapshot);
        // Taken before db is destroyed, so a sample covers creating the staging database and
        // loading it, but not tearing it down.
        samples.push_back(timer.nsecsElapsed() / 1e9);
    }
    state.counters["rows"] = double(rows);
    printSamples(jetFile ? "Reading a Jet file (Northwind, Jet 3)"
                         : "Reading the same tables as a staging snapshot",
                 samples, rows);
}

// The fixed count gives five samples for each case, an odd number with a true middle value.
BENCHMARK(BM_MergePackage)->ArgName("updates")->Arg(0)->Arg(1)->Unit(benchmark::kSecond)->Iterations(5);
BENCHMARK(BM_ReadPackage)->ArgName("jet")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

BENCHMARK_MAIN();
