// A report run by name as a user meets it: the parameters asked in the dialog, master and
// detail datasets linked by their relation keys, group totals that match the database's sums,
// the handler's tag, texts in the report language, the preview's navigation, search, zoom and
// quick print, exports read back, and layouts that cannot be read reported with the report's
// name and never printed blank.
#include "tests/reports/ReportsFixture.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "forms/filters/kvFilterParamsDialog.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/print/PagePreview.h"
#include "platform/report/ReportModel.h"
#include "platform/report/ReportXml.h"
#include "reports/preview/kvPrintPreview.h"
#include "reports/run/kvRepTemplateRB.h"
#include "tests/common/Screenshot.h"

#include <map>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

using namespace kv;
using namespace kvreport;

namespace {

// Orders of customers with their lines below each order and a total per customer.
QString OrdersLayout() {
    // Builds the layout in memory and returns it as text for AddReport. The pipeline names
    // "Orders" and "Lines" and the field names must match the datasets that AddOrders stores, and
    // the element names are what TextsOf looks up later.
    Report r;
    r.DataPipeline = QStringLiteral("Orders");
    Element* title = r.band(Band::Kind::Title)->addElement(Element::Kind::Label, QStringLiteral("lblTitle"));
    title->Caption = QStringLiteral("Orders by customer");
    title->Width = 120;
    title->Font.setPointSize(14);
    title->Height = 8;
    Group* g = r.addGroup(QStringLiteral("grpCustomer"));
    // A new group starts when this field changes, so the master statement has to sort by customer
    // first; otherwise one customer could get several groups and several partial totals.
    g->BreakOn = QStringLiteral("ordCustomer");
    g->header()->Height = 8;
    g->header()->addElement(Element::Kind::Field, QStringLiteral("fldCustomer"))->DataField =
        QStringLiteral("ordCustomer");
    Band* d = r.band(Band::Kind::Detail);
    d->addElement(Element::Kind::Field, QStringLiteral("fldID"))->DataField = QStringLiteral("ordID");
    Element* amount = d->addElement(Element::Kind::Field, QStringLiteral("fldAmount"));
    amount->DataField = QStringLiteral("ordAmount");
    // Two decimals here and in the customer total; the test formats the database sums the same way
    // before comparing texts.
    amount->DisplayFormat = QStringLiteral("0.00");
    amount->Left = 100;
    // The subreport sits in the detail band below the order's own fields, so it prints once for
    // each order with the lines linked to it.
    Element* lines = d->addElement(Element::Kind::SubReport, QStringLiteral("subLines"));
    lines->DataPipeline = QStringLiteral("Lines");
    lines->Top = 6;
    lines->Left = 10;
    Band* ld = lines->subReport()->band(Band::Kind::Detail);
    ld->Height = 5;
    ld->addElement(Element::Kind::Field, QStringLiteral("fldItem"))->DataField = QStringLiteral("linItem");
    // The total lives in the group footer and adds up ordAmount over the group's orders. It sits
    // on the master's level, so an order with three lines still counts once.
    Element* sum = g->footer()->addElement(Element::Kind::Expression, QStringLiteral("sumCustomer"));
    sum->Expression = QStringLiteral("ordAmount");
    sum->CalcType = QStringLiteral("sum");
    sum->DisplayFormat = QStringLiteral("0.00");
    sum->Left = 100;
    r.band(Band::Kind::PageFooter)
        ->addElement(Element::Kind::System, QStringLiteral("sysPage"))
        ->SystemValue = QStringLiteral("PageNofN");
    return writeLayout(r);
}

// Collects the printed texts of one named element, page by page and in drawing order. Tests
// compare the list with query results, so order and repetitions count as well as content.
std::vector<QString> TextsOf(const PreparedReport& r, const QString& AElement) {
    std::vector<QString> out;
    for (const auto& page : r.pages)
        for (const DrawItem& item : page)
            if (item.element == AElement) out.push_back(r.textOf(item));
    return out;
}

// Answers the parameter dialog once it shows: the text typed into its first editor, then Return.
void AnswerParams(bool& ASeen, const QString& AText) {
    // Call this before the report is run: the modal dialog blocks the caller, and the zero timer
    // fires inside the dialog's own event loop. ASeen is captured by reference and must still
    // exist then; AText is copied.
    ASeen = false;
    QTimer::singleShot(0, [&ASeen, AText] {
        auto* dialog = qobject_cast<TfrmFilterDialog*>(QApplication::activeModalWidget());
        // Without the expected dialog ASeen stays false, and the test that checks it fails there.
        if (!dialog) return;
        ASeen = true;
        QWidget* editor = dialog->Editor(0);
        // The existing content is selected first so that the typed text replaces a default value
        // instead of being added to it.
        editor->setFocus();
        if (auto* line = qobject_cast<QLineEdit*>(editor))
            line->selectAll();
        else if (auto* spin = qobject_cast<QAbstractSpinBox*>(editor))
            spin->selectAll();
        QTest::keyClicks(editor, AText);
        kvtest::screenshot(*dialog, QStringLiteral("reports"), QStringLiteral("reportpreview_params"));
        // An empty answer means cancel, sent as Escape to the dialog. The screenshot comes before
        // either key because both can close it.
        if (AText.isEmpty())
            QTest::keyClick(dialog, Qt::Key_Escape);
        else
            QTest::keyClick(editor, Qt::Key_Return);
    });
}

// The previews on screen (a preview's menus are top-level widgets too, gone with it).
std::vector<TfrmPrintPreview*> OpenPreviews() {
    // Hidden previews are left out. The result is a separate list, so a caller may delete the
    // previews while walking through it.
    std::vector<TfrmPrintPreview*> out;
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* p = qobject_cast<TfrmPrintPreview*>(w); p && p->isVisible()) out.push_back(p);
    }
    return out;
}

