// A report run by name through the whole run path, as a form or the menu runs it: the report's
// definition and its dataset read from the metadata, 20,000 work orders read from the embedded
// database, the layout loaded and localised, the pages made and the preview shown. Measured:
// from the command to the first page painted in the preview (target under 0.5 s), the memory
// the preview holds per page, and the whole report exported by name into a PDF (target under
// 5 s). Printed, never asserted.
#include "bench/BenchMemory.h"
#include "bench/BenchQtMain.h"
#include "bench/BenchSeededServices.h"
#include "bench/BenchWorkOrderReport.h"
#include "core/app/kvImpl_App.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvToolsImpl.h"
#include "data/db/kvImpl_DB.h"
#include "forms/service/kvFormsImpl.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportXml.h"
#include "reports/manager/kvReportManager.h"
#include "reports/preview/kvPrintPreview.h"
#include "tests/data/meta_SeededDatabase.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>

namespace {

constexpr int kRows = 20000;
const QString kReport = QStringLiteral("rptWorkOrdersBench");

void Exec(const QString& ASql) {
    if (!kv::DB()->ExecSQL(ASql, false, true)) {
        std::fprintf(stderr, "FAILED: %s\n", qPrintable(ASql.left(200)));
        std::exit(1);
    }
}

// The report list as the metadata stores it.
QString ListLayout() {
    kvreport::Report r;
    bench::layWorkOrderList(r);
    return kvreport::writeLayout(r);
}

struct Installation : bench::SeededServices {
    std::unique_ptr<kv::TkvFormsImpl> forms;
    std::unique_ptr<kv::TkvReportManager> manager;

    Installation() {
        Exec(QStringLiteral("CREATE TABLE tWorkOrders (woId int PRIMARY KEY, woMachine varchar(20), woText "
                            "varchar(80), woDate datetime, woHours float)"));
        QStringList rows;
        for (int n = 0; n < kRows; ++n)
            rows << QStringLiteral("(%1,'Machine %2','Replace the bearing of pump %3 on line %4',"
                                   "DATEADD(day,%5,'20240101'),%6)")
                        .arg(n + 1)
                        .arg(n / 500, 3, 10, QLatin1Char('0'))
                        .arg(n % 97)
                        .arg(n % 7)
                        .arg(n / 40)
                        .arg((n % 50) * 0.25);
        for (qsizetype i = 0; i < rows.size(); i += 1000)
            Exec(QStringLiteral("INSERT INTO tWorkOrders VALUES ") +
                 rows.mid(i, 1000).join(QLatin1Char(',')));
        // The definition as the definitions window stores it: form, caption, row, dataset.
        const QString form = QStringLiteral("B0000000000000000000000000000001");
        const QString group = QStringLiteral("3EDCC491435B4394B1F217E408E85519");
        Exec(QStringLiteral("INSERT INTO _Forms (frmID,frmName,frmType,frm_otgID,frmValid) VALUES "
                            "('%1','%2',5,'%3',1)")
                 .arg(form, kReport, group));
        Exec(QStringLiteral(
                 "INSERT INTO _FormView (frvID,frv_frmID,frv_otgID,frvValid) VALUES ('%1','%1','%2',1)")
                 .arg(form, group));
        Exec(QStringLiteral("INSERT INTO _LangText (lnt_obtID,lnt_lngID,lntObjectID,lntShortText) VALUES "
                            "(3,1033,'%1','Work orders')")
                 .arg(form));
        Exec(QStringLiteral("INSERT INTO _Reports (repID,rep_rptID,rep_frmID,repTemplate,repValid) VALUES "
                            "('B0000000000000000000000000000002',1,'%1',0x%2,1)")
                 .arg(form, QString::fromLatin1(ListLayout().toUtf8().toHex())));
        Exec(QStringLiteral(
            "INSERT INTO _SqlCommands (sqcID,sqcCommand,sqcValid) VALUES "
            "('B0000000000000000000000000000003','SELECT * FROM tWorkOrders ORDER BY woMachine,woId',1)"));
        Exec(QStringLiteral(
            "INSERT INTO _DataSets (dstID,dstName,dstType,dst_sqcID,dstValid) VALUES "
            "('B0000000000000000000000000000004','WO',2,'B0000000000000000000000000000003',1)"));
        Exec(QStringLiteral("INSERT INTO _Reports2DataSets (rep2dst_repID,rep2dst_dstID,rep2dstValid) VALUES "
                            "('B0000000000000000000000000000002','B0000000000000000000000000000004',1)"));
        if (app->Login({QStringLiteral("admin"), QStringLiteral("admin-pw-for-tests"), false, 0}) !=
            kv::lrLoggedIn) {
            std::fprintf(stderr, "FAILED: the administrator did not log in\n");
            std::exit(1);
        }
        forms = std::make_unique<kv::TkvFormsImpl>();
        kv::AppSocket()->RegisterForms(forms.get());
        forms->LoadMetadata();
        manager = std::make_unique<kv::TkvReportManager>();
        kv::FormsSys()->SetReportManager(manager.get());
    }
};

Installation& TheInstallation() {
    static Installation installation;
    return installation;
}

void BM_ReportRunByNameToFirstPage(benchmark::State& state) {
    Installation& i = TheInstallation();
    int pages = 0;
    double kbPerPage = 0;
    for (auto _ : state) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const long before = bench::memoryKb("VmRSS:");
        kv::TfrmPrintPreview* preview = i.manager->RunReport(true, kReport, nullptr, 1, false);
        if (!preview) {
            state.SkipWithError("the report did not run");
            return;
        }
        benchmark::DoNotOptimize(preview->grab());
        state.PauseTiming();
        pages = preview->Prepared().pageCount();
        // The first run's growth: later runs reuse what the deleted previews freed.
        if (kbPerPage == 0) kbPerPage = double(bench::memoryKb("VmRSS:") - before) / std::max(1, pages);
        delete preview;
        state.ResumeTiming();
    }
    state.counters["rows"] = kRows;
    state.counters["pages"] = pages;
    state.counters["kB/page"] = kbPerPage;
}
BENCHMARK(BM_ReportRunByNameToFirstPage)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ReportExportByNameToPdf(benchmark::State& state) {
    Installation& i = TheInstallation();
    QString file;
    for (auto _ : state)
        i.manager->ExportReport(kReport, nullptr, 0, file);
    state.counters["MB"] = double(QFileInfo(file).size()) / 1e6;
}
BENCHMARK(BM_ReportExportByNameToPdf)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace

int main(int argc, char** argv) {
    return RunWidgetBenchmarks(argc, argv);
}
