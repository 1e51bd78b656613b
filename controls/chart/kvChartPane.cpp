/*
 * Reads a dataset into plain category and value lists, draws them with Qt Charts as bars, columns
 * and lines, and finds which category lies under a point. ReadChartContent sorts once and fills
 * lists of equal length; Draw keeps a copy of that content and rebuilds series and axes from
 * nothing. While drawing it records, for each visible series, the Qt series and the bar set used,
 * and CategoryAt and BarCenter rely on those two lists matching the kept content. Titles, legend
 * and axis lines are left to the decoration, which is applied last.
 */
#include "controls/chart/kvChartPane.h"

#include "controls/chart/kvChartDecoration.h"
#include "platform/data/DataSet.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QHorizontalBarSeries>
#include <QHorizontalStackedBarSeries>
#include <QLegend>
#include <QLineSeries>
#include <QMouseEvent>
#include <QSet>
#include <QStackedBarSeries>
#include <QValueAxis>

namespace kv {

namespace {

// A value that does not convert, or is infinite or NaN, counts as 0. Keeping NaN out also keeps
// the comparisons of the value sort consistent, which std::stable_sort requires.
double NumberOf(const QVariant& AValue) {
    bool ok = false;
    const double d = AValue.toDouble(&ok);
    return ok && std::isfinite(d) ? d : 0.0;
}

// Category axes need distinct texts: a repeated text is numbered, an empty one is a blank.
QStringList DistinctTexts(const QStringList& ATexts) {
    QStringList out;
    QSet<QString> seen;
    for (const QString& text : ATexts) {
        QString shown = text.isEmpty() ? QStringLiteral(" ") : text;
        // Numbers are tried until the text is free, even against texts that already look numbered:
        // "A", "A (2)", "A" become "A", "A (2)", "A (3)".
        for (int n = 2; seen.contains(shown); ++n)
            shown = (text.isEmpty() ? QStringLiteral(" ") : text) + QStringLiteral(" (%1)").arg(n);
        seen.insert(shown);
        out << shown;
    }
    return out;
}

QColor SeriesColor(int AIndex) {
    static const QRgb colors[] = {0x209fdf, 0x99ca53, 0xf6a625, 0x6d5fd5,
                                  0xbf593e, 0x4f4f4f, 0xd94f8a, 0x2aa198};
    // The palette repeats after eight entries, so index 8 gets the colour of index 0.
    return QColor::fromRgb(colors[AIndex % int(std::size(colors))]);
}

QAbstractBarSeries::LabelsPosition CaptionPlace(int APosition) {
    switch (APosition) {
    case cdvcpInsideBase:
        return QAbstractBarSeries::LabelsInsideBase;
    case cdvcpInsideEnd:
        return QAbstractBarSeries::LabelsInsideEnd;
    case cdvcpOutsideEnd:
        return QAbstractBarSeries::LabelsOutsideEnd;
    // cdvcpNone lands here too; Draw hides the labels in that case, so the place has no effect.
    default:
        return QAbstractBarSeries::LabelsCenter;
    }
}

void ApplyAxis(QAbstractAxis* AAxis, const TkvChartAxis* AOptions) {
    if (!AOptions) return;
    AAxis->setVisible(AOptions->Visible);
    AAxis->setGridLineVisible(AOptions->GridLines);
    AAxis->setLabelsVisible(AOptions->TickMarkLabels);
    AAxis->setReverse(AOptions->CategoriesInReverseOrder);
    // Only a value axis takes a printf-style label format. A text without % has no place for the
    // value, so it is passed over and the axis keeps its default labels.
    if (auto* values = qobject_cast<QValueAxis*>(AAxis);
        values && AOptions->TickMarkLabelFormat.contains(QLatin1Char('%')))
        values->setLabelFormat(AOptions->TickMarkLabelFormat);
}

} // namespace

TkvChartContent ReadChartContent(kvdata::DataSet* ADataSet, const QString& ACategoryField, int ACategorySort,
                                 const QList<TkvChartSeriesSpec>& ASeries) {
    TkvChartContent content;
    for (const TkvChartSeriesSpec& spec : ASeries)
        content.Series.append({spec, {}});
    // A missing or closed dataset still yields one entry per series, without values or categories,
    // and Draw then shows an empty chart.
    if (!ADataSet || !ADataSet->isActive()) return content;
    // A chart shows every row, not the window a grid would read.
    ADataSet->fetchAll();
    const kvdata::Field* category = ACategoryField.isEmpty() ? nullptr : ADataSet->findField(ACategoryField);
    QList<const kvdata::Field*> fields;
    for (const TkvChartSeriesSpec& spec : ASeries)
        fields << ADataSet->findField(spec.ValueField);
    const int rows = ADataSet->recordCount();
    QStringList categories;
    QList<QList<double>> values(ASeries.size());
    for (int row = 0; row < rows; ++row)
        ADataSet->withRecord(row, [&] {
            // Without a category field, or with one that is not found, rows are numbered from 1,
            // so row 0 reads "1".
            categories << (category ? category->displayText() : QString::number(row + 1));
            for (int s = 0; s < fields.size(); ++s)
                values[s] << (fields[s] ? NumberOf(fields[s]->value()) : 0.0);
        });
    QList<int> order(rows);
    std::iota(order.begin(), order.end(), 0);
    // The first visible series that has a sort order and an existing field decides the order;
    // ACategorySort counts only when there is none.
    int by = -1;
    for (int s = 0; s < ASeries.size() && by < 0; ++s)
        if (ASeries[s].Visible && ASeries[s].SortOrder != csoNone && fields[s]) by = s;
    if (by >= 0) {
        const bool down = ASeries[by].SortOrder == csoDescending;
        // Row indexes are sorted, not the data, so one order serves the categories and all series:
        // values 3, 9, 5 descending give 1, 2, 0. Descending compares with > instead of reversing
        // the result, so equal values stay in dataset order.
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            return down ? values[by][a] > values[by][b] : values[by][a] < values[by][b];
        });
    } else if (ACategorySort != csoNone) {
        const bool down = ACategorySort == csoDescending;
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
            const int c = QString::localeAwareCompare(categories[a], categories[b]);
            return down ? c > 0 : c < 0;
        });
    }
    for (int row : order) {
        // Rows keeps the dataset row behind each drawn position, the way back from a category
        // index to its record.
        content.Rows << row;
        content.Categories << categories[row];
        for (int s = 0; s < values.size(); ++s)
            content.Series[s].Values << values[s][row];
    }
    return content;
}

