/*
 * Merges changes to a chart's series, options and data into one redraw from the event loop. Such
 * changes end in Queue, which emits Changed and schedules Redraw; Redraw builds the series specs
 * and the look, has ReadChartContent read the dataset and hands the result to the pane. In the
 * other direction, a double-click in the pane makes the category's row the current record.
 */
#include "controls/chart/kvDBChart.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QTimer>
#include <QVBoxLayout>

namespace kv {

TkvDBChart::TkvDBChart(QWidget* AParent)
    : QWidget(AParent), m_diagram(new TkvChartDiagram(this)), m_legend(new TkvChartLegend(this)),
      m_title(new TkvChartTitle(this)), m_pane(new TkvChartPane(this)) {
    m_diagram->Active = true;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pane);
    m_pane->setObjectName(QStringLiteral("ChartPane"));
    // The chart takes the focus (Enter edits the current record); its pane shows it.
    setFocusPolicy(Qt::StrongFocus);
    m_pane->setFocusProxy(this);
    for (TkvChartOptionObject* options :
         std::initializer_list<TkvChartOptionObject*>{m_diagram, m_legend, m_title})
        connect(options, &TkvChartOptionObject::Changed, this, &TkvDBChart::Queue);
    connect(m_pane, &TkvChartPane::CategoryDoubleClicked, this, [this](int ACategory) {
        kvdata::DataSet* data = m_source ? m_source->dataSet() : nullptr;
        const QList<int>& rows = m_pane->Content().Rows;
        if (!data || ACategory < 0 || ACategory >= rows.size()) return;
        // Rows are zero-based and record numbers start at 1, so row 4 becomes record 5. Moving
        // before the signal lets listeners find the record current.
        data->setRecNo(rows[ACategory] + 1);
        emit RecordDoubleClicked();
    });
}

// A null source is always accepted and detaches the chart; for another source the callback can
// turn the verdict either way.
bool TkvDBChart::SetDataSource(kvdata::DataSource* ASource) {
    bool valid = ASource && ASource->dataSet();
    if (OnIsValidDataSource) OnIsValidDataSource(ASource, valid);
    if (!valid && ASource) return false;
    // Without this the old source would still queue redraws, and setting the same source twice
    // would handle each event twice.
    if (m_source) disconnect(m_source, nullptr, this, nullptr);
    m_source = ASource;
    if (m_source)
        connect(m_source, &kvdata::DataSource::dataSetEvent, this, [this](const kvdata::DataEvent& AEvent) {
            using K = kvdata::DataEvent::Kind;
            // StateChange is included because Redraw skips a dataset being edited and needs a new
            // request afterwards.
            if (AEvent.kind == K::DataSetChange || AEvent.kind == K::RowInserted ||
                AEvent.kind == K::RowRemoved || AEvent.kind == K::RowChanged || AEvent.kind == K::StateChange)
                Queue();
        });
    Queue();
    return true;
}

TkvDBChartSeries* TkvDBChart::AddSeries() {
    auto* series = new TkvDBChartSeries(this);
    connect(series, &TkvDBChartSeries::Changed, this, &TkvDBChart::Queue);
    m_series.append(series);
    Queue();
    return series;
}

void TkvDBChart::DeleteSeries(int AIndex) {
    if (AIndex < 0 || AIndex >= m_series.size()) return;
    delete m_series.takeAt(AIndex);
    Queue();
}

void TkvDBChart::MoveSeries(int AFrom, int ATo) {
    if (AFrom < 0 || AFrom >= m_series.size() || ATo < 0 || ATo >= m_series.size() || AFrom == ATo) return;
    m_series.move(AFrom, ATo);
    Queue();
}

void TkvDBChart::ClearSeries() {
    qDeleteAll(m_series);
    m_series.clear();
    Queue();
}

// Names differing only in case are reported once, in the first spelling; without a dataset the
// list is empty.
QStringList TkvDBChart::MissingFields() const {
    QStringList missing;
    const kvdata::DataSet* data = m_source ? m_source->dataSet() : nullptr;
    if (!data) return missing;
    for (const TkvDBChartSeries* series : m_series)
        for (const QString& name : {series->ValueField, series->LabelField})
            if (!name.isEmpty() && !data->findField(name) && !missing.contains(name, Qt::CaseInsensitive))
                missing << name;
    return missing;
}

void TkvDBChart::SetHorizontal(bool AOn) {
    if (m_horizontal == AOn) return;
    m_horizontal = AOn;
    Queue();
}

// Three calls in one event handler emit Changed three times but cause one Redraw.
void TkvDBChart::Queue() {
    emit Changed();
    if (m_queued) return;
    m_queued = true;
    QTimer::singleShot(0, this, [this] {
        // A direct Redraw() in the meantime has cleared the flag, which makes the timer do
        // nothing.
        if (m_queued) Redraw();
    });
}

void TkvDBChart::Redraw() {
    // Cleared before the return below, or a redraw skipped during editing would block later ones.
    m_queued = false;
    kvdata::DataSet* data = m_source ? m_source->dataSet() : nullptr;
    if (data && data->isEditingOrInserting()) return;
    QList<TkvChartSeriesSpec> specs;
    QString labels;
    for (const TkvDBChartSeries* series : m_series) {
        TkvChartSeriesSpec spec;
        spec.Caption = series->Title.isEmpty() ? series->ValueField : series->Title;
        spec.ValueField = series->ValueField;
        spec.Visible = series->Visible;
        spec.Line = series->Line;
        spec.Color = series->Color;
        specs << spec;
        // The categories are the labels of the first shown series that has them.
        if (labels.isEmpty() && series->Visible) labels = series->LabelField;
    }
    TkvChartLook look;
    look.Horizontal = m_horizontal;
    look.Diagram = m_diagram;
    look.Legend = m_legend;
    look.Title = m_title;
    m_pane->Draw(ReadChartContent(data, labels, csoNone, specs), look);
}

} // namespace kv
