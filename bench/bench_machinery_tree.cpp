// The production-line tree's drops on a large plant (100 lines of 100 machines with 9 components:
// 100,100 nodes): "Move" of one line's 100 machines (1,000 nodes with their components) onto
// another line, the drop's checks, the rights checks, the writes and the closure the triggers keep
// included (goal: under 0.5 s; the machines go back and forth between two lines); "Move with
// validity" of the third line's 100 machines between the third and fourth lines the same way
// (the copies start today, the old positions end yesterday; a copy made today goes again when it
// moves back); and one "Copy tree" of the first line's machines, printed once. KV_MACHINERY_PLANT
// names a plant file, made once with the large plant when it does not exist; without it the large
// plant's tree with 100,000 documents is generated into a temporary folder.
#include "bench/BenchPlant.h"
#include "bench/BenchQtMain.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "data/db/kvImpl_DB.h"
#include "domain/assets/kvTreeOperations.h"
#include "platform/data/DataSet.h"
#include "schema/DemoPlant.h"
#include "tests/domain/assets/PrimaryTreeDrop.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

struct Plant {
    QTemporaryDir dir;
    QString file;
    QString lines[4];     // the positions of the first four lines
    QStringList machines; // the positions of the first line's machines
};

QStringList Column(const QString& ASql) {
    std::unique_ptr<kvdata::DataSet> rows(kv::DB()->CreateDataSet(ASql, false, true));
    rows->open();
    QStringList values;
    for (; !rows->eof(); rows->next())
        values << rows->field(0)->asString();
    return values;
}

Plant& ThePlant() {
    static Plant plant;
    if (!plant.machines.isEmpty()) return plant;
    plant.file = qEnvironmentVariable("KV_MACHINERY_PLANT");
    const bool given = !plant.file.isEmpty();
    if (!given) plant.file = plant.dir.filePath(QStringLiteral("plant.sqlite"));
    if (!QFileInfo::exists(plant.file)) {
        schema::DemoPlantSize size = schema::DemoPlantSize::large();
        if (!given) size.documents = 100000;
        std::printf("generating the plant (%d nodes, %d documents) into %s ...\n", size.nodes(),
                    size.documents, qPrintable(plant.file));
        benchplant::GeneratePlant(plant.file, size);
    }
    benchplant::ConnectProgram(plant.file);
    const QStringList lines = Column(QStringLiteral("SELECT E.e2eID FROM EI2EI E INNER JOIN CatItemRole C ON "
                                                    "C.cirId=E.e2e_eitID WHERE E.e2e_esuID=45001 AND "
                                                    "C.cirCode IN ('L001','L002','L003','L004') ORDER BY "
                                                    "C.cirCode"));
    for (int i = 0; i < 4; ++i)
        plant.lines[i] = lines.value(i);
    plant.machines =
        Column(QStringLiteral("SELECT e2eID FROM EI2EI WHERE e2eParent_e2eID='%1' AND e2e_esuID=45001")
                   .arg(lines.value(0)));
    std::printf("nodes: %d, machines moved: %d\n",
                kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM CatItemRole")),
                int(plant.machines.size()));
    return plant;
}

kv::TkvTreeDrop DropOnLine(const QString& ATarget) {
    return assetstest::PrimaryTreeDrop(ThePlant().machines, ATarget);
}

void BM_MoveOneLinesMachines(benchmark::State& state) {
    Plant& plant = ThePlant();
    int round = 0;
    bool moved = true;
    for (auto _ : state) {
        const kv::TkvTreeDrop drop = DropOnLine(plant.lines[(round++ + 1) % 2]);
        const kv::TkvDropMenu menu = kv::DropMenuState(drop);
        QVariant locate;
        moved = moved && menu.Move.Enabled && kv::RunTreeOperation(kv::TkvTreeOperation::Move, drop, locate);
    }
    state.counters["moved"] = moved ? 1 : 0;
    state.counters["nodes"] = double(plant.machines.size()) * 10;
}
BENCHMARK(BM_MoveOneLinesMachines)->Unit(benchmark::kMillisecond)->Iterations(6);

// The positions valid today of the third line's machines directly under the line position ALine
// (they go back and forth; the fourth line's own machines stay where they are).
QStringList ThirdLinesMachinesUnder(const QString& ALine) {
    return Column(
        QStringLiteral("SELECT E.e2eID FROM EI2EI E INNER JOIN CatItemRole C ON C.cirId=E.e2e_eitID "
                       "WHERE E.e2eParent_e2eID='%1' AND E.e2e_esuID=45001 AND E.e2eTo>=%2 AND "
                       "C.cirCode LIKE 'L003-%' ORDER BY E.e2eID")
            .arg(ALine, kv::DB()->DateToSQL(QDateTime(QDate::currentDate(), QTime(0, 0)))));
}

void BM_MoveWithValidityOneLinesMachines(benchmark::State& state) {
    Plant& plant = ThePlant();
    int round = 0;
    bool moved = true;
    int nodes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const QString from = plant.lines[2 + round % 2], to = plant.lines[2 + (round + 1) % 2];
        ++round;
        kv::TkvTreeDrop drop = DropOnLine(to);
        drop.Keys = ThirdLinesMachinesUnder(from);
        drop.SourceKey = drop.Keys.value(0);
        nodes = int(drop.Keys.size()) +
                kv::DB()->QueryInteger(
                    QStringLiteral("SELECT COUNT(*) FROM EntityReferences R INNER JOIN EI2EI E ON "
                                   "E.e2eID=R.eref_e2eID WHERE R.erefTop_e2eID IN ('%1') AND E.e2eTo>=%2")
                        .arg(drop.Keys.join(QStringLiteral("','")),
                             kv::DB()->DateToSQL(QDateTime(QDate::currentDate(), QTime(0, 0)))));
        state.ResumeTiming();
        const kv::TkvDropMenu menu = kv::DropMenuState(drop);
        QVariant locate;
        moved = moved && menu.MoveWithValidity.Enabled &&
                kv::RunTreeOperation(kv::TkvTreeOperation::MoveWithValidity, drop, locate);
    }
    state.counters["moved"] = moved ? 1 : 0;
    state.counters["nodes"] = nodes;
}
BENCHMARK(BM_MoveWithValidityOneLinesMachines)->Unit(benchmark::kMillisecond)->Iterations(6);

// Copy tree of the same machines onto the second line: once (each copy adds 1,000 nodes).
void PrintCopyTree() {
    Plant& plant = ThePlant();
    const int before = kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM CatItemRole"));
    QElapsedTimer timer;
    timer.start();
    const kv::TkvTreeDrop drop = DropOnLine(plant.lines[1]);
    const kv::TkvDropMenu menu = kv::DropMenuState(drop);
    QVariant locate;
    const bool copied =
        menu.CopyTree.Enabled && kv::RunTreeOperation(kv::TkvTreeOperation::CopyTree, drop, locate);
    const qint64 ms = timer.elapsed();
    std::printf("Copy tree of %d machines: %s, %d new nodes, %lld ms\n", int(plant.machines.size()),
                copied ? "written" : "NOT written",
                kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM CatItemRole")) - before, ms);
}

} // namespace

int main(int argc, char** argv) {
    const int result = RunWidgetBenchmarks(argc, argv);
    PrintCopyTree();
    return result;
}
