// The viewer's layout goes through the form storage: the grid, tree list, pivot grid, chart or
// Gantt panel of a built viewer is registered once as store 0, then the form's stores load as for
// any other form.
#include "controls/chart/kvDBChart.h"
#include "controls/gantt/kvGanttPanel.h"
#include "controls/pivot/kvDBPivotGrid.h"
#include "forms/bases/kvEditForm.h"
#include "forms/stores/kvFormStorage.h"
#include "forms/viewer/kvViewer.h"

namespace kv {

namespace {

const char* const kLayoutRegistered = "kvLayoutRegistered";

void LoadViewerLayout(TkvViewer* AViewer) {
    auto* storage = dynamic_cast<TkvFormStorage*>(AViewer->Storage());
    // Before the viewer is built there is nothing to lay out; it loads again once built.
    if (!storage || !AViewer->LevelControl()) return;
    if (!AViewer->property(kLayoutRegistered).toBool()) {
        if (TkvGrid* grid = AViewer->Grid())
            storage->AddGridView(grid);
        else if (TkvDBPivotGrid* pivot = AViewer->PivotGrid())
            storage->AddPivotGrid(pivot);
        else if (TkvDBChart* chart = AViewer->Chart()) {
            storage->AddComponent(chart); // its series and options go in its after record
            storage->AddPrintLink(chart);
        } else if (TkvGanttPanel* gantt = AViewer->GanttPanel())
            storage->AddProperties(gantt, {QStringLiteral("TimeLineZoom"), QStringLiteral("ViewType"),
                                           QStringLiteral("ShowCalendar"), QStringLiteral("ShowControlBox"),
                                           QStringLiteral("DateNavigatorWidth"),
                                           QStringLiteral("DateNavigatorHeight")});
        else
            storage->AddTreeList(AViewer->TreeList());
        AViewer->setProperty(kLayoutRegistered, true);
    }
    AViewer->TkvMDIForm::LoadLayout();
}

} // namespace

void InstallViewerStores() {
    TkvViewerStoreSeams& seams = TkvViewer::StoreSeams();
    seams.LoadLayout = &LoadViewerLayout;
    seams.LoadEditFormLayout = [](TkvEditForm* AForm) { AForm->LoadLayout(); };
}

} // namespace kv
