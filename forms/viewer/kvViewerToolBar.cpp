// The viewer's form tool bar: created over the sheets, its record, page and expand actions kept
// in step with the viewer's states, and the record commands the bar runs.
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvKitIntrospect.h"
#include "core/util/kvTypes.h"
#include "core/util/kvWaitCursor.h"
#include "forms/viewer/kvViewer.h"
#include "platform/data/DataSet.h"
#include "platform/grid/TreeNodeModel.h"

#include <QBoxLayout>
#include <QStackedWidget>
#include <QTimer>

namespace kv {

namespace {

void SetAction(IkvAction* AAction, bool AEnabled) {
    if (AAction) AAction->SetEnabled(AEnabled);
}

} // namespace

bool TkvViewer::CreateToolBar() {
    IkvFormsSys* forms = FormsSys();
    if (!forms || m_toolBar) return true;
    m_toolBar = forms->CreateFormToolBar(this, IsDocked());
    if (!m_toolBar) return true;
    // A Gantt panel, a chart control or a pivot grid is no grid of the bar: the bar follows the
    // root's records instead.
    if (!m_gantt && !m_chart && !m_pivot)
        m_toolBar->SetGrid(m_grid ? static_cast<QObject*>(m_root->View.data())
                                  : static_cast<QObject*>(m_tree));
    else if (auto* sys = dynamic_cast<IkvToolBarSys*>(m_toolBar))
        sys->BindDataSet(m_root->DataSet.get());
    // The states follow the page, the focused record and the edit form's record state; what else
    // an edit form changes the viewer is not told of, so the states are also refreshed while it
    // shows.
    connect(m_pages, &QStackedWidget::currentChanged, this, [this] { UpdateToolBarState(); });
    if (m_root->View) {
        connect(m_root->View, &kvgrid::RecordView::focusedRowChanged, this, [this] { UpdateToolBarState(); });
        // Grouped rows can be expanded and collapsed all at once.
        connect(m_root->View, &kvgrid::RecordView::groupingChanged, this, [this] { UpdateToolBarState(); });
    }
    if (m_tree)
        connect(m_tree, &TkvCustomTreeList::FocusedNodeChanged, this, [this] { ScheduleToolBarUpdate(); });
    auto* timer = new QTimer(this);
    timer->setInterval(200);
    connect(timer, &QTimer::timeout, this, [this] {
        if (isVisible()) UpdateToolBarState();
    });
    timer->start();
    auto* sys = dynamic_cast<IkvToolBarSys*>(m_toolBar);
    return !sys || sys->ApplyDefaultFilter();
}

void TkvViewer::ScheduleToolBarUpdate() {
    if (!m_toolBar || m_toolBarUpdateQueued) return;
    m_toolBarUpdateQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_toolBarUpdateQueued = false;
            UpdateToolBarState();
        },
        Qt::QueuedConnection);
}

