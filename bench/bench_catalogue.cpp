// The catalogue item list on a plant of 50,000 items: the first page (100 rows) of the list's own
// statement (its seeded _SqlCommands row, the components' item list) searched by a fragment of the
// item name, as the list's search narrows it (goal: under 50 ms), and the default components still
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
#include <QFileInfo>
#include <QTemporaryDir>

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

// The first page of the items whose name holds the fragment.
void BM_ItemListNameFragmentFirstPage(benchmark::State& state) {
    Plant& plant = ThePlant();
    const QString fragments[] = {QStringLiteral("part 4321"), QStringLiteral("part 1"),
                                 QStringLiteral("part 49")};
    int round = 0, rows = 0;
    for (auto _ : state) {
        const QString sql =
            QStringLiteral("SELECT TOP 100 * FROM (%1) V WHERE V.catName LIKE %2 ORDER BY V.catUserCode")
                .arg(plant.listSql,
                     kv::DB()->VarToSQL(QStringLiteral("%") + fragments[round++ % 3] + QStringLiteral("%")));
        std::unique_ptr<kvdata::DataSet> page(kv::DB()->CreateDataSet(sql, false, true));
        page->open();
        rows = 0;
        for (; !page->eof(); page->next())
            ++rows;
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_ItemListNameFragmentFirstPage)->Unit(benchmark::kMillisecond);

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
