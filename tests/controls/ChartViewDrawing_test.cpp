// What the chart view's options draw, read back from the drawn chart: the title and the legend
// on their side and at their place along it, the legend in a row or a column, framed or not;
// the axes' tick marks of each kind and their titles' alignment; a colour per category. The
// options are chosen on the configuration dialog's chart page where a test goes through it.
#include "controls/chart/kvChartDecoration.h"
#include "controls/chart/kvGridChartView.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridConfig.h"
#include "tests/controls/KitTestSupport.h"

#include <QAbstractBarSeries>
#include <QBarSet>
#include <QCheckBox>
#include <QFontMetricsF>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QStackedBarSeries>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>
#include <QValueAxis>

using namespace kv;
using namespace kvtest;

namespace {

// How near an edge of the chart something set at that edge stands: the chart's background
// within its layout's margin, and a small edge.
constexpr double kNear = 16;

// Whether the image has a pixel unlike the chart's white background within ARect.
bool Inked(const QImage& AImage, const QRectF& ARect) {
    const QRect r = ARect.toAlignedRect().intersected(AImage.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(AImage.pixel(x, y)) < 235) return true;
    return false;
}

class ChartViewDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        table = Plants();
        grid = window.Add(new TkvGrid);
        grid->setMinimumHeight(360);
        view = qobject_cast<TkvGridDBChartView*>(grid->CreateView(QStringLiteral("DB Chart View")));
        ASSERT_NE(view, nullptr);
        view->setObjectName(QStringLiteral("grdPlantsView"));
        grid->GetLevels()->SetGridView(view);
        view->SetDataSource(&table->source);
        view->Categories()->FieldName = QStringLiteral("Name");
        view->CreateSeries(QStringLiteral("Open"));
        view->CreateSeries(QStringLiteral("Done"));
        view->Title()->Text = QStringLiteral("Orders by plant");
        window.Show(560);
        Settle();
    }
    // Draws and lets the chart lay itself out.
    void Settle() {
        view->Redraw();
        QTest::qWait(30);
    }
    QChart* Chart() const { return view->Pane()->chart(); }
    const TkvChartDecoration* Decoration() const { return view->Pane()->Decoration(); }
    // The chart as on the screen, in the chart's coordinates (the pane shows it from 0,0).
    QImage Picture() const { return view->Pane()->grab().toImage(); }

    Window window;
    std::unique_ptr<MemoryTable> table;
    TkvGrid* grid = nullptr;
    TkvGridDBChartView* view = nullptr;
};

