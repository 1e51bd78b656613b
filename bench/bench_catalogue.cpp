// The catalogue item list on a plant of 50,000 items: the first page (100 rows) of the list's own
// statement (its seeded _SqlCommands row, the components' item list) searched by a fragment of the
// item name, as the list's column filter narrows it (goal: under 50 ms), for a common, a less common
// and a rare fragment, with each run's time printed, beside the plain test of every row's name that
// the filter made before it found the names' keys first; the node editor's catalogue list dropped down for a
// user in three groups that hide and show catalogue groups, printed; and the default components still
// allowed for an item that stands in the machinery tree. KV_CATALOGUE_PLANT names a plant file,
// made once when it does not exist; without it the plant is generated into a temporary folder.
#include "bench/BenchPlant.h"
#include "bench/BenchQtMain.h"
#include "controls/editors/kvExtLookupView.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "data/db/kvImpl_DB.h"
#include "data/sql/kvJoinedColumn.h"
#include "data/sql/kvSelectParser.h"
#include "domain/assets/kvAllowedComponents.h"
#include "domain/assets/kvProdLineEditStatements.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "schema/DemoPlant.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <optional>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <vector>

namespace {

struct Plant {
    QTemporaryDir dir;
    QString file;
    QString listSql;   // the list's statement without its order, language filled in
    QString keysFirst; // the list's key among the keys of the names that pass "%1"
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
    kv::TkvSelectParser parts(sql);
    const std::optional<kv::TkvJoinedColumn> name =
        kv::FindJoinedColumn(parts.GetSelectWithoutTop(), parts.GetFrom(), QStringLiteral("catName"));
    if (name)
        plant.keysFirst = kv::JoinedKeysCondition(*name, QStringLiteral("V.[catId]"), QStringLiteral("%1"));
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

// The first page (at most 100 rows) of the list narrowed to the names holding a fragment, as the
// list's column filter composes it (AKeysFirst) or by the plain test of every row's name, read
// through the program's data layer.
int ReadFirstPage(const Plant& APlant, const QString& AFragment, bool AKeysFirst) {
    const QString test =
        QStringLiteral("LIKE ") + kv::DB()->VarToSQL(QStringLiteral("%") + AFragment + QStringLiteral("%"));
    QString condition = QStringLiteral("V.catName ") + test;
    if (AKeysFirst) condition = QStringLiteral("(%1 AND %2)").arg(condition, APlant.keysFirst.arg(test));
    const QString sql =
        QStringLiteral("SELECT TOP 100 * FROM (%1) V WHERE %2 ORDER BY V.catUserCode, V.catId")
            .arg(APlant.listSql, condition);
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
    const bool keysFirst = state.range(1) == 1;
    const char* way = keysFirst ? "names' keys first" : "every row's name tested";
    if (keysFirst && plant.keysFirst.isEmpty()) {
        state.SkipWithError("the list's name is not a text joined by key");
        return;
    }
    const QString text = QString::fromLatin1(fragment.text);
    state.SetLabel(QStringLiteral("%1 '%2', %3")
                       .arg(QLatin1String(fragment.kind), text, QLatin1String(way))
                       .toStdString());
    std::vector<double> samples;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        rows = ReadFirstPage(plant, text, keysFirst);
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["rows"] = rows;
    std::printf("first page of '%s' (%d rows, %s), goal under 50 ms, ms:", fragment.text, rows, way);
    for (double sample : samples)
        std::printf(" %.1f", sample);
    std::printf("\n");
}
BENCHMARK(BM_ItemListNameFragmentFirstPage)
    ->ArgsProduct({{0, 1, 2}, {1, 0}})
    ->Iterations(20)
    ->Unit(benchmark::kMillisecond);

// The bench user in three user groups; the first hides ten catalogue groups, the second shows one
// of them again, the third hides ten others. Rows with fixed keys, written once per plant file.
void JoinThreeGroups() {
    const QString user = kv::App()->GetUserID();
    const QString group = QStringLiteral("B00000000000000000000000000000%1");
    if (kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM _Users2Groups WHERE u2gUser_usgID=%1")
                                   .arg(kv::DB()->VarToSQL(user))) >= 3)
        return;
    auto exec = [](const QString& ASql) { kv::DB()->ExecSQL(ASql, false, true); };
    if (!kv::DB()->QueryInteger(
            QStringLiteral("SELECT COUNT(*) FROM _UsersGroups WHERE usgID=%1").arg(kv::DB()->VarToSQL(user))))
        exec(QStringLiteral(
                 "INSERT INTO _UsersGroups (usgID,usgType,usgName,usgAdmin) VALUES (%1,1,'Bench',0)")
                 .arg(kv::DB()->VarToSQL(user)));
    QStringList groups;
    std::unique_ptr<kvdata::DataSet> rows(kv::DB()->CreateDataSet(
        QStringLiteral("SELECT TOP 20 catgId FROM CatGroup ORDER BY catgId"), false, true));
    rows->open();
    for (; !rows->eof(); rows->next())
        groups << rows->field(0)->asString();
    for (int g = 2; g <= 4; ++g) {
        const QString id = group.arg(g, 2, 10, QLatin1Char('0'));
        exec(QStringLiteral("INSERT INTO _UsersGroups (usgID,usgType,usgName,usgAdmin) VALUES ('%1',2,"
                            "'Bench group %2',0)")
                 .arg(id)
                 .arg(g - 1));
        exec(QStringLiteral("INSERT INTO _Users2Groups (u2g_usgID,u2gUser_usgID) VALUES ('%1',%2)")
                 .arg(id, kv::DB()->VarToSQL(user)));
        for (int i = 0; i < groups.size(); ++i) {
            const bool hides = (g == 2 && i < 10) || (g == 4 && i >= 10);
            const bool shows = g == 3 && i == 5;
            if (!hides && !shows) continue;
            exec(QStringLiteral("INSERT INTO Catg2Usg (c2uID,c2u_catgId,c2u_usgID,c2uEditable,c2uVisible) "
                                "VALUES ('B%1%2',%3,'%4',0,%5)")
                     .arg(g)
                     .arg(i, 30, 10, QLatin1Char('0'))
                     .arg(kv::DB()->VarToSQL(groups[i]), id)
                     .arg(shows ? 1 : 0));
        }
    }
}

// The node editor's catalogue list as its combo drops down for the component most items have as
// their default: the items of that default component, and every item of its stand type as a
// variant component of that stand type offers them; the items in groups that all of the user's
// groups hide are left out. Read in full, as the list reads it to sort it (goal: under 300 ms).
void BM_NodeEditorCatalogueListForAUserInThreeGroups(benchmark::State& state) {
    ThePlant();
    JoinThreeGroups();
    const bool variant = state.range(0) == 1;
    QString component;
    kv::DB()->QueryString(
        QStringLiteral("SELECT TOP 1 catDefault_ccId FROM CatalogueItem WHERE catDefault_ccId "
                       "IS NOT NULL GROUP BY catDefault_ccId ORDER BY COUNT(*) DESC"),
        component);
    if (component.isEmpty()) {
        state.SkipWithError("no such component in the plant");
        return;
    }
    QString sql = kv::Format(kv::prodlinesql::CatalogueChoiceSql,
                             {1033, component, kv::VarToQuotedSQL(kv::App()->GetUserID())});
    if (!variant) sql += QStringLiteral(" AND catDefault_ccId=CC2.ccId");
    state.SetLabel(QStringLiteral("%1 of component %2")
                       .arg(QLatin1String(variant ? "stand type" : "own items"), component)
                       .toStdString());
    std::vector<double> samples;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<kvdata::DataSet> list(kv::DB()->CreateDataSet(sql, false, true));
        list->open();
        rows = 0;
        for (; !list->eof(); list->next())
            ++rows;
        samples.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    state.counters["rows"] = rows;
    const int all = kv::DB()->QueryInteger(
        QStringLiteral("SELECT COUNT(*) FROM CatalogueItem CI INNER JOIN CatComponent CC ON "
                       "CI.cat_cistId=CC.cc_cistId WHERE CC.ccId=%1%2")
            .arg(component, variant ? QString() : QStringLiteral(" AND CI.catDefault_ccId=CC.ccId")));
    std::printf("node editor's catalogue list, %s component %s, user in three groups (%d of %d items "
                "shown), ms:",
                variant ? "as a variant" : "items of", qPrintable(component), rows, all);
    for (double sample : samples)
        std::printf(" %.1f", sample);
    std::printf("  (goal: under 300 ms)\n");
    // The same list shown as the combo's grid shows it: read, sorted by the user code, painted;
    // each run's time and its parts.
    std::vector<double> shown;
    QStringList parts;
    for (int run = 0; run < 5; ++run) {
        QElapsedTimer timer;
        timer.start();
        std::unique_ptr<kvdata::DataSet> list(kv::DB()->CreateDataSet(sql, false, true));
        list->open();
        list->fetchAll();
        const double read = double(timer.nsecsElapsed()) / 1e6;
        kvdata::DataSource source(list.get());
        kv::TkvExtLookupView view;
        view.setGridMode(true);
        view.SetDataSource(&source);
        kv::TkvExtLookupColumn* userCode = view.AddColumn(
            QStringLiteral("UserCode"), QStringLiteral("catUserCode"), QStringLiteral("Code"), 100);
        view.AddColumn(QStringLiteral("Name"), QStringLiteral("lntShortText"), QStringLiteral("Name"), 100);
        view.AddColumn(QStringLiteral("Code"), QStringLiteral("catCode"), QStringLiteral("Code IS"), 100);
        view.AddColumn(QStringLiteral("Code2"), QStringLiteral("catCode2"), QStringLiteral("Code IS2"), 100);
        const double columns = double(timer.nsecsElapsed()) / 1e6;
        userCode->SetSortOrder(kv::TkvExtLookupColumn::soAscending);
        const double sorted = double(timer.nsecsElapsed()) / 1e6;
        view.resize(600, 400);
        benchmark::DoNotOptimize(view.grab());
        shown.push_back(double(timer.nsecsElapsed()) / 1e6);
        parts << QStringLiteral("%1+%2+%3")
                     .arg(read, 0, 'f', 1)
                     .arg(sorted - columns, 0, 'f', 1)
                     .arg(shown.back() - sorted, 0, 'f', 1);
    }
    std::printf("the list shown sorted by the user code, ms:");
    for (double sample : shown)
        std::printf(" %.1f", sample);
    std::printf("  (goal: under 300 ms; read+sort+paint: %s)\n", qPrintable(parts.join(QLatin1Char(' '))));
}
BENCHMARK(BM_NodeEditorCatalogueListForAUserInThreeGroups)
    ->DenseRange(0, 1)
    ->Iterations(10)
    ->Unit(benchmark::kMillisecond);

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