// Records what the manager tells a report handler: the names passed at the start, the number of
// datasets, and the tag handed back at the end.
class TagHandler : public IkvReportHandler {
public:
    void InitReport(const QString& AName, IkvReportInitParams* AParams) override {
        Inits << AName;
        DataSets = AParams->GetDataSetCount();
        AParams->SetTag(42);
    }
    void DoneReport(const QString& AName, int ATag) override {
        // Name and tag are joined, as in "rptOrders:42", so one comparison checks both.
        Done << QStringLiteral("%1:%2").arg(AName).arg(ATag);
    }
    QStringList Inits, Done;
    int DataSets = 0;
};

class ReportRun : public kvtest::ReportsFixture {
protected:
    QString report;
    // Stores the report with its two datasets and one parameter. The id is kept in the report
    // member because a test may still change the row before running it.
    void AddOrders() {
        report = AddReport(QStringLiteral("rptOrders"), 1, OrdersLayout());
        // The master's id is needed as the parent of the second dataset, so it is created first.
        // #MinAmount# is the place where the answer from the dialog goes; its name must equal the
        // code given to AddReportParam.
        const QString master = AddReportDataSet(
            report, QStringLiteral("Orders"),
            QStringLiteral(
                "SELECT ordID,ordCustomer,ordAmount FROM tOrders WHERE ordAmount >= #MinAmount# ORDER BY "
                "ordCustomer,ordID"));
        // The key pair reads detail field = master field, so each order gets the lines whose
        // linOrder equals its ordID.
        AddReportDataSet(report, QStringLiteral("Lines"),
                         QStringLiteral("SELECT linOrder,linItem FROM tLines ORDER BY linOrder,linItem"),
                         master, QStringLiteral("linOrder=ordID"));
        AddReportParam(report, QStringLiteral("MinAmount"), 2, QStringLiteral("Smallest amount"));
    }
};

} // namespace

