// The catalogue item list on a plant of 50,000 items: the first page (100 rows) of the list's own
// statement (its seeded _SqlCommands row, the components' item list) searched by a fragment of the
// item name, as the list's search narrows it (goal: under 50 ms), for a common, a less common and a
// rare fragment, with each run's time printed; and the default components still
// allowed for an item that stands in the machinery tree. KV_CATALOGUE_PLANT names a plant file,
// made once when it does not exist; without it the plant is generated into a temporary folder.
#include "bench/BenchPlant.h"
#include "bench/BenchQtMain.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "data/db/kvImpl_DB.h"
#include "domain/assets/kvAllowedComponents.h"
#include "platform/data/DataSet.h"
#include "schema/DemoPlant.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>

namespace {

struct Plant {
    QTemporaryDir dir;
    QString file;
    QString listSql; // the list's statement without its order, language filled in
    QString placedItem;
};

Plant& ThePlant() {
    static Plant plant;
    if (!plant.listSql.isEmpty()) return plant;
    plant.file = qEnvironmentVariable("KV_CATALOGUE_PLANT");
    if (plant.file.isEmpty()) plant.file = plant.dir.filePath(QStringLiteral("plant.sqlite"));
    if (!QFileInfo::exists(plant.file)) {
        schema::DemoPlantSize size = schema::DemoPlantSize::medium();
        size.catalogueItems = 50000;
        size.catalogueGroups = 100;
        size.documents = 1000;
        std::printf("generating the plant (%d items, %d nodes) into %s ...\n", size.catalogueItems,
                    size.nodes(), qPrintable(plant.file));
        benchplant::GeneratePlant(plant.file, size);
    }
    benchplant::ConnectProgram(plant.file);
    QString sql;
    kv::DB()->QueryString(
        QStringLiteral("SELECT S.sqcCommand FROM _SqlCommands S INNER JOIN _ViewerStructure V "
                       "ON V.vws_sqcID=S.sqcID INNER JOIN _Forms F ON F.frmID=V.vws_frmID WHERE "
                       "F.frmName='vwCatItems'"),
        sql);
    sql.replace(QStringLiteral("#Lang#"), QStringLiteral("1033"));
    plant.listSql = sql.left(sql.lastIndexOf(QStringLiteral(" ORDER BY ")));
    kv::DB()->QueryString(
        QStringLiteral("SELECT TOP 1 cir_catId FROM CatItemRole WHERE cir_catId IS NOT NULL"),
        plant.placedItem);
    std::printf("items: %d\n", kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM CatalogueItem")));
    return plant;
}

// Fragments of the demo names ("part <n>"): one in nearly a quarter of the names, one in a
// few hundred, one in eleven (whose first page is every match: the whole catalogue is read).
struct Fragment {
    const char* text;
    const char* kind;
};
const Fragment kFragments[] = {{"part 1", "common"}, {"part 49", "some"}, {"part 4321", "rare"}};

// The first page (at most 100 rows) of the list narrowed to the names holding a fragment, as
// the list's search composes it, read through the program's data layer.
int ReadFirstPage(const Plant& APlant, const QString& AFragment) {
    const QString sql =
        QStringLiteral("SELECT TOP 100 * FROM (%1) V WHERE V.catName LIKE %2 ORDER BY V.catUserCode")
            .arg(APlant.listSql, kv::DB()->VarToSQL(QStringLiteral("%") + AFragment + QStringLiteral("%")));
    std::unique_ptr<kvdata::DataSet> page(kv::DB()->CreateDataSet(sql, false, true));
    page->open();
    int rows = 0;
    for (; !page->eof(); page->next())
        ++rows;
    return rows;
}

void BM_ItemListNameFragmentFirstPage(benchmark::State& state) {
    Plant& plant = ThePlant();
    const Fragment& fragment = kFragments[state.range(0)];
    const QString text = QString::fromLatin1(fragment.text);
    state.SetLabel(QStringLiteral("%1 '%2'").arg(QLatin1String(fragment.kind), text).toStdString());
    std::vector<double> samples;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        rows = ReadFirstPage(plant, text);
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["rows"] = rows;
    std::printf("first page of '%s' (%d rows), ms:", fragment.text, rows);
    for (double sample : samples)
        std::printf(" %.1f", sample);
    std::printf("\n");
}
BENCHMARK(BM_ItemListNameFragmentFirstPage)->DenseRange(0, 2)->Iterations(20)->Unit(benchmark::kMillisecond);

// The default components an item placed in the machinery tree may still take.
void BM_AllowedComponentsOfAPlacedItem(benchmark::State& state) {
    Plant& plant = ThePlant();
    const QString keys = kv::DB()->VarToSQL(plant.placedItem);
    for (auto _ : state) {
        bool restricted = false;
        QString statement;
        kv::AllowedComponentsForItems(keys, QStringLiteral("1"), restricted, statement);
        benchmark::DoNotOptimize(statement);
    }
}
BENCHMARK(BM_AllowedComponentsOfAPlacedItem)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv);
}
