#include "controls/chart/kvChartDecoration.h"

#include "controls/chart/kvChartPane.h"

#include <algorithm>
#include <cmath>
#include <QAbstractAxis>
#include <QChart>
#include <QFontMetricsF>
#include <QGraphicsLayout>
#include <QGraphicsRectItem>
#include <QGraphicsSimpleTextItem>
#include <QLegend>
#include <QLegendMarker>
#include <QPainterPath>
#include <QPen>

namespace kv {

namespace {

constexpr double kEdge = 4; // between the chart's edge and what is drawn near it
constexpr double kGap = 6;  // between a title or the legend and what is inside it
constexpr double kTickLength = 5;

Qt::Alignment SideOf(int APosition) {
    switch (APosition) {
    case cppBottom:
        return Qt::AlignBottom;
    case cppLeft:
        return Qt::AlignLeft;
    case cppRight:
        return Qt::AlignRight;
    default:
        return Qt::AlignTop;
    }
}

bool Vertical(Qt::Alignment ASide) {
    return ASide == Qt::AlignLeft || ASide == Qt::AlignRight;
}

// Cuts a strip AThickness thick off ARest on ASide and returns it.
QRectF TakeStrip(QRectF& ARest, Qt::Alignment ASide, double AThickness) {
    QRectF strip = ARest;
    switch (ASide) {
    case Qt::AlignBottom:
        strip.setTop(ARest.bottom() - AThickness);
        ARest.setBottom(strip.top());
        break;
    case Qt::AlignLeft:
        strip.setRight(ARest.left() + AThickness);
        ARest.setLeft(strip.right());
        break;
    case Qt::AlignRight:
        strip.setLeft(ARest.right() - AThickness);
        ARest.setRight(strip.left());
        break;
    default:
        strip.setBottom(ARest.top() + AThickness);
        ARest.setTop(strip.bottom());
        break;
    }
    return strip;
}

// Where something ALength long starts within [AFrom, ATo] at AAlignment.
double AlignedStart(double AFrom, double ATo, double ALength, int AAlignment) {
    switch (AAlignment) {
    case cpaStart:
        return AFrom;
    case cpaEnd:
        return ATo - ALength;
    default:
        return (AFrom + ATo - ALength) / 2;
    }
}

// Sets AText into AStrip on ASide: read upwards on the left, downwards on the right, along the
// strip from AFrom to ATo (x across the top and bottom, y down the sides) at AAlignment. With
// AUpward the vertical Start is the bottom end.
void PlaceText(QGraphicsSimpleTextItem* AText, const QRectF& AStrip, Qt::Alignment ASide, double AFrom,
               double ATo, int AAlignment, bool AUpward = false) {
    const QSizeF size = AText->boundingRect().size();
    if (!Vertical(ASide)) {
        AText->setRotation(0);
        AText->setPos(AlignedStart(AFrom, ATo, size.width(), AAlignment),
                      ASide == Qt::AlignBottom ? AStrip.bottom() - size.height() : AStrip.top());
        return;
    }
    int alignment = AAlignment;
    if (AUpward && alignment != cpaCenter && alignment != cpaDefault)
        alignment = alignment == cpaStart ? cpaEnd : cpaStart;
    const double top = AlignedStart(AFrom, ATo, size.width(), alignment);
    if (ASide == Qt::AlignLeft) {
        // Turned a quarter left about its origin, the text's box runs from y - width to y.
        AText->setRotation(-90);
        AText->setPos(AStrip.left(), top + size.width());
    } else {
        AText->setRotation(90);
        AText->setPos(AStrip.right(), top);
    }
}

int Chosen(int ADiagram, int AChart, int ADefault) {
    return ADiagram != ADefault ? ADiagram : AChart;
}

} // namespace

TkvChartDecoration::TkvChartDecoration(QChart* AChart)
    : QObject(AChart), m_chart(AChart), m_title(new QGraphicsSimpleTextItem(AChart)),
      m_legendFrame(new QGraphicsRectItem(AChart)) {
    m_title->setVisible(false);
    m_legendFrame->setVisible(false);
    for (Axis& axis : m_axes) {
        axis.Title = new QGraphicsSimpleTextItem(AChart);
        axis.Title->setVisible(false);
        axis.Line = new QGraphicsPathItem(AChart);
        // Above the plot's background and grid lines, as Qt draws its axis lines.
        axis.Line->setZValue(10);
    }
    connect(m_chart, &QChart::plotAreaChanged, this, &TkvChartDecoration::PlaceAxes);
}

void TkvChartDecoration::Apply(const TkvChartLook& ALook, QAbstractAxis* ACategoryAxis,
                               QAbstractAxis* AValueAxis, int ACategories, int ATicks) {
    const TkvChartLegend* diagramLegend = ALook.Diagram ? ALook.Diagram->Legend : nullptr;
    const TkvChartLegend* chartLegend = ALook.Legend;
    auto legendOption = [&](int TkvChartLegend::*AMember, int ADefault) {
        const int chart = chartLegend ? chartLegend->*AMember : ADefault;
        return diagramLegend ? Chosen(diagramLegend->*AMember, chart, ADefault) : chart;
    };
    m_legendPosition = legendOption(&TkvChartLegend::Position, cppDefault);
    if (m_legendPosition == cppDefault) m_legendPosition = cppRight;
    m_legendAlignment = legendOption(&TkvChartLegend::Alignment, cpaDefault);
    if (m_legendAlignment == cpaDefault) m_legendAlignment = cpaCenter;
    m_legendOrientation = legendOption(&TkvChartLegend::Orientation, cpoDefault);
    if (m_legendOrientation == cpoDefault)
        m_legendOrientation = Vertical(SideOf(m_legendPosition)) ? cpoVertical : cpoHorizontal;
    m_legendBorder = legendOption(&TkvChartLegend::Border, lbDefault);
    if (m_legendBorder == lbDefault) m_legendBorder = lbNone;
    m_legendKeyBorder = legendOption(&TkvChartLegend::KeyBorder, lbDefault);
    if (m_legendKeyBorder == lbDefault) m_legendKeyBorder = lbSingle;

    const TkvChartTitle* title = ALook.Title;
    m_titlePosition = title && title->Position != cppDefault ? title->Position : int(cppTop);
    m_titleAlignment = title && title->Alignment != cpaDefault ? title->Alignment : int(cpaCenter);
    m_title->setText(title ? title->Text : QString());
    m_title->setFont(m_chart->titleFont());
    m_title->setBrush(m_chart->titleBrush());
    m_title->setVisible(m_titlePosition != cppNone && !m_title->text().isEmpty());

    QLegend* legend = m_chart->legend();
    if (legend->isAttachedToChart()) legend->detachFromChart();
    legend->setVisible(m_legendPosition != cppNone);
    legend->setAlignment(m_legendOrientation == cpoHorizontal ? Qt::AlignTop : Qt::AlignLeft);
    legend->setBackgroundVisible(false);
    m_legendFrame->setPen(
        QPen(m_chart->axes().isEmpty() ? QColor(Qt::gray) : m_chart->axes().first()->labelsColor(), 0));
    // (A marker takes no pen as "use the series' pen": no frame is a transparent one.)
    for (QLegendMarker* marker : legend->markers())
        if (m_legendKeyBorder == lbNone) marker->setPen(QPen(Qt::transparent));

    const TkvChartAxis* options[2] = {ALook.Diagram ? ALook.Diagram->AxisCategory : nullptr,
                                      ALook.Diagram ? ALook.Diagram->AxisValue : nullptr};
    QAbstractAxis* axes[2] = {ACategoryAxis, AValueAxis};
    const int ticks[2] = {ACategories + 1, ATicks};
    for (int i = 0; i < 2; ++i) {
        Axis& axis = m_axes[i];
        axis.Axis = axes[i];
        axis.Visible = axes[i] && (!options[i] || options[i]->Visible);
        axis.TickMarkKind = options[i] ? options[i]->TickMarkKind : int(tmkOutside);
        axis.TitleAlignment = options[i] && options[i]->Title->Alignment != cpaDefault
                                  ? options[i]->Title->Alignment
                                  : int(cpaCenter);
        axis.Ticks = ticks[i];
        axis.Title->setText(options[i] ? options[i]->Title->Text : QString());
        axis.Title->setVisible(axis.Visible && !axis.Title->text().isEmpty());
        if (axes[i]) {
            // Our line and ticks replace Qt's, which only know one kind of tick mark.
            axes[i]->setLineVisible(false);
            axes[i]->setTitleText(QString());
            axis.Title->setFont(axes[i]->titleFont());
            axis.Title->setBrush(axes[i]->titleBrush());
            axis.Line->setPen(QPen(axes[i]->linePenColor(), 0));
        }
    }
    Arrange();
}

void TkvChartDecoration::Arrange() {
    // The chart's background stands within its layout's margins; its margins count from there.
    qreal left = 0, top = 0, right = 0, bottom = 0;
    if (m_chart->layout()) m_chart->layout()->getContentsMargins(&left, &top, &right, &bottom);
    const QRectF whole = QRectF(QPointF(0, 0), m_chart->size()).adjusted(left, top, -right, -bottom);
    QRectF rest = whole.adjusted(kEdge, kEdge, -kEdge, -kEdge);
    if (m_title->isVisible()) {
        const Qt::Alignment side = SideOf(m_titlePosition);
        const QRectF strip = TakeStrip(rest, side, m_title->boundingRect().height() + kGap);
        PlaceText(m_title, strip, side, Vertical(side) ? strip.top() : strip.left(),
                  Vertical(side) ? strip.bottom() : strip.right(), m_titleAlignment);
    }
    QLegend* legend = m_chart->legend();
    if (legend->isVisible()) {
        const Qt::Alignment side = SideOf(m_legendPosition);
        const QSizeF size = LegendSize().boundedTo(rest.size());
        const QRectF strip = TakeStrip(rest, side, (Vertical(side) ? size.width() : size.height()) + kGap);
        QRectF at(QPointF(), size);
        if (Vertical(side))
            at.moveTo(side == Qt::AlignLeft ? strip.left() : strip.right() - size.width(),
                      AlignedStart(strip.top(), strip.bottom(), size.height(), m_legendAlignment));
        else
            at.moveTo(AlignedStart(strip.left(), strip.right(), size.width(), m_legendAlignment),
                      side == Qt::AlignTop ? strip.top() : strip.bottom() - size.height());
        m_legendRect = at;
        m_legendFrame->setRect(at.adjusted(0.5, 0.5, -0.5, -0.5));
        // Qt wraps a detached row when the key after the present one, taken as wide as it,
        // would pass the legend's right edge measured from the chart's left edge; room to the
        // right (unframed, unseen) keeps the row whole.
        legend->setGeometry(at.adjusted(0, 0, m_legendOrientation == cpoHorizontal ? at.width() : 0, 0));
    }
    m_legendFrame->setVisible(legend->isVisible() && m_legendBorder == lbSingle);
    for (int i = 0; i < 2; ++i) {
        Axis& axis = m_axes[i];
        m_axisTitleStrips[i] = {};
        if (axis.Title->isVisible())
            m_axisTitleStrips[i] =
                TakeStrip(rest, axis.Axis->alignment(), axis.Title->boundingRect().height() + 2);
    }
    // The ticks stand outside the plot, where Qt's would: no room of their own.
    m_chart->setMargins(QMargins(
        int(std::ceil(rest.left() - whole.left())), int(std::ceil(rest.top() - whole.top())),
        int(std::ceil(whole.right() - rest.right())), int(std::ceil(whole.bottom() - rest.bottom()))));
    PlaceAxes();
}

QSizeF TkvChartDecoration::LegendSize() const {
    // Qt's own hint of a detached legend is its largest key alone. A key is its label and a
    // fixed part (the marker, margins and spacing), which the largest key tells.
    QLegend* legend = m_chart->legend();
    if (legend->layout()) legend->layout()->invalidate();
    const QSizeF largest = legend->effectiveSizeHint(Qt::PreferredSize);
    const QFontMetricsF metrics(legend->font());
    QList<double> labels;
    for (const QLegendMarker* marker : legend->markers())
        labels << metrics.boundingRect(marker->label()).width();
    if (labels.isEmpty()) return {};
    // The legend's layout keeps a margin around its keys.
    qreal left = 0, top = 0, right = 0, bottom = 0;
    if (legend->layout()) legend->layout()->getContentsMargins(&left, &top, &right, &bottom);
    const QSizeF key(largest.width() - left - right, largest.height() - top - bottom);
    const double fixed = key.width() - *std::max_element(labels.begin(), labels.end());
    if (m_legendOrientation != cpoHorizontal)
        return {largest.width() + 1, key.height() * labels.size() + top + bottom + 1};
    double width = left + right + 1;
    for (double label : labels)
        width += label + fixed + 1;
    return {width, largest.height() + 1};
}

void TkvChartDecoration::PlaceAxes() {
    const QRectF plot = m_chart->plotArea();
    for (Axis& axis : m_axes)
        PlaceAxis(axis, plot);
}

void TkvChartDecoration::PlaceAxis(Axis& AAxis, const QRectF& APlot) {
    QPainterPath path;
    if (AAxis.Visible && !APlot.isEmpty()) {
        const Qt::Alignment side = AAxis.Axis->alignment();
        // Pixel centres, so that one-pixel lines are sharp.
        auto sharp = [](double AAt) { return std::floor(AAt) + 0.5; };
        const bool vertical = Vertical(side);
        const double edge = sharp(side == Qt::AlignBottom  ? APlot.bottom()
                                  : side == Qt::AlignLeft  ? APlot.left()
                                  : side == Qt::AlignRight ? APlot.right()
                                                           : APlot.top());
        // Outwards is away from the plot.
        const double out = side == Qt::AlignBottom || side == Qt::AlignRight ? 1 : -1;
        double from = 0, to = 0;
        switch (AAxis.TickMarkKind) {
        case tmkCross:
            from = -kTickLength, to = kTickLength;
            break;
        case tmkInside:
            from = -kTickLength;
            break;
        case tmkOutside:
            to = kTickLength;
            break;
        default:
            break;
        }
        const double start = vertical ? APlot.top() : APlot.left();
        const double length = vertical ? APlot.height() : APlot.width();
        auto line = [&](double AAlong, double AAcross0, double AAcross1) {
            path.moveTo(vertical ? QPointF(AAcross0, AAlong) : QPointF(AAlong, AAcross0));
            path.lineTo(vertical ? QPointF(AAcross1, AAlong) : QPointF(AAlong, AAcross1));
        };
        // The axis line itself, then its ticks.
        if (vertical) {
            path.moveTo(edge, APlot.top());
            path.lineTo(edge, APlot.bottom());
        } else {
            path.moveTo(APlot.left(), edge);
            path.lineTo(APlot.right(), edge);
        }
        if (from != to)
            for (int t = 0; t < AAxis.Ticks; ++t) {
                const double along = sharp(start + (AAxis.Ticks > 1 ? length * t / (AAxis.Ticks - 1) : 0));
                line(along, edge + out * from, edge + out * to);
            }
        if (AAxis.Title->isVisible()) {
            const QRectF& strip = m_axisTitleStrips[&AAxis - m_axes];
            PlaceText(AAxis.Title, strip, side, vertical ? APlot.top() : APlot.left(),
                      vertical ? APlot.bottom() : APlot.right(), AAxis.TitleAlignment, true);
        }
    }
    AAxis.Line->setPath(path);
}

} // namespace kv
