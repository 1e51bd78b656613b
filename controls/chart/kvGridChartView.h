#pragma once
// The grid's DB chart view: a DB table view whose rows are drawn as a chart instead of cells.
// Categories come from one field (Categories.FieldName), one series per value field; the bar
// diagram (horizontal bars) is drawn when it is active, else the column diagram. The view keeps
// its data controller, so moving, locating and the focus hook work as in a table view; a
// double-click on a bar makes that bar's record current and is reported.
#include "controls/chart/kvChartPane.h"
#include "controls/grid/kvGridTableView.h"

#include <QPointer>

namespace kv {

class TkvGridDBChartSeries : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString DisplayText MEMBER DisplayText NOTIFY Changed)
    Q_PROPERTY(QString FieldName MEMBER FieldName NOTIFY Changed)
    Q_PROPERTY(int SortOrder MEMBER SortOrder NOTIFY Changed)
    Q_PROPERTY(QString ValueCaptionFormat MEMBER ValueCaptionFormat NOTIFY Changed)
    Q_PROPERTY(bool Visible MEMBER Visible NOTIFY Changed)
public:
    using QObject::QObject;
    QString DisplayText;
    QString FieldName;
    int SortOrder = csoNone;
    QString ValueCaptionFormat;
    bool Visible = true;
signals:
    void Changed();
};

class TkvGridDBChartView : public TkvGridDBTableView {
    Q_OBJECT
    Q_PROPERTY(QObject* Categories READ GetCategories CONSTANT)
    Q_PROPERTY(QObject* DiagramBar READ GetDiagramBar CONSTANT)
    Q_PROPERTY(QObject* DiagramColumn READ GetDiagramColumn CONSTANT)
    Q_PROPERTY(QObject* Legend READ GetLegend CONSTANT)
    Q_PROPERTY(QObject* Title READ GetTitle CONSTANT)
public:
    explicit TkvGridDBChartView(QWidget* AParent = nullptr);

    TkvChartCategories* Categories() const { return m_categories; }
    TkvChartDiagram* DiagramBar() const { return m_bar; }
    TkvChartDiagram* DiagramColumn() const { return m_column; }
    TkvChartLegend* Legend() const { return m_legend; }
    TkvChartTitle* Title() const { return m_title; }
    // The diagram the options page and the drawing use: the bar diagram when active.
    TkvChartDiagram* ActiveDiagram() const { return m_bar->Active ? m_bar : m_column; }
    QObject* GetCategories() const { return m_categories; }
    QObject* GetDiagramBar() const { return m_bar; }
    QObject* GetDiagramColumn() const { return m_column; }
    QObject* GetLegend() const { return m_legend; }
    QObject* GetTitle() const { return m_title; }

    // A new series, named by the view's name and the field's, captioned by the field's label.
    TkvGridDBChartSeries* CreateSeries(const QString& AFieldName);
    int SeriesCount() const { return int(m_series.size()); }
    TkvGridDBChartSeries* Series(int AIndex) const { return m_series.value(AIndex); }
    TkvGridDBChartSeries* FindSeries(const QString& AFieldName) const;

    // The fields named by the categories or a series that the dataset does not have.
    QStringList MissingFields() const;
    TkvChartPane* Pane() const { return m_pane; }
    // Draws at once what a change would draw on the next turn of the event loop.
    void Redraw();
    // The chart's data, as the chart orders it: a row per category with its category and the
    // values of the shown series (a field the dataset lacks is left out).
    kvgrid::ExportTable ExportCells() override;

signals:
    // A bar of the record now current was double-clicked.
    void RecordDoubleClicked();

protected:
    void DataSourceChanged() override;
    void resizeEvent(QResizeEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;

private:
    QList<TkvChartSeriesSpec> Specs() const;
    void Changed();
    void CategoryDoubleClicked(int ACategory);

    TkvChartCategories* m_categories;
    TkvChartDiagram* m_bar;
    TkvChartDiagram* m_column;
    TkvChartLegend* m_legend;
    TkvChartTitle* m_title;
    QList<TkvGridDBChartSeries*> m_series;
    TkvChartPane* m_pane;
    QPointer<kvdata::DataSource> m_watched;
    bool m_queued = false;
};

} // namespace kv
