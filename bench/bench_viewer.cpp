// The metadata viewers of the demo plant: the documents list to its first painted page (goal:
// under 50 ms, within 1.5x of the same statement opened into a bare grid painting the same page,
// by the paired method of BenchPairs.h), the machinery tree to its first paint (goal:
// under 0.2 s) and locating its deepest node (goal: under 50 ms), a detail level (the
// documents of the master document's machine) shown by its tab and following the master row, a
// saved filter of three conditions chosen in the documents viewer's tool bar to the first
// painted page (goal: under 100 ms), and the bar's count of the filtered documents.
// KV_VIEWER_PLANT names a plant file: made once with the large plant (1,000,000 documents,
// 100,100 nodes; about two minutes) when it does not exist, reused afterwards. Without it a
// medium plant is generated into a temporary folder. Paints are real paint events of the list's
// view (the program fails when one never came).
#include "bench/BenchApp.h"
#include "bench/BenchPaint.h"
#include "bench/BenchPairs.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "data/db/kvImpl_DB.h"
#include "domain/assets/kvAssetsViewers.h"
#include "domain/assets/kvProdLineViewer.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/service/kvFormsImpl.h"
#include "forms/toolbar/kvRecordCounter.h"
#include "forms/toolbar/kvToolBarProxy.h"
#include "forms/viewer/kvViewer.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/DemoPlant.h"
#include "schema/EmbeddedDatabase.h"
#include "tests/common/kvNullServices.h"

#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QTemporaryDir>
#include <vector>

