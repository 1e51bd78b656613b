// The grid's chart view as a user meets it: categories and series read from their fields, bars
// or columns by the active diagram, sorted by categories or by a series, a double-clicked bar
// making its record current, missing fields named while the rest draws; its configuration
// pages driven by clicks; and its series kept by the stored layout, older layouts still read.
#include "controls/chart/kvChartDecoration.h"
#include "controls/chart/kvChartLayout.h"
#include "controls/chart/kvGridChartView.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridConfig.h"
#include "tests/controls/KitTestSupport.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QHorizontalBarSeries>
#include <QLabel>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>

using namespace kv;
using namespace kvtest;

namespace {

// Reads the labels from the first bar category axis among all axes, whichever side it stands on,
// since columns and bars put it on different sides. Without such an axis the list is empty and a
// comparison fails instead of crashing.
QStringList Categories(TkvChartPane* APane) {
    const QList<QAbstractAxis*> axes = APane->chart()->axes();
    for (QAbstractAxis* axis : axes)
        if (auto* categories = qobject_cast<QBarCategoryAxis*>(axis)) return categories->categories();
    return {};
}

// Finds the first bar series by the base class, so that it serves upright columns and horizontal
// bars alike. Each series of the view is a bar set within it. The result is null when no bars are
// drawn, so callers assert it before use.
QAbstractBarSeries* Bars(TkvChartPane* APane) {
    for (QAbstractSeries* series : APane->chart()->series())
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) return bars;
    return nullptr;
}

// Copies the values in category order, so that a whole set can be compared with a list at once.
QList<qreal> Values(QBarSet* ASet) {
    QList<qreal> values;
    for (int i = 0; i < ASet->count(); ++i)
        values << ASet->at(i);
    return values;
}

// A shown grid whose chart view has two series over three records, in this order: Boiler (Open 3,
// Done 5), Pump (7, 1), Fan (2, 2). The expected orders and values in the tests below follow from
// these numbers.
class ChartView : public ::testing::Test {
protected:
    void SetUp() override {
        table = Plants();
        grid = window.Add(new TkvGrid);
        grid->setObjectName(QStringLiteral("grdPlants"));
        grid->setMinimumHeight(320);
        view = qobject_cast<TkvGridDBChartView*>(grid->CreateView(QStringLiteral("DB Chart View")));
        // A fatal failure here keeps the test body from running, so the tests use the view without
        // checking it again.
        ASSERT_NE(view, nullptr);
        // The series' own names start with this one: "grdPlantsView" and the field "Open" give
        // "grdPlantsViewOpen".
        view->setObjectName(QStringLiteral("grdPlantsView"));
        grid->GetLevels()->SetGridView(view);
        view->SetDataSource(&table->source);
        view->Categories()->FieldName = QStringLiteral("Name");
        view->CreateSeries(QStringLiteral("Open"));
        view->CreateSeries(QStringLiteral("Done"));
        window.Show(520);
        view->Redraw();
    }
    Window window;
    std::unique_ptr<MemoryTable> table;
    TkvGrid* grid = nullptr;
    TkvGridDBChartView* view = nullptr;
};

TEST_F(ChartView, DrawsCategoriesAndSeriesAsColumnsOrBars) {
    EXPECT_EQ(view->Series(0)->objectName(), QStringLiteral("grdPlantsViewOpen"));
    struct Case {
        bool bar;
        const char* shot;
    };
    for (const Case& c : {Case{false, "chart_columns"}, Case{true, "chart_bars"}}) {
        SCOPED_TRACE(c.shot);
        // Both flags are set in each case, so that exactly one diagram is active. There is no
        // explicit redraw: the short wait gives the view time to follow the change by itself.
        view->DiagramBar()->setProperty("Active", c.bar);
        view->DiagramColumn()->setProperty("Active", !c.bar);
        QTest::qWait(20);
        QAbstractBarSeries* bars = Bars(view->Pane());
        ASSERT_NE(bars, nullptr);
        // The direction shows in the class of the series: the cast yields null for columns.
        EXPECT_EQ(qobject_cast<QHorizontalBarSeries*>(bars) != nullptr, c.bar);
        EXPECT_EQ(Categories(view->Pane()), QStringList({"Boiler", "Pump", "Fan"}));
        ASSERT_EQ(bars->count(), 2);
        EXPECT_EQ(bars->barSets()[0]->label(), QStringLiteral("Open"));
        EXPECT_EQ(Values(bars->barSets()[0]), QList<qreal>({3, 7, 2}));
        EXPECT_EQ(Values(bars->barSets()[1]), QList<qreal>({5, 1, 2}));
        Shot(&window.widget, QLatin1String(c.shot));
    }
}

