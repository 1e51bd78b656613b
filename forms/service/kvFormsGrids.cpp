// The forms service's part in grids and tool bars: their setup, content styles, tool bars and
// the read-only state of a grid.
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "forms/gridtools/kvGridSetup.h"
#include "forms/service/kvFormsImpl.h"
#include "forms/toolbar/kvFormToolBar.h"

namespace kv {

bool TkvFormsImpl::IsGridReadOnly(QObject* AGrid) {
    auto* grid = qobject_cast<TkvGrid*>(AGrid);
    if (!grid) return false;
    const QList<TkvCustomGridTableView*> views = grid->Views();
    return views.isEmpty() || !views.first()->isEditing();
}
void TkvFormsImpl::SetupGrid(QObject* AGridOrTreeList) {
    SetupGridControl(AGridOrTreeList);
}
void TkvFormsImpl::SetupGridEx(QObject* AGridOrTreeList) {
    SetupGridControl(AGridOrTreeList);
}
IkvToolBar* TkvFormsImpl::CreateToolBar(QObject* AOwner) {
    return kv::CreateFormToolBar(qobject_cast<QWidget*>(AOwner), false);
}
IkvToolBar* TkvFormsImpl::CreateFormToolBar(QWidget* AForm, bool AInContainer) {
    return kv::CreateFormToolBar(AForm, AInContainer);
}
void TkvFormsImpl::HookGridContentStyles(QObject* AGridViewOrTreeList) {
    if (auto* view = qobject_cast<TkvCustomGridTableView*>(AGridViewOrTreeList))
        kv::HookGridContentStyles(view);
}
} // namespace kv
