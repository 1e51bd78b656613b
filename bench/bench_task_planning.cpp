// Task planning on a large plant (100 lines of 100 machines with 9 components: 100,100 nodes): the
// frequency editor's meter-node list, every meter node valid today with its path, read in full
// (goal: under 0.3 s). KV_TASK_PLANT names a plant file, made once with the large plant when it does
// not exist; without it the large plant with 10,000 documents is generated into a temporary folder.
#include "bench/BenchQtMain.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "data/db/kvImpl_DB.h"
#include "domain/assets/kvCirFrequencyStatements.h"
#include "platform/data/DataSet.h"
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/DemoPlant.h"
#include "schema/EmbeddedDatabase.h"
#include "tests/common/kvNullServices.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

class BenchApp : public kvtest::NullIkvApp {
public:
    int GetLangID() override { return 1033; }
    QString GetUserID() override { return QStringLiteral("B0000000000000000000000000000001"); }
    QString GetUserName() override { return QStringLiteral("Bench"); }
};

struct Plant {
    QTemporaryDir dir;
    QString file;
    QString task; // the first task, quoted
};

Plant& ThePlant() {
    static Plant plant;
    if (!plant.task.isEmpty()) return plant;
    plant.file = qEnvironmentVariable("KV_TASK_PLANT");
    const bool given = !plant.file.isEmpty();
    if (!given) plant.file = plant.dir.filePath(QStringLiteral("plant.sqlite"));
    if (!QFileInfo::exists(plant.file)) {
        schema::DemoPlantSize size = schema::DemoPlantSize::large();
        if (!given) size.documents = 10000;
        std::printf("generating the plant (%d nodes, %d documents) into %s ...\n", size.nodes(),
                    size.documents, qPrintable(plant.file));
        sqlclient::ConnectParams params;
        params.host = QStringLiteral("file:") + plant.file;
        auto conn = sqlclient::createConnection(params);
        if (!conn->isOpen()) conn->open(params);
        schema::createSchema(*conn, QStringLiteral("bench-only"));
        schema::generateDemoPlant(*conn, size, 1);
        conn->close();
    }
    kv::SetApp(std::make_shared<BenchApp>());
    kv::SetDB(std::make_shared<kv::TkvDBImpl>());
    kv::DBSys()->Connect(
        QStringLiteral("Database=Didizivuraz\r\nHost=file:%1\r\nLogin=sa\r\nPswd=x").arg(plant.file));
    QString task;
    kv::DB()->QueryString(QStringLiteral("SELECT MIN(cirf_cirId) FROM CirFrequency"), task);
    plant.task = QStringLiteral("'%1'").arg(task);
    std::printf(
        "nodes: %d, meter nodes: %d\n",
        kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM CatItemRole")),
        kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM CatItemRole INNER JOIN CatalogueItem ON "
                                              "cir_catId=catId WHERE catIsMetricsReadings=1 OR "
                                              "catIsMeasurement=1")));
    return plant;
}

// The list as the editor opens it: the statement, every row fetched, every path read.
void BM_FrequencyMeterList(benchmark::State& state) {
    Plant& plant = ThePlant();
    int rows = 0;
    qint64 pathChars = 0;
    for (auto _ : state) {
        std::unique_ptr<kvdata::DataSet> list(kv::DB()->CreateDataSet(
            kv::CirFrequencyMeterListSql(1033, 0, plant.task, kv::cirfsql::MeterListAny), false, true));
        list->open();
        rows = 0;
        pathChars = 0;
        for (; !list->eof(); list->next()) {
            ++rows;
            pathChars += list->field(1)->asString().size();
        }
    }
    state.counters["rows"] = rows;
    state.counters["path_chars"] = double(pathChars);
}
BENCHMARK(BM_FrequencyMeterList)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace

int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv);
}
