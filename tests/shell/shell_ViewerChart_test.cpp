// The demo chart viewers as a user meets them: opened from the Plant menu of the Modules menu by
// mouse clicks on a fresh demo plant, the documents counted by kind against the database; the
// chart with its own series given a series by the grid options command, then previewed on a
// page of its own and written to a PDF read back with pdftotext.
#include "shell_LoggedInTests.h"
#include "shell_TestSupport.h"

#include "controls/chart/kvChartSeriesEditor.h"
#include "controls/chart/kvDBChart.h"
#include "controls/chart/kvGridChartView.h"
#include "controls/grid/kvGrid.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/gridtools/kvGridPrint.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/toolbar/kvToolBarProxy.h"
#include "forms/viewer/kvViewer.h"
#include "platform/print/PagePreview.h"
#include "shell/kvMain.h"
#include "tests/common/PdfText.h"

#include <gtest/gtest.h>
#include <QAbstractBarSeries>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace shelltest;

namespace {

// Two tests share this fixture: each opens a viewer through OpenFromMenu and checks its chart
// against the database or against what was just set on it. The first reads the finished bar sets
// through Bars and compares their sums with SQL totals. The second starts from an empty chart,
// adds a series in the modal editor, points it at another field and follows it into the preview
// and the PDF. The series must exist before the preview is triggered, since the printed texts come
// from it. Form messages gather in one list that both tests expect to be empty at the end.
class ViewerChartDemo : public DemoPlantTest {
protected:
    // The form is looked up by name after the clicks, so clicks that opened nothing, or a form of
    // another class, give nullptr. Callers must assert the result before using it.
    kv::TkvViewer* OpenFromMenu(kv::TfrmDidizivurazMain* AMain, const char* AAction, const char* AForm) {
        ClickMenuPath(AMain->MainMenu(), {QStringLiteral("actModulesMenu"), QStringLiteral("actPlantMenu"),
                                          QLatin1String(AAction)});
        auto* viewer = qobject_cast<kv::TkvViewer*>(kv::Forms()->FindOpenForm(QLatin1String(AForm)));
        if (viewer) shelltest::ResizeWindow(viewer->parentWidget(), 760, 460);
        QTest::qWait(20);
        return viewer;
    }
    // Several value columns share one bar series as separate bar sets, so the first bar series
    // found is enough; series of other kinds are skipped.
    static QAbstractBarSeries* Bars(kv::TkvChartPane* APane) {
        for (QAbstractSeries* series : APane->chart()->series())
            if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) return bars;
        return nullptr;
    }
};

