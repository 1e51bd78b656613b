// The record commands of the single-grid form: the tool bar, its shortcuts and the grid's own
// keys act on the form's dataset in its one grid. A failed command leaves the user's row as it
// stands (still being edited or inserted) and says once what went wrong.
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvWaitCursor.h"
#include "data/dataset/kvDataSet.h"
#include "forms/dialogs/kvSingleGrid.h"
#include "forms/toolbar/kvFlatListActions.h"
#include "forms/toolbar/kvFormToolBar.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

#include <QKeyEvent>

namespace kv {

QString TfrmSingleGrid::DataErrorText(const std::exception& AError) {
    const QString text = QString::fromUtf8(AError.what());
    // The database's own wording of a key clash means nothing to the user.
    if (text.contains(QLatin1String("UNIQUE constraint"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("PRIMARY KEY constraint"), Qt::CaseInsensitive) ||
        text.contains(QLatin1String("duplicate key"), Qt::CaseInsensitive))
        return QStringLiteral("A record with the same key already exists. Change the key or cancel the new "
                              "record.");
    return text;
}

void TfrmSingleGrid::ShowDataError(const std::exception& AError) {
    if (dynamic_cast<const kvp::Abort*>(&AError)) return;
    Prompt(DataErrorText(AError), mtError, {mbOK});
}

template <typename TBody> void TfrmSingleGrid::RunCommand(TBody ABody) {
    if (!m_dataSet) return;
    try {
        ABody();
    } catch (const std::exception& e) {
        ShowDataError(e);
    }
    UpdateToolBarState();
}

bool TfrmSingleGrid::IsGridLocked() const {
    return m_toolBar && m_toolBar->GetTreeStateChecked();
}

bool TfrmSingleGrid::CanEditRecords() const {
    kvdata::DataSet* ds = DataSet();
    return m_dataSet && m_dataSet->IsEditable() && ds && ds->isActive() && !IsGridLocked();
}

void TfrmSingleGrid::SetGridReadOnly(bool AReadOnly) {
    const bool readOnly = AReadOnly || !GridEditingAllowed() || !m_dataSet || !m_dataSet->IsEditable();
    if (readOnly) m_view->closeEditor(true);
    m_view->setEditing(!readOnly);
    if (auto* sys = dynamic_cast<IkvToolBarSys*>(m_toolBar)) sys->SetTreeStateChecked(readOnly);
    UpdateToolBarState();
}

void TfrmSingleGrid::UpdateToolBarState() {
    if (!m_toolBar || !m_dataSet) return;
    // One bracket: the states apply together, also after a command that holds the updates.
    IkvFormsSys* forms = Forms() ? FormsSys() : nullptr;
    if (forms) forms->BeginActionUpdate();
    ApplyToolBarState();
    if (forms) forms->EndActionUpdate();
}

void TfrmSingleGrid::ApplyToolBarState() {
    kvdata::DataSet* ds = DataSet();
    const bool editable = CanEditRecords();
    const bool changing = ds && ds->isEditingOrInserting();
    const bool hasRow = ds && ds->isActive() && !ds->isEmpty();
    UpdateReturnValueAction();
    ApplyFlatListRecordActions(this, m_toolBar, ds, editable);
    if (IkvAction* tree = m_toolBar->GetTreeStateAction()) {
        tree->SetVisible(true);
        tree->SetEnabled(m_dataSet->IsEditable());
        tree->SetChecked(IsGridLocked());
    }
    const bool texts = m_dataSet->IsLangTextMode() && hasRow && !changing && !IsGridLocked();
    SetFormAction(this, m_toolBar->GetEditLangTextAction(), texts, m_dataSet->IsLangTextMode());
    SetFormAction(this, m_toolBar->GetTranslatePanelAction(), false, false);
    SetFormAction(this, m_toolBar->GetEditCommentsAction(), false, false);
    const int row = m_view->focusedRow();
    const int rows = m_view->rowCount();
    const bool more = ds && ds->isActive() && !ds->isFullyLoaded();
    SetFormAction(this, m_toolBar->GetFirstAction(), rows > 0 && row > 0);
    SetFormAction(this, m_toolBar->GetPriorAction(), rows > 0 && row > 0);
    SetFormAction(this, m_toolBar->GetNextAction(), rows > 0 && (row < rows - 1 || more));
    SetFormAction(this, m_toolBar->GetLastAction(), rows > 0 && (row < rows - 1 || more));
    SetFormAction(this, m_toolBar->GetRefreshAction(), ds != nullptr);
}

bool TfrmSingleGrid::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == m_view && AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        // Insert adds a row, as in any list that can be edited in place.
        if (key->key() == Qt::Key_Insert && key->modifiers() == Qt::NoModifier) {
            if (CanEditRecords()) NewRecord();
            return true;
        }
    }
    return TkvMDIForm::eventFilter(AWatched, AEvent);
}

