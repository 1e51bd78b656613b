// Printing and export from the documents list of the demo plant as a user meets them: the
// preview from the bar's menu (a window of its own with every document on its pages, its PDF
// read back with pdftotext, closed with the list) and the spreadsheet export opened at once.
#include "shell_OpenedFiles.h"
#include "shell_TestSupport.h"

#include "controls/grid/kvGridTableView.h"
#include "forms/gridtools/kvGridPrint.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/toolbar/kvToolBarProxy.h"
#include "forms/viewer/kvViewer.h"
#include "platform/data/DataSet.h"
#include "platform/office/Workbook.h"
#include "platform/print/PagePreview.h"
#include "shell/kvMain.h"
#include "tests/common/PdfText.h"

#include <gtest/gtest.h>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>
#include <QUrl>

using namespace shelltest;

namespace {

// Opens the documents list of a fresh demo database and drives two commands of its tool bar, then
// looks for the document numbers in the PDF or workbook that comes out. The numbers come from the
// dataset behind the open list, so output and expectation share one source. The viewer, its bar
// and its dataset are plain pointers found while the list is open and must not be used once it
// closes. Texts sent to the forms hook gather in messages, which explain a failed step.
class GridPrintViewer : public ::testing::Test {
protected:
    void SetUp() override {
        db = LoginToFreshDemoPlant(dir.path());
        ASSERT_FALSE(db.isEmpty());
        prompts = std::make_unique<Prompts>(); // after the services, which install their own
        kv::SetFormsMessageHook([this](const QString& AText) { messages << AText; });
        main = ShowMainWindow();
        // A missing menu entry is not reported here: the list then stays closed and the viewer
        // check below fails with the gathered messages.
        if (QAction* entry = main->GetMainAction(QStringLiteral("actDocuments"))) entry->trigger();
        QTest::qWait(20);
        viewer = qobject_cast<kv::TkvViewer*>(kv::Forms()->FindOpenForm(QStringLiteral("vwDocuments")));
        ASSERT_NE(viewer, nullptr) << messages.join(u'|').toStdString();
        bar = viewer->findChild<kv::TkvToolBarProxy*>();
        ASSERT_NE(bar, nullptr);
        ds = viewer->RootLevel()->DataSet.get();
    }
    void TearDown() override {
        // TearDown also runs when an assertion stopped SetUp early, so the window may not exist
        // yet. It goes first, while the prompts and the message hook can still serve its closing.
        // The hook is cleared because its lambda holds this fixture.
        if (main) main->close();
        main.reset();
        prompts.reset();
        kv::SetFormsMessageHook(nullptr);
    }
    kv::TkvChildAction* act(const char* AName) { return bar->FindAction(QString::fromLatin1(AName)); }
    static kv::TkvGridPreview* OpenPreview() {
        // Hidden previews are passed over; without a visible one the result is null.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* preview = qobject_cast<kv::TkvGridPreview*>(w); preview && preview->isVisible())
                return preview;
        return nullptr;
    }
    // Every document number of the list, read through the dataset.
    QStringList DocumentNumbers() {
        QStringList numbers;
        // Walks the list's own cursor and leaves it past the last row; an empty list gives no
        // numbers.
        for (ds->first(); !ds->eof(); ds->next())
            numbers << ds->fieldByName(QStringLiteral("trADocNo")).asString();
        return numbers;
    }

    QTemporaryDir dir;
    QString db;
    QStringList messages;
    std::unique_ptr<Prompts> prompts;
    std::unique_ptr<kv::TfrmDidizivurazMain> main;
    kv::TkvViewer* viewer = nullptr;
    kv::TkvToolBarProxy* bar = nullptr;
    kvdata::DataSet* ds = nullptr;
};

TEST_F(GridPrintViewer, ThePreviewIsAWindowOfItsOwnWithEveryDocumentAndItsPdf) {
    kv::TkvChildAction* preview = act("actGridPreview");
    bar->UpdateActionStates(2);
    ASSERT_TRUE(preview->isEnabled());
    EXPECT_FALSE(preview->toolTip().contains(QStringLiteral("not available")));
    preview->trigger(); // the "Other tools" menu's item
    // A QPointer turns null when the window is deleted, so the check after closing the list never
    // reads a dead object.
    QPointer<kv::TkvGridPreview> window = OpenPreview();
    ASSERT_NE(window, nullptr) << prompts->texts.join(u'|').toStdString();
    // Its own top-level window (its own task-bar button), not a child of the main window.
    EXPECT_TRUE(window->isWindow());
    EXPECT_EQ(window->parentWidget(), nullptr);
    const int pages = window->preview()->pageCount();
    EXPECT_GE(pages, 1);
    Screenshot(window, QStringLiteral("preview_documents_list"));

    const QString pdf = dir.filePath(QStringLiteral("documents.pdf"));
    // Both callbacks must be in place before the PDF action runs: one supplies the path without a
    // file dialog, the other turns a reported problem into a failure of the last check.
    window->askPdfFileName = [pdf] { return pdf; };
    window->showMessage = [this](const QString& AText) { messages << AText; };
    window->action(QStringLiteral("actPdf"))->trigger();
    const QString printed = kvtest::pdfText(pdf);
    // pdftotext ends each page with a form feed, so a three-page PDF gives three of them.
    EXPECT_EQ(printed.count(QLatin1Char('\f')), pages);
    // One argument fills both places: with three pages the text sought is "Page 3 of 3", found on
    // the last page.
    EXPECT_TRUE(printed.contains(QStringLiteral("Page %1 of %1").arg(pages)));
    // Read before the list closes, since the dataset belongs to the viewer.
    const QStringList numbers = DocumentNumbers();
    ASSERT_FALSE(numbers.isEmpty());
    for (const QString& number : numbers)
        EXPECT_TRUE(printed.contains(number)) << number.toStdString();

    // The list closes: its preview goes with it.
    viewer->parentWidget()->close();
    QTest::qWait(20);
    EXPECT_TRUE(window.isNull() || !window->isVisible());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'|').toStdString();
}

TEST_F(GridPrintViewer, TheSpreadsheetExportOpensAWorkbookWithEveryDocument) {
    OpenedFiles opened;
    // Catches the export's request to open its file, so the path lands in opened and no desktop
    // program starts. The handler is removed right after the trigger, before the local receiver
    // goes away.
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &opened, "open");
    bar->UpdateActionStates(2);
    ASSERT_TRUE(act("actExport2XLS")->isEnabled());
    act("actExport2XLS")->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(opened.paths.size(), 1) << prompts->texts.join(u'|').toStdString();
    EXPECT_TRUE(QFileInfo(opened.paths[0]).fileName().startsWith(QStringLiteral("kvExport")));
    EXPECT_TRUE(opened.paths[0].endsWith(QStringLiteral(".xlsx")));
    QList<QStringList> cells;
    QString error;
    ASSERT_TRUE(kvoffice::readWorksheet(opened.paths[0], QString(), cells, &error)) << error.toStdString();
    const QStringList numbers = DocumentNumbers();
    // The sheet has one row more than the list: 12 documents make 13 rows.
    EXPECT_EQ(cells.size(), numbers.size() + 1);
    QString all;
    for (const QStringList& row : cells)
        all += row.join(u'|') + u'\n';
    for (const QString& number : numbers)
        EXPECT_TRUE(all.contains(number)) << number.toStdString();
    // The test chose no path for the export, so it deletes the file itself, after the last read.
    QFile::remove(opened.paths[0]);
}

} // namespace