TkvChartPane::TkvChartPane(QWidget* AParent) : QChartView(AParent) {
    setRenderHint(QPainter::Antialiasing);
    chart()->setAnimationOptions(QChart::NoAnimation);
    chart()->setBackgroundRoundness(0);
    chart()->setMargins(QMargins(4, 4, 4, 4));
    m_decoration = new TkvChartDecoration(chart());
}

void TkvChartPane::Draw(const TkvChartContent& AContent, const TkvChartLook& ALook) {
    m_content = AContent;
    m_horizontal = ALook.Horizontal;
    m_drawn.clear();
    m_drawnSets.clear();
    QChart* c = chart();
    // The chart deletes the series it removes, so the pointers in m_drawn must not outlive this
    // call.
    c->removeAllSeries();
    for (QAbstractAxis* axis : c->axes()) {
        // removeAxis hands ownership to the caller, so without the delete each new drawing would
        // leave the old axes behind.
        c->removeAxis(axis);
        delete axis;
    }
    const TkvChartDiagram* diagram = ALook.Diagram;
    auto* categoryAxis = new QBarCategoryAxis;
    categoryAxis->append(DistinctTexts(AContent.Categories));
    auto* valueAxis = new QValueAxis;
    // The value axis crosses the category axis at its first category, or at its last.
    const bool atMax = diagram && diagram->AxisCategory->ValueAxisAtMaxCategory;
    c->addAxis(categoryAxis, ALook.Horizontal ? Qt::AlignLeft : Qt::AlignBottom);
    c->addAxis(valueAxis, ALook.Horizontal ? (atMax ? Qt::AlignTop : Qt::AlignBottom)
                                           : (atMax ? Qt::AlignRight : Qt::AlignLeft));
    int visibleSeries = 0;
    for (const TkvChartSeriesContent& series : AContent.Series)
        visibleSeries += series.Spec.Visible ? 1 : 0;
    // One series of bars may take a colour per category; several keep one colour each, so that
    // they can be told apart.
    m_varied = diagram && diagram->Values->VaryColorsByCategory && visibleSeries == 1;
    const int borderWidth = diagram ? diagram->Values->BorderWidth : 1;
    QAbstractBarSeries* bars = nullptr;
    // Both bounds start at 0 so that the base line of the bars stays in range: values 5 and 8 give
    // 0 to 8.
    double low = 0, high = 0;
    int shown = 0;
    for (const TkvChartSeriesContent& series : AContent.Series) {
        // A hidden series takes no entry in m_drawn and no palette colour, so hiding one shifts
        // the default colours of those after it.
        if (!series.Spec.Visible) continue;
        // Each series its own colour, bars and lines alike.
        const QColor color = series.Spec.Color.isValid() ? series.Spec.Color : SeriesColor(shown);
        ++shown;
        for (double v : series.Values) {
            low = qMin(low, v);
            high = qMax(high, v);
        }
        if (series.Spec.Line) {
            // A line has no sets per category, so the hit tests must not treat it as varied.
            m_varied = false;
            auto* line = new QLineSeries;
            line->setName(series.Spec.Caption);
            line->setColor(color);
            // Category i stands at coordinate i of a bar category axis, so the index is the
            // point's position along it.
            for (int i = 0; i < series.Values.size(); ++i)
                line->append(ALook.Horizontal ? QPointF(series.Values[i], i) : QPointF(i, series.Values[i]));
            // A series must be in the chart before axes can be attached to it.
            c->addSeries(line);
            line->attachAxis(categoryAxis);
            line->attachAxis(valueAxis);
            m_drawn << line;
            m_drawnSets << -1;
            continue;
        }
        // bars is captured by reference and must point to a series before the first call.
        auto addSet = [&](const QString& ACaption, const QColor& AColor, const QList<double>& AValues) {
            auto* set = new QBarSet(ACaption);
            set->setColor(AColor);
            set->setPen(borderWidth > 0 ? QPen(AColor.darker(120), borderWidth) : QPen(Qt::NoPen));
            for (double v : AValues)
                set->append(v);
            bars->append(set);
        };
        if (m_varied) {
            // A set per category, each holding only its own category's bar, stacked so that the
            // bars stand at full width; the legend names the categories.
            bars = ALook.Horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalStackedBarSeries)
                                    : static_cast<QAbstractBarSeries*>(new QStackedBarSeries);
            const QStringList captions = DistinctTexts(AContent.Categories);
            // Values 4 and 7 become the sets (4, 0) and (0, 7); the zeros keep each bar at its own
            // category.
            for (int i = 0; i < series.Values.size(); ++i) {
                QList<double> values(series.Values.size(), 0.0);
                values[i] = series.Values[i];
                addSet(captions[i], SeriesColor(i), values);
            }
            m_drawn << bars;
            // One entry stands for all the sets, since the stack looks like a single bar of full
            // width.
            m_drawnSets << 0;
            continue;
        }
        // The bar series of the content share one Qt series, its sets side by side; m_drawn
        // repeats the pointer and m_drawnSets tells the sets apart.
        if (!bars) {
            bars = ALook.Horizontal ? static_cast<QAbstractBarSeries*>(new QHorizontalBarSeries)
                                    : static_cast<QAbstractBarSeries*>(new QBarSeries);
        }
        addSet(series.Spec.Caption, color, series.Values);
        m_drawn << bars;
        m_drawnSets << int(bars->count() - 1);
        // The format belongs to the shared Qt series, not to one set, so the last one that is not
        // empty holds. Qt puts the number in place of @value; a format without it is replaced by
        // the bare number.
        if (!series.Spec.ValueCaptionFormat.isEmpty())
            bars->setLabelsFormat(series.Spec.ValueCaptionFormat.contains(QLatin1String("@value"))
                                      ? series.Spec.ValueCaptionFormat
                                      : QStringLiteral("@value"));
    }
    if (bars) {
        const int captions = diagram ? diagram->Values->CaptionPosition : int(cdvcpNone);
        bars->setLabelsVisible(captions != cdvcpNone);
        bars->setLabelsPosition(CaptionPlace(captions));
        // Captions outside the bars stand on the background: dark text there, light on bars.
        for (QBarSet* set : bars->barSets())
            set->setLabelColor(captions == cdvcpOutsideEnd ? QColor(Qt::black) : QColor(Qt::white));
        c->addSeries(bars);
        bars->attachAxis(categoryAxis);
        bars->attachAxis(valueAxis);
    }
    // The bounds are equal only when all values are 0 or there are none; the axis then starts from
    // 0 to 1.
    valueAxis->setRange(low, high > low ? high : low + 1);
    // This rounds the range and may change the tick count, so tickCount is read only afterwards.
    valueAxis->applyNiceNumbers();
    if (diagram) {
        ApplyAxis(categoryAxis, diagram->AxisCategory);
        ApplyAxis(valueAxis, diagram->AxisValue);
    }
    // Qt's own title stays empty because the decoration draws the chart title.
    c->setTitle(QString());
    m_decoration->Apply(ALook, categoryAxis, valueAxis, int(AContent.Categories.size()),
                        valueAxis->tickCount());
}

