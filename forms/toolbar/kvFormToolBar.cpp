/*
 * Builds a form's tool bar and answers the tool-bar interface for it. CreateFormToolBar gathers
 * rights, structure, restrictions and a set of callbacks into a host, hands it to a new
 * TkvToolBarProxy and wraps that bar in a TkvFormToolBar. The wrapper mostly forwards to the bar,
 * adding a cache of action interfaces and the search for a grid. The callbacks run later, so they
 * reach the form through a guarded pointer and the bar by its object name. IsChildActionRestricted
 * answers later questions about rights from the same restriction source.
 */
#include "forms/toolbar/kvFormToolBar.h"

#include "forms/bases/kvMDIForm.h"
#include "forms/gridtools/kvGridPrint.h"

#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridConfig.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvKitGridExport.h"
#include "core/interfaces/kvMainFormInterfaces.h"
#include "core/ui/kvActionProxy.h"
#include "forms/toolbar/kvFormDataSetParams.h"
#include "forms/toolbar/kvRecordCounter.h"
#include "forms/toolbar/kvToolBarProxy.h"
#include "platform/data/DataSet.h"

#include <memory>
#include <QBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>

namespace kv {

TkvFormToolBar::TkvFormToolBar(TkvToolBarProxy* ABar) : QObject(ABar), m_bar(ABar) {}

// Defined here and not in the header because destroying m_infos needs the complete TkvActionInfo,
// which the header only declares.
TkvFormToolBar::~TkvFormToolBar() = default;

QObject* TkvFormToolBar::GetGrid() {
    return m_bar->Grid();
}

// Trees are tested first, because the bar serves them through a different call. Whatever is
// neither a tree nor a table view nor holds one, nullptr included, reaches the bar as a null view.
void TkvFormToolBar::SetGrid(QObject* AComponent) {
    if (auto* tree = qobject_cast<TkvTreeList*>(AComponent)) {
        m_bar->SetTree(tree);
        return;
    }
    auto* view = qobject_cast<TkvCustomGridTableView*>(AComponent);
    // A grid answers with its first table view.
    if (!view && AComponent) view = AComponent->findChild<TkvCustomGridTableView*>();
    m_bar->SetGrid(view);
}

bool TkvFormToolBar::GetRecordCounterVisible() {
    // isHidden() reads the label's own state; isVisible() would also be false while the form
    // around it is not shown yet.
    return !m_bar->Counter()->CountLabel()->isHidden();
}

void TkvFormToolBar::SetRecordCounterVisible(bool AVisible) {
    m_bar->Counter()->PositionLabel()->setVisible(AVisible);
    m_bar->Counter()->CountLabel()->setVisible(AVisible);
}

bool TkvFormToolBar::GetEnabled() {
    return m_bar->isEnabled();
}

void TkvFormToolBar::SetEnabled(bool AEnabled) {
    m_bar->setEnabled(AEnabled);
}

bool TkvFormToolBar::GetActive() {
    return m_bar->IsActive();
}

void TkvFormToolBar::SetActive(bool AActive) {
    m_bar->SetActive(AActive);
}

bool TkvFormToolBar::GetTreeStateChecked() {
    return m_bar->GetTreeStateChecked();
}

bool TkvFormToolBar::GetFilterComboVisible() {
    return m_bar->Filters()->IsVisible();
}

void TkvFormToolBar::SetFilterComboVisible(bool AVisible) {
    m_bar->SetFilterComboVisible(AVisible);
}

QVariant TkvFormToolBar::GetGridViewValue() {
    return m_bar->GridViewValue();
}

void TkvFormToolBar::SetGridViewValue(const QVariant& AValue) {
    m_bar->SetGridViewValue(AValue);
}

void TkvFormToolBar::SetDMSListCommand(const QVariant& ACommandID) {
    m_bar->SetDMSListCommand(ACommandID.toString());
}

void TkvFormToolBar::SelectFilter(const QVariant& AFilterID) {
    m_bar->Filters()->ChooseFilter(AFilterID, 0);
}

void TkvFormToolBar::SetGridViewDataSet(kvdata::DataSet* ADataSet) {
    m_bar->SetGridViewDataSet(ADataSet);
}

kvdata::DataSet* TkvFormToolBar::GetDataSet() {
    return m_bar->Filters()->DataSet();
}

void TkvFormToolBar::BindDataSet(kvdata::DataSet* ADataSet) {
    m_bar->BindDataSet(ADataSet);
}

void TkvFormToolBar::UpdateActionStates(int AKind) {
    m_bar->UpdateActionStates(AKind);
}

void TkvFormToolBar::UpdateActionLock() {
    m_bar->UpdateActionLock();
}

// Climbs from the served view to the TkvGrid around it; a view outside such a grid is returned
// itself, and without a view the result is nullptr.
QWidget* TkvFormToolBar::GetGridControl() {
    QWidget* view = m_bar->Grid();
    for (QWidget* w = view; w; w = w->parentWidget())
        if (qobject_cast<TkvGrid*>(w)) return w;
    return view;
}

void TkvFormToolBar::SetTreeStateChecked(bool AValue) {
    m_bar->SetTreeStateChecked(AValue);
}

QObject* TkvFormToolBar::GetContextViewsItem() {
    return m_bar->ContextViews();
}

// May change its argument: a component that merely contains a table view is replaced by that view,
// while nullptr, views and trees pass as they are. On false the argument is untouched.
bool TkvFormToolBar::CanUseAsGrid(QObject*& AComponent) {
    if (!AComponent || qobject_cast<TkvCustomGridTableView*>(AComponent) ||
        qobject_cast<TkvTreeList*>(AComponent))
        return true;
    if (auto* view = AComponent->findChild<TkvCustomGridTableView*>()) {
        AComponent = view;
        return true;
    }
    return false;
}

bool TkvFormToolBar::ApplyDefaultFilter() {
    return m_bar->ApplyDefaultFilter();
}

void TkvFormToolBar::SetPageActionsVisible(bool AVisible) {
    m_pageActionsVisible = AVisible;
    m_bar->SetPageActionsVisible(AVisible);
}

IkvAction* TkvFormToolBar::FindAction(const QString& AName, bool ASilent) {
    TkvChildAction* action = m_bar->FindAction(AName, ASilent);
    if (!action) return nullptr;
    // The key is lower-cased so that actSave and ACTSAVE share one wrapper. The reference is to
    // the map's own slot, so the wrapper made on the first request is kept and answers later ones
    // until this object is destroyed.
    std::unique_ptr<TkvActionInfo>& info = m_infos[AName.toLower()];
    if (!info) info = std::make_unique<TkvActionInfo>(action);
    return info->GetActionIntf();
}

void TkvFormToolBar::SetPageState(bool AFormPage, bool AGridPageEnabled, bool AFormPageEnabled) {
    m_bar->SetPageState(AFormPage, AGridPageEnabled, AFormPageEnabled);
}

void TkvFormToolBar::HideFormActions() {
    m_bar->HideFormActions();
}

void TkvFormToolBar::UpdateExtFunctions() {
    m_bar->UpdateActionStates(2);
}

void TkvFormToolBar::AddControl(QWidget* AControl, int APosition) {
    m_bar->AddControl(AControl, APosition);
}

namespace {

// Restrictions are looked up by settings section. The form that FrameworkFormOf returns is
// preferred, then AForm itself; when the one chosen is not a TkvAdvancedForm, the section is
// derived from AForm's object name.
QString RightsSectionOf(QWidget* AForm) {
    QWidget* framework = FrameworkFormOf(AForm);
    if (auto* advanced = qobject_cast<TkvAdvancedForm*>(framework ? framework : AForm))
        return advanced->GetSettingsSection();
    return SettingsSectionOfName(AForm->objectName());
}

} // namespace

// Looks at the form-wide restrictions first and then at those of the bound datasets. Without a
// form, a main window that lends actions or an entry for the section, nothing counts as
// restricted.
bool IsChildActionRestricted(QWidget* AForm, const QString& AName) {
    auto* source = Supports<IkvChildActionSource>(GetMainForm());
    if (!AForm || !source) return false;
    const TkvFormChildActionsRestrictEx* restrict = source->GetChildActionsRestrict(RightsSectionOf(AForm));
    if (!restrict) return false;
    if (restrict->FormRestrictions.contains(AName, Qt::CaseInsensitive)) return true;
    for (TkvToolBarProxy* bar : AForm->findChildren<TkvToolBarProxy*>()) {
        // findChildren is recursive and can also return bars of forms nested in AForm; these are
        // skipped, so a nested form's dataset does not restrict the outer form.
        if (!bar->IsActive() || FrameworkFormOf(bar) != AForm) continue;
        const kvdata::DataSet* ds = bar->Filters()->DataSet();
        auto it =
            ds ? restrict->DataSetRestrictions.find(ds->name.toLower()) : restrict->DataSetRestrictions.end();
        if (it != restrict->DataSetRestrictions.end() && it->second.contains(AName, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

TkvFormToolBar* CreateFormToolBar(QWidget* AForm, bool AInContainer) {
    auto* source = Supports<IkvChildActionSource>(GetMainForm());
    if (!AForm || !source) return nullptr;
    TkvToolBarHost host;
    host.InContainer = AInContainer;
    host.Structure = source->GetToolBarStructure(0);
    host.FunctionsStructure = source->GetToolBarStructure(1);
    if (IkvApp* app = App()) {
        host.Admin = app->IsAdmin();
        host.ManageGridViews = app->CanManageGridViews();
        host.UseFormFilter = app->CanUseFormFilter();
    }
    if (auto* form = qobject_cast<TkvMDIForm*>(AForm)) {
        // The callbacks stay in use after this function returns. QPointer becomes null when the
        // form is destroyed, so callbacks that call the form's methods test it first; a null
        // pointer converted to the interface type stays null.
        QPointer<TkvMDIForm> f(form);
        // Taken now: the documents list stores its column while the form is being destroyed.
        const QString section = form->GetSettingsSection();
        const QString formID = Forms() ? Forms()->GetFormID(form->FormName()) : QString();
        host.Filters.SettingsSection = [section] { return section; };
        host.Filters.FormID = [formID] { return formID; };
        host.Filters.ContextDefaultFilter = [f] { return f ? f->GetContextViewID() : QVariant(); };
        host.Filters.ParamProvider = [f]() -> IkvSqlParamProvider* { return f.data(); };
        // The form's own parameters; the form's id is also the object they are declared for.
        auto params = std::make_shared<TkvFormDataSetParams>(formID);
        // The three parameter callbacks share one TkvFormDataSetParams, so answers given through
        // one are known to the others; the last copy of the shared pointer frees it.
        host.Filters.HasVisibleDataSetParams = [params](kvdata::DataSet* ADataSet) {
            return params->HasVisible(ADataSet);
        };
        host.Filters.AskDataSetParams = [params, f](kvdata::DataSet* ADataSet, bool AOnlyMustAsk) {
            return params->Ask(ADataSet, AOnlyMustAsk, f.data());
        };
        host.Filters.AskFilterParams = [params, f](kvdata::DataSet* ADataSet, const QString& AFilterText,
                                                   QList<filters::AskedValue>& ARows, int AFlags) {
            return params->AskWithFilter(ADataSet, AFilterText, ARows, AFlags, f.data());
        };
        host.Documents.SettingsSection = host.Filters.SettingsSection;
        host.Documents.ParamProvider = host.Filters.ParamProvider;
        host.ShowPage = [f](bool AFormPage) {
            if (f) f->ShowPage(AFormPage);
        };
        // Exports write the grid of the bar to a file that opens at once.
        auto exporter = [f]() -> IkvKitGridExport* {
            // The bar does not exist yet when this lambda is made, so it is looked up by name at
            // each call. The name must match the one set on the bar below.
            auto* bar = f ? f->findChild<TkvToolBarProxy*>(QStringLiteral("tbForm")) : nullptr;
            for (QWidget* w = bar ? bar->Grid() : nullptr; w; w = w->parentWidget())
                if (auto* grid = dynamic_cast<IkvKitGridExport*>(w)) return grid;
            return nullptr;
        };
        host.CanExport = [exporter](int AKind) {
            IkvKitGridExport* grid = exporter();
            return grid && grid->KitCanExport(quint8(AKind));
        };
        host.ExportGrid = [exporter](int AKind) {
            if (IkvKitGridExport* grid = exporter(); grid && HasTools())
                Tools()->ExportGrid(dynamic_cast<QObject*>(grid), quint8(AKind), true);
        };
        // The configuration dialog on the bar's grid and the view it shows.
        host.HasOwnGridConfig = [f] { return f && f->HasOwnGridConfig(); };
        host.ShowGridConfig = [f] {
            // When the form reports that it has shown its own configuration, the standard dialog
            // is left out.
            if (f && f->ShowOwnGridConfig()) return;
            auto* bar = f ? f->findChild<TkvToolBarProxy*>(QStringLiteral("tbForm")) : nullptr;
            TkvGrid* grid = nullptr;
            for (QWidget* w = bar ? bar->Grid() : nullptr; w && !grid; w = w->parentWidget())
                grid = qobject_cast<TkvGrid*>(w);
            if (!grid) return;
            TkvGridConfig config(f.data());
            config.Grid = grid;
            config.View = grid->FocusedView();
            config.NavigatorOptions = {};
            config.Execute();
        };
        // The preview prints the form's printable grid: its own choice, else the bar's grid.
        auto printable = [f, exporter]() -> QWidget* {
            if (!f) return nullptr;
            if (QWidget* own = f->GetPrintableGrid()) return own;
            return dynamic_cast<QWidget*>(exporter());
        };
        host.HasPrintableGrid = [printable] {
            QWidget* grid = printable();
            return grid && FindGridPrinter(grid);
        };
        host.PreviewGrid = [f, printable] {
            if (QWidget* grid = printable(); f && grid) f->PreviewGrid(grid);
        };
    }
    // Restrictions belong to the form, not to one copy of it: a second instance ("_1") and a form
    // docked in a container ("_IF") are looked up by the section they share.
    if (const TkvFormChildActionsRestrictEx* restrict =
            source->GetChildActionsRestrict(RightsSectionOf(AForm))) {
        host.Restrictions = restrict->FormRestrictions;
        host.DataSetRestrictions = restrict->DataSetRestrictions;
    }
    // The host is moved into the bar, so it has to be complete by now. The registry exists only
    // while the callback runs; FindAction makes its own wrappers on demand.
    auto* bar = new TkvToolBarProxy(AForm, std::move(host), [source](TkvChildActionList* AList) {
        std::map<QString, std::unique_ptr<TkvActionInfo>> registry;
        source->CreateChildActions(AList, registry);
    });
    bar->setObjectName(QStringLiteral("tbForm"));
    // The commands' keys (Ctrl+N, F2, Ctrl+S, Ctrl+Del, F5 …) act in the form that has the focus.
    for (QObject* child : bar->Actions()->children())
        if (auto* action = qobject_cast<QAction*>(child); action && !action->shortcut().isEmpty()) {
            // Adding the action to the form is what makes this context work: the key then fires
            // only while the form or a widget inside it has the focus, so two open forms with the
            // same keys do not compete.
            action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
            AForm->addAction(action);
        }
    // The form keeps its own width: what does not fit goes into the bar's extension menu.
    bar->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    bar->setMinimumWidth(0);
    if (auto* layout = qobject_cast<QBoxLayout*>(AForm->layout())) layout->insertWidget(0, bar);
    // Set before the bar is handed out, because IsChildActionRestricted considers the datasets of
    // active bars only.
    bar->SetActive(true);
    // The wrapper is the bar's child and goes with it, so the caller must not delete it.
    return new TkvFormToolBar(bar);
}

} // namespace kv