TEST_F(ChartViewDrawing, TitleAndLegendStandOnTheirSideAtTheirPlace) {
    struct Case {
        int titlePosition, titleAlignment, legendPosition, legendAlignment, orientation;
        const char* shot;
    };
    const Case cases[] = {
        {cppDefault, cpaDefault, cppDefault, cpaDefault, cpoDefault, "chart_title_default"},
        {cppRight, cpaStart, cppBottom, cpaEnd, cpoDefault, "chart_title_right"},
        {cppLeft, cpaEnd, cppTop, cpaStart, cpoVertical, "chart_title_left"},
        {cppBottom, cpaEnd, cppRight, cpaStart, cpoHorizontal, "chart_title_bottom"},
        {cppTop, cpaStart, cppLeft, cpaEnd, cpoDefault, "chart_title_top_start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        view->Title()->setProperty("Position", c.titlePosition);
        view->Title()->setProperty("Alignment", c.titleAlignment);
        view->Legend()->setProperty("Position", c.legendPosition);
        view->Legend()->setProperty("Alignment", c.legendAlignment);
        view->Legend()->setProperty("Orientation", c.orientation);
        Settle();
        const QRectF chart(QPointF(0, 0), Chart()->size());
        const QRectF plot = Chart()->plotArea();
        const QImage picture = Picture();
        Shot(&window.widget, QLatin1String(c.shot));

        // The title: on its side, beside the plot, at its end of the side, and drawn there.
        const QGraphicsSimpleTextItem* title = Decoration()->TitleItem();
        ASSERT_TRUE(title->isVisible());
        const QRectF t = title->sceneBoundingRect();
        const int side = c.titlePosition == cppDefault ? int(cppTop) : c.titlePosition;
        const bool upright = side == cppLeft || side == cppRight;
        EXPECT_EQ(t.height() > t.width(), upright) << "turned on the sides";
        switch (side) {
        case cppTop:
            EXPECT_LT(t.top(), kNear);
            EXPECT_LE(t.bottom(), plot.top());
            break;
        case cppBottom:
            EXPECT_GT(t.bottom(), chart.bottom() - kNear);
            EXPECT_GE(t.top(), plot.bottom());
            break;
        case cppLeft:
            EXPECT_LT(t.left(), kNear);
            EXPECT_LE(t.right(), plot.left());
            break;
        case cppRight:
            EXPECT_GT(t.right(), chart.right() - kNear);
            EXPECT_GE(t.left(), plot.right());
            break;
        }
        const double from = upright ? t.top() : t.left();
        const double to = upright ? t.bottom() : t.right();
        const double length = upright ? chart.height() : chart.width();
        switch (c.titleAlignment) {
        case cpaStart:
            EXPECT_LT(from, kNear);
            break;
        case cpaEnd:
            EXPECT_GT(to, length - kNear);
            break;
        default:
            EXPECT_NEAR((from + to) / 2, length / 2, 2);
        }
        EXPECT_TRUE(Inked(picture, t));

        // The legend: its side, its end of it, and a row or a column of its two series.
        const QRectF l = Decoration()->LegendRect();
        const int legendSide = c.legendPosition == cppDefault ? int(cppRight) : c.legendPosition;
        const bool column =
            c.orientation == cpoVertical ||
            (c.orientation == cpoDefault && (legendSide == cppLeft || legendSide == cppRight));
        // Two keys: a row is as high as Qt's legend of one key, a column a key higher.
        const double row = Chart()->legend()->effectiveSizeHint(Qt::PreferredSize).height();
        EXPECT_EQ(l.height() > row + 10, column) << l.height() << ' ' << row;
        switch (legendSide) {
        case cppTop:
            EXPECT_LE(l.bottom(), plot.top());
            break;
        case cppBottom:
            EXPECT_GE(l.top(), plot.bottom());
            break;
        case cppLeft:
            EXPECT_LE(l.right(), plot.left());
            break;
        case cppRight:
            EXPECT_GE(l.left(), plot.right());
            break;
        }
        const bool alongX = legendSide == cppTop || legendSide == cppBottom;
        const double lFrom = alongX ? l.left() : l.top(), lTo = alongX ? l.right() : l.bottom();
        const double lLength = alongX ? chart.width() : chart.height();
        if (c.legendAlignment == cpaStart) {
            EXPECT_LT(lFrom, lLength / 3);
        } else if (c.legendAlignment == cpaEnd) {
            EXPECT_GT(lTo, lLength * 2 / 3);
        } else {
            EXPECT_NEAR((lFrom + lTo) / 2, lLength / 2, lLength / 4);
        }
        EXPECT_TRUE(Inked(picture, l));
        // Nothing overlaps: the title stays clear of the legend.
        EXPECT_FALSE(t.intersects(l));
    }
    // None hides them.
    view->Title()->setProperty("Position", int(cppNone));
    view->Legend()->setProperty("Position", int(cppNone));
    Settle();
    EXPECT_FALSE(Decoration()->TitleItem()->isVisible());
    EXPECT_FALSE(Chart()->legend()->isVisible());
}

TEST_F(ChartViewDrawing, LegendFrameAndKeyFramesFollowTheirOptionsDiagramFirst) {
    struct Case {
        int chartBorder, diagramBorder, keyBorder;
        bool framed, keysFramed;
    };
    const Case cases[] = {
        {lbDefault, lbDefault, lbDefault, false, true},
        {lbSingle, lbDefault, lbNone, true, false},
        // The diagram's legend speaks when it is set.
        {lbSingle, lbNone, lbSingle, false, true},
        {lbNone, lbSingle, lbDefault, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chartBorder << ' ' << c.diagramBorder << ' ' << c.keyBorder);
        view->Legend()->setProperty("Border", c.chartBorder);
        view->DiagramColumn()->Legend->setProperty("Border", c.diagramBorder);
        view->Legend()->setProperty("KeyBorder", c.keyBorder);
        Settle();
        const QRectF l = Decoration()->LegendRect();
        const QImage picture = Picture();
        // The frame runs along the legend's edge; without it the edge is background.
        const QRectF topEdge(l.left() + l.width() / 4, l.top() - 1, l.width() / 2, 2);
        EXPECT_EQ(Inked(picture, topEdge), c.framed);
        for (QLegendMarker* marker : Chart()->legend()->markers())
            EXPECT_EQ(marker->pen().style() != Qt::NoPen && marker->pen().color().alpha() > 0, c.keysFramed);
        if (c.framed && !c.keysFramed) Shot(&window.widget, QStringLiteral("chart_legend_framed"));
    }
}

TEST_F(ChartViewDrawing, TickMarksOfEachKindOnBothAxes) {
    // Without grid lines, so that a tick inside the plot stands on the background.
    view->DiagramColumn()->AxisCategory->setProperty("GridLines", false);
    view->DiagramColumn()->AxisValue->setProperty("GridLines", false);
    struct Case {
        int kind;
        bool outside, inside;
        const char* shot;
    };
    const Case cases[] = {
        {tmkOutside, true, false, "chart_ticks_outside"},
        {tmkInside, false, true, "chart_ticks_inside"},
        {tmkCross, true, true, "chart_ticks_cross"},
        {tmkNone, false, false, "chart_ticks_none"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shot);
        view->DiagramColumn()->AxisCategory->setProperty("TickMarkKind", c.kind);
        view->DiagramColumn()->AxisValue->setProperty("TickMarkKind", c.kind);
        Settle();
        const QRectF plot = Chart()->plotArea();
        const QImage picture = Picture();
        Shot(&window.widget, QLatin1String(c.shot));
        // The category axis (bottom): a tick on each border between categories (three categories).
        for (int border = 1; border < 3; ++border) {
            const double x = plot.left() + plot.width() * border / 3;
            EXPECT_EQ(Inked(picture, QRectF(x - 1, plot.bottom() + 2, 2, 2)), c.outside)
                << "below, " << border;
            EXPECT_EQ(Inked(picture, QRectF(x - 1, plot.bottom() - 3, 2, 2)), c.inside)
                << "above, " << border;
        }
        // The value axis (left): a tick on each value label; its middle one away from the ends.
        auto* values = qobject_cast<QValueAxis*>(Chart()->axes(Qt::Vertical).value(0));
        ASSERT_NE(values, nullptr);
        const int ticks = values->tickCount();
        ASSERT_GE(ticks, 3);
        const double y = plot.top() + plot.height() * (ticks / 2) / (ticks - 1);
        EXPECT_EQ(Inked(picture, QRectF(plot.left() - 3, y - 1, 2, 2)), c.outside);
        EXPECT_EQ(Inked(picture, QRectF(plot.left() + 2, y - 1, 2, 2)), c.inside);
        // The axis line itself is always drawn, between the ticks too.
        EXPECT_TRUE(Inked(picture, QRectF(plot.left() + plot.width() / 3 + 6, plot.bottom() - 1, 2, 2)));
    }
    // A hidden axis draws neither line nor ticks.
    view->DiagramColumn()->AxisCategory->setProperty("Visible", false);
    Settle();
    const QRectF plot = Chart()->plotArea();
    EXPECT_FALSE(Inked(Picture(), QRectF(plot.left() + plot.width() / 3 - 1, plot.bottom() - 3, 2, 7)));
}

TEST_F(ChartViewDrawing, AxisTitlesAlignAlongTheirAxes) {
    view->DiagramColumn()->AxisCategory->Title->Text = QStringLiteral("Plant");
    view->DiagramColumn()->AxisValue->Title->Text = QStringLiteral("Orders");
    struct Case {
        int alignment;
        const char* shot;
    };
    for (const Case& c : {Case{cpaStart, "chart_axis_titles_start"}, Case{cpaDefault, nullptr},
                          Case{cpaEnd, "chart_axis_titles_end"}}) {
        SCOPED_TRACE(c.alignment);
        view->DiagramColumn()->AxisCategory->Title->setProperty("Alignment", c.alignment);
        view->DiagramColumn()->AxisValue->Title->setProperty("Alignment", c.alignment);
        Settle();
        const QRectF plot = Chart()->plotArea();
        const QRectF category = Decoration()->AxisTitleItem(0)->sceneBoundingRect();
        const QRectF value = Decoration()->AxisTitleItem(1)->sceneBoundingRect();
        // Below the category labels and left of the value labels, the value title upright.
        EXPECT_GT(category.top(), plot.bottom() + 8);
        EXPECT_LT(value.right(), plot.left() - 8);
        EXPECT_GT(value.height(), value.width());
        // Start is the end of the smallest value: left along the bottom, the bottom up the side.
        switch (c.alignment) {
        case cpaStart:
            EXPECT_NEAR(category.left(), plot.left(), 1);
            EXPECT_NEAR(value.bottom(), plot.bottom(), 1);
            break;
        case cpaEnd:
            EXPECT_NEAR(category.right(), plot.right(), 1);
            EXPECT_NEAR(value.top(), plot.top(), 1);
            break;
        default:
            EXPECT_NEAR(category.center().x(), plot.center().x(), 1);
            EXPECT_NEAR(value.center().y(), plot.center().y(), 1);
        }
        const QImage picture = Picture();
        EXPECT_TRUE(Inked(picture, category));
        EXPECT_TRUE(Inked(picture, value));
        if (c.shot) Shot(&window.widget, QLatin1String(c.shot));
    }
}

TEST_F(ChartViewDrawing, ChartPageChoicesAreDrawn) {
    TfrmGridConfigForm form(&window.widget);
    form.SetGrid(grid);
    form.SetView(view);
    form.SetSeriesOptions(TkvGridConfigSeriesOptions::AllUpTo(gcosVisible));
    form.SetChartOptions(TkvGridConfigChartOptions::AllUpTo(gcotTittle));
    QTimer::singleShot(0, &form, [&] {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
        auto* pages = form.findChild<QTabWidget*>(QStringLiteral("ConfigGrid"));
        auto* chartPage = form.findChild<QWidget*>(QStringLiteral("ConfigGridChartView"));
        ASSERT_NE(chartPage, nullptr);
        pages->setCurrentIndex(pages->indexOf(chartPage->parentWidget()->parentWidget()));
        auto combo = [&](const char* AName) {
            auto* box = chartPage->findChild<QComboBox*>(QLatin1String(AName));
            EXPECT_NE(box, nullptr) << AName;
            return box;
        };
        PickComboItem(combo("ChartTitPosition"), 4);  // Right
        PickComboItem(combo("ChartTitAlign"), 2);     // End
        PickComboItem(combo("ChartDLegOrient"), 1);   // Horizontal
        PickComboItem(combo("ChartDLegPosition"), 5); // Top
        PickComboItem(combo("ChartDLegBorder"), 2);   // Single
        auto* vary = chartPage->findChild<QCheckBox*>(QStringLiteral("ChartDValVaryColours"));
        ASSERT_NE(vary, nullptr);
        ClickMark(vary);
        QTest::qWait(30);
        // Several series keep a colour each: the colours vary only for one.
        EXPECT_FALSE(view->Pane()->VariedByCategory());
        auto* series = form.findChild<QWidget*>(QStringLiteral("ConfigGridSeriesView"));
        pages->setCurrentIndex(pages->indexOf(series));
        auto* seriesGrid = qobject_cast<QTableWidget*>(series);
        ASSERT_NE(seriesGrid, nullptr);
        ClickMark(seriesGrid->cellWidget(1, 4)); // "Done" hidden
        QTest::qWait(30);
        Shot(&form, QStringLiteral("chart_config_drawn"));
        form.done(gcrOk);
    });
    form.exec();
    Settle();
    Shot(&window.widget, QStringLiteral("chart_varied"));
    EXPECT_EQ(Decoration()->TitlePosition(), int(cppRight));
    EXPECT_EQ(Decoration()->TitleAlignment(), int(cpaEnd));
    EXPECT_EQ(Decoration()->LegendPosition(), int(cppTop));
    EXPECT_EQ(Decoration()->LegendOrientation(), int(cpoHorizontal));
    EXPECT_EQ(Decoration()->LegendBorder(), int(lbSingle));
    const QRectF plot = Chart()->plotArea();
    const QRectF title = Decoration()->TitleItem()->sceneBoundingRect();
    EXPECT_GE(title.left(), plot.right());
    EXPECT_GT(title.bottom(), Chart()->size().height() - kNear);

    // One series: a bar set per category, each its own colour, named in the legend.
    ASSERT_TRUE(view->Pane()->VariedByCategory());
    QAbstractBarSeries* bars = nullptr;
    for (QAbstractSeries* s : Chart()->series())
        bars = bars ? bars : qobject_cast<QAbstractBarSeries*>(s);
    ASSERT_NE(bars, nullptr);
    ASSERT_EQ(bars->count(), 3);
    QStringList labels;
    for (QLegendMarker* marker : Chart()->legend()->markers())
        labels << marker->label();
    EXPECT_EQ(labels, QStringList({"Boiler", "Pump", "Fan"}));
    // Each bar is drawn in its own colour, at full width, and still answers a double click.
    const QImage picture = Picture();
    QList<QRgb> colors;
    for (int category = 0; category < 3; ++category) {
        const QPoint at = view->Pane()->BarCenter(0, category);
        ASSERT_FALSE(at.isNull());
        colors << picture.pixel(at);
        EXPECT_EQ(QColor(colors.last()), bars->barSets()[category]->color()) << category;
    }
    EXPECT_NE(colors[0], colors[1]);
    EXPECT_NE(colors[1], colors[2]);
    int doubleClicks = 0;
    QObject::connect(view, &TkvGridDBChartView::RecordDoubleClicked, [&] { ++doubleClicks; });
    QTest::mouseDClick(view->Pane()->viewport(), Qt::LeftButton, {}, view->Pane()->BarCenter(0, 1));
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(table->dataSet.fieldByName(QStringLiteral("Name")).asString(), QStringLiteral("Pump"));
}

TEST_F(ChartViewDrawing, BarBordersAndTheValueAxisAtTheLastCategory) {
    struct Case {
        int borderWidth;
        bool atMax;
        Qt::Alignment valueSide;
    };
    for (const Case& c : {Case{0, false, Qt::AlignLeft}, Case{3, true, Qt::AlignRight}}) {
        SCOPED_TRACE(c.borderWidth);
        view->DiagramColumn()->Values->setProperty("BorderWidth", c.borderWidth);
        view->DiagramColumn()->AxisCategory->setProperty("ValueAxisAtMaxCategory", c.atMax);
        Settle();
        QAbstractBarSeries* bars = nullptr;
        for (QAbstractSeries* s : Chart()->series())
            bars = bars ? bars : qobject_cast<QAbstractBarSeries*>(s);
        ASSERT_NE(bars, nullptr);
        for (QBarSet* set : bars->barSets()) {
            EXPECT_EQ(set->pen().style() == Qt::NoPen, c.borderWidth == 0);
            if (c.borderWidth) {
                EXPECT_EQ(set->pen().width(), c.borderWidth);
            }
        }
        auto* values = Chart()->axes(Qt::Vertical).value(0);
        ASSERT_NE(values, nullptr);
        EXPECT_EQ(values->alignment(), c.valueSide);
        const QRectF plot = Chart()->plotArea();
        // The value axis' line stands on its side of the plot.
        const double x = c.atMax ? plot.right() : plot.left();
        EXPECT_TRUE(Inked(Picture(), QRectF(x - 1, plot.center().y() - 1, 2, 2)));
    }
    Shot(&window.widget, QStringLiteral("chart_value_axis_right"));
}

} // namespace
