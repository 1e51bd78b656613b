#pragma once
// What both chart controls draw: categories along one axis, one bar set (or line) per series
// along the other, read from every row of a dataset. TkvChartContent is the data, read by
// ReadChartContent; TkvChartPane draws it with Qt Charts (titles, legend placement and axis
// lines through TkvChartDecoration) and tells which category a user double-clicked.
#include "controls/chart/kvChartOptions.h"

#include <QChartView>
#include <QColor>
#include <QList>
#include <QStringList>

namespace kvdata {
class DataSet;
}

namespace kv {

class TkvChartDecoration;

// One series to read: the value field, and how it shows.
struct TkvChartSeriesSpec {
    QString Caption;
    QString ValueField;
    bool Visible = true;
    int SortOrder = csoNone;
    bool Line = false;
    QColor Color;
    QString ValueCaptionFormat;
};

struct TkvChartSeriesContent {
    TkvChartSeriesSpec Spec;
    QList<double> Values; // one per category; Null and text read as 0
};

struct TkvChartContent {
    QStringList Categories;
    QList<int> Rows; // the dataset row of each category
    QList<TkvChartSeriesContent> Series;
};

// Every row of ADataSet (all are fetched), categories from ACategoryField (the row number when
// empty). Sorted by the first visible series with a sort order, else by the category text when
// ACategorySort asks. Fields the dataset lacks read as empty series; the caller reports them.
TkvChartContent ReadChartContent(kvdata::DataSet* ADataSet, const QString& ACategoryField, int ACategorySort,
                                 const QList<TkvChartSeriesSpec>& ASeries);

// The look of one drawing.
struct TkvChartLook {
    bool Horizontal = false;                  // bars along the value axis from the left
    const TkvChartDiagram* Diagram = nullptr; // axes, diagram legend, value captions
    const TkvChartLegend* Legend = nullptr;
    const TkvChartTitle* Title = nullptr;
};

class TkvChartPane : public QChartView {
    Q_OBJECT
public:
    explicit TkvChartPane(QWidget* AParent = nullptr);

    void Draw(const TkvChartContent& AContent, const TkvChartLook& ALook);
    const TkvChartContent& Content() const { return m_content; }
    // Where the bar (or point) of series ASeries (among the visible ones) at ACategory is drawn,
    // in the pane's coordinates; a null point when there is none.
    QPoint BarCenter(int ASeries, int ACategory) const;
    // The category whose bar (or line point) is at APoint, in the pane's coordinates; -1 when none.
    int CategoryAt(const QPoint& APoint) const;
    // The titles, legend and axis lines as placed by the last drawing.
    const TkvChartDecoration* Decoration() const { return m_decoration; }
    // Whether the last drawing gave each category its own colour.
    bool VariedByCategory() const { return m_varied; }

signals:
    // A bar or point was double-clicked: the index of its category in Content().
    void CategoryDoubleClicked(int ACategory);

protected:
    void mouseDoubleClickEvent(QMouseEvent* AEvent) override;
    void resizeEvent(QResizeEvent* AEvent) override;

private:
    TkvChartContent m_content;
    TkvChartDecoration* m_decoration;
    bool m_horizontal = false;
    bool m_varied = false;
    QList<QAbstractSeries*> m_drawn; // per visible series: the series drawing it
    QList<int> m_drawnSets;          // per visible series: its bar set in a bar series, -1 for lines
};

} // namespace kv