// Traced by the data: Open descending is 7, 3, 2, so Pump, Boiler, Fan; Done ascending is 1, 2, 5,
// so Pump, Fan, Boiler. In the fourth case the categories ask for ascending names as well, which
// alone would put Boiler first.
TEST_F(ChartView, SortsByCategoriesOrByASeries) {
    struct Case {
        int categories, open, done;
        QStringList order;
    };
    const Case cases[] = {
        {csoNone, csoNone, csoNone, {"Boiler", "Pump", "Fan"}},
        {csoAscending, csoNone, csoNone, {"Boiler", "Fan", "Pump"}},
        {csoDescending, csoNone, csoNone, {"Pump", "Fan", "Boiler"}},
        // A series' order wins over the categories'; the first sorted series decides.
        {csoAscending, csoDescending, csoNone, {"Pump", "Boiler", "Fan"}},
        {csoNone, csoNone, csoAscending, {"Pump", "Fan", "Boiler"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order.join(u' ').toStdString());
        // All three orders are set every time, so that nothing of the previous case remains.
        view->Categories()->setProperty("SortOrder", c.categories);
        view->Series(0)->setProperty("SortOrder", c.open);
        view->Series(1)->setProperty("SortOrder", c.done);
        view->Redraw();
        EXPECT_EQ(Categories(view->Pane()), c.order);
    }
}

TEST_F(ChartView, DoubleClickOnABarMakesItsRecordCurrent) {
    int doubleClicks = 0;
    QObject::connect(view, &TkvGridDBChartView::RecordDoubleClicked, [&] { ++doubleClicks; });
    // Sorting makes a bar's place differ from its record's: Fan is category 1 but record 2,
    // counted from 0. Taking the category for a record number would land on Pump.
    view->Categories()->setProperty("SortOrder", int(csoDescending)); // Pump, Fan, Boiler
    view->Redraw();
    // Boiler is made current first, so that finding Fan afterwards proves that the click moved the
    // data set.
    table->dataSet.first();
    // The "Done" bar of Fan (third row of the data, second category).
    const QPoint at = view->Pane()->BarCenter(1, 1);
    // A null point means there is no bar to click; going on would click the pane's corner.
    ASSERT_FALSE(at.isNull());
    QTest::mouseDClick(view->Pane()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(table->dataSet.fieldByName(QStringLiteral("Name")).asString(), QStringLiteral("Fan"));
    // Beside the bars nothing happens (a while later, so that it is a double click of its own).
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    QTest::mouseDClick(view->Pane()->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    EXPECT_EQ(doubleClicks, 1);
}

TEST_F(ChartView, NamesMissingFieldsAndDrawsTheRest) {
    view->Categories()->FieldName = QStringLiteral("Plant");
    view->CreateSeries(QStringLiteral("Overdue"));
    // The category field is named before the series. The answer is there before the chart is
    // redrawn.
    EXPECT_EQ(view->MissingFields(), QStringList({"Plant", "Overdue"}));
    view->Redraw();
    // Categories are numbered instead; the known series keep their values, the missing one is 0.
    EXPECT_EQ(Categories(view->Pane()), QStringList({"1", "2", "3"}));
    QAbstractBarSeries* bars = Bars(view->Pane());
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 3);
    EXPECT_EQ(Values(bars->barSets()[0]), QList<qreal>({3, 7, 2}));
    EXPECT_EQ(Values(bars->barSets()[2]), QList<qreal>({0, 0, 0}));
}

// The dialog runs modally, so the clicks are queued beforehand and happen inside its event loop.
// Each edit is checked on the view while the dialog is still open, and the drawn chart is checked
// after it closes.
TEST_F(ChartView, ConfigurationPagesEditTheLiveChart) {
    TfrmGridConfigForm form(&window.widget);
    form.SetGrid(grid);
    form.SetView(view);
    // Bands, columns, behaviour and navigator get options too, although a chart has no pages for
    // them. Their tabs must therefore be hidden because of the view and not for want of options.
    form.SetBandOptions(TkvGridConfigBandOptions::AllUpTo(gcobFixedKind));
    form.SetColumnOptions(TkvGridConfigColumnOptions::FromBits(0x7F77));
    form.SetSeriesOptions(TkvGridConfigSeriesOptions::AllUpTo(gcosVisible));
    form.SetDataOptions(TkvGridConfigDataOptions::AllUpTo(gcodSummarySelectedRecordsOnly));
    form.SetOtherOptions(TkvGridConfigOtherOptions::AllUpTo(gcooIndicator));
    form.SetBehaviorOptions(TkvGridConfigBehaviorOptions{gcovCellHints});
    form.SetNavigatorOptions(TkvGridConfigNavigatorOptions{gconVisible});
    form.SetChartOptions(TkvGridConfigChartOptions::AllUpTo(gcotTittle));
    // The zero timer fires once exec() below has started its loop; run directly, the clicks would
    // come before the dialog is shown.
    QTimer::singleShot(0, &form, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        auto* pages = form.findChild<QTabWidget*>(QStringLiteral("ConfigGrid"));
        ASSERT_NE(pages, nullptr);
        // Looks a tab up by its caption. A missing tab counts as not visible, just like a hidden
        // one.
        auto visible = [&](const QString& ACaption) {
            for (int i = 0; i < pages->count(); ++i)
                if (pages->tabText(i) == ACaption) return pages->isTabVisible(i);
            return false;
        };
        EXPECT_TRUE(visible("Series"));
        EXPECT_TRUE(visible("Chart Options"));
        EXPECT_TRUE(visible("Data Options"));
        EXPECT_TRUE(visible("Other Options"));
        for (const char* hidden : {"Bands", "Columns", "Behavior", "Navigator"})
            EXPECT_FALSE(visible(QLatin1String(hidden))) << hidden;
        // The other options page has no row for a chart.
        EXPECT_TRUE(form.findChild<QWidget*>(QStringLiteral("ConfigGridOtherOptionsView"))
                        ->findChildren<QCheckBox*>()
                        .isEmpty());

        // The table is itself the tab's page, with a row per series: the caption in column 1, the
        // sort order in column 2 and the visible mark in column 4.
        auto* series = form.findChild<QTableWidget*>(QStringLiteral("ConfigGridSeriesView"));
        ASSERT_NE(series, nullptr);
        ASSERT_EQ(series->rowCount(), 2);
        EXPECT_EQ(series->item(0, 1)->text(), QStringLiteral("Open"));
        // The caption stays read-only.
        EXPECT_FALSE(series->item(0, 1)->flags() & Qt::ItemIsEditable);
        pages->setCurrentWidget(series);
        // "Done" descending: Boiler (5), Fan (2), Pump (1).
        PickComboItem(qobject_cast<QComboBox*>(series->cellWidget(1, 2)), 2);
        QTest::qWait(20);
        EXPECT_EQ(view->Series(1)->SortOrder, int(csoDescending));
        // Hiding "Open" leaves the order alone, since that comes from "Done".
        ClickMark(series->cellWidget(0, 4)); // "Open" hidden
        QTest::qWait(20);
        EXPECT_FALSE(view->Series(0)->Visible);
        Shot(&form, QStringLiteral("chart_config_series"));

        auto* chartPage = form.findChild<QWidget*>(QStringLiteral("ConfigGridChartView"));
        ASSERT_NE(chartPage, nullptr);
        EXPECT_NE(chartPage->findChild<QLabel*>(QStringLiteral("ChartDiagAxisCat")), nullptr);
        // The tab widget knows its direct pages and gives -1 for a widget deeper inside. The chart
        // page lies two parents below its tab's page, hence the climb.
        pages->setCurrentIndex(pages->indexOf(chartPage->parentWidget()->parentWidget()));
        // The column diagram is the active one: its value captions go outside the bar ends.
        auto* captions = chartPage->findChild<QComboBox*>(QStringLiteral("ChartDValCapPos"));
        ASSERT_NE(captions, nullptr);
        PickComboItem(captions, 4);
        QTest::qWait(20);
        // The choice goes to the active diagram's values; the bar diagram keeps its own setting.
        EXPECT_EQ(view->DiagramColumn()->Values->CaptionPosition, int(cdvcpOutsideEnd));
        EXPECT_EQ(view->DiagramBar()->Values->CaptionPosition, int(cdvcpNone));
        auto* legend = chartPage->findChild<QComboBox*>(QStringLiteral("ChartLegPosition"));
        ASSERT_NE(legend, nullptr);
        PickComboItem(legend, 0); // Bottom
        QTest::qWait(20);
        EXPECT_EQ(view->Legend()->Position, int(cppBottom));
        Shot(&form, QStringLiteral("chart_config_options"));
        // Ends exec() below, so that the test goes on with the checks of the drawn chart.
        form.done(gcrOk);
    });
    form.exec();
    view->Redraw();
    EXPECT_EQ(Categories(view->Pane()), QStringList({"Boiler", "Fan", "Pump"}));
    QAbstractBarSeries* bars = Bars(view->Pane());
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->count(), 1); // "Open" is hidden
    EXPECT_TRUE(bars->isLabelsVisible());
    EXPECT_EQ(view->Pane()->Decoration()->LegendPosition(), int(cppBottom));
    QTest::qWait(20); // the legend is laid out on the next turn
    Shot(&window.widget, QStringLiteral("chart_configured"));
}

