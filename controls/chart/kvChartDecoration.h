#pragma once
// What a chart shows around its plot that Qt Charts cannot place by itself, drawn by us on the
// chart's own scene: the chart title on any side at the start, centre or end of it; the legend
// on any side, aligned along it, in rows or in a column, with or without a frame and frames
// around its keys; the axes' titles aligned along their axes; and the axis lines with their tick
// marks outside, inside, across or not at all.
//
// Room is made with the chart's margins, from the outside in: the chart title's strip, the
// legend's strip, the axis titles' strips; the axes and plot take the rest. Along a side, Start
// is the left or top end and End the right or bottom end; along an axis, Start is the end of its
// smallest value (an axis title's left or bottom end).
//
// A diagram legend option other than Default wins over the chart legend's. What stays Default
// draws as Qt would: a legend at the right, centred, a column at the sides and a row at the top
// or bottom, without a frame, its keys framed; a title at the top, centred; ticks outside.
#include "controls/chart/kvChartOptions.h"

#include <QList>
#include <QObject>
#include <QRectF>

class QAbstractAxis;
class QChart;
class QGraphicsPathItem;
class QGraphicsRectItem;
class QGraphicsSimpleTextItem;

namespace kv {

struct TkvChartLook;

class TkvChartDecoration : public QObject {
    Q_OBJECT
public:
    explicit TkvChartDecoration(QChart* AChart);

    // Takes the options of a new drawing whose axes were just added: ACategories categories
    // along ACategoryAxis, ATicks value ticks along AValueAxis. Draws at once.
    void Apply(const TkvChartLook& ALook, QAbstractAxis* ACategoryAxis, QAbstractAxis* AValueAxis,
               int ACategories, int ATicks);
    // Makes room and places the titles and the legend for the chart's present size; the axes
    // follow when the plot area settles.
    void Arrange();

    // The options as drawn, Default resolved.
    int LegendPosition() const { return m_legendPosition; }
    int LegendAlignment() const { return m_legendAlignment; }
    int LegendOrientation() const { return m_legendOrientation; }
    int LegendBorder() const { return m_legendBorder; }
    int LegendKeyBorder() const { return m_legendKeyBorder; }
    int TitlePosition() const { return m_titlePosition; }
    int TitleAlignment() const { return m_titleAlignment; }
    // The drawn chart title (hidden when there is none), and an axis title (0 category, 1 value).
    QGraphicsSimpleTextItem* TitleItem() const { return m_title; }
    QGraphicsSimpleTextItem* AxisTitleItem(int AAxis) const { return m_axes[AAxis].Title; }
    // Where the legend's keys stand (its frame, when it has one), in the chart's coordinates.
    QRectF LegendRect() const { return m_legendRect; }

private:
    struct Axis {
        QAbstractAxis* Axis = nullptr;
        bool Visible = false;
        int TickMarkKind = tmkOutside;
        int TitleAlignment = cpaCenter;
        int Ticks = 0; // tick positions, evenly spaced from one end of the plot to the other
        QGraphicsSimpleTextItem* Title = nullptr;
        QGraphicsPathItem* Line = nullptr;
    };
    QSizeF LegendSize() const;
    void PlaceAxes();
    void PlaceAxis(Axis& AAxis, const QRectF& APlot);

    QChart* m_chart;
    QGraphicsSimpleTextItem* m_title;
    QGraphicsRectItem* m_legendFrame;
    QRectF m_legendRect;
    Axis m_axes[2];
    int m_legendPosition = cppRight;
    int m_legendAlignment = cpaCenter;
    int m_legendOrientation = cpoVertical;
    int m_legendBorder = lbNone;
    int m_legendKeyBorder = lbSingle;
    int m_titlePosition = cppTop;
    int m_titleAlignment = cpaCenter;
    QRectF m_axisTitleStrips[2]; // where the axis titles stand, outside the axes' labels
};

} // namespace kv
