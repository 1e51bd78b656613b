// Chart viewers built from their structure rows: a chart view level whose categories, diagram
// and series come from its extra info, and a chart control root that takes only the root's data
// and keeps the series a user defines. Double click on a bar and Enter act on its record; a
// level or a stored layout naming fields the statement lacks is said once and the rest works.
#include "controls/chart/kvChartSeriesEditor.h"
#include "controls/chart/kvDBChart.h"
#include "controls/chart/kvGridChartView.h"
#include "controls/grid/kvGrid.h"
#include "forms/layout/kvFormLayoutStore.h"
#include "forms/stores/kvInstallStores.h"
#include "platform/data/DataSource.h"
#include "tests/forms/viewer_ViewerFixture.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace kv;
using namespace kvtest;

namespace {

// Builds viewers over one small grouped statement and checks what their charts draw, select, save
// and report. The statement gives one row for each docKind, with the number of documents and the
// sum of their ids, so each bar stands for a record whose key is docKind. Each test writes the
// structure rows first and then opens the viewer, which reads them. Layout tests save, close and
// open again under the same name, and later change the structure or the statement so that the
// stored layout names a field that is gone. Problems are expected in the fixture's messages, not
// as a failure to open.
const char* const kSums =
    "SELECT docKind,COUNT(*) AS Cnt,SUM(docID) AS IdSum FROM Docs GROUP BY docKind ORDER BY docKind";

// Adds the layout stores and a second document kind to the viewer fixture, with helpers that write
// a chart viewer's rows and look inside the drawn chart.
class ViewerChart : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        InstallFormStores();
        // Documents 6, 7 and 8 become kind B and five stay A, so the statement returns two rows: A
        // with Cnt 5, and B with Cnt 3 and IdSum 21.
        Exec(QStringLiteral("UPDATE Docs SET docKind='B' WHERE docID>5"));
    }
    void TearDown() override {
        ViewerFixture::TearDown();
        // Removed only after the base teardown, because some tests end with their viewer still
        // open.
        SetFormLayoutStoreMaker(nullptr);
    }
    // AKind 3 makes a chart view inside the grid and 6 a chart control as the root. The level is
    // named DocChart in both cases, and the object names grdDocChartView and crtDocChart come from
    // it.
    void AddChartViewer(int AKind, const QString& AExtInfo, const QString& ACommand = QLatin1String(kSums),
                        const QString& AName = QStringLiteral("vwDocChart")) {
        const QString form = AddForm(AName, 3);
        AddFormRight(form, true);
        AddLevel(form, QString(), QStringLiteral("DocChart"), AKind,
                 AddStatement(ACommand, QStringLiteral("docKind")), AExtInfo, QString());
    }
    // Closing may finish later in the event loop, so this waits up to 50 times 10 ms for the form
    // to disappear. A test that opens the same name again needs this, or it could meet the old
    // viewer instead of one built from the stored layout. A failed ASSERT here leaves only this
    // helper; the calling test goes on.
    void Close(TkvViewer* AViewer, const QString& AName = QStringLiteral("vwDocChart")) {
        AViewer->CloseForm();
        for (int i = 0; i < 50 && forms->FindOpenForm(AName); ++i)
            QTest::qWait(10);
        ASSERT_EQ(nullptr, forms->FindOpenForm(AName));
    }
    // Null when the viewer has no grid or when its grid shows another kind of view.
    static TkvGridDBChartView* ChartView(TkvViewer* AViewer) {
        return AViewer->Grid() ? qobject_cast<TkvGridDBChartView*>(AViewer->Grid()->GetLevels()->GridView())
                               : nullptr;
    }
    // The labels of the first category axis, or an empty list when the chart has none.
    static QStringList Categories(TkvChartPane* APane) {
        for (QAbstractAxis* axis : APane->chart()->axes())
            if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) return categories->categories();
        return {};
    }
    // The first bar series, horizontal or vertical, since both derive from QAbstractBarSeries;
    // line series are passed over. Null when no bars are drawn.
    static QAbstractBarSeries* Bars(TkvChartPane* APane) {
        for (QAbstractSeries* series : APane->chart()->series())
            if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) return bars;
        return nullptr;
    }
};