// Takes the options through the stored bytes and back, then applies them to a view with other
// series. It covers a series that is kept, one that is gone and one that is new, and then a layout
// without a chart part.
TEST_F(ChartView, LayoutKeepsSeriesAndOptionsAndNamesWhatIsGone) {
    view->Series(0)->setProperty("DisplayText", QStringLiteral("Open orders"));
    view->Series(1)->setProperty("Visible", false);
    view->Series(1)->setProperty("SortOrder", int(csoAscending));
    view->DiagramBar()->AxisValue->setProperty("GridLines", false);
    view->Legend()->setProperty("Position", int(cppTop));
    kvgrid::ViewLayout layout = kvgrid::ViewLayout::capture(*view);
    // The chart's part is added to a layout already captured from the view, so this comes second.
    CaptureChartLayout(*view, layout);
    bool ok = false;
    const kvgrid::ViewLayout read = kvgrid::ViewLayout::fromCbor(layout.toCbor(), &ok);
    ASSERT_TRUE(ok);

    // A fresh view of the same level, whose statement lost "Done" and gained "Late".
    auto* fresh = qobject_cast<TkvGridDBChartView*>(grid->CreateView(QStringLiteral("DB Chart View")));
    // The new view has another name than the captured one, and the options of "Open" must still
    // find their series.
    fresh->setObjectName(QStringLiteral("grdPlantsView2"));
    fresh->SetDataSource(&table->source);
    fresh->CreateSeries(QStringLiteral("Open"));
    fresh->CreateSeries(QStringLiteral("Late"));
    QStringList problems;
    ApplyChartLayout(*fresh, read, &problems);
    EXPECT_EQ(fresh->Series(0)->DisplayText, QStringLiteral("Open orders"));
    // "Late" stands where the hidden "Done" stood. It stays visible, which shows that series are
    // not matched by position.
    EXPECT_TRUE(fresh->Series(1)->Visible);
    EXPECT_FALSE(fresh->DiagramBar()->AxisValue->GridLines);
    EXPECT_EQ(fresh->Legend()->Position, int(cppTop));
    // The stored "Done" without a series is the one problem; "Late", which has nothing stored, is
    // not reported.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(QStringLiteral("'Done'"))) << problems[0].toStdString();

    // A layout of the version before charts is read and leaves the chart as it is.
    kvgrid::ViewLayout older = layout;
    // The copy still holds the chart's part, but written as version 2 it must come back with
    // chartStored false.
    older.version = 2;
    const kvgrid::ViewLayout olderRead = kvgrid::ViewLayout::fromCbor(older.toCbor(), &ok);
    ASSERT_TRUE(ok);
    EXPECT_FALSE(olderRead.chartStored);
    // The report about "Done" is cleared first, so that an empty list speaks for this call alone.
    problems.clear();
    ApplyChartLayout(*fresh, olderRead, &problems);
    EXPECT_TRUE(problems.isEmpty());
    // The text set by the first layout remains: applying one without a chart part does not put the
    // options back to their defaults.
    EXPECT_EQ(fresh->Series(0)->DisplayText, QStringLiteral("Open orders"));
}

} // namespace
