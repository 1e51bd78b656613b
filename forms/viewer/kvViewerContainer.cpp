// The metadata viewer inside a form container, and its detail levels: a master viewer tells the
// container about its record and sheets, a detail viewer reads its master through it, and
// detail levels read their rows for the current record of their master level.
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridDetails.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvNotifications.h"
#include "core/util/kvTypes.h"
#include "forms/bases/kvEditForm.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/viewer/kvViewer.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"

#include <QLayout>
#include <QStackedWidget>

namespace kv {

namespace {

const QString kEditSheetOpening = QStringLiteral("_SysEditSheetOpening_");
const QString kEditSheetOpened = QStringLiteral("_SysEditSheetOpened_");
const QString kSeekSheetOpened = QStringLiteral("_SysSeekSheetOpened_");

} // namespace

bool TkvViewer::IsDetailInContainer() const {
    TkvFormContainer* container = Container();
    return container && !container->IsMasterForm(const_cast<TkvViewer*>(this));
}

bool TkvViewer::IsContainerMaster() const {
    TkvFormContainer* container = Container();
    return container && container->IsMasterForm(const_cast<TkvViewer*>(this));
}

bool TkvViewer::IsInserting() {
    return m_current && m_current->EditForm && m_current->EditForm->IsInserting();
}

void TkvViewer::SetSheet(bool AEditSheet) {
    QWidget* sheet = AEditSheet ? m_editSheet : m_gridSheet;
    if (m_pages->currentWidget() == sheet) return;
    const bool master = IsContainerMaster();
    if (master && AEditSheet) Container()->FireEvent(kEditSheetOpening, this);
    m_pages->setCurrentWidget(sheet);
    if (master) Container()->FireEvent(AEditSheet ? kEditSheetOpened : kSeekSheetOpened, this);
}

void TkvViewer::NotifyContainerMaster() {
    if (!IsEditSheetShown() || !IsContainerMaster() || !m_current || !m_current->EditForm) return;
    TkvFormContainer* container = Container();
    container->SetValue(QStringLiteral("fc_MasterKeyValue"), m_current->EditForm->GetKeyValue());
    container->SetValue(QStringLiteral("MasterDMSKeyValue"), m_current->GetEntityItemValue());
    container->RequeryDetail();
    container->FireEvent(QStringLiteral("fc_AfterMasterSeek"), nullptr);
}

void TkvViewer::CloseDataSet() {
    if (!m_root) return;
    if (IsEditSheetShown()) ShowGridSheet();
    m_closedKey = m_root->DataSet->isActive() && !m_root->IsEmpty() ? m_root->GetKeyValue() : QVariant();
    m_root->CloseDataSet();
}

bool TkvViewer::ReinitializeAndShow(TkvParams* AParams, bool AKeepPosition) {
    if (m_root && !AParams && !m_root->DataSet->isActive()) {
        m_root->Reopen(false);
        if (!AKeepPosition || !m_closedKey.isValid() || VarIsNull(m_closedKey) ||
            !m_root->LocateKey(m_closedKey))
            GotoFirstRecord();
        ReloadDetails(m_root.get());
        RecordChanged();
    }
    m_closedKey = QVariant();
    return TkvMDIForm::ReinitializeAndShow(AParams, AKeepPosition);
}

void TkvViewer::Requery() {
    CheckUnsavedChanges(false);
    if (IsEditSheetShown() && ((IsDocked() && Container()->IsMasterInserting()) || m_current != m_root.get()))
        ShowGridSheet();
    // The reload moves the record: no focus-change handling meanwhile.
    const int state = m_state;
    m_state = 4;
    {
        kvp::ScopeExit restoreState([&] { m_state = state; });
        m_root->Reopen(false);
        GotoFirstRecord();
    }
    ReloadDetails(m_root.get());
    RecordChanged();
    if (IsEditSheetShown() && (m_current->IsEmpty() || !OpenEditForm(false))) ShowGridSheet();
}

void TkvViewer::Notify(const QString& AEvent, QObject* AParam) {
    QWidget* control = LevelControl();
    if (AEvent == kvnBeforeLocalize || AEvent == kvnAfterLocalize) {
        // Localizing renames many captions: the control paints once afterwards.
        const bool begin = AEvent == kvnBeforeLocalize;
        if (begin && m_viewUpdates++ == 0 && control) control->setUpdatesEnabled(false);
        if (!begin && m_viewUpdates > 0 && --m_viewUpdates == 0 && control) control->setUpdatesEnabled(true);
    }
    bool handled = false;
    if (IsEditSheetShown() && m_current && m_current->EditForm) {
        m_current->EditForm->HandleNotify(AEvent, AParam, handled);
        if (handled) return;
    }
    HandleNotify(AEvent, AParam, handled);
    if (handled) return;
    // A new call reads the data again unless the user has edits the reload would drop.
    if (AEvent.compare(kvnCallInitialization, Qt::CaseInsensitive) == 0 && m_root &&
        m_root->EditFormHasChanges())
        return;
    TkvMDIForm::Notify(AEvent, AParam);
}

void TkvViewer::ReloadDetails(TkvViewerLevel* ALevel) {
    if (!m_grid || !ALevel) return;
    for (auto& child : ALevel->Children) {
        if (IsShownLevel(child.get())) {
            // Called from focus changes: a failing detail statement is told, the master stays.
            try {
                child->Reload(false);
            } catch (const std::exception& e) {
                ShowFormsMessage(QString::fromUtf8(e.what()));
            }
            if (child->View) child->View->KitGoto(IkvKitIntrospect::TkvKitNavigation::First);
        } else if (child->DataSet->isActive()) {
            child->CloseDataSet(); // read again when it is shown
        }
        ReloadDetails(child.get());
    }
}

TkvViewerLevel* TkvViewer::FindLevel(const std::function<bool(const TkvViewerLevel*)>& AMatch) const {
    std::function<TkvViewerLevel*(TkvViewerLevel*)> find = [&](TkvViewerLevel* ALevel) -> TkvViewerLevel* {
        if (AMatch(ALevel)) return ALevel;
        for (auto& child : ALevel->Children)
            if (TkvViewerLevel* found = find(child.get())) return found;
        return nullptr;
    };
    return m_root ? find(m_root.get()) : nullptr;
}

bool TkvViewer::IsShownLevel(const TkvViewerLevel* ALevel) const {
    if (!m_grid || !ALevel->GridLevel) return false;
    if (m_grid->DetailsInRows()) {
        if (ALevel->IsRootLevel()) return true;
        const TkvViewerLevel* master = ALevel->Parent;
        TkvGridDetailHost* host = m_grid->DetailHost(master->GridLevel);
        return host && master->View && master->View->expandedMasterRow() >= 0 &&
               host->ActiveLevel() == ALevel->GridLevel && IsShownLevel(master);
    }
    for (TkvGridLevel* level = m_grid->ActiveLevel(); level; level = level->ParentLevel())
        if (level == ALevel->GridLevel) return true;
    return false;
}

void TkvViewer::PlaceDetails() {
    bool tableMasters = true;
    FindLevel([&tableMasters](const TkvViewerLevel* ALevel) {
        if (!ALevel->Children.empty() && ALevel->Kind != vlkTable) tableMasters = false;
        return false;
    });
    if (!tableMasters || m_root->Children.empty()) return;
    m_grid->SetDetailsInRows(true);
    m_grid->OnDetailExpanding = [this](TkvGridLevel*, TkvGridLevel* ADetail) { DetailExpanding(ADetail); };
}

void TkvViewer::DetailExpanding(TkvGridLevel* ADetail) {
    TkvViewerLevel* level =
        FindLevel([ADetail](const TkvViewerLevel* ALevel) { return ALevel->GridLevel == ADetail; });
    if (!level || m_state != 0) return;
    // The expanded record is the master's current one: the detail reads its rows.
    try {
        level->Reload(false);
    } catch (const std::exception& e) {
        ShowFormsMessage(QString::fromUtf8(e.what()));
    }
    if (level->View) level->View->KitGoto(IkvKitIntrospect::TkvKitNavigation::First);
    ReloadDetails(level);
}

void TkvViewer::GridLevelShown() {
    if (!m_grid || !m_built) return;
    TkvGridLevel* active = m_grid->ActiveLevel();
    TkvViewerLevel* level =
        FindLevel([active](const TkvViewerLevel* ALevel) { return ALevel->GridLevel == active; });
    if (!level) return;
    QList<TkvViewerLevel*> shown;
    for (TkvViewerLevel* l = level; l && !l->IsRootLevel(); l = l->Parent)
        shown.prepend(l);
    // An open detail already shows its master's row (a master move closes hidden details), so
    // going back from a detail to its master keeps the master's focused row. A level newly on
    // show reads again.
    for (TkvViewerLevel* l : shown) {
        if (l->DataSet->isActive() && (l != level || m_shownLevels.contains(l))) continue;
        try {
            l->Reload(false);
        } catch (const std::exception& e) {
            ShowFormsMessage(QString::fromUtf8(e.what()));
        }
        if (l->View) l->View->KitGoto(IkvKitIntrospect::TkvKitNavigation::First);
    }
    m_shownLevels = shown;
    // The masters' views shrink to make room for the detail: their focused rows stay in sight.
    if (m_grid->layout()) m_grid->layout()->activate();
    for (TkvViewerLevel* l = level->Parent; l; l = l->Parent)
        if (l->View && l->View->focusedRow() >= 0) l->View->makeRowVisible(l->View->focusedRow());
    GridViewFocused();
}

void TkvViewer::GridViewFocused() {
    if (!m_grid || !m_built) return;
    TkvCustomGridTableView* view = m_grid->FocusedView();
    if (TkvViewerLevel* level = FindLevel([view](const TkvViewerLevel* ALevel) {
            return view && ALevel->View && static_cast<TkvCustomGridTableView*>(ALevel->View.data()) == view;
        }))
        m_current = level;
}

} // namespace kv
