// Task planning on a large plant (100 lines of 100 machines with 9 components, 50 crews of 20
// people): the resource tree's first level as the resource viewer reads it, with the validity
// date (positions valid today) and without (positions of every validity), timed and printed once;
// the frequency editor's meter-node list, every meter node valid today with its path, read in full
// as the editor opens it: on a connection just opened to the plant file (nothing of the file read
// yet, no path kept), the wait a user has the first time (goal: under 0.3 s), then again on the
// same connection; each sample printed with the goal (wall and processor time, the machine's
// load), beside the same statement without the paths, and a few of its rows.
// KV_TASK_PLANNING_PLANT names a plant file, made once with the large plant when it does not
// exist; without it the large plant with 10,000 documents is generated into a temporary folder.
#include "bench/BenchPlant.h"
#include "bench/BenchQtMain.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "data/db/kvImpl_DB.h"
#include "domain/assets/kvCirFrequencyStatements.h"
#include "platform/data/DataSet.h"
#include "schema/DemoPlant.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

namespace {

struct Plant {
    QTemporaryDir dir;
    QString file;
    QString resourceTree; // the resource viewer's statement as stored
    QString task;         // a task of the plant, quoted
    bool open = false;
};

Plant& ThePlant() {
    static Plant plant;
    if (plant.open) return plant;
    plant.file = qEnvironmentVariable("KV_TASK_PLANNING_PLANT");
    const bool given = !plant.file.isEmpty();
    if (!given) plant.file = plant.dir.filePath(QStringLiteral("plant.sqlite"));
    if (!QFileInfo::exists(plant.file)) {
        schema::DemoPlantSize size = schema::DemoPlantSize::large();
        if (!given) size.documents = 10000;
        std::printf("generating the plant (%d nodes, %d resources, %d documents) into %s ...\n", size.nodes(),
                    size.resourceCrews * (1 + size.peoplePerCrew), size.documents, qPrintable(plant.file));
        benchplant::GeneratePlant(plant.file, size);
    }
    benchplant::ConnectProgram(plant.file);
    kv::DB()->QueryString(
        QStringLiteral("SELECT sqcCommand FROM _SqlCommands WHERE sqcID IN (SELECT vws_sqcID FROM "
                       "_ViewerStructure INNER JOIN _Forms ON vws_frmID=frmID WHERE "
                       "frmName='vwResourceTree')"),
        plant.resourceTree);
    QString task;
    kv::DB()->QueryString(QStringLiteral("SELECT MIN(cirf_cirId) FROM CirFrequency"), task);
    plant.task = QStringLiteral("'%1'").arg(task);
    plant.open = true;
    return plant;
}

// The first level as the viewer asks for it: the macros filled, the top positions only.
QString FirstLevel(bool AValidityDate) {
    QString sql = ThePlant().resourceTree;
    sql.replace(QStringLiteral("#Lang#"), QStringLiteral("1033"));
    sql.replace(QStringLiteral("#StructID#"), QStringLiteral("46001"));
    sql.replace(QStringLiteral("#PlatnostSQL#"),
                AValidityDate ? QStringLiteral(" AND %1 BETWEEN e2eFrom AND e2eTo")
                                    .arg(kv::DB()->DateToSQL(QDateTime(QDate::currentDate(), QTime(0, 0))))
                              : QString());
    sql.replace(QStringLiteral("#TreeParentFilter#"), QStringLiteral(" AND E.e2eParent_e2eID IS NULL"));
    return sql;
}

int ReadAll(const QString& ASql) {
    std::unique_ptr<kvdata::DataSet> rows(kv::DB()->CreateDataSet(ASql, false, true));
    rows->open();
    int count = 0;
    for (; !rows->eof(); rows->next())
        ++count;
    return count;
}

void BM_ResourceTreeFirstLevel(benchmark::State& state) {
    const QString sql = FirstLevel(state.range(0) != 0);
    int rows = 0;
    for (auto _ : state)
        rows = ReadAll(sql);
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ResourceTreeFirstLevel)->Arg(1)->Arg(0)->ArgName("validity_date")->Unit(benchmark::kMillisecond);

// The frequency editor's meter list as it opens: the statement, every row fetched, every path read.
void BM_FrequencyMeterList(benchmark::State& state) {
    Plant& plant = ThePlant();
    int rows = 0;
    for (auto _ : state) {
        std::unique_ptr<kvdata::DataSet> list(kv::DB()->CreateDataSet(
            kv::CirFrequencyMeterListSql(1033, 0, plant.task, kv::cirfsql::MeterListAny), false, true));
        list->open();
        rows = 0;
        for (; !list->eof(); list->next())
            if (!list->field(1)->asString().isEmpty()) ++rows;
    }
    state.counters["rows_with_path"] = rows;
}
BENCHMARK(BM_FrequencyMeterList)->Unit(benchmark::kMillisecond)->Iterations(5);

void PrintResourceTreeFirstLevel() {
    for (const bool withDate : {true, false}) {
        const QString sql = FirstLevel(withDate);
        QElapsedTimer timer;
        timer.start();
        const int rows = ReadAll(sql);
        std::printf("Resource tree, first level %s validity date: %d crews, %lld ms\n",
                    withDate ? "with" : "without", rows, timer.elapsed());
    }
}

// The meter list read in full: its rows, with a few of them as the editor shows them. AWithPaths
// false: the same statement with the position's key in place of its path, what the list costs
// before any path is made (the baseline the paths are measured against).
int ReadMeterList(QStringList* ASamples, bool AWithPaths = true) {
    QString sql = kv::CirFrequencyMeterListSql(1033, 0, ThePlant().task, kv::cirfsql::MeterListAny);
    if (!AWithPaths)
        sql.replace(QRegularExpression(QStringLiteral("dbo\\.GetCirPath\\(e2eID,[^)]*\\)")),
                    QStringLiteral("e2eID"));
    std::unique_ptr<kvdata::DataSet> list(kv::DB()->CreateDataSet(sql, false, true));
    list->open();
    int rows = 0;
    for (; !list->eof(); list->next(), ++rows)
        if (ASamples && rows % 8000 == 0) *ASamples << list->field(1)->asString();
    return rows;
}

// The process's processor time in ms: beside the wall time, what a run took of the machine
// while other work shares it.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

QString LoadAverage() {
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("unknown");
    return QString::fromLatin1(file.readLine()).section(QLatin1Char(' '), 0, 2);
}

// One timed read: wall ms (processor ms).
QString Timed(const std::function<void()>& ARead) {
    QElapsedTimer timer;
    timer.start();
    const double cpu = CpuMs();
    ARead();
    return QStringLiteral("%1 (%2)").arg(timer.elapsed()).arg(qRound(CpuMs() - cpu));
}

// The meter list as the editor's first open after start meets it (a new connection: no path
// kept, no page of the file read), then again on that connection; beside them the statement
// without paths on a new connection; five samples of each.
void PrintMeterListSamples() {
    Plant& plant = ThePlant();
    constexpr int kSamples = 5;
    constexpr qint64 kGoalMs = 300;
    QStringList first, again, bare, samples;
    int rows = 0;
    const QString loadBefore = LoadAverage();
    for (int i = 0; i < kSamples; ++i) {
        benchplant::ConnectProgram(plant.file);
        bare << Timed([] { ReadMeterList(nullptr, false); });
        benchplant::ConnectProgram(plant.file);
        first << Timed([&] { rows = ReadMeterList(i == 0 ? &samples : nullptr); });
        again << Timed([] { ReadMeterList(nullptr); });
    }
    std::printf("Meter list (%d rows), goal under %lld ms, wall ms (processor ms), load %s to %s:\n"
                "  first open on a new connection: %s\n  opened again: %s\n"
                "  baseline, the statement without paths on a new connection: %s\nsamples: %s\n",
                rows, kGoalMs, qPrintable(loadBefore), qPrintable(LoadAverage()),
                qPrintable(first.join(QStringLiteral(", "))), qPrintable(again.join(QStringLiteral(", "))),
                qPrintable(bare.join(QStringLiteral(", "))), qPrintable(samples.join(QStringLiteral(" | "))));
}

} // namespace

int main(int argc, char** argv) {
    const int result = RunWidgetBenchmarks(argc, argv);
    PrintResourceTreeFirstLevel();
    PrintMeterListSamples();
    return result;
}
