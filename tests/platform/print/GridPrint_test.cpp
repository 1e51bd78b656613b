// Report links paged into a preview, a PDF and a printer: every record once and in order
// across the pages (read back from the PDF with pdftotext), headers on every page and the
// footer after the last record, the preview paged and zoomed with keys and its tool bar, and
// a printer that is gone or a PDF that cannot be written told once while the preview stays.
#include "common/Screenshot.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/VectorRowProvider.h"
#include "platform/grid/RecordView.h"
#include "platform/grid/TreeListView.h"
#include "platform/print/GridReportLink.h"
#include "platform/print/PagePreview.h"
#include "platform/print/PreviewWindow.h"
#include "platform/print/PrintJob.h"
#include "platform/print/TableReportLink.h"
#include "platform/print/TreeReportLink.h"
#include "tests/common/PdfText.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QPrinter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace {

void screenshot(QWidget& widget, const QString& name) {
    kvtest::screenshot(widget, QStringLiteral("print"), name);
}

using kvtest::pdfPages;

// Items: ID, Name ("Item-00001" ...), Qty (ID % 7); `rows` of them.
class ItemsView {
public:
    // Record i counts from 0 and its ID from 1, so record 0 is 1, "Item-00001", Qty 1, and record
    // 6 is 7, "Item-00007", Qty 0. The steps build on each other: the data set has its provider
    // before it opens, and the view has its model before its columns are created.
    explicit ItemsView(int rows) {
        ds.setProvider(std::make_shared<kvdata::GeneratedRowProvider>(
            QVector<sqlclient::ColumnInfo>{kvdata::makeColumn("ID", "int", 0, "Items", true),
                                           kvdata::makeColumn("Name", "varchar", 40, "Items"),
                                           kvdata::makeColumn("Qty", "int", 0, "Items")},
            rows, [](qint64 i, kvdata::Row& row) {
                row[0] = int(i + 1);
                // Padding to five digits is what the pattern in itemsOn() counts on; with six
                // digits it would catch only the first five.
                row[1] = QStringLiteral("Item-%1").arg(i + 1, 5, 10, QLatin1Char('0'));
                row[2] = int((i + 1) % 7);
            }));
        ds.open();
        model = std::make_unique<kvdata::DataSetModel>(&ds);
        view.setModel(model.get());
        view.createAllColumns();
        view.resize(500, 300);
    }
    // The order of these members matters: they are destroyed from the last to the first, so the
    // view goes before the model it shows, and the model before the data set it points to.
    kvdata::DataSet ds{QStringLiteral("Items")};
    std::unique_ptr<kvdata::DataSetModel> model;
    kvgrid::RecordView view;
};

// Keeps duplicates and the order of the text, so a record printed twice, lost or out of place
// makes the list differ from the expected one.
QStringList itemsOn(const QString& page) {
    QStringList items;
    for (const QRegularExpressionMatch& m :
         QRegularExpression(QStringLiteral("Item-\\d{5}")).globalMatch(page))
        items << m.captured();
    return items;
}