namespace {

using bench::BenchApp;

// The language and user macros of the demo statements, the others as the form answers them (the
// machinery tree's structure and date); every other text stays.
class BenchTools : public kvtest::NullIkvTools {
public:
    QString ExpandMacros(const QString& AText, kv::IkvSqlParamProvider* AProvider, bool) override {
        QString text =
            QString(AText)
                .replace(QStringLiteral("#Lang#"), QStringLiteral("1033"), Qt::CaseInsensitive)
                .replace(QStringLiteral("#UserID#"), QStringLiteral("'B0000000000000000000000000000001'"),
                         Qt::CaseInsensitive);
        if (!AProvider) return text;
        QStringList names;
        GetMacroNames(names, text);
        for (const QString& name : names) {
            QVariant value;
            if (AProvider->GetParamValue(QLatin1Char(':') + name, value))
                text.replace(QLatin1Char('#') + name + QLatin1Char('#'), value.toString());
        }
        return text;
    }
    // The names between two "#": the statements' parameters.
    void GetMacroNames(QStringList& AList, const QString& AText) override {
        const QStringList parts = AText.split(QLatin1Char('#'));
        for (int i = 1; i + 1 < parts.size(); i += 2)
            AList << parts[i];
    }
};

struct Plant {
    QTemporaryDir dir;
    QString file;
    kv::TkvFormsImpl* forms = nullptr;
    QVariant deepest;
};

// "vwMachineDocuments": the documents with a detail level listing the documents of the same
// machine, newest first. Added once to a plant file.
void AddMachineDocumentsViewer() {
    if (kv::DB()->QueryInteger(
            QStringLiteral("SELECT COUNT(*) FROM _Forms WHERE frmName='vwMachineDocuments'")) > 0)
        return;
    const QStringList statements = {
        QStringLiteral("INSERT INTO _Forms (frmID,frmName,frmType,frm_otgID,frmValid) SELECT "
                       "'BE0C0000000000000000000000000F01','vwMachineDocuments',3,frm_otgID,1 FROM _Forms "
                       "WHERE frmName='vwDocuments'"),
        QStringLiteral("INSERT INTO _FormView (frvID,frv_frmID,frv_otgID,frvValid) SELECT "
                       "'BE0C0000000000000000000000000F01','BE0C0000000000000000000000000F01',frm_otgID,1 "
                       "FROM _Forms WHERE frmName='vwDocuments'"),
        QStringLiteral(
            "INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcKeyField,sqcValid) VALUES "
            "('BE0C0000000000000000000000000C01','SELECT T.trId,T.tr_cirId,T.trADocNo,T.trADate,"
            "T.tr_ttId FROM Transactions T ORDER BY T.trADocNo','trId',1),"
            "('BE0C0000000000000000000000000C02','SELECT T.trId,T.trADocNo,T.trADate,T.tr_ttId "
            "FROM Transactions T WHERE T.tr_cirId=#MDST_tr_cirId# ORDER BY T.trADate DESC','trId',1)"),
        QStringLiteral("INSERT INTO _ViewerStructure (vwsID,vws_frmID,vws_vwsID,vwsName,vwsType,vwsOrder,"
                       "vws_sqcID,vwsValid) VALUES ('BE0C0000000000000000000000000V01',"
                       "'BE0C0000000000000000000000000F01',NULL,'Documents',1,1,"
                       "'BE0C0000000000000000000000000C01',1),('BE0C0000000000000000000000000V02',"
                       "'BE0C0000000000000000000000000F01','BE0C0000000000000000000000000V01',"
                       "'MachineDocuments',1,1,'BE0C0000000000000000000000000C02',1)")};
    for (const QString& sql : statements)
        kv::DB()->ExecSQL(sql, true, true);
}

Plant& ThePlant() {
    static Plant plant;
    if (plant.forms) return plant;
    plant.file = qEnvironmentVariable("KV_VIEWER_PLANT");
    const bool large = !plant.file.isEmpty();
    if (!large) plant.file = plant.dir.filePath(QStringLiteral("plant.sqlite"));
    if (!QFileInfo::exists(plant.file)) {
        std::printf("generating the %s plant into %s ...\n", large ? "large" : "medium",
                    qPrintable(plant.file));
        sqlclient::ConnectParams params;
        params.host = QStringLiteral("file:") + plant.file;
        auto conn = sqlclient::createConnection(params);
        if (!conn->isOpen()) conn->open(params);
        schema::createSchema(*conn, QStringLiteral("bench-only"));
        schema::generateDemoPlant(
            *conn, large ? schema::DemoPlantSize::large() : schema::DemoPlantSize::medium(), 1);
        conn->close();
    }
    kv::SetApp(std::make_shared<BenchApp>());
    kv::SetTools(std::make_shared<BenchTools>());
    kv::SetDB(std::make_shared<kv::TkvDBImpl>());
    kv::DBSys()->Connect(
        QStringLiteral("Database=Didizivuraz\r\nHost=file:%1\r\nLogin=sa\r\nPswd=x").arg(plant.file));
    plant.forms = new kv::TkvFormsImpl;
    kv::AppSocket()->RegisterForms(plant.forms);
    AddMachineDocumentsViewer();
    plant.forms->LoadMetadata();
    kv::InstallViewer(plant.forms);
    kv::RegisterAssetsViewers(plant.forms);
    // The deepest node: the position of the last component of the tree's default root (the first
    // line), two levels below it.
    kv::DB()->QueryVariant(
        QStringLiteral("SELECT MAX(R.eref_e2eID) FROM EntityReferences R INNER JOIN CatItemRole C ON "
                       "C.cirId=R.eref_eitId WHERE C.cir_ccId=3 AND R.erefTop_eitId=") +
            kv::DB()->VarToSQL(kv::TfrmProdLineViewer::DefaultRoot()),
        plant.deepest);
    std::printf("documents: %d, nodes: %d\n",
                kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM Transactions")),
                kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM CatItemRole")));
    return plant;
}

kv::TkvViewer* OpenViewer(const QString& AName, bool APaint = true) {
    kv::TkvParams params;
    if (!ThePlant().forms->OpenForm(AName, &params)) return nullptr;
    auto* viewer = qobject_cast<kv::TkvViewer*>(ThePlant().forms->FindOpenForm(AName));
    if (viewer && APaint) {
        viewer->resize(900, 600);
        QWidget* painted = viewer->RootLevel() && viewer->RootLevel()->View
                               ? viewer->RootLevel()->View->viewport()
                           : viewer->TreeList() ? viewer->TreeList()->viewport()
                                                : viewer;
        bench::PaintCounter paints(painted);
        viewer->show();
        paints.waitForPaintAfter(0, qPrintable(AName + QStringLiteral(" first paint")));
    }
    return viewer;
}

// The documents viewer's own statement, read from the plant and expanded as the viewer does, so
// the dataset side and the viewer side run the same SQL.
QString DocumentsStatement() {
    static const QString sql = [] {
        QString stored;
        kv::DB()->QueryString(QStringLiteral("SELECT S.sqcCommand FROM _SqlCommands S INNER JOIN "
                                             "_ViewerStructure V ON V.vws_sqcID=S.sqcID "
                                             "INNER JOIN _Forms F ON F.frmID=V.vws_frmID WHERE "
                                             "F.frmName='vwDocuments' AND V.vws_vwsID IS NULL"),
                              stored);
        const QString expanded = kv::Tools()->ExpandMacros(stored, nullptr, false);
        std::printf("documents statement: %s\n", qPrintable(expanded));
        return expanded;
    }();
    return sql;
}

void ReadDocumentsFirstPage() {
    std::unique_ptr<kvdata::DataSet> ds(kv::DB()->CreateDataSet(DocumentsStatement(), false, false));
    ds->open();
    for (int i = 0; i < 40 && !ds->eof(); ++i)
        ds->next();
    benchmark::DoNotOptimize(ds->recordCount());
}

// The documents statement alone: open and read the first page of rows.
void BM_DocumentsDataSetFirstPage(benchmark::State& state) {
    ThePlant();
    for (auto _ : state)
        ReadDocumentsFirstPage();
}
BENCHMARK(BM_DocumentsDataSetFirstPage)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Arg 1: to the first painted page; arg 0: opened (registry, structure, statement, controls) but
// not painted, the viewer's own cost beside the dataset's.
void BM_DocumentsViewerFirstPaint(benchmark::State& state) {
    ThePlant();
    for (auto _ : state) {
        kv::TkvViewer* viewer = OpenViewer(QStringLiteral("vwDocuments"), state.range(0) != 0);
        if (!viewer) {
            state.SkipWithError("the documents viewer did not open");
            return;
        }
        state.PauseTiming();
        delete viewer;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DocumentsViewerFirstPaint)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The baseline of the documents viewer: its statement opened into a bare grid (no form, no
// metadata, no tool bar) showing all its columns, to the grid's first painted page.
void BareGridFirstPaint() {
    std::unique_ptr<kvdata::DataSet> ds(kv::DB()->CreateDataSet(DocumentsStatement(), false, false));
    ds->open();
    kvdata::DataSource source(ds.get());
    kv::TkvGridDBTableView view;
    bench::PaintCounter paints(view.viewport());
    view.SetDataSource(&source);
    view.CreateAllItems();
    view.resize(900, 600);
    view.show();
    paints.waitForPaintAfter(0, "bare grid first paint");
    view.SetDataSource(nullptr);
}

// The documents viewer to its first painted page beside the bare grid, paired.
void PrintViewerToBareGrid() {
    ThePlant();
    bench::printMethod();
    const bench::Paired p =
        bench::measurePairs([] { delete OpenViewer(QStringLiteral("vwDocuments")); }, BareGridFirstPaint, 15);
    bench::printPaired("documents list to its first painted page", "viewer", "dataset + bare grid", p, 1.5);
    std::printf("  (goal also: viewer under 50 ms: %s)\n", p.a / 1e6 < 50 ? "met" : "MISSED");
}

void BM_MachineTreeFirstPaint(benchmark::State& state) {
    ThePlant();
    for (auto _ : state) {
        kv::TkvViewer* viewer = OpenViewer(QStringLiteral("vwMachineTree"));
        if (!viewer) {
            state.SkipWithError("the machinery tree did not open");
            return;
        }
        state.PauseTiming();
        delete viewer;
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MachineTreeFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_MachineTreeLocateDeepest(benchmark::State& state) {
    kv::TkvViewer* viewer = OpenViewer(QStringLiteral("vwMachineTree"));
    if (!viewer) {
        state.SkipWithError("the machinery tree did not open");
        return;
    }
    bool found = false;
    for (auto _ : state) {
        state.PauseTiming();
        viewer->TreeList()->Clear();        // nothing focused: nothing relocated by the reload
        viewer->RootLevel()->Reopen(false); // only the top level loaded again
        state.ResumeTiming();
        found = viewer->RootLevel()->LocateKey(ThePlant().deepest);
    }
    state.counters["found"] = found ? 1 : 0;
    delete viewer;
}
BENCHMARK(BM_MachineTreeLocateDeepest)->Unit(benchmark::kMillisecond)->Iterations(20);

// A master record opened, then the next one: each opening reads the detail for that record (the
// machine's documents, newest first) inside its row.
void BM_DetailLevelFollowsMaster(benchmark::State& state) {
    kv::TkvViewer* viewer = OpenViewer(QStringLiteral("vwMachineDocuments"));
    if (!viewer || !viewer->Grid() || viewer->RootLevel()->Children.empty()) {
        state.SkipWithError("the machine documents viewer did not open with its detail level");
        delete viewer;
        return;
    }
    kv::TkvViewerLevel* root = viewer->RootLevel();
    kv::TkvViewerLevel* detail = root->Children[0].get();
    int rows = 0;
    for (auto _ : state) {
        root->View->expandMasterRow(1);
        root->View->expandMasterRow(0);
        bench::PaintCounter(detail->View->viewport()).paintNow("the detail level");
        rows = detail->View->rowCount();
        state.PauseTiming();
        root->View->collapseMasterRow();
        state.ResumeTiming();
    }
    state.counters["detail_rows"] = rows;
    delete viewer;
}
BENCHMARK(BM_DetailLevelFollowsMaster)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// The pieces of the tree's first load: the top nodes' statement and their children count.
void BM_MachineTreeStatements(benchmark::State& state) {
    ThePlant();
    const QString base = QStringLiteral(
        "SELECT E.e2e_eitID AS cirId,E.e2eParent_eitID AS ParentId,C.cirCode,L.lntShortText AS cirName FROM "
        "EI2EI E "
        "INNER JOIN CatItemRole C ON C.cirId=E.e2e_eitID LEFT JOIN _LangText L ON L.lntObjectID=C.cirId AND "
        "L.lnt_obtID=112 AND L.lnt_lngID=1033 WHERE E.e2e_esuID=45001 %1");
    const QString root = QStringLiteral("'E68277CAD2BC47DEBF75ED65E2C7C73A'");
    const QString sql =
        state.range(0) == 0
            ? base.arg(QStringLiteral(" AND E.e2eParent_eitID=") + root)
            : QStringLiteral(
                  "WITH OrigQuery AS (%1) SELECT T.cirId,CONVERT(bit,(SELECT COUNT(*) FROM OrigQuery WHERE "
                  "ParentId=T.cirId)) AS HasChildren FROM OrigQuery T WHERE T.ParentId=%2")
                  .arg(base.arg(QString()), root);
    int rows = 0;
    for (auto _ : state) {
        std::unique_ptr<kvdata::DataSet> ds(kv::DB()->CreateDataSet(sql, false, true));
        ds->open();
        ds->fetchAll();
        rows = ds->recordCount();
    }
    state.counters["rows"] = rows;
}
BENCHMARK(BM_MachineTreeStatements)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// ---- Saved filters through the viewer's tool bar.

const QString kFilterA = QStringLiteral("BF000000000000000000000000000001");
const QString kFilterB = QStringLiteral("BF000000000000000000000000000002");

// Two saved filters of three conditions each on the documents list (made once per plant).
void AddSavedFilters() {
    kv::IkvDB* db = kv::DB();
    const QString dataSet = QStringLiteral("BD000000000000000000000000000001");
    db->ExecSQL(QStringLiteral("DELETE FROM _LangText WHERE lnt_obtID=16 AND lntObjectID LIKE 'BF%'"), true,
                false);
    db->ExecSQL(QStringLiteral("DELETE FROM _FilterExt WHERE fleID LIKE 'BF%'"), true, false);
    db->ExecSQL(QStringLiteral("DELETE FROM _Filters WHERE fltID LIKE 'BF%'"), true, false);
    db->ExecSQL(QStringLiteral("DELETE FROM _DataSets WHERE dstID='%1'").arg(dataSet), true, false);
    db->ExecSQL(QStringLiteral("INSERT INTO _DataSets (dstID,dstName,dst_frmID,dstValid) VALUES ('%1',"
                               "'dstvwDocumentsDocuments','D0C0000000000000000000000000F001',1)")
                    .arg(dataSet),
                false, true);
    const std::pair<QString, QString> filters[] = {
        {kFilterA, QStringLiteral("trADocNo LIKE ''ORD%'' AND tr_ttId=302001 AND trADate>=''20220101''")},
        {kFilterB, QStringLiteral("trADocNo LIKE ''DWT%'' AND tr_ttId=305010 AND trADate>=''20210101''")}};
    int order = 0;
    for (const auto& [id, condition] : filters) {
        db->ExecSQL(
            QStringLiteral("INSERT INTO _Filters (fltID,fltObjectID,fltType,fltPublic,fltDefault,fltFilter,"
                           "fltValid) VALUES ('%1','%2',1,1,0,'%3',1)")
                .arg(id, dataSet, condition),
            false, true);
        db->ExecSQL(QStringLiteral("INSERT INTO _FilterExt (fleID,fleOrder,fleHidden) VALUES ('%1',%2,0)")
                        .arg(id)
                        .arg(++order),
                    false, true);
        db->ExecSQL(
            QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) VALUES "
                           "(16,1033,'%1','Filter %2')")
                .arg(id)
                .arg(order),
            false, true);
    }
}

// The documents viewer with the form tool bar over its list.
struct FilteredViewer {
    // The plant and its saved filters exist before the viewer opens.
    bool filters = (ThePlant(), AddSavedFilters(), true);
    kv::TkvViewer* viewer = OpenViewer(QStringLiteral("vwDocuments"));
    kv::TkvToolBarProxy* bar = nullptr;
    FilteredViewer() {
        if (!viewer) return;
        kv::TkvToolBarHost host;
        host.Filters.SettingsSection = [] { return QStringLiteral("vwDocuments"); };
        bar = new kv::TkvToolBarProxy(viewer, std::move(host), [](kv::TkvChildActionList* AList) {
            for (const QString& name : kv::TkvToolBarProxy::RequiredActions)
                (new kv::TkvChildAction(name, AList))->setObjectName(name);
        });
        viewer->layout()->addWidget(bar);
        bar->SetGrid(viewer->RootLevel()->View);
    }
    ~FilteredViewer() { delete viewer; }
    // The viewer with both saved filters in its bar; otherwise the benchmark is skipped.
    bool Ready(benchmark::State& AState) {
        if (bar && bar->Filters()->List().size() == 2) return true;
        AState.SkipWithError("the documents viewer or its saved filters did not open");
        return false;
    }
    void Choose(const QString& AFilterID) {
        bench::PaintCounter paints(viewer->RootLevel()->View->viewport());
        bar->Filters()->ChooseFilter(AFilterID, 0);
        paints.paintNow("the filtered documents list"); // the first page painted
    }
};

void BM_DocumentsViewerSavedFilterFirstPaint(benchmark::State& state) {
    FilteredViewer v;
    if (!v.Ready(state)) return;
    int i = 0;
    for (auto _ : state)
        v.Choose(i++ % 2 ? kFilterB : kFilterA);
    state.counters["fetched"] = v.viewer->RootLevel()->DataSet->recordCount();
    std::printf("saved filter of three conditions to the first painted page: goal under 100 ms\n");
}
BENCHMARK(BM_DocumentsViewerSavedFilterFirstPaint)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_DocumentsViewerCountFiltered(benchmark::State& state) {
    FilteredViewer v;
    if (!v.Ready(state)) return;
    int i = 0;
    QString counted;
    for (auto _ : state) {
        // A freshly opened filtered list holds its first rows only; its count is one query.
        state.PauseTiming();
        const kv::TkvFilterListItem& filter = v.bar->Filters()->List()[i++ % 2];
        kv::AsDEO(v.viewer->RootLevel()->DataSet.get())->GetSQLObject()->SetFilter(filter.Filter);
        v.viewer->RootLevel()->Reopen(false);
        v.bar->Counter()->Update();
        state.ResumeTiming();
        v.bar->Counter()->CountRecords();
        counted = v.bar->Counter()->CountLabel()->text();
    }
    state.SetLabel(counted.toStdString());
}
BENCHMARK(BM_DocumentsViewerCountFiltered)->Unit(benchmark::kMillisecond)->Iterations(10);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::SetFormsMessageHook([](const QString& AText) { std::printf("message: %s\n", qPrintable(AText)); });
    benchmark::Initialize(&argc, argv);
    PrintViewerToBareGrid();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    delete ThePlant().forms;
    kv::SetDB(nullptr);
    kv::SetTools(nullptr);
    kv::SetApp(nullptr);
    return 0;
}
