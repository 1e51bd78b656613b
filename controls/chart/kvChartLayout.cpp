/*
 * Copies chart settings into a view layout and back, for a grid chart view and for a chart
 * control. Both directions build the same list of property paths from the chart itself, so what is
 * written back is what can be captured. Options travel as text keyed by path, while series travel
 * as records. A chart view matches the records to the series it already has; a chart control drops
 * its series and builds them anew from the records.
 */
#include "controls/chart/kvChartLayout.h"

#include "controls/base/kvPropertyPath.h"
#include "controls/chart/kvDBChart.h"
#include "controls/chart/kvGridChartView.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

namespace kv {

namespace {

// A path that cannot be read is left out rather than stored as an empty text, so applying the
// layout later leaves that option as it is.
void CaptureOptions(QObject* ARoot, const QStringList& APaths, kvgrid::ViewLayout& ALayout) {
    for (const QString& path : APaths) {
        bool ok = false;
        const QString text = ReadPropertyPathText(ARoot, path, &ok);
        if (ok) ALayout.chartOptions.insert(path, text);
    }
}

// Only the paths the chart keeps are written back; others in the layout are ignored.
void ApplyOptions(QObject* ARoot, const QStringList& APaths, const kvgrid::ViewLayout& ALayout) {
    // An option the layout does not hold keeps its present value; nothing is reset to a default.
    for (const QString& path : APaths)
        if (ALayout.chartOptions.contains(path))
            WritePropertyPathText(ARoot, path, ALayout.chartOptions.value(path));
}

} // namespace

// Categories and Title are named by single leaves here, so their other properties stay out of the
// layout. A chart control takes every leaf below its Title instead.
QStringList ChartViewOptionPaths(const TkvGridDBChartView& AView) {
    QStringList paths = {QStringLiteral("Categories.SortOrder")};
    paths << ChartOptionPaths(AView.DiagramBar(), QStringLiteral("DiagramBar"))
          << ChartOptionPaths(AView.DiagramColumn(), QStringLiteral("DiagramColumn"))
          << ChartOptionPaths(AView.Legend(), QStringLiteral("Legend")) << QStringLiteral("Title.Alignment")
          << QStringLiteral("Title.Position");
    return paths;
}

QStringList DBChartOptionPaths(const TkvDBChart& AChart) {
    return QStringList{QStringLiteral("Horizontal")}
           << ChartOptionPaths(AChart.Diagram(), QStringLiteral("Diagram"))
           << ChartOptionPaths(AChart.Legend(), QStringLiteral("Legend"))
           << ChartOptionPaths(AChart.Title(), QStringLiteral("Title"));
}

void CaptureChartLayout(const TkvGridDBChartView& AView, kvgrid::ViewLayout& ALayout) {
    ALayout.chartStored = true;
    // Records of an earlier capture are dropped, so capturing twice into one layout does not
    // double the series.
    ALayout.chartSeries.clear();
    for (int i = 0; i < AView.SeriesCount(); ++i) {
        const TkvGridDBChartSeries* series = AView.Series(i);
        kvgrid::ViewLayout::ChartSeries stored;
        stored.valueField = series->FieldName;
        stored.caption = series->DisplayText;
        stored.visible = series->Visible;
        stored.sortOrder = series->SortOrder;
        stored.valueCaptionFormat = series->ValueCaptionFormat;
        ALayout.chartSeries << stored;
    }
    // The const is cast away only because CaptureOptions takes a plain QObject pointer.
    CaptureOptions(const_cast<TkvGridDBChartView*>(&AView), ChartViewOptionPaths(AView), ALayout);
}

void ApplyChartLayout(TkvGridDBChartView& AView, const kvgrid::ViewLayout& ALayout, QStringList* AProblems) {
    // A layout without a stored chart part changes nothing, neither options nor series.
    if (!ALayout.chartStored) return;
    ApplyOptions(&AView, ChartViewOptionPaths(AView), ALayout);
    for (const kvgrid::ViewLayout::ChartSeries& stored : ALayout.chartSeries) {
        // The field name is the key. A series of the view that has no record keeps its settings.
        TkvGridDBChartSeries* series = AView.FindSeries(stored.valueField);
        if (!series) {
            if (AProblems)
                *AProblems << QStringLiteral("the chart %1 has no series of the field '%2' any more")
                                  .arg(AView.objectName(), stored.valueField);
            continue;
        }
        series->DisplayText = stored.caption;
        series->Visible = stored.visible;
        series->SortOrder = stored.sortOrder;
        series->ValueCaptionFormat = stored.valueCaptionFormat;
        // The members are assigned directly, so the signal is raised by hand, once after all four
        // are set.
        emit series->Changed();
    }
}

void CaptureChartLayout(const TkvDBChart& AChart, kvgrid::ViewLayout& ALayout) {
    ALayout.chartStored = true;
    ALayout.chartSeries.clear();
    for (int i = 0; i < AChart.SeriesCount(); ++i) {
        const TkvDBChartSeries* series = AChart.Series(i);
        kvgrid::ViewLayout::ChartSeries stored;
        stored.valueField = series->ValueField;
        stored.caption = series->Title;
        stored.labelField = series->LabelField;
        stored.visible = series->Visible;
        stored.line = series->Line;
        // 0 stands for no colour of its own and is read back as an invalid QColor. An opaque
        // colour cannot be mistaken for it, since its alpha byte is set: opaque black is
        // 0xff000000.
        stored.color = series->Color.isValid() ? series->Color.rgba() : 0;
        ALayout.chartSeries << stored;
    }
    CaptureOptions(const_cast<TkvDBChart*>(&AChart), DBChartOptionPaths(AChart), ALayout);
}

void ApplyChartLayout(TkvDBChart& AChart, const kvgrid::ViewLayout& ALayout, QStringList* AProblems) {
    if (!ALayout.chartStored) return;
    ApplyOptions(&AChart, DBChartOptionPaths(AChart), ALayout);
    // The series are the stored ones; a series whose field went stays (saving keeps it) but
    // draws nothing, and is named.
    AChart.ClearSeries();
    // Without a data source or a dataset the fields cannot be checked; the series are still
    // restored, and no problems are named.
    const kvdata::DataSet* data = AChart.DataSource() ? AChart.DataSource()->dataSet() : nullptr;
    for (const kvgrid::ViewLayout::ChartSeries& stored : ALayout.chartSeries) {
        TkvDBChartSeries* series = AChart.AddSeries();
        series->ValueField = stored.valueField;
        series->Title = stored.caption;
        series->LabelField = stored.labelField;
        series->Visible = stored.visible;
        series->Line = stored.line;
        series->Color = stored.color ? QColor::fromRgba(stored.color) : QColor();
        emit series->Changed();
        if (!data || !AProblems) continue;
        // Each missing field gets its own line, so a series that lost both fields is named twice.
        // An empty field name is not a loss.
        for (const QString& field : {stored.valueField, stored.labelField})
            if (!field.isEmpty() && !data->findField(field))
                *AProblems << QStringLiteral(
                                  "the chart series '%1' reads the field '%2', which no longer exists")
                                  .arg(stored.caption.isEmpty() ? stored.valueField : stored.caption, field);
    }
}

} // namespace kv