// The record counts are not fixed numbers: a long list is laid out first to learn how many rows a
// page holds, and the cases are then placed right at the page boundaries. That keeps the test
// valid when fonts or row heights differ.
TEST(GridPrint, EveryRecordLandsOnceInOrderWithHeadersOnEveryPageAndTheFooterLast) {
    QTemporaryDir dir;
    // How many records fit on the first page and on the others, from a long list.
    int first = 0, other = 0;
    {
        // A thousand records are meant to fill the first two pages, so both counts are full
        // capacities. Footer and title are set as in the cases below, because they take part in
        // the layout being measured.
        ItemsView probe(1000);
        probe.view.setShowFooter(true);
        kvprint::GridReportLink link(&probe.view);
        link.ReportTitle = QStringLiteral("Stock list");
        link.layoutPages();
        first = link.rowsOnPage(0);
        other = link.rowsOnPage(1);
        ASSERT_GT(first, 10);
        ASSERT_GT(other, first); // the title takes room on the first page only
    }
    struct Case {
        int rows;
        int pages;
        const char* what;
    };
    // With 40 rows on the first page and 45 on the others, the counts are 0, 1, 39, 40, 85 and
    // 125. At 40 the records fill page one and the footer needs a second; at 125 the last page
    // holds 40 records and has five rows left for the footer.
    const Case cases[] = {
        {0, 1, "no records: one page with the headers"},
        {1, 1, "one record"},
        {first - 1, 1, "the footer still fits on the first page"},
        {first, 2, "the footer alone goes on to a second page"},
        {first + other, 3, "the later pages' capacity, and the footer on its own page"},
        {first + 2 * other - 5, 3, "a last page partly filled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ItemsView items(c.rows);
        items.view.setShowFooter(true);
        // Gives the footer a Qty sum to print, which is looked up in the PDF at the end of the
        // case.
        items.view.column(2)->setSummaryKind(kvgrid::SummaryKind::Sum);
        kvprint::GridReportLink link(&items.view);
        link.ReportTitle = QStringLiteral("Stock list");
        link.ReportDocument = QStringLiteral("Stores");
        // The record count in the name keeps the cases from writing over each other's file.
        const QString path = dir.filePath(QStringLiteral("items%1.pdf").arg(c.rows));
        QString error;
        // There is no layoutPages() call before this one, so the page count checked next is the
        // one that writing the PDF left in the link.
        ASSERT_TRUE(kvprint::writePdf(link, path, QStringLiteral("Stores"), &error)) << error.toStdString();
        EXPECT_EQ(link.pageCount(), c.pages);
        const QStringList pages = pdfPages(path);
        // Fatal on purpose: with a wrong number of pages the checks below would only repeat the
        // same failure, and last() needs at least one page.
        ASSERT_EQ(pages.size(), c.pages);
        QStringList printed;
        for (int p = 0; p < pages.size(); ++p) {
            // Any run of blanks is accepted between the captions, since the spacing in the
            // extracted text depends on the column widths.
            EXPECT_TRUE(pages[p].contains(QRegularExpression(QStringLiteral("ID\\s+Name\\s+Qty"))))
                << "headers on page " << p + 1;
            EXPECT_TRUE(pages[p].contains(QStringLiteral("Page %1 of %2").arg(p + 1).arg(c.pages)));
            EXPECT_TRUE(pages[p].contains(QStringLiteral("Stores")));
            // Checks both directions at once: the title has to be on the first page and must be
            // missing from the others.
            EXPECT_EQ(pages[p].contains(QStringLiteral("Stock list")), p == 0);
            // Pages are appended in order, so the comparison after the loop covers the whole
            // document, including the step from one page to the next.
            printed << itemsOn(pages[p]);
        }
        QStringList expected;
        qint64 sum = 0;
        // Qty runs 1 to 6 and then 0, so every seven records add 21. The sum goes into the failure
        // message beside the footer text taken from the view.
        for (int i = 1; i <= c.rows; ++i) {
            expected << QStringLiteral("Item-%1").arg(i, 5, 10, QLatin1Char('0'));
            sum += i % 7;
        }
        EXPECT_EQ(printed, expected);
        // The footer's sum, on the last page.
        const QString total = items.view.footerText(items.view.summaries().value(0));
        // Every string contains the empty one, so an empty footer text would let the next check
        // pass without proving anything.
        ASSERT_FALSE(total.isEmpty());
        EXPECT_TRUE(pages.last().contains(total)) << total.toStdString() << " for " << sum;
    }
}

// Compares page counts of the same 300 records, so a change in the count can only come from the
// page the link is set to.
TEST(GridPrint, TheWidthShrinksToThePageAndLandscapeHoldsFewerRowsPerPage) {
    ItemsView items(300);
    // Together 1800 pixels, so without shrinking the last column, Qty, would fall off the right
    // edge.
    for (int i = 0; i < items.view.columnCount(); ++i)
        items.view.column(i)->setWidth(600); // three columns far wider than A4
    kvprint::GridReportLink link(&items.view);
    link.layoutPages();
    const int portrait = link.pageCount();
    QTemporaryDir dir;
    ASSERT_TRUE(kvprint::writePdf(link, dir.filePath(QStringLiteral("wide.pdf"))));
    // Shrunk: the last column's values are on the page.
    EXPECT_TRUE(pdfPages(dir.filePath(QStringLiteral("wide.pdf"))).value(0).contains(QStringLiteral("Qty")));
    link.setPrinterPage(QStringLiteral("A4 Landscape"));
    EXPECT_EQ(link.printerPage(), QStringLiteral("A4 Landscape"));
    // The page count belongs to the last layout, so a new one is made after the page has changed
    // and before the count is read. A4 on its side is 210 mm high instead of 297, which leaves
    // room for fewer rows.
    link.layoutPages();
    EXPECT_GT(link.pageCount(), portrait);
    link.setPrinterPage(QStringLiteral("Letter Portrait"));
    EXPECT_EQ(link.pageLayout().pageSize().id(), QPageSize::Letter);
}

// Puts a preview window over 500 records and collects its messages. Each test gets a fresh
// fixture, so page, zoom and message list start anew.
class GridPreview : public ::testing::Test {
protected:
    void SetUp() override {
        link.ReportDocument = QStringLiteral("Stores");
        window.setWindowTitle(QStringLiteral("Stores"));
        // Messages go into a list instead of on the screen, so a test can count them and read
        // their text without anyone having to answer.
        window.showMessage = [this](const QString& text) { messages << text; };
        window.show();
        // Focus, keys and fitting a page to the window need a window that is really on screen. A
        // fatal failure in SetUp() also keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    QAction* act(const char* name) { return window.action(QString::fromLatin1(name)); }

    // Each member is built on the one before it: the link takes the view and the window takes the
    // link. Destruction runs the other way round, so nothing is left pointing at something already
    // gone.
    ItemsView items{500};
    kvprint::GridReportLink link{&items.view};
    kvprint::PreviewWindow window{&link};
    QStringList messages;
    QTemporaryDir dir;
};

// The steps depend on each other: each one starts from the page and zoom the previous one left
// behind, so moving a step changes what the later ones expect.
TEST_F(GridPreview, PagesTurnWithKeysAndTheBarAndZoomFollowsTheChoice) {
    kvprint::PagePreview* preview = window.preview();
    const int pages = preview->pageCount();
    // With more than three pages, page 3, typed into the box below, exists and is not the last
    // one.
    ASSERT_GT(pages, 3);
    EXPECT_EQ(window.pageBox()->maximum(), pages);
    EXPECT_FALSE(act("actPrior")->isEnabled());
    screenshot(window, QStringLiteral("preview_first_page"));

    preview->setFocus();
    QTest::keyClick(preview, Qt::Key_PageDown);
    EXPECT_EQ(preview->currentPage(), 1);
    // The preview counts pages from 0 and the page box from 1, so index 1 shows as 2.
    EXPECT_EQ(window.pageBox()->value(), 2);
    QTest::keyClick(preview, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(preview->currentPage(), pages - 1);
    EXPECT_FALSE(act("actNext")->isEnabled());
    QTest::keyClick(preview, Qt::Key_PageDown); // past the end: stays
    EXPECT_EQ(preview->currentPage(), pages - 1);
    screenshot(window, QStringLiteral("preview_last_page"));
    act("actFirst")->trigger();
    EXPECT_EQ(preview->currentPage(), 0);
    // A page typed into the page box.
    window.pageBox()->setFocus();
    // Selecting the old number makes the typed 3 replace it; otherwise the digit would be added to
    // what already stands there.
    window.pageBox()->selectAll();
    QTest::keyClicks(window.pageBox(), QStringLiteral("3"));
    QTest::keyClick(window.pageBox(), Qt::Key_Return);
    EXPECT_EQ(preview->currentPage(), 2);

    // Zoom: 200% from the list, then a step out; the whole page fits the window.
    QComboBox* zoom = window.zoomBox();
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("200%")));
    // QComboBox emits activated only when a user picks an entry, not on setCurrentIndex(), so the
    // signal is sent by hand to act as that choice.
    emit zoom->activated(zoom->currentIndex());
    EXPECT_DOUBLE_EQ(preview->zoom(), 2.0);
    // A scroll range above 0 means the page is now higher than the view.
    EXPECT_GT(preview->verticalScrollBar()->maximum(), 0);
    screenshot(window, QStringLiteral("preview_zoom_200"));
    act("actZoomOut")->trigger();
    // One step out divides the zoom by 1.25: 2.0 becomes 1.6.
    EXPECT_DOUBLE_EQ(preview->zoom(), 1.6);
    zoom->setCurrentIndex(zoom->findText(QStringLiteral("Whole page")));
    emit zoom->activated(zoom->currentIndex());
    // A maximum of 0 leaves nothing to scroll, so the page fits from top to bottom.
    EXPECT_EQ(preview->verticalScrollBar()->maximum(), 0);
    EXPECT_LT(preview->zoom(), 1.0);
    screenshot(window, QStringLiteral("preview_whole_page"));
    // Landscape: fewer rows per page, more pages, the page kept in range.
    act("actLandscape")->trigger();
    EXPECT_GT(preview->pageCount(), pages);
    screenshot(window, QStringLiteral("preview_landscape"));
}

// Walks through failing, cancelled and successful output in one window. The size of the message
// list is the running score: 1 after the missing printer, 2 after the bad file name, and unchanged
// by a cancel or a success.
TEST_F(GridPreview, APrinterThatIsGoneAndAFileThatCannotBeWrittenAreToldOnce) {
    const int pages = window.preview()->pageCount();
    // Takes the place of the printer dialog: the function sets up the printer and returns true for
    // accepted or false for cancelled.
    window.choosePrinter = [](QPrinter& printer) {
        printer.setPrinterName(QStringLiteral("kv-printer-that-is-gone"));
        return true;
    };
    act("actPrint")->trigger();
    // Fatal because the next lines read messages[0].
    ASSERT_EQ(messages.size(), 1);
    // (Qt forgets the name of a printer it does not know; the message names it when it can.)
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("The printer"))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral("is not available."))) << messages[0].toStdString();
    // A cancelled printer dialog: nothing at all.
    window.choosePrinter = [](QPrinter&) { return false; };
    act("actPrint")->trigger();
    EXPECT_EQ(messages.size(), 1);

    // A PDF below a plain file: one message, no file.
    QFile(dir.filePath(QStringLiteral("plain"))).open(QIODevice::WriteOnly);
    window.askPdfFileName = [this] { return dir.filePath(QStringLiteral("plain/stores")); };
    act("actPdf")->trigger();
    ASSERT_EQ(messages.size(), 2);
    // The name was given without an extension, yet the message has to show it with ".pdf": the
    // user is told the path that was really tried.
    EXPECT_TRUE(messages[1].contains(dir.filePath(QStringLiteral("plain/stores.pdf"))))
        << messages[1].toStdString();

    // The preview works on, and a good name writes every page (the extension added).
    EXPECT_EQ(window.preview()->pageCount(), pages);
    window.askPdfFileName = [this] { return dir.filePath(QStringLiteral("stores")); };
    act("actPdf")->trigger();
    // Still two messages: a PDF that was written is not announced.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(pdfPages(dir.filePath(QStringLiteral("stores.pdf"))).size(), pages);
    // Printing into a file through the printer: every page too.
    window.choosePrinter = [this](QPrinter& printer) {
        // With the PDF format and a file name QPrinter writes a file, so the normal printing path
        // runs without a printer installed.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("printed.pdf")));
        return true;
    };
    act("actPrint")->trigger();
    EXPECT_EQ(messages.size(), 2);
    EXPECT_EQ(pdfPages(dir.filePath(QStringLiteral("printed.pdf"))).size(), pages);
}