TEST_F(ReportRun, AMasterDetailReportRunsByNameWithItsParametersAskedAndTotalsMatchingTheDatabase) {
    AddOrders();
    TagHandler handler;
    // Registered before the run, because InitReport is expected while the report is being
    // prepared.
    manager->RegisterReportHandler(&handler, {QStringLiteral("rptOrders")});
    bool asked = false;
    // With amounts of 5.5 times the order number, a limit of 20 drops orders 1 to 3 (16.5 at most)
    // and keeps 4 to 12 (from 22). Alfa is left with one order, which shows that the answer
    // reached the statement.
    AnswerParams(asked, QStringLiteral("20"));
    TfrmPrintPreview* preview = manager->RunReport(true, QStringLiteral("rptOrders"), nullptr, 1, false);
    ASSERT_TRUE(asked);
    ASSERT_NE(preview, nullptr);
    // A reference into the preview, so it must not be used once the preview has been closed and
    // deleted below.
    const PreparedReport& pages = preview->Prepared();
    kvtest::screenshot(*preview, QStringLiteral("reports"), QStringLiteral("reportpreview_orders"));

    // Only the orders of 20 and more, each followed by its own lines.
    std::vector<QString> ids, items;
    // The expected values come from the database by a join of its own, with the limit written out,
    // so they do not depend on the report's parameter or its dataset link.
    std::unique_ptr<kvdata::DataSet> expected(DB()->CreateDataSet(
        QStringLiteral(
            "SELECT O.ordID,L.linItem FROM tOrders O INNER JOIN tLines L ON L.linOrder=O.ordID WHERE "
            "O.ordAmount >= 20 ORDER BY O.ordCustomer,O.ordID,L.linItem"),
        false, true));
    expected->open();
    for (expected->first(); !expected->eof(); expected->next()) {
        const QString id = expected->field(0)->asString();
        // The join repeats an order's id for each of its lines. The id is added only when it
        // changes, which works because the rows are sorted by order within a customer; the item is
        // added for every row.
        if (ids.empty() || ids.back() != id) ids.push_back(id);
        items.push_back(expected->field(1)->asString());
    }
    EXPECT_EQ(TextsOf(pages, QStringLiteral("fldID")), ids);
    EXPECT_EQ(TextsOf(pages, QStringLiteral("fldItem")), items);
    std::vector<QString> sums;
    // Expected totals at this limit are 22.00 for Alfa, 143.00 for Beta (5.5 times 26) and 231.00
    // for Gama (5.5 times 42).
    std::unique_ptr<kvdata::DataSet> totals(DB()->CreateDataSet(
        QStringLiteral(
            "SELECT ordCustomer,SUM(ordAmount) FROM tOrders WHERE ordAmount >= 20 GROUP BY ordCustomer "
            "ORDER BY ordCustomer"),
        false, true));
    totals->open();
    for (totals->first(); !totals->eof(); totals->next())
        sums.push_back(QString::number(totals->field(1)->asFloat(), 'f', 2));
    EXPECT_EQ(TextsOf(pages, QStringLiteral("sumCustomer")), sums);
    EXPECT_EQ(TextsOf(pages, QStringLiteral("sysPage")).front(),
              QStringLiteral("Page 1 of %1").arg(pages.pageCount()));

    // The handler saw both datasets and gets its tag back when the preview closes.
    EXPECT_EQ(handler.Inits, QStringList{QStringLiteral("rptOrders")});
    EXPECT_EQ(handler.DataSets, 2);
    // DoneReport must not come while the preview is still open, since the tag belongs to the whole
    // life of the report.
    EXPECT_TRUE(handler.Done.isEmpty());
    preview->action(QStringLiteral("actClose"))->trigger();
    // A deferred deletion waits for an event loop, and none runs here, so it is carried out by
    // hand before the handler is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(handler.Done, QStringList{QStringLiteral("rptOrders:42")});

    // Cancelling the parameters abandons the run silently.
    kvtest::PromptRecorder prompts;
    // The same flag is used again; AnswerParams resets it, so a true value below comes from this
    // second dialog.
    AnswerParams(asked, QString());
    manager->PrintReport(QStringLiteral("rptOrders"), nullptr, false);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(prompts.Prompts.isEmpty());
    EXPECT_TRUE(OpenPreviews().empty());
}

