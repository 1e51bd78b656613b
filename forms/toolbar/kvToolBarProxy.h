#pragma once
// The tool bar of a form: one bar with the form's record commands bound to its child actions
// (which the main window creates per form), the record counter, the grid/form page switch,
// "Other tools" (layouts, grid views, options, preview, exports) and the context-views submenu.
// The bar runs no record command itself: it keeps the actions' states right for the grid it
// serves and locks them while its form is not the active one.
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvMainFormInterfaces.h"
#include "core/ui/kvChildAction.h"
#include "forms/toolbar/kvToolBarDocuments.h"
#include "forms/toolbar/kvToolBarFilters.h"

#include <functional>
#include <map>
#include <QHash>
#include <QPointer>
#include <QStringList>
#include <QWidget>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QToolBar;
class QToolButton;

namespace kv {

class TkvRecordCounter;
class TkvTreeList;

// What the bar asks of its form and of the user's rights.
struct TkvToolBarHost {
    std::function<bool()> GridEditingAllowed = [] { return true; };
    std::function<bool()> IsEditSheetActive = [] { return false; };
    std::function<bool()> HasActiveGrid = [] { return true; };
    std::function<bool()> IsGridActive = [] { return true; };
    std::function<bool()> HasPrintableGrid = [] { return true; };
    // The form is the current one in its place (not an inactive inner form of a container).
    std::function<bool()> IsCurrent = [] { return true; };
    // The form agrees to make this bar its active one (it may ask about unsaved changes).
    std::function<bool()> AttachToolBar = [] { return true; };
    std::function<void(bool AFormPage)> ShowPage;
    std::function<void(int AKind)> ExportGrid; // 0 spreadsheet, 1 HTML, 2 XML, 3 text
    std::function<bool(int AKind)> CanExport = [](int) { return true; };
    // The grid options dialog and the print preview; a form without them has the entries off.
    std::function<void()> ShowGridConfig;
    // The form configures a control that is no grid of the bar with a dialog of its own.
    std::function<bool()> HasOwnGridConfig;
    std::function<void()> PreviewGrid;
    bool Admin = false;
    bool ManageGridViews = false;
    bool UseFormFilter = true;
    bool ManageGridLayouts = true;
    bool ManageFormLayouts = true;
    bool InContainer = false;
    bool KeepFilters = false;
    bool ShowExitButton = false;
    quint32 MainOptions = 0; // bit value 4: the spreadsheet export stands in "Other tools"
    // The extra items of every form tool bar and those of its "functions" drop-down: action names,
    // "-" for separators, submenus with their items. A form shows the ones it offers.
    std::vector<TkvToolBarItem> Structure;
    std::vector<TkvToolBarItem> FunctionsStructure;
    QStringList Restrictions; // actions this user may not run on this form
    // Actions this user may not run on one dataset of the form; key: lower-case dataset name.
    std::map<QString, QStringList> DataSetRestrictions;
    TkvFilterHost Filters;
    TkvDocumentHost Documents;
};

class TkvToolBarProxy : public QWidget {
    Q_OBJECT
public:
    // The names the bar needs; a missing one fails the creation with "Action '%s' not found!".
    static const QStringList RequiredActions;
    // ACreateActions makes the form's child actions in the list and names them (the main window's
    // part); the bar owns the list.
    using TkvActionCreator = std::function<void(TkvChildActionList* AList)>;
    TkvToolBarProxy(QWidget* AParent, TkvToolBarHost AHost, const TkvActionCreator& ACreateActions);

    // The action of that name; nullptr when ASilent, else raises "Action '%s' not found!".
    TkvChildAction* FindAction(const QString& AName, bool ASilent = false) const;
    QToolBar* Bar() const { return m_bar; }
    QMenu* OtherTools() const { return m_otherTools; }
    QMenu* ContextViews() const { return m_contextViews; }
    TkvRecordCounter* Counter() const { return m_counter; }
    TkvChildActionList* Actions() const { return m_actions; }