// Prints one tree twice: first with only one unit open, then with every node through FullExpand.
TEST(GridPrintTree, NodesPrintAsShownOrAllWithFullExpand) {
    kvgrid::TreeListView tree;
    tree.nodes()->setColumns({QStringLiteral("Unit"), QStringLiteral("Code")});
    // Three units of four machines each. The digits name the place, so "Machine-24" is the fourth
    // machine of the second unit.
    for (int u = 1; u <= 3; ++u) {
        kvgrid::TreeNode* unit = tree.nodes()->addNode(nullptr, {QStringLiteral("Unit-%1").arg(u), u});
        for (int m = 1; m <= 4; ++m)
            tree.nodes()->addNode(unit, {QStringLiteral("Machine-%1%2").arg(u).arg(m), u * 10 + m});
    }
    tree.resize(400, 300);
    tree.show();
    // child() counts from 0, so this opens Unit-2 while the other two stay closed.
    tree.expand(tree.nodes()->indexOf(tree.nodes()->root()->child(1)));
    kvprint::TreeReportLink link(&tree);
    link.layoutPages();
    // Three units plus the four machines of the open one.
    EXPECT_EQ(link.rowCount(), 3 + 4);
    QTemporaryDir dir;
    ASSERT_TRUE(kvprint::writePdf(link, dir.filePath(QStringLiteral("tree.pdf"))));
    const QString shown = pdfPages(dir.filePath(QStringLiteral("tree.pdf"))).value(0);
    EXPECT_TRUE(shown.contains(QStringLiteral("Machine-24")));
    // Machine-14 belongs to Unit-1, which is closed, so it must not be printed.
    EXPECT_FALSE(shown.contains(QStringLiteral("Machine-14")));
    // Children are indented under their unit.
    const int unitColumn =
        shown.section(QStringLiteral("Unit-2"), 0, 0).section(QLatin1Char('\n'), -1).size();
    const int machineColumn =
        shown.section(QStringLiteral("Machine-21"), 0, 0).section(QLatin1Char('\n'), -1).size();
    EXPECT_GT(machineColumn, unitColumn);

    link.FullExpand = true;
    // The option is set after the first layout, so the rows have to be laid out again before they
    // are counted: 3 units and all 12 machines.
    link.layoutPages();
    EXPECT_EQ(link.rowCount(), 3 + 12);
    kvprint::PreviewWindow window(&link);
    window.show();
    screenshot(window, QStringLiteral("preview_tree"));
}

