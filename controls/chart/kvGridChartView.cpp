/*
 * Shows the rows of a table view's dataset as a chart, on a pane laid over the view. Changes to
 * the options, the series or the dataset end in Changed(), which queues one Redraw() for the next
 * turn of the event loop. Redraw() turns the series into specs, has the rows read with them and
 * hands the result to the pane. The content's Rows list links a category to its dataset row,
 * counted from 0; the double-click and the export both rely on it.
 */
#include "controls/chart/kvGridChartView.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QResizeEvent>
#include <QTimer>

namespace kv {

namespace {

// Keeps letters, digits and underscores: "Unit Price (EUR)" becomes "UnitPriceEUR". Names that
// differ only in other characters come out the same.
QString IdentifierPart(const QString& AText) {
    QString out;
    for (QChar c : AText)
        if (c.isLetterOrNumber() || c == u'_') out += c;
    return out;
}

} // namespace

TkvGridDBChartView::TkvGridDBChartView(QWidget* AParent)
    : TkvGridDBTableView(AParent), m_categories(new TkvChartCategories(this)),
      m_bar(new TkvChartDiagram(this)), m_column(new TkvChartDiagram(this)),
      m_legend(new TkvChartLegend(this)), m_title(new TkvChartTitle(this)), m_pane(new TkvChartPane(this)) {
    // ActiveDiagram() tests only the bar diagram's flag, so columns are drawn whenever that one is
    // off.
    m_column->Active = true;
    for (TkvChartOptionObject* options :
         std::initializer_list<TkvChartOptionObject*>{m_categories, m_bar, m_column, m_legend, m_title})
        connect(options, &TkvChartOptionObject::Changed, this, &TkvGridDBChartView::Changed);
    // The chart covers the rows; keys still go to the view, which moves the current record.
    m_pane->setFocusPolicy(Qt::NoFocus);
    m_pane->setFocusProxy(this);
    m_pane->setObjectName(QStringLiteral("ChartPane"));
    connect(m_pane, &TkvChartPane::CategoryDoubleClicked, this, &TkvGridDBChartView::CategoryDoubleClicked);
}

TkvGridDBChartSeries* TkvGridDBChartView::CreateSeries(const QString& AFieldName) {
    auto* series = new TkvGridDBChartSeries(this);
    series->setObjectName(objectName() + IdentifierPart(AFieldName));
    // Writing the members directly emits no Changed signal, unlike writing them as Qt properties,
    // hence the explicit Changed() call below.
    series->FieldName = AFieldName;
    const kvdata::Field* field = dataSet() ? dataSet()->findField(AFieldName) : nullptr;
    series->DisplayText = field ? field->displayLabel() : AFieldName;
    connect(series, &TkvGridDBChartSeries::Changed, this, &TkvGridDBChartView::Changed);
    m_series.append(series);
    Changed();
    return series;
}

TkvGridDBChartSeries* TkvGridDBChartView::FindSeries(const QString& AFieldName) const {
    for (TkvGridDBChartSeries* series : m_series)
        if (series->FieldName.compare(AFieldName, Qt::CaseInsensitive) == 0) return series;
    return nullptr;
}

QStringList TkvGridDBChartView::MissingFields() const {
    QStringList missing;
    const kvdata::DataSet* data = dataSet();
    // An empty list therefore also means that there was no dataset to check against.
    if (!data) return missing;
    if (!m_categories->FieldName.isEmpty() && !data->findField(m_categories->FieldName))
        missing << m_categories->FieldName;
    for (const TkvGridDBChartSeries* series : m_series)
        if (!data->findField(series->FieldName)) missing << series->FieldName;
    return missing;
}

void TkvGridDBChartView::DataSourceChanged() {
    // Without this a former source would go on triggering redraws. The pointer is a QPointer, so
    // it is null if that source has been destroyed.
    if (m_watched) disconnect(m_watched, nullptr, this, nullptr);
    m_watched = DataSource();
    if (m_watched)
        connect(m_watched, &kvdata::DataSource::dataSetEvent, this, [this](const kvdata::DataEvent& AEvent) {
            using K = kvdata::DataEvent::Kind;
            // StateChange counts because Redraw() skips drawing during an edit and needs a later
            // call to catch up.
            if (AEvent.kind == K::DataSetChange || AEvent.kind == K::RowInserted ||
                AEvent.kind == K::RowRemoved || AEvent.kind == K::RowChanged || AEvent.kind == K::StateChange)
                Changed();
        });
    Changed();
}

void TkvGridDBChartView::Changed() {
    // Several changes in one turn give one drawing. A direct Redraw() clears the flag, and the
    // timer still pending then does nothing.
    if (m_queued) return;
    m_queued = true;
    QTimer::singleShot(0, this, [this] {
        if (m_queued) Redraw();
    });
}

QList<TkvChartSeriesSpec> TkvGridDBChartView::Specs() const {
    QList<TkvChartSeriesSpec> specs;
    for (const TkvGridDBChartSeries* series : m_series) {
        TkvChartSeriesSpec spec;
        spec.Caption = series->DisplayText;
        spec.ValueField = series->FieldName;
        spec.Visible = series->Visible;
        spec.SortOrder = series->SortOrder;
        spec.ValueCaptionFormat = series->ValueCaptionFormat;
        specs << spec;
    }
    return specs;
}

kvgrid::ExportTable TkvGridDBChartView::ExportCells() {
    kvgrid::ExportTable table;
    kvdata::DataSet* data = dataSet();
    const kvdata::Field* category = data ? data->findField(m_categories->FieldName) : nullptr;
    table.fields << m_categories->FieldName;
    table.captions << (category ? category->displayLabel() : m_categories->FieldName);
    // Grows in step with the columns after the first, so header and cells stay aligned.
    QList<const kvdata::Field*> fields;
    for (const TkvGridDBChartSeries* series : m_series) {
        const kvdata::Field* field = data ? data->findField(series->FieldName) : nullptr;
        if (!series->Visible || !field) continue;
        fields << field;
        table.fields << series->FieldName;
        table.captions << series->DisplayText;
    }
    // Without an active dataset the table has its header but no rows and no name.
    if (!data || !data->isActive()) return table;
    table.name = data->name;
    // The chart's order of the rows (it reads them all).
    const TkvChartContent content =
        ReadChartContent(data, m_categories->FieldName, m_categories->SortOrder, Specs());
    for (int row : content.Rows) {
        QVariantList values;
        QStringList texts;
        // The fields are read inside the callback because their values belong to the record that
        // withRecord selects.
        data->withRecord(row, [&] {
            // Without a category field the categories are the rows' numbers, as drawn.
            values << (category ? category->value() : QVariant(row + 1));
            texts << (category ? category->displayText() : QString::number(row + 1));
            for (const kvdata::Field* field : fields) {
                values << field->value();
                texts << field->displayText();
            }
        });
        table.values << values;
        table.texts << texts;
    }
    return table;
}

void TkvGridDBChartView::Redraw() {
    // Cleared before the early return below; if it stayed set, Changed() would never queue another
    // drawing after an edit.
    m_queued = false;
    const QList<TkvChartSeriesSpec> specs = Specs();
    kvdata::DataSet* data = dataSet();
    // While the dataset is being edited the chart keeps what it shows.
    if (data && data->isEditingOrInserting()) return;
    TkvChartLook look;
    look.Horizontal = m_bar->Active;
    look.Diagram = ActiveDiagram();
    look.Legend = m_legend;
    look.Title = m_title;
    m_pane->Draw(ReadChartContent(data, m_categories->FieldName, m_categories->SortOrder, specs), look);
}

void TkvGridDBChartView::CategoryDoubleClicked(int ACategory) {
    kvdata::DataSet* data = dataSet();
    const QList<int>& rows = m_pane->Content().Rows;
    if (!data || ACategory < 0 || ACategory >= rows.size()) return;
    // Rows counts from 0 and record numbers from 1: with Rows 4, 0, 2 a double-click on category 0
    // goes to record 5. The move comes before the signal so that its receivers find the record
    // current.
    data->setRecNo(rows[ACategory] + 1);
    emit RecordDoubleClicked();
}

void TkvGridDBChartView::resizeEvent(QResizeEvent* AEvent) {
    TkvGridDBTableView::resizeEvent(AEvent);
    // No layout holds the pane, so it is fitted by hand and raised above the base view's own child
    // widgets.
    m_pane->setGeometry(rect());
    m_pane->raise();
}

void TkvGridDBChartView::showEvent(QShowEvent* AEvent) {
    TkvGridDBTableView::showEvent(AEvent);
    m_pane->setGeometry(rect());
    m_pane->raise();
}

} // namespace kv
