// What an MDI form offers its descendants around grids and callers: the active tool bar's dataset
// and grid, registered grids and their editing, the delete the record commands run inside their
// transaction, the record handed to a caller, and notifications to the caller.
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvDataInterfaces.h"
#include "forms/bases/kvMDIForm.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/grid/RecordView.h"

#include <QTreeView>

namespace kv {

namespace {

// Switches in-grid editing of one registered control off: a grid's views, a grid view, a tree.
void SwitchEditingOff(QObject* AControl) {
    if (auto* view = qobject_cast<kvgrid::RecordView*>(AControl)) {
        view->closeEditor(true);
        view->setEditing(false);
        return;
    }
    if (auto* tree = qobject_cast<QTreeView*>(AControl)) {
        tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
        return;
    }
    if (auto* widget = qobject_cast<QWidget*>(AControl))
        for (auto* view : widget->findChildren<kvgrid::RecordView*>())
            SwitchEditingOff(view);
}

bool IsGridControl(QObject* AControl) {
    return AControl && (AControl->inherits("kv::TkvGrid") || qobject_cast<kvgrid::RecordView*>(AControl) ||
                        qobject_cast<QTreeView*>(AControl));
}

} // namespace

kvdata::DataSet* TkvMDIForm::GetToolBarDataSet() const {
    auto* bar = dynamic_cast<IkvToolBarSys*>(ActiveToolBar());
    return bar ? bar->GetDataSet() : nullptr;
}

QWidget* TkvMDIForm::GetActiveGrid() const {
    auto* bar = dynamic_cast<IkvToolBarSys*>(ActiveToolBar());
    return bar ? bar->GetGridControl() : nullptr;
}

void TkvMDIForm::RegisterGrids(const QList<QObject*>& AControls) {
    for (QObject* control : AControls) {
        if (!IsGridControl(control) || m_gridControls.contains(control)) continue;
        m_gridControls << control;
        if (!m_gridEditingAllowed) SwitchEditingOff(control);
    }
}

QList<QObject*> TkvMDIForm::GridControls() const {
    QList<QObject*> controls;
    for (const QPointer<QObject>& control : m_gridControls)
        if (control) controls << control.data();
    return controls;
}

void TkvMDIForm::DisableGridEditing() {
    m_gridEditingAllowed = false;
    SetGridReadOnly(true);
    for (QObject* control : GridControls())
        SwitchEditingOff(control);
    for (auto* source : findChildren<kvdata::DataSource*>())
        source->autoEdit = false;
}

bool TkvMDIForm::DeleteCurrentRecord() {
    kvdata::DataSet* ds = GetToolBarDataSet();
    if (!ds || !AsDS(ds, true)) return false;
    return DB()->DeleteRecord(ds, QString(), true);
}

IkvAbstractData* TkvMDIForm::CreateAbstractData(kvdata::DataSet* ADataSet, QString& AFieldName) {
    // A form that describes its own current record (a viewer's level) hands that over.
    if (IkvAbstractData* own = GetAbstractData()) return own;
    if (!ADataSet) return nullptr;
    m_abstractData = std::make_unique<TkvDSAbstractData>(ADataSet);
    return m_abstractData.get();
}

void TkvMDIForm::NotifyCaller(const QString& AName, QObject* AParam) {
    if (!m_caller || !m_callerWidget) return;
    if (auto* notify = dynamic_cast<IkvActionNotify*>(m_caller)) notify->Notify(AName, AParam);
}

} // namespace kv