void TkvChartPane::resizeEvent(QResizeEvent* AEvent) {
    QChartView::resizeEvent(AEvent);
    // Arrange places things for the chart's present size, so the base class has to resize the
    // chart first.
    m_decoration->Arrange();
}

// Returns a position in the drawn order, not a dataset row, or -1 when nothing is hit. Series are
// tried in order and the first hit wins.
int TkvChartPane::CategoryAt(const QPoint& APoint) const {
    const QPointF scenePoint = mapToScene(APoint);
    if (!chart()->plotArea().contains(chart()->mapFromScene(scenePoint))) return -1;
    int visible = -1;
    for (int s = 0; s < m_content.Series.size(); ++s) {
        if (!m_content.Series[s].Spec.Visible) continue;
        // Counts visible series only, which is how m_drawn is indexed.
        ++visible;
        QAbstractSeries* series = m_drawn.value(visible);
        if (!series) continue;
        const bool horizontal = m_horizontal;
        const QPointF logical = chart()->mapToValue(chart()->mapFromScene(scenePoint), series);
        const double along = horizontal ? logical.y() : logical.x();
        const double at = horizontal ? logical.x() : logical.y();
        // Category i covers i - 0.5 to i + 0.5, so rounding finds it: 2.3 belongs to category 2.
        const int category = qRound(along);
        if (category < 0 || category >= m_content.Categories.size()) continue;
        const double value = m_content.Series[s].Values[category];
        if (auto* bars = qobject_cast<QAbstractBarSeries*>(series)) {
            // Within this set's part of the category's bar width, between the axis and the value.
            const double width = m_varied ? bars->barWidth() : bars->barWidth() / qMax(1, int(bars->count()));
            // With a bar width of 0.5 and two sets, set 1 of category 3 covers 3.0 up to 3.25. The
            // end is left out below, so neighbouring bars never both claim a point.
            const double from = category - bars->barWidth() / 2 + m_drawnSets[visible] * width;
            if (along >= from && along < from + width && at >= qMin(0.0, value) && at <= qMax(0.0, value))
                return category;
        } else {
            // A line's point, within a few pixels.
            const QPointF point = chart()->mapToPosition(
                horizontal ? QPointF(value, category) : QPointF(category, value), series);
            // The distance is taken in chart coordinates, not axis units, so the tolerance is the
            // same in both directions.
            if (QLineF(point, chart()->mapFromScene(scenePoint)).length() <= 6) return category;
        }
    }
    return -1;
}