void TfrmSingleGrid::GotoFirst() {
    RunCommand([this] { m_view->KitGoto(IkvKitIntrospect::TkvKitNavigation::First); });
}

void TfrmSingleGrid::GotoPrior() {
    RunCommand([this] { m_view->KitGoto(IkvKitIntrospect::TkvKitNavigation::Prior); });
}

void TfrmSingleGrid::GotoNext() {
    RunCommand([this] { m_view->KitGoto(IkvKitIntrospect::TkvKitNavigation::Next); });
}

void TfrmSingleGrid::GotoLast() {
    RunCommand([this] { m_view->KitGoto(IkvKitIntrospect::TkvKitNavigation::Last); });
}

void TfrmSingleGrid::ToggleGridEditing() {
    SetGridReadOnly(!IsGridLocked());
}

void TfrmSingleGrid::NewRecord() {
    if (!CanEditRecords()) return;
    RunCommand([this] {
        m_view->setFocus();
        // A row being edited goes in first; when it cannot, the user stays on it.
        m_view->closeEditor(true);
        kvdata::DataSet* ds = DataSet();
        if (ds->isFiltered() && ds->onFilterRecord) {
            Prompt(QStringLiteral("Cancel context filter at first."), mtInformation, {mbOK});
            return;
        }
        // A list filtered on the client shows all its rows for the new one.
        IkvDEO* deo = AsDEO(ds, true);
        IkvSQL* sql = deo ? deo->GetSQLObject() : nullptr;
        if (sql && sql->HasLocalPopupFilters() && !m_view->isGridMode()) {
            m_view->setGridMode(true);
            m_gridModeForInsert = true;
        }
        m_dataSet->DS()->AppendRecord();
        m_view->KitFocusFirstColumn();
    });
}

void TfrmSingleGrid::EditRecord() {
    if (!CanEditRecords()) return;
    RunCommand([this] {
        m_view->setFocus();
        m_view->openEditor();
    });
}

void TfrmSingleGrid::SaveRecord() {
    RunCommand([this] {
        m_view->closeEditor(true);
        m_dataSet->DS()->PostChanges();
    });
}

void TfrmSingleGrid::CancelRecord() {
    RunCommand([this] {
        // An open cell editor gives up its text first; the row's changes need the user's word.
        if (m_view->activeEditor()) {
            m_view->closeEditor(false);
            return;
        }
        m_dataSet->DS()->CancelChanges(true);
    });
}

void TfrmSingleGrid::DeleteRecord() {
    if (!CanEditRecords()) return;
    RunCommand([this] {
        kvdata::DataSet* ds = DataSet();
        m_view->closeEditor(false);
        // A new row not yet saved is only given up.
        if (ds->isInserting()) {
            m_dataSet->DS()->CancelChanges(true);
            return;
        }
        if (!m_dataSet->DS()->CanDelete(true)) return;
        IkvTools* tools = Tools();
        if (tools) tools->StoreGridFocusRelative(m_view);
        const bool deleted = DB()->RunInTransaction([this] { return DeleteCurrentRecord(); });
        if (!deleted) m_dataSet->DS()->Requery(true, false);
        if (tools) tools->RestoreGridFocusRelative();
    });
}

void TfrmSingleGrid::RefreshAll() {
    if (!CheckUnsavedChanges(true)) return;
    RunCommand([this] {
        TkvWaitCursor wait;
        m_dataSet->RequeryLookups(true);
        m_dataSet->DS()->Requery(true, false);
    });
}

bool TfrmSingleGrid::CheckUnsavedChanges(bool AAsk) {
    kvdata::DataSet* ds = DataSet();
    if (!ds || !m_dataSet->DS()) return true;
    try {
        m_view->closeEditor(true);
        if (!ds->isEditingOrInserting()) return true;
        return m_dataSet->DS()->QuerySaveChanges(AAsk) != mrCancel;
    } catch (const std::exception& e) {
        // The row could not be saved: the user stays on it with the changes.
        ShowDataError(e);
        return false;
    }
}

bool TfrmSingleGrid::IsInserting() {
    kvdata::DataSet* ds = DataSet();
    return ds && ds->isInserting();
}

bool TfrmSingleGrid::RefreshData(bool ACurrentRecordOnly) {
    if (!m_dataSet || !m_dataSet->DS()) return true;
    if (ACurrentRecordOnly)
        m_dataSet->DS()->RefreshData();
    else
        m_dataSet->DS()->Requery(true, false);
    return true;
}

} // namespace kv