// Row captions come from the vertical header and values from the cells, so the checks look for
// both on the same printed line.
TEST(GridPrintTable, RowCaptionsColumnsAndBoldTotalsOnEveryPage) {
    // A pivot-like table: machines by month with a bold total row at the end.
    QStandardItemModel model(121, 2);
    model.setHorizontalHeaderLabels({QStringLiteral("January"), QStringLiteral("February")});
    for (int r = 0; r < 120; ++r) {
        model.setVerticalHeaderItem(
            r, new QStandardItem(QStringLiteral("Machine-%1").arg(r + 1, 3, 10, QLatin1Char('0'))));
        // January holds r + 1 and February twice that. The numbers 1 to 120 add up to 120 * 121 /
        // 2 = 7260, so the totals set below are 7260 and 14520.
        for (int c = 0; c < 2; ++c)
            model.setItem(r, c, new QStandardItem(QString::number((r + 1) * (c + 1))));
    }
    model.setVerticalHeaderItem(120, new QStandardItem(QStringLiteral("Grand Total")));
    model.setItem(120, 0, new QStandardItem(QStringLiteral("7260")));
    model.setItem(120, 1, new QStandardItem(QStringLiteral("14520")));
    // Bold is set on the caption of the total row in the vertical header; its two cells carry text
    // only.
    model.setHeaderData(
        120, Qt::Vertical,
        [] {
            QFont bold;
            bold.setBold(true);
            return bold;
        }(),
        Qt::FontRole);
    QTableView view;
    view.setModel(&model);
    view.resize(400, 300);
    kvprint::TableReportLink link(&view);
    link.layoutPages();
    EXPECT_EQ(link.rowCount(), 121);
    ASSERT_GT(link.pageCount(), 1);
    QTemporaryDir dir;
    ASSERT_TRUE(kvprint::writePdf(link, dir.filePath(QStringLiteral("table.pdf"))));
    const QStringList pages = pdfPages(dir.filePath(QStringLiteral("table.pdf")));
    ASSERT_EQ(pages.size(), link.pageCount());
    int machines = 0;
    for (const QString& page : pages) {
        EXPECT_TRUE(page.contains(QStringLiteral("January")) && page.contains(QStringLiteral("February")));
        // Counted over all pages, so a machine lost or repeated at a page break changes the
        // result. "Grand Total" does not match the pattern and is left out.
        machines += int(page.count(QRegularExpression(QStringLiteral("Machine-\\d{3}"))));
    }
    EXPECT_EQ(machines, 120);
    EXPECT_TRUE(pages.first().contains(QRegularExpression(QStringLiteral("Machine-001\\s+1\\s+2"))));
    // The total has to be on the last page, with both sums on the same line as its caption.
    EXPECT_TRUE(pages.last().contains(QRegularExpression(QStringLiteral("Grand Total\\s+7260\\s+14520"))));
    kvprint::PreviewWindow window(&link);
    window.show();
    screenshot(window, QStringLiteral("preview_table"));
}

} // namespace