TEST_F(ViewerChart, ChartViewTakesCategoriesDiagramAndSeriesFromItsExtraInfo) {
    struct Case {
        const char* type;
        bool bars;
    };
    // DB draws horizontal bars and XY vertical columns; the data is the same for both.
    for (const Case& c : {Case{"DB", true}, Case{"XY", false}}) {
        SCOPED_TRACE(c.type);
        const QString name = QStringLiteral("vwDocChart") + QLatin1String(c.type);
        AddChartViewer(
            3, QStringLiteral("CVCateg=docKind;CVType=%1;CVSeries=Cnt;IdSum").arg(QLatin1String(c.type)),
            QLatin1String(kSums), name);
        TkvViewer* viewer = Open(name);
        ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
        TkvGridDBChartView* view = ChartView(viewer);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->objectName(), QStringLiteral("grdDocChartView"));
        // Gives the event loop time to draw before the chart's axes and series are read.
        QTest::qWait(20);
        EXPECT_EQ(Categories(view->Pane()), QStringList({"A", "B"}));
        QAbstractBarSeries* bars = Bars(view->Pane());
        ASSERT_NE(bars, nullptr);
        EXPECT_EQ(qobject_cast<QHorizontalBarSeries*>(bars) != nullptr, c.bars);
        ASSERT_EQ(bars->count(), 2);
        EXPECT_EQ(bars->barSets()[0]->label(), QStringLiteral("Cnt"));
        // The bar set stands for the series and the position in it for the category: set 0,
        // position 0 is Cnt of kind A, five documents.
        EXPECT_EQ(bars->barSets()[0]->at(0), 5);
        EXPECT_EQ(bars->barSets()[1]->at(1), 21); // 6 + 7 + 8
        Screenshot(viewer,
                   c.bars ? QStringLiteral("chart_viewer_bars") : QStringLiteral("chart_viewer_columns"));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        Close(viewer, name);
    }
}

TEST_F(ViewerChart, ALevelNamingMissingFieldsIsSaidOnceAndTheRestDraws) {
    // Two names are unknown to the statement, the category docSort and the series Nope; Cnt is
    // valid and must still be drawn.
    AddChartViewer(3, QStringLiteral("CVCateg=docSort;CVSeries=Cnt;Nope"));
    TkvViewer* viewer = Open(QStringLiteral("vwDocChart"));
    ASSERT_NE(viewer, nullptr);
    // Both missing names share one message, so the count is 1 and not 2.
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("docSort, Nope"))) << messages[0].toStdString();
    TkvGridDBChartView* view = ChartView(viewer);
    ASSERT_NE(view, nullptr);
    QTest::qWait(20);
    QAbstractBarSeries* bars = Bars(view->Pane());
    ASSERT_NE(bars, nullptr);
    // Without its category field the chart still has a bar for each record: the second is B with 3
    // documents.
    EXPECT_EQ(bars->barSets()[0]->at(1), 3);
    // The records still move.
    viewer->GotoLast();
    EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toString(), QStringLiteral("B"));
}

TEST_F(ViewerChart, DoubleClickOnABarAndEnterActOnItsRecord) {
    AddChartViewer(3, QStringLiteral("CVCateg=docKind;CVSeries=Cnt"));
    TkvViewer* viewer = Open(QStringLiteral("vwDocChart"));
    ASSERT_NE(viewer, nullptr);
    TkvGridDBChartView* view = ChartView(viewer);
    QTest::qWait(20);
    EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toString(), QStringLiteral("A"));
    // Series 0, category 1 is the bar of B. Its centre is given for the viewport, so the event is
    // sent there.
    QTest::mouseDClick(view->Pane()->viewport(), Qt::LeftButton, {}, view->Pane()->BarCenter(0, 1));
    EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toString(), QStringLiteral("B"));
    // A chart level has no edit form: Enter is taken and the grid sheet stays.
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(viewer->IsEditSheetShown());
    EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toString(), QStringLiteral("B"));
}

TEST_F(ViewerChart, ChartViewLayoutIsKeptAndALostSeriesIsSaidOnce) {
    AddChartViewer(3, QStringLiteral("CVCateg=docKind;CVSeries=Cnt;IdSum"));
    {
        TkvViewer* viewer = Open(QStringLiteral("vwDocChart"));
        ASSERT_NE(viewer, nullptr);
        TkvGridDBChartView* view = ChartView(viewer);
        // Series 0 is Cnt and series 1 IdSum, in the order of CVSeries. The changes differ in kind
        // (a flag, a text, a value of the diagram), so the restore is checked for each.
        view->Series(0)->setProperty("Visible", false);
        view->Series(1)->setProperty("DisplayText", QStringLiteral("Sum of ids"));
        view->DiagramColumn()->Values->setProperty("CaptionPosition", int(cdvcpOutsideEnd));
        // The layout must be saved before closing; the next block opens a new viewer that can know
        // these values only from the store.
        viewer->SaveLayout();
        Close(viewer);
    }
    {
        TkvViewer* viewer = Open(QStringLiteral("vwDocChart"));
        ASSERT_NE(viewer, nullptr);
        TkvGridDBChartView* view = ChartView(viewer);
        QTest::qWait(20);
        EXPECT_FALSE(view->Series(0)->Visible);
        EXPECT_EQ(view->Series(1)->DisplayText, QStringLiteral("Sum of ids"));
        EXPECT_EQ(view->DiagramColumn()->Values->CaptionPosition, int(cdvcpOutsideEnd));
        Screenshot(viewer, QStringLiteral("chart_viewer_restored"));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        Close(viewer);
    }
    // The level no longer has the series of IdSum.
    Exec(QStringLiteral("UPDATE _ViewerStructure SET vwsExtInfo='CVCateg=docKind;CVSeries=Cnt'"));
    TkvViewer* viewer = Open(QStringLiteral("vwDocChart"));
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("'IdSum'"))) << messages[0].toStdString();
    // The lost series does not discard the rest of the layout: Cnt is still hidden as saved.
    EXPECT_FALSE(ChartView(viewer)->Series(0)->Visible);
}

