// The documents list of the large demo plant (1,000,000 documents) as the user works on it: a
// click on a column header (sort), the header menu's "Filter by cell" and Ctrl+End (the last
// document) and, from there, Page Up past the first row held (the window before the rows held),
// each timed from the user's event to the list's first painted page, with the memory
// of the process after it. Baselines: the reverse order's first page and the first window of the
// bare table's rows in the sorted order, opened into a bare dataset (the database's own share);
// once, for comparison, those rows ordered without a window. Goal: under 0.5 s each and
// under 300 MB. KV_VIEWER_PLANT names the plant file (made with the large plant when missing,
// about three minutes); without it a medium plant is made in a temporary folder.
#include "bench/BenchApp.h"
#include "bench/BenchMemory.h"
#include "bench/BenchPaint.h"
#include "bench/BenchPairs.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "core/interfaces/kvKitIntrospect.h"
#include "data/db/kvImpl_DB.h"
#include "data/mssql/kvSQLMonitor.h"
#include "forms/gridtools/kvGridMenus.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/service/kvFormsImpl.h"
#include "forms/viewer/kvViewer.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/DemoPlant.h"
#include "schema/EmbeddedDatabase.h"
#include "tests/common/kvNullServices.h"

#include <cstdio>
#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>

namespace {

using bench::BenchApp;

class BenchTools : public kvtest::NullIkvTools {
public:
    QString ExpandMacros(const QString& AText, kv::IkvSqlParamProvider*, bool) override {
        return QString(AText).replace(QStringLiteral("#Lang#"), QStringLiteral("1033"), Qt::CaseInsensitive);
    }
    // A grid column's field, as the program's tools service finds it (sorting and the header
    // menu's filters name it).
    kvdata::Field* GetComponentField(QObject* AComponent) override {
        auto* kit = dynamic_cast<kv::IkvKitIntrospect*>(AComponent);
        return kit ? kit->KitField() : nullptr;
    }
    QString GetComponentFieldName(QObject* AComponent) override {
        kvdata::Field* field = GetComponentField(AComponent);
        return field ? field->fieldName() : QString();
    }
    void GetMacroNames(QStringList& AList, const QString& AText) override {
        const QStringList parts = AText.split(QLatin1Char('#'));
        for (int i = 1; i + 1 < parts.size(); i += 2)
            AList << parts[i];
    }
};

QString OpenPlant(QTemporaryDir& ADir) {
    QString file = qEnvironmentVariable("KV_VIEWER_PLANT");
    const bool large = !file.isEmpty();
    if (!large) file = ADir.filePath(QStringLiteral("plant.sqlite"));
    if (!QFileInfo::exists(file)) {
        std::printf("generating the %s plant into %s ...\n", large ? "large" : "medium", qPrintable(file));
        sqlclient::ConnectParams params;
        params.host = QStringLiteral("file:") + file;
        auto conn = sqlclient::createConnection(params);
        if (!conn->isOpen()) conn->open(params);
        schema::createSchema(*conn, QStringLiteral("bench-only"));
        schema::generateDemoPlant(
            *conn, large ? schema::DemoPlantSize::large() : schema::DemoPlantSize::medium(), 1);
        conn->close();
    }
    return file;
}

struct Documents {
    kv::TkvViewer* viewer = nullptr;
    kv::TkvGridDBTableView* view = nullptr;
    kvdata::DataSet* ds = nullptr;
    explicit Documents(kv::TkvFormsImpl* AForms) {
        kv::TkvParams params;
        if (!AForms->OpenForm(QStringLiteral("vwDocuments"), &params)) return;
        viewer = qobject_cast<kv::TkvViewer*>(AForms->FindOpenForm(QStringLiteral("vwDocuments")));
        if (!viewer) return;
        view = qobject_cast<kv::TkvGridDBTableView*>(viewer->RootLevel()->View);
        ds = viewer->RootLevel()->DataSet.get();
        viewer->resize(900, 600);
        bench::PaintCounter paints(view->viewport());
        viewer->show();
        paints.waitForPaintAfter(0, "documents first paint");
        // The header line stays where it is while the rows scroll: its middle, taken once.
        headerY = view->cellRect(0, view->columnByFieldName(QStringLiteral("trADocNo"))).top() / 2;
    }
    int headerY = 0;
    ~Documents() { delete viewer; }
    // Runs the user's event and waits for the list's next paint; the time in ms.
    double timed(const char* AWhat, const std::function<void()>& AEvent) {
        bench::PaintCounter paints(view->viewport());
        QElapsedTimer t;
        t.start();
        AEvent();
        paints.waitForPaintAfter(0, AWhat, 60000);
        return double(t.nsecsElapsed()) / 1e6;
    }
    void clickHeader(const QString& AField) {
        kvgrid::GridColumn* column = view->columnByFieldName(AField);
        const QRect cell = view->cellRect(0, column);
        const QPoint at(cell.center().x(), headerY);
        QMouseEvent press(QEvent::MouseButtonPress, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                          Qt::LeftButton, Qt::NoModifier);
        QMouseEvent release(QEvent::MouseButtonRelease, at, view->viewport()->mapToGlobal(at), Qt::LeftButton,
                            Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &press);
        QApplication::sendEvent(view->viewport(), &release);
    }
    void key(int AKey, Qt::KeyboardModifiers AMods) {
        QKeyEvent press(QEvent::KeyPress, AKey, AMods);
        QApplication::sendEvent(view, &press);
    }
    // The header menu's "Filter by cell" on the focused row's cell of AField.
    void filterByCell(const QString& AField) {
        kvgrid::GridColumn* column = view->columnByFieldName(AField);
        view->setFocusedColumn(column);
        kv::PopupGridMenuAt(view, view->cellRect(qMax(0, view->focusedRow()), column).center());
        QApplication::processEvents();
        QMenu* menu = kv::CurrentGridMenu();
        for (QAction* a : menu ? menu->actions() : QList<QAction*>())
            if (a->text() == QStringLiteral("Filter by cell")) {
                menu->close();
                a->trigger();
                return;
            }
        std::fprintf(stderr, "FAILED: no \"Filter by cell\" in the menu\n");
        std::exit(1);
    }
};

void ReadFirstPage(const QString& ASql) {
    std::unique_ptr<kvdata::DataSet> ds(kv::DB()->CreateDataSet(ASql, false, false));
    ds->open();
    for (int i = 0; i < 40 && !ds->eof(); ++i)
        ds->next();
}

// The median wall time of ARuns calls, in ms.
double MedianMs(const std::function<void()>& AFn, int ARuns) {
    std::vector<double> times;
    for (int i = 0; i < ARuns; ++i) {
        QElapsedTimer t;
        t.start();
        AFn();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return bench::medianOf(times);
}

void Report(const char* AWhat, const std::vector<double>& ATimes, double ABaseline, long AKb) {
    const double median = bench::medianOf(ATimes);
    std::printf("%s: %.1f ms (median of %zu; baseline, its statement's first page: %.1f ms), memory %ld MB; "
                "goal under 500 ms and 300 MB: %s\n",
                AWhat, median, ATimes.size(), ABaseline, AKb / 1024,
                median < 500 && AKb < 300 * 1024 ? "met" : "MISSED");
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    kv::SetFormsMessageHook([](const QString& AText) { std::printf("message: %s\n", qPrintable(AText)); });
    QTemporaryDir dir;
    const QString file = OpenPlant(dir);
    // KV_BENCH_TRACE=1: every statement the list sends, with its time to the first row.
    if (qEnvironmentVariableIntValue("KV_BENCH_TRACE") == 1)
        kv::SQLMonitors::Add(&app, [](const kv::TkvSQLMonitorEvent& AEvent) {
            std::printf("  sent (%lld ms): %s\n", static_cast<long long>(AEvent.ElapsedMs),
                        qPrintable(AEvent.Statement.simplified().left(300)));
            std::fflush(stdout);
        });
    kv::SetApp(std::make_shared<BenchApp>());
    kv::SetTools(std::make_shared<BenchTools>());
    kv::SetDB(std::make_shared<kv::TkvDBImpl>());
    kv::DBSys()->Connect(
        QStringLiteral("Database=Didizivuraz\r\nHost=file:%1\r\nLogin=sa\r\nPswd=x").arg(file));
    auto* forms = new kv::TkvFormsImpl;
    kv::AppSocket()->RegisterForms(forms);
    forms->LoadMetadata();
    kv::InstallViewer(forms);
    std::printf("documents: %d; memory at start %ld MB\n",
                kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM Transactions")),
                bench::memoryKb("VmRSS:") / 1024);
    const int samples = 5;
    {
        Documents list(forms);
        if (!list.viewer) return 1;
        std::printf("list open, memory %ld MB\n", bench::memoryKb("VmRSS:") / 1024);
        std::vector<double> sort, filter, last;
        const QString fields[] = {QStringLiteral("trADate"), QStringLiteral("trDuration"),
                                  QStringLiteral("trADocNo")};
        for (int i = 0; i < samples; ++i)
            last.push_back(list.timed("the last document", [&] {
                list.key(Qt::Key_Home, Qt::ControlModifier);
                list.key(Qt::Key_End, Qt::ControlModifier);
            }));
        const double lastBase = MedianMs(
            [] {
                ReadFirstPage(QStringLiteral("SELECT T.trId,T.trADocNo,T.trADate,T.tr_ttId,T.trDuration FROM "
                                             "Transactions T ORDER BY T.trADocNo DESC"));
            },
            3);
        Report("Ctrl+End to the last document, the list's own order", last, lastBase,
               bench::memoryKb("VmRSS:"));
        // From the tail back up: Page Up past the first row held reads the window before the rows
        // held (the tail read again one window longer), five windows in a row; the pages up to
        // that row are not timed.
        std::vector<double> back;
        list.key(Qt::Key_End, Qt::ControlModifier);
        const int page = list.view->visibleRowCount();
        for (int i = 0; i < samples; ++i) {
            while (list.view->focusedRow() >= page)
                list.key(Qt::Key_PageUp, Qt::NoModifier);
            back.push_back(
                list.timed("the window before the tail", [&] { list.key(Qt::Key_PageUp, Qt::NoModifier); }));
        }
        std::printf("rows held after %d windows back: %d\n", samples, list.ds->recordCount());
        Report("Page Up past the tail's first row, the window before it", back, lastBase,
               bench::memoryKb("VmRSS:"));
        for (int i = 0; i < samples; ++i)
            sort.push_back(list.timed("the sorted list", [&] { list.clickHeader(fields[i % 3]); }));
        // The database's own share: the first window of the bare table's rows in that order.
        const double sortBase = MedianMs(
            [] {
                ReadFirstPage(
                    QStringLiteral("SELECT TOP 256 * FROM (SELECT T.trId,T.trADocNo,T.trADate,T.tr_ttId,"
                                   "T.trDuration FROM Transactions T) Q ORDER BY trDuration,trId"));
            },
            3);
        Report("sort by a header click", sort, sortBase, bench::memoryKb("VmRSS:"));
        for (int i = 0; i < samples; ++i) {
            filter.push_back(
                list.timed("the filtered list", [&] { list.filterByCell(QStringLiteral("tr_ttId")); }));
            kv::AsDEO(list.ds)->GetSQLObject()->ClearPopupFilters();
        }
        Report("filter by cell", filter, sortBase, bench::memoryKb("VmRSS:"));
        // For comparison, once: the first row of the whole list ordered without a window (every row
        // sorted before the first one comes), as the list read a sorted list before.
        const double whole = MedianMs(
            [] {
                ReadFirstPage(QStringLiteral("SELECT * FROM (SELECT T.trId,T.trADocNo,T.trADate,T.tr_ttId,"
                                             "T.trDuration FROM Transactions T) Q ORDER BY trDuration"));
            },
            1);
        std::printf("the bare table's rows ordered without a window, first page: %.1f ms\n", whole);
        std::printf("peak memory %ld MB\n", bench::memoryKb("VmHWM:") / 1024);
    }
    delete forms;
    kv::SetDB(nullptr);
    kv::SetTools(nullptr);
    kv::SetApp(nullptr);
    return 0;
}
