#pragma once
// The chart control of a viewer whose only control is a chart: it has no series of its own
// until a user defines them in the series editor (TfrmChartSeriesEditor). Each series reads a
// value field of the bound dataset, optionally its labels from another field, and is drawn as
// bars or as a line. The data source is checked before it is taken: OnIsValidDataSource, when
// set, has the last word.
#include "controls/chart/kvChartPane.h"
#include "platform/data/DataSource.h"

#include <functional>
#include <QPointer>
#include <QWidget>

namespace kv {

class TkvDBChartSeries : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Title MEMBER Title NOTIFY Changed)
    Q_PROPERTY(QString ValueField MEMBER ValueField NOTIFY Changed)
    Q_PROPERTY(QString LabelField MEMBER LabelField NOTIFY Changed)
    Q_PROPERTY(bool Line MEMBER Line NOTIFY Changed)
    Q_PROPERTY(QColor Color MEMBER Color NOTIFY Changed)
    Q_PROPERTY(bool Visible MEMBER Visible NOTIFY Changed)
public:
    using QObject::QObject;
    QString Title;
    QString ValueField;
    QString LabelField; // empty: the categories are the row numbers
    bool Line = false;
    QColor Color; // invalid: the chart's own colour
    bool Visible = true;
signals:
    void Changed();
};

class TkvDBChart : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Horizontal READ Horizontal WRITE SetHorizontal NOTIFY Changed)
    Q_PROPERTY(QObject* Diagram READ GetDiagram CONSTANT)
    Q_PROPERTY(QObject* Legend READ GetLegend CONSTANT)
    Q_PROPERTY(QObject* Title READ GetTitle CONSTANT)
public:
    explicit TkvDBChart(QWidget* AParent = nullptr);

    // Asked after the chart's own check (a source with a dataset) with the source; its answer
    // replaces the chart's.
    std::function<void(QObject* ASource, bool& AValid)> OnIsValidDataSource;
    // False, and the chart keeps its source, when the source is refused.
    bool SetDataSource(kvdata::DataSource* ASource);
    kvdata::DataSource* DataSource() const { return m_source; }

    TkvDBChartSeries* AddSeries();
    void DeleteSeries(int AIndex);
    void MoveSeries(int AFrom, int ATo);
    void ClearSeries();
    int SeriesCount() const { return int(m_series.size()); }
    TkvDBChartSeries* Series(int AIndex) const { return m_series.value(AIndex); }
    // The value and label fields named by series that the dataset lacks.
    QStringList MissingFields() const;

    bool Horizontal() const { return m_horizontal; }
    void SetHorizontal(bool AOn);
    TkvChartDiagram* Diagram() const { return m_diagram; }
    TkvChartLegend* Legend() const { return m_legend; }
    TkvChartTitle* Title() const { return m_title; }
    QObject* GetDiagram() const { return m_diagram; }
    QObject* GetLegend() const { return m_legend; }
    QObject* GetTitle() const { return m_title; }
    TkvChartPane* Pane() const { return m_pane; }
    void Redraw();

signals:
    void Changed();
    // A bar or point was double-clicked; its record is now current.
    void RecordDoubleClicked();

private:
    void Queue();

    QPointer<kvdata::DataSource> m_source;
    QList<TkvDBChartSeries*> m_series;
    bool m_horizontal = false;
    TkvChartDiagram* m_diagram;
    TkvChartLegend* m_legend;
    TkvChartTitle* m_title;
    TkvChartPane* m_pane;
    bool m_queued = false;
};

} // namespace kv
