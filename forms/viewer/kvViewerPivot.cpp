// A pivot viewer configures its pivot grid with the pivot configuration dialog (a chart viewer its
// chart with the series editor).
#include "controls/pivot/kvDBPivotGrid.h"
#include "controls/pivot/kvPivotConfigForm.h"
#include "forms/viewer/kvViewer.h"

namespace kv {

bool TkvViewer::ShowOwnGridConfig() {
    if (ShowChartSeriesEditor()) return true;
    if (!m_pivot) return false;
    TfrmPivotConfigForm form(this);
    form.SetPivotGrid(m_pivot);
    form.Execute();
    return true;
}

} // namespace kv