void TkvViewer::UpdateToolBarState() {
    if (!m_toolBar) return;
    auto* sys = dynamic_cast<IkvToolBarSys*>(m_toolBar);
    const TkvViewerActionStates s = UpdateToolBars();
    const bool locked = m_toolBar->GetTreeStateChecked();
    // A viewer called without a caller may hand its records elsewhere (a list given in its
    // parameters): its own rules keep the return command then.
    if (!IsCalled() || Caller() || IsContextView()) UpdateReturnValueAction();
    // Shown before they are enabled: a hidden action stays disabled.
    if (m_tree) {
        for (IkvAction* a : {m_toolBar->GetNewChildAction(), m_toolBar->GetEditAction()})
            if (a) a->SetVisible(s.NodeCommands);
        m_toolBar->SetPageActionsVisible(s.NodeCommands);
    } else if (IkvAction* edit = m_toolBar->GetEditAction()) {
        // A table level's record opens in its edit form as a node of a tree does.
        edit->SetVisible(s.RecordForm);
    }
    m_toolBar->SetPageState(s.FormPage, s.GridPageEnabled, s.FormPageEnabled);
    SetAction(m_toolBar->GetNewAction(), s.New && !locked);
    SetAction(m_toolBar->GetNewChildAction(), s.NewChild && !locked);
    SetAction(m_toolBar->GetDeleteAction(), s.Delete && !locked);
    SetAction(m_toolBar->GetSaveAction(), s.Save);
    SetAction(m_toolBar->GetCancelAction(), s.Cancel);
    SetAction(m_toolBar->GetEditAction(), s.FormPageEnabled);
    SetAction(m_toolBar->GetTreeStateAction(), true);
    if (sys) sys->UpdateActionStates(1);
    if (IkvAction* tree = m_toolBar->GetTreeStateAction()) tree->SetVisible(false);
    for (IkvAction* a : {m_toolBar->GetExpandAction(), m_toolBar->GetColapseAction()})
        if (a) {
            if (s.ExpandVisibility != TkvViewerActionStates::AsTheBar)
                a->SetVisible(s.ExpandVisibility == TkvViewerActionStates::Shown);
            a->SetEnabled(s.ExpandEnabled);
        }
    if (IkvAction* refresh = m_toolBar->GetRefreshAction()) refresh->SetEnabled(true);
    // A grid's navigation is off where it would not move.
    if (m_grid && m_root->View) {
        const int row = m_root->View->focusedRow();
        const int rows = m_root->View->rowCount();
        kvdata::DataSet* ds = m_root->View->dataSet();
        const bool more = ds && ds->isActive() && !ds->isFullyLoaded();
        SetAction(m_toolBar->GetFirstAction(), row > 0);
        SetAction(m_toolBar->GetPriorAction(), row > 0);
        SetAction(m_toolBar->GetNextAction(), rows > 0 && (row < rows - 1 || more));
        SetAction(m_toolBar->GetLastAction(), rows > 0 && (row < rows - 1 || more));
    } else if (m_tree) {
        // A tree moves among its visible nodes: back from below the first, on above the last.
        const QModelIndex at = m_tree->currentIndex();
        const bool nodes = m_tree->TopCount() > 0;
        const bool back = nodes && at.isValid() && m_tree->indexAbove(at).isValid();
        const bool on = nodes && (!at.isValid() || m_tree->indexBelow(at).isValid());
        SetAction(m_toolBar->GetFirstAction(), back);
        SetAction(m_toolBar->GetPriorAction(), back);
        SetAction(m_toolBar->GetNextAction(), on);
        SetAction(m_toolBar->GetLastAction(), on);
    }
    // A Gantt viewer neither counts nor steps through its records.
    if (m_gantt) {
        m_toolBar->SetRecordCounterVisible(false);
        for (IkvAction* a : {m_toolBar->GetFirstAction(), m_toolBar->GetPriorAction(),
                             m_toolBar->GetNextAction(), m_toolBar->GetLastAction()})
            if (a) a->SetVisible(false);
    }
    // Language texts of the current record's entity, when the level names a language object.
    if (IkvAction* texts = m_toolBar->GetEditLangTextAction()) {
        texts->SetVisible(m_current && !m_current->LangObjectType.isEmpty());
        texts->SetEnabled(texts->GetVisible() && !locked && !VarIsNull(m_current->GetEntityItemValue()));
    }
    if (sys) sys->UpdateActionStates(2);
    UpdateFormActions();
}

void TkvViewer::ShowPage(bool AFormPage) {
    if (AFormPage)
        ShowEditForm();
    else if (CheckUnsavedChanges(true))
        ShowGridSheet();
    UpdateToolBarState();
}

void TkvViewer::Navigate(void (IkvTools::*AMove)(QObject*)) {
    if (!CheckUnsavedChanges(true)) return;
    // The level control: a grid moves its focused view, with that view's dataset events locked.
    if (QWidget* control = LevelControl(); control && HasTools()) (Tools()->*AMove)(control);
}

void TkvViewer::EditLangTexts() {
    if (!m_current || m_current->LangObjectType.isEmpty() || !Forms()) return;
    const QVariant entity = m_current->GetEntityItemValue();
    if (VarIsNull(entity) || VarIsClear(entity)) return;
    Forms()->EditLangTexts(m_current->LangObjectType, entity.toString());
    m_current->Reopen(true);
    RecordChanged();
    if (IsEditSheetShown() && !OpenEditForm(false)) ShowGridSheet();
}

void TkvViewer::GotoFirst() {
    Navigate(&IkvTools::GotoFirst);
}

void TkvViewer::GotoPrior() {
    Navigate(&IkvTools::GotoPrior);
}

void TkvViewer::GotoNext() {
    Navigate(&IkvTools::GotoNext);
}

void TkvViewer::GotoLast() {
    Navigate(&IkvTools::GotoLast);
}

void TkvViewer::RefreshAll() {
    if (!CheckUnsavedChanges(true)) return;
    TkvWaitCursor hourglass;
    RefreshData(IsEditSheetShown());
}

void TkvViewer::PlaceToolBarDock(QWidget* ADock) {
    if (!ADock || !m_gridSheet) return;
    ADock->setParent(m_gridSheet);
    if (auto* layout = qobject_cast<QBoxLayout*>(m_gridSheet->layout())) layout->insertWidget(0, ADock);
    ADock->show();
}

void TkvViewer::SelectFocusedRecord() {
    if (m_tree) {
        TkvTreeListNode* node = m_tree->FocusedNode();
        if (!node) return;
        const QModelIndex index = m_tree->nodes()->indexOf(node);
        m_tree->scrollTo(index);
        m_tree->selectionModel()->select(index,
                                         QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        return;
    }
    TkvGridDBTableView* view = m_current ? m_current->View.data() : nullptr;
    if (!view || view->focusedRow() < 0) return;
    view->makeRowVisible(view->focusedRow());
    view->clearSelection();
    view->selectRow(view->focusedRow());
}

} // namespace kv