TEST_F(ViewerChartDemo, TheChartViewerShowsTheDocumentsByKind) {
    Prompts prompts;
    auto main = ShowMainWindow();
    kv::TkvViewer* viewer = OpenFromMenu(main.get(), "actDocumentChart", "vwDocumentChart");
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    auto* view = qobject_cast<kv::TkvGridDBChartView*>(viewer->Grid()->GetLevels()->GridView());
    ASSERT_NE(view, nullptr);
    QAbstractBarSeries* bars = Bars(view->Pane());
    ASSERT_NE(bars, nullptr);
    const int documents = kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(*) FROM Transactions"));
    // COUNT(DISTINCT) leaves out NULL, so a document without a type would count in the total above
    // but not here.
    const int kinds =
        kv::DB()->QueryInteger(QStringLiteral("SELECT COUNT(DISTINCT tr_ttId) FROM Transactions"));
    // Stops the test here on a mismatch, because sets 0 and 1 are indexed below.
    ASSERT_EQ(bars->count(), 2);
    QBarSet* counts = bars->barSets()[0];
    EXPECT_EQ(counts->label(), QStringLiteral("Documents")); // the count under its caption
    ASSERT_EQ(counts->count(), kinds);
    qreal sum = 0;
    for (int i = 0; i < counts->count(); ++i)
        sum += counts->at(i);
    // The bars hold whole counts, which a qreal sums exactly, so the cast loses nothing.
    EXPECT_EQ(int(sum), documents);
    // The second set draws each kind's summed duration in hours: a bar for every kind.
    QBarSet* durations = bars->barSets()[1];
    ASSERT_EQ(durations->count(), kinds);
    qreal hours = 0;
    for (int i = 0; i < durations->count(); ++i) {
        EXPECT_GT(durations->at(i), 0) << "kind " << i;
        hours += durations->at(i);
    }
    // A duration of 01:30 gives 1*60+30 = 90 minutes, or 1.5 hours on the chart. Seconds are not
    // counted here, and the tolerance of 0.01 hours below allows 36 seconds over the whole sum.
    const int minutes = kv::DB()->QueryInteger(QStringLiteral(
        "SELECT SUM(DATEPART(hour,trDuration)*60+DATEPART(minute,trDuration)) FROM Transactions"));
    EXPECT_GT(minutes, 0);
    EXPECT_NEAR(hours, minutes / 60.0, 0.01);
    Screenshot(main.get(), QStringLiteral("chart_demo"));
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

TEST_F(ViewerChartDemo, TheOwnSeriesChartIsConfiguredAndPrintedOnAPage) {
    Prompts prompts;
    auto main = ShowMainWindow();
    kv::TkvViewer* viewer = OpenFromMenu(main.get(), "actDocumentDBChart", "vwDocumentDBChart");
    ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('|')).toStdString();
    kv::TkvDBChart* chart = viewer->Chart();
    ASSERT_NE(chart, nullptr);
    // Starting from none, the count of one after the dialog proves that the editor added the
    // series.
    EXPECT_EQ(chart->SeriesCount(), 0);
    auto* bar = viewer->findChild<kv::TkvToolBarProxy*>(QStringLiteral("tbForm"));
    ASSERT_NE(bar, nullptr);
    QAction* options = bar->FindAction(QStringLiteral("actGridOptions"));
    // Triggering a disabled action does nothing, so the test waits for the command to become
    // enabled first.
    ASSERT_TRUE(QTest::qWaitFor([options] { return options->isEnabled(); }, 2000));
    bool shown = false;
    // Queued before the trigger, because the dialog runs its own event loop and trigger() returns
    // only once it is closed. The click on btnClose ends that loop. A failed ASSERT leaves just
    // this lambda, so the flag tells the test body whether the editor was reached.
    QTimer::singleShot(0, viewer, [&] {
        auto* editor = qobject_cast<kv::TfrmChartSeriesEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        shown = true;
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("btnAddSeries")), Qt::LeftButton);
        Screenshot(editor, QStringLiteral("dbchart_demo_editor"));
        QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
    });
    options->trigger();
    EXPECT_TRUE(shown);
    ASSERT_EQ(chart->SeriesCount(), 1);
    EXPECT_EQ(chart->Series(0)->ValueField, QStringLiteral("tr_ttId")); // the first number
    // Both fields are assigned directly, so Changed is emitted once after them to tell the chart
    // to take over the new field and title.
    chart->Series(0)->ValueField = QStringLiteral("DocCount");
    chart->Series(0)->Title = QStringLiteral("Documents");
    emit chart->Series(0)->Changed();
    QTest::qWait(20);
    Screenshot(main.get(), QStringLiteral("dbchart_demo"));

    QAction* previewAction = bar->FindAction(QStringLiteral("actGridPreview"));
    // Brings the command states up to date at once, as the next line checks them without waiting.
    bar->UpdateActionStates(2);
    ASSERT_TRUE(previewAction->isEnabled());
    previewAction->trigger();
    // The preview is a separate top-level window, so it is searched for among all of them; the
    // QPointer turns null if that window is destroyed.
    QPointer<kv::TkvGridPreview> preview;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<kv::TkvGridPreview*>(w); p && p->isVisible()) preview = p;
    ASSERT_NE(preview, nullptr) << prompts.texts.join(u'|').toStdString();
    EXPECT_EQ(preview->preview()->pageCount(), 1);
    Screenshot(preview, QStringLiteral("preview_chart"));
    const QString pdf = dir.filePath(QStringLiteral("chart.pdf"));
    // Stands in for the file dialog, which would otherwise wait for a user. Texts the preview
    // shows go to the same list, so a failed export that reports itself also fails the last check.
    preview->askPdfFileName = [pdf] { return pdf; };
    preview->showMessage = [this](const QString& AText) { messages << AText; };
    preview->action(QStringLiteral("actPdf"))->trigger();
    const QString printed = kvtest::pdfText(pdf);
    // pdftotext ends each page with a form feed, so one of them means one page.
    EXPECT_EQ(printed.count(QLatin1Char('\f')), 1);
    EXPECT_TRUE(printed.contains(QStringLiteral("Page 1 of 1"))) << printed.toStdString();
    // The chart's own texts are in the page: the series' title and the kinds' names.
    EXPECT_TRUE(printed.contains(QStringLiteral("Documents"))) << printed.toStdString();
    QString kind;
    // No particular kind is needed, since the chart names them all; the joins pick one that has a
    // text.
    ASSERT_TRUE(kv::DB()->QueryString(
        QStringLiteral(
            "SELECT TOP 1 L.lntShortText FROM Transactions T INNER JOIN TranType TT ON TT.ttId=T.tr_ttId "
            "INNER JOIN _LangText L ON L.lntObjectID=TT.ttLangTextID AND L.lnt_obtID=125 AND "
            "L.lnt_lngID=1033"),
        kind));
    // An empty string is contained in every text, so the check below would pass without proving
    // anything.
    ASSERT_FALSE(kind.isEmpty());
    EXPECT_TRUE(printed.contains(kind)) << kind.toStdString() << "\n" << printed.toStdString();
    preview->close();
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('|')).toStdString();
}

} // namespace