TEST_F(ViewerChart, ChartControlTakesOnlyTheRootDataAndKeepsItsSeries) {
    AddChartViewer(6, QString());
    {
        TkvViewer* viewer = Open(QStringLiteral("vwDocChart"));
        ASSERT_NE(viewer, nullptr) << messages.join(QLatin1Char('\n')).toStdString();
        TkvDBChart* chart = viewer->Chart();
        ASSERT_NE(chart, nullptr);
        EXPECT_EQ(viewer->LevelControl(), chart);
        EXPECT_EQ(chart->objectName(), QStringLiteral("crtDocChart"));
        // A chart control gets no series from the structure; it starts empty until the user adds
        // some.
        EXPECT_EQ(chart->SeriesCount(), 0);
        // Another source is refused; the root's stays.
        kvdata::DataSource foreign(viewer->RootLevel()->DataSet.get());
        EXPECT_FALSE(chart->SetDataSource(&foreign));
        EXPECT_EQ(chart->DataSource(), viewer->RootLevel()->DataSource.get());
        // Setting the source it already has is accepted.
        EXPECT_TRUE(chart->SetDataSource(viewer->RootLevel()->DataSource.get()));
        // The series come from the editor, opened as the viewer's grid configuration.
        QTimer::singleShot(0, viewer, [&] {
            auto* editor = viewer->findChild<TfrmChartSeriesEditor*>();
            ASSERT_NE(editor, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
            QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("btnAddSeries")),
                              Qt::LeftButton);
            QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("btnAddSeries")),
                              Qt::LeftButton);
            Screenshot(editor, QStringLiteral("dbchart_viewer_editor"));
            QTest::mouseClick(editor->findChild<QPushButton*>(QStringLiteral("btnClose")), Qt::LeftButton);
        });
        EXPECT_TRUE(viewer->ShowOwnGridConfig());
        ASSERT_EQ(chart->SeriesCount(), 2);
        // A new series proposes fields by itself: Cnt for the values and docKind for the labels.
        EXPECT_EQ(chart->Series(0)->ValueField, QStringLiteral("Cnt"));
        EXPECT_EQ(chart->Series(0)->LabelField, QStringLiteral("docKind"));
        chart->Series(1)->ValueField = QStringLiteral("IdSum");
        chart->Series(1)->Line = true;
        // The fields were assigned directly, which tells nobody, so the signal is sent by hand to
        // make the chart take the new settings.
        emit chart->Series(1)->Changed();
        QTest::qWait(20);
        // A double click on B's bar makes B current.
        QTest::mouseDClick(chart->Pane()->viewport(), Qt::LeftButton, {}, chart->Pane()->BarCenter(0, 1));
        EXPECT_EQ(viewer->RootLevel()->GetKeyValue().toString(), QStringLiteral("B"));
        Screenshot(viewer, QStringLiteral("dbchart_viewer"));
        viewer->SaveLayout();
        Close(viewer);
    }
    {
        TkvViewer* viewer = Open(QStringLiteral("vwDocChart"));
        ASSERT_NE(viewer, nullptr);
        TkvDBChart* chart = viewer->Chart();
        QTest::qWait(20);
        ASSERT_EQ(chart->SeriesCount(), 2);
        EXPECT_EQ(chart->Series(1)->ValueField, QStringLiteral("IdSum"));
        EXPECT_TRUE(chart->Series(1)->Line);
        // One bar series for Cnt and one line series for IdSum, so the kind of drawing was
        // restored along with the fields.
        EXPECT_EQ(chart->Pane()->chart()->series().size(), 2);
        Screenshot(viewer, QStringLiteral("dbchart_viewer_restored"));
        EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
        Close(viewer);
    }
    // The statement no longer returns IdSum: said once, the series kept, the rest drawn.
    Exec(QStringLiteral(
        "UPDATE _SqlCommands SET sqcCommand='SELECT docKind,COUNT(*) AS Cnt FROM Docs GROUP BY docKind'"));
    TkvViewer* viewer = Open(QStringLiteral("vwDocChart"));
    ASSERT_NE(viewer, nullptr);
    ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(messages[0].contains(QStringLiteral("'IdSum'"))) << messages[0].toStdString();
    // The series without a field stays in the list, so the user's definition is not lost when the
    // statement changes.
    EXPECT_EQ(viewer->Chart()->SeriesCount(), 2);
}

} // namespace