TEST_F(ReportRun, ThePreviewNavigatesSearchesZoomsAndQuickPrintsToPdf) {
    AddOrders();
    bool asked = false;
    // A limit of 0 lets all twelve orders in, which the search for order 12 and the outline with
    // three customers rely on.
    AnswerParams(asked, QStringLiteral("0"));
    TfrmPrintPreview* preview = manager->RunReport(true, QStringLiteral("rptOrders"), nullptr, 1, false);
    ASSERT_NE(preview, nullptr);
    ASSERT_GE(preview->Prepared().pageCount(), 1);
    auto* pagesView = preview->preview();
    const int count = pagesView->pageCount();

    preview->action(QStringLiteral("actLast"))->trigger();
    // Page numbers in the view start at 0, so the last page is the count less one.
    EXPECT_EQ(pagesView->currentPage(), count - 1);
    preview->action(QStringLiteral("actFirst"))->trigger();
    EXPECT_EQ(pagesView->currentPage(), 0);

    const double zoom = pagesView->zoom();
    preview->action(QStringLiteral("actZoomIn"))->trigger();
    EXPECT_GT(pagesView->zoom(), zoom);

    // Text search: the search field shown by its command, a text typed and Return.
    preview->action(QStringLiteral("actTextSearch"))->trigger();
    ASSERT_TRUE(preview->SearchEdit()->isVisible());
    QTest::keyClicks(preview->SearchEdit(), QStringLiteral("item 12.1"));
    QTest::keyClick(preview->SearchEdit(), Qt::Key_Return);
    // The text occurs exactly once: order 12 has 12 % 3 + 1 = 1 line, so there is no second item
    // of that order. The hit's page can be compared directly with the page the view turned to.
    const auto hits = preview->Prepared().find(QStringLiteral("item 12.1"));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(pagesView->currentPage(), hits[0].page);
    kvtest::screenshot(*preview, QStringLiteral("reports"), QStringLiteral("reportpreview_search"));

    // The outline: one node per customer; clicking one turns to its page.
    ASSERT_EQ(preview->Outline()->topLevelItemCount(), 3);
    // The customers are sorted by name, so index 2 is Gama, the last of the three.
    QTreeWidgetItem* gama = preview->Outline()->topLevelItem(2);
    EXPECT_EQ(gama->text(0), QStringLiteral("Gama"));
    // The rectangle is in viewport coordinates, so the click has to go to the viewport and not to
    // the tree widget.
    const QRect place = preview->Outline()->visualItemRect(gama);
    QTest::mouseClick(preview->Outline()->viewport(), Qt::LeftButton, {}, place.center());
    EXPECT_EQ(pagesView->currentPage(), gama->data(0, Qt::UserRole).toInt());

    // Quick print on the remembered printer, here a PDF file.
    const QString pdf = dir.filePath(QStringLiteral("quick.pdf"));
    // The hook gets the printer before printing and redirects it to a file, so no real printer is
    // needed. It captures the local pdf path by reference, so it is usable only within this test.
    preview->PreparePrinter = [&](QPrinter& APrinter) {
        APrinter.setOutputFormat(QPrinter::PdfFormat);
        APrinter.setOutputFileName(pdf);
    };
    preview->action(QStringLiteral("actQuickPrint"))->trigger();
    QProcess text;
    // Needs the pdftotext tool on the search path; "-" makes it write the text to standard output.
    // If it cannot start, the wait returns false and the test stops.
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(text.waitForFinished(30000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    EXPECT_TRUE(printed.contains(QStringLiteral("Orders by customer")));
    EXPECT_TRUE(printed.contains(QStringLiteral("item 12.1")));
}

TEST_F(ReportRun, ExportsByNameGoToTheTemporaryFolderUnderTheDocumentName) {
    AddOrders();
    // Pairs the export format number with the expected file name. The name comes from the form's
    // caption, "rptOrders caption", not from the report name, and the bitmap export adds a page
    // number.
    struct Case {
        quint8 format;
        const char* file;
    } cases[] = {
        {4, "rptOrders caption - 0001.BMP"}, {0, "rptOrders caption.PDF"}, {1, "rptOrders caption.HTM"}};
    for (const Case& c : cases) {
        bool asked = false;
        // Each export asks for the parameters anew, so an answer has to be queued for every round.
        AnswerParams(asked, QStringLiteral("0"));
        QString path;
        manager->ExportReport(QStringLiteral("rptOrders"), nullptr, c.format, path);
        EXPECT_TRUE(asked);
        // The path is an output of ExportReport; it must name the file in the application's
        // temporary folder, and the file must really be there.
        EXPECT_EQ(path, QDir(app->TempDir).filePath(QString::fromUtf8(c.file)));
        EXPECT_TRUE(QFile::exists(path)) << c.file;
    }
    // The hidden previews went with their exports.
    EXPECT_TRUE(OpenPreviews().empty()) << "a preview left behind";
}

TEST_F(ReportRun, LayoutsThatCannotBeReadAreReportedWithTheReportsNameAndNotPrinted) {
    // The first three layouts are refused for their format: not XML, cut off, or with a higher
    // format number. The last two are well formed but name a field or function that does not
    // exist, and the reason must then name the element too.
    struct Case {
        const char* name;
        const char* layout;
        const char* reason;
    } cases[] = {
        {"rptOld", "object ppReport1: TppReport\n  Template.Format = ftASCII\nend", "older program"},
        {"rptDamaged", "<report format=\"1\"><band type=\"detail\">", "damaged"},
        {"rptNewer", "<report format=\"9\"/>", "newer program"},
        {"rptField",
         "<report format=\"1\" DataPipeline=\"Orders\"><band type=\"detail\"><element type=\"field\" "
         "name=\"fldLost\" DataField=\"ordAmont\"/></band></report>",
         "element \"fldLost\": The pipeline \"Orders\" has no field \"ordAmont\""},
        {"rptFn",
         "<report format=\"1\"><band type=\"detail\"><element type=\"expression\" name=\"exprFn\" "
         "Expression=\"Nope(1)\"/></band></report>",
         "element \"exprFn\": Unknown name \"Nope\""},
    };
    for (const Case& c : cases) {
        const QString id = AddReport(QString::fromLatin1(c.name), 1, QString::fromUtf8(c.layout));
        // The dataset does deliver ordAmount, so in the "rptField" case the misspelt ordAmont in
        // the layout is the only thing that fails.
        AddReportDataSet(id, QStringLiteral("Orders"), QStringLiteral("SELECT ordID,ordAmount FROM tOrders"));
        // A new recorder for each case, so the count of one message below belongs to this report
        // alone.
        kvtest::PromptRecorder prompts;
        prompts.Answer = mrOk;
        // The failure may arrive as a prompt or as an exception. Both end up in the same list, so
        // the checks below hold for either way, and reporting it twice would fail the count.
        try {
            manager->PrintReport(QString::fromLatin1(c.name), nullptr, false);
        } catch (const std::exception& e) {
            prompts.Prompts << QString::fromUtf8(e.what());
        }
        ASSERT_EQ(prompts.Prompts.size(), 1) << c.name;
        EXPECT_TRUE(prompts.Prompts[0].startsWith(QStringLiteral("Report \"%1\"").arg(QLatin1String(c.name))))
            << prompts.Prompts[0].toStdString();
        EXPECT_TRUE(prompts.Prompts[0].contains(QString::fromUtf8(c.reason)))
            << prompts.Prompts[0].toStdString();
        EXPECT_EQ(Layout(id), QString::fromUtf8(c.layout)); // the definition is left as it was
        // A preview may remain open as long as it has no pages. It is deleted here so that the
        // next case does not find it.
        for (TfrmPrintPreview* preview : OpenPreviews()) {
            EXPECT_EQ(preview->Prepared().pageCount(), 0) << c.name << ": printed";
            delete preview;
        }
    }
}

TEST_F(ReportRun, AvoidedEditableExportsMissingPrintersAndUnwritableExportsAreClear) {
    AddOrders();
    // The flag must be in the row before the report runs, because the preview's commands are
    // checked as they stand after opening.
    Exec(QStringLiteral("UPDATE _Reports SET repAvoidEditExport=1 WHERE repID='%1'").arg(report));
    bool asked = false;
    AnswerParams(asked, QStringLiteral("0"));
    TfrmPrintPreview* preview = manager->RunReport(true, QStringLiteral("rptOrders"), nullptr, 1, false);
    ASSERT_NE(preview, nullptr);
    // With the flag set, PDF and the picture formats stay available, while the ODT, HTML and XLS
    // exports and sending the PDF are disabled.
    const struct {
        const char* action;
        bool enabled;
    } entries[] = {{"actExportPdf", true},  {"actExportOdt", false}, {"actExportHtml", false},
                   {"actExportXls", false}, {"actExportBmp", true},  {"actExportJpg", true},
                   {"actExportSvg", true},  {"actSendPdf", false}};
    for (const auto& e : entries) {
        QAction* a = preview->findChild<QAction*>(QString::fromLatin1(e.action));
        ASSERT_NE(a, nullptr) << e.action;
        EXPECT_EQ(a->isEnabled(), e.enabled) << e.action;
    }
    EXPECT_EQ(preview->ExportButton()->defaultAction()->text(), QStringLiteral("Export to PDF"));

    // Quick print on a remembered printer that is not there: one message naming the report.
    QSettings(app->IniFile, QSettings::IniFormat)
        .setValue(QStringLiteral("ReportPrinters/rptOrders"), QStringLiteral("No such printer"));
    // The temporary QSettings object above is destroyed at the end of its statement, which writes
    // the printer name to the ini file before quick print is triggered.
    kvtest::PromptRecorder prompts;
    prompts.Answer = mrOk;
    preview->action(QStringLiteral("actQuickPrint"))->trigger();
    ASSERT_EQ(prompts.Prompts.size(), 1);
    EXPECT_TRUE(prompts.Prompts[0].startsWith(QStringLiteral("Report \"rptOrders\"")));
    EXPECT_TRUE(prompts.Prompts[0].contains(QStringLiteral("not available")));

    // An export into a folder that is gone: one message naming the report, no file.
    QDir(app->TempDir).removeRecursively();
    // Drops the printer message, so the next count covers the export alone.
    prompts.Prompts.clear();
    QStringList opened;
    // Records the path that would be opened after an export. The list must stay empty after the
    // failed one.
    preview->OpenFile = [&](const QString& APath) { opened << APath; };
    preview->findChild<QAction*>(QStringLiteral("actExportBmp"))->trigger();
    ASSERT_EQ(prompts.Prompts.size(), 1);
    EXPECT_TRUE(prompts.Prompts[0].startsWith(QStringLiteral("Report \"rptOrders\"")));
    EXPECT_TRUE(opened.isEmpty());
    QDir().mkpath(app->TempDir);
    // The same preview must work again once the folder is back, so a failed export leaves it
    // usable. The list then holds just this one file.
    preview->findChild<QAction*>(QStringLiteral("actExportBmp"))->trigger();
    EXPECT_EQ(opened,
              QStringList{QDir(app->TempDir).filePath(QStringLiteral("rptOrders caption - 0001.BMP"))});
}
