#pragma once
// The stored layout of the two charts, kept in the chart part of a view layout
// (platform/grid/ViewLayout): a grid chart view keeps its series' captions, order of sorting,
// value caption formats and visibility (the series themselves come from the viewer's metadata)
// and its option paths; a chart control keeps its whole series list, without data, and its
// options. Applying skips what the chart or its dataset no longer has and names it in AProblems,
// one line each; the rest is applied.
#include "platform/grid/ViewLayout.h"

#include <QStringList>

namespace kv {

class TkvDBChart;
class TkvGridDBChartView;

void CaptureChartLayout(const TkvGridDBChartView& AView, kvgrid::ViewLayout& ALayout);
void ApplyChartLayout(TkvGridDBChartView& AView, const kvgrid::ViewLayout& ALayout, QStringList* AProblems);

void CaptureChartLayout(const TkvDBChart& AChart, kvgrid::ViewLayout& ALayout);
void ApplyChartLayout(TkvDBChart& AChart, const kvgrid::ViewLayout& ALayout, QStringList* AProblems);

// The option paths a chart view keeps (its categories' sort order, both diagrams, legend and
// title placement) and those a chart control keeps.
QStringList ChartViewOptionPaths(const TkvGridDBChartView& AView);
QStringList DBChartOptionPaths(const TkvDBChart& AChart);

} // namespace kv