    void SetGrid(TkvCustomGridTableView* AView);
    // Binds ADataSet while no grid or no dataset is served yet; otherwise ignored.
    void BindDataSet(kvdata::DataSet* ADataSet);
    // A tree list served instead: its nodes are counted; it has no dataset of its own here.
    void SetTree(TkvTreeList* ATree);
    TkvCustomGridTableView* Grid() const { return m_grid; }
    bool IsActive() const { return m_active; }
    void SetActive(bool AActive);
    // Unlocked exactly while the bar is active and its form current.
    void UpdateActionLock();
    // Kind 1: record actions against in-grid editing; kind 2: rights, layouts, exports.
    void UpdateActionStates(int AKind);
    bool GetTreeStateChecked();
    void SetTreeStateChecked(bool AValue) { m_treeLatch = AValue; }
    void SetPageState(bool AFormPage, bool AGridPageEnabled, bool AFormPageEnabled);
    bool IsFormPage() const { return m_formPage; }
    void SetPageActionsVisible(bool AVisible);
    // Hides and disables the form's restricted actions and those of the bound dataset.
    void ApplyRestrictions();
    // Whether this user may run AName here (the form's and the bound dataset's restrictions).
    bool IsRestricted(const QString& AName) const;
    void HideFormActions();
    // Puts AControl among the form's own structure items (APosition clamped into them).
    void AddControl(QWidget* AControl, int APosition);
    // Whether a grid-view choice is offered (a list was given and views may be managed).
    bool GridViewsReachable() const;
    void SetGridViewListAvailable(bool AAvailable);
    // The views the form offers (ViewID and lntShortText of each row; nullptr: none). The combo
    // shows once a list is given, outside containers.
    void SetGridViewDataSet(kvdata::DataSet* ADataSet);
    QVariant GridViewValue() const;
    // From code: the form is not notified.
    void SetGridViewValue(const QVariant& AValue);
    QComboBox* GridViewCombo() const { return m_viewCombo; }

    TkvToolBarFilters* Filters() const { return m_filters; }
    void SetFilterComboVisible(bool AVisible);
    bool ApplyDefaultFilter() { return m_filters->ApplyDefaultFilter(); }
    TkvToolBarDocuments* Documents() const { return m_documents; }
    void SetDMSListCommand(const QString& ACommandID) { m_documents->SetCommand(ACommandID); }

signals:
    void GridViewComboChanged();

protected:
    void mousePressEvent(QMouseEvent* AEvent) override;

private:
    void Build();
    QToolButton* AddAction(const QString& AName);
    void AddGap();
    void AddFilterItems();
    void AddGridViewItems();
    void AddDocumentItems();
    // The items of AItems into AMenu: separators as lines, submenus nested.
    void FillMenu(QMenu* AMenu, const std::vector<TkvToolBarItem>& AItems);
    // The form's own structure on the bar: separators as gaps; the number of bar items added.
    int AddStructure(const std::vector<TkvToolBarItem>& AItems);
    // A drop-down head shows while its menu holds a visible entry that is no separator (unless the
    // user may not run the head on this form).
    void KeepHeadVisibility(TkvChildAction* AHead, QMenu* AMenu);
    void UpdateFilterStates(bool AFiltersLocked);
    // The edit sheet holds the filters (unless the bar keeps them).
    bool FiltersLocked() const;
    TkvChildAction* Act(const char* AName) const { return FindAction(QString::fromLatin1(AName), true); }
    QAction* MirrorNamed(TkvChildAction* AAction, QObject* AParent) const;

    TkvToolBarHost m_host;
    TkvChildActionList* m_actions;
    QHash<QString, TkvChildAction*> m_registry;
    QToolBar* m_bar;
    QMenu* m_otherTools = nullptr;
    QMenu* m_contextViews = nullptr;
    TkvRecordCounter* m_counter;
    TkvToolBarFilters* m_filters;
    TkvToolBarDocuments* m_documents;
    QComboBox* m_viewCombo = nullptr;
    QLabel* m_viewImage = nullptr;
    QList<QAction*> m_filterItems;   // the picture and the combo on the bar
    QList<QAction*> m_viewItems;     // the same for the grid views
    QList<QAction*> m_documentItems; // the same for the document list
    QPointer<TkvCustomGridTableView> m_grid;
    QPointer<QObject> m_tree; // the tree list served instead of a grid
    bool m_active = false;
    bool m_treeLatch = false;
    bool m_formPage = false;
    bool m_formLayoutCaptions = false;
    bool m_gridViewList = false;
    int m_structureStart = 0;
    int m_structureCount = 0;
};

} // namespace kv