void TkvChartPane::mouseDoubleClickEvent(QMouseEvent* AEvent) {
    QChartView::mouseDoubleClickEvent(AEvent);
    const int category = CategoryAt(AEvent->position().toPoint());
    if (category >= 0) emit CategoryDoubleClicked(category);
}

// ASeries counts visible series only, in drawn order. An index out of range gives a null point.
QPoint TkvChartPane::BarCenter(int ASeries, int ACategory) const {
    if (ASeries < 0 || ASeries >= m_drawn.size() || ACategory < 0 || ACategory >= m_content.Categories.size())
        return {};
    QAbstractSeries* series = m_drawn[ASeries];
    int visible = -1, index = -1;
    // Finds the content entry of the visible series numbered ASeries; with series 0 hidden,
    // ASeries 0 leads to index 1.
    for (int s = 0; s < m_content.Series.size() && visible < ASeries; ++s)
        if (m_content.Series[s].Spec.Visible) {
            ++visible;
            index = s;
        }
    const double value = m_content.Series[index].Values[ACategory];
    const bool horizontal = m_horizontal;
    double offset = 0;
    if (auto* bars = qobject_cast<QAbstractBarSeries*>(series); bars && bars->count() > 1 && !m_varied) {
        // Sets of one category stand side by side within the bar width.
        const double width = bars->barWidth() / bars->count();
        // The middle of the set, measured from the category's centre: for set 1 of two at bar
        // width 0.5 it is 1.5 * 0.25 - 0.25 = 0.125. This must agree with the ranges CategoryAt
        // tests.
        offset = (m_drawnSets[ASeries] + 0.5) * width - bars->barWidth() / 2;
    }
    const double along = ACategory + offset;
    // A bar is hit in its middle, a line on its point.
    const double at = qobject_cast<QLineSeries*>(series) ? value : value / 2;
    const QPointF logical = horizontal ? QPointF(at, along) : QPointF(along, at);
    // mapToPosition answers in the chart's coordinates, so the point still passes through the
    // scene to reach the view's; CategoryAt goes the opposite way.
    const QPointF scene = chart()->mapToPosition(logical, series);
    return mapFromScene(chart()->mapToScene(scene));
}

} // namespace kv
