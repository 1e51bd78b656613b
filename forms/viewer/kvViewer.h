#pragma once
// The generic metadata viewer: an MDI form built from the _ViewerStructure rows of its form
// into a grid or a tree on its grid sheet, with the levels' record edit forms docked on its edit
// sheet. It opens the data on every call, routes the record commands to the edit forms, gives
// SQL parameters of the selection to reports and commands, and loads trees node by node.
#include "forms/bases/kvMDIForm.h"
#include "forms/viewer/kvViewerLevel.h"

#include <functional>
#include <memory>

class QStackedWidget;

namespace kv {

class TkvDBChart;
class TkvDBPivotGrid;
class TkvGanttPanel;
class TkvGrid;
class TkvGridDBTableView;
class TkvProgressBarProperties;
class TkvTreeList;
class TkvTreeListNode;

// What the tool bar of a viewer shows: visible and enabled record and page commands.
struct TkvViewerActionStates {
    bool FormPage = false, GridPageEnabled = false, FormPageEnabled = false;
    bool New = false, NewChild = false, Delete = false, Save = false, Cancel = false;
    // A tree level whose nodes open in an installed edit form: the bar shows New child, Edit and
    // the page switch, which it keeps hidden on other viewers.
    bool NodeCommands = false;
    // A level whose records open in an installed edit form: the bar shows Edit.
    bool RecordForm = false;
    enum TkvVisibility { AsTheBar, Shown, Hidden };
    TkvVisibility ExpandVisibility = AsTheBar;
    bool ExpandEnabled = false;
};

// Where the stores plug in: the layout of the viewer's controls and the edit forms' default
// values. Empty: nothing is loaded.
struct TkvViewerStoreSeams {
    std::function<void(TkvViewer* AViewer)> LoadLayout;
    std::function<void(TkvEditForm* AForm)> LoadEditFormLayout;
};

class TkvViewer : public TkvMDIForm {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TkvViewer(QWidget* AParent = nullptr);
    ~TkvViewer() override;

    static TkvViewerStoreSeams& StoreSeams();

    // First call: builds the levels and controls from the structure rows; every call opens the
    // data (Reinitialize). A form without a usable root row raises the reason; a root dataset that
    // ValidateMainDataSet refuses ends the creation silently.
    void Initialize(TkvParams* AParams) override;
    // Asked with the root level's dataset before it opens: false ends the viewer's creation (the
    // descendant has told the user why). True here.
    virtual bool ValidateMainDataSet(kvdata::DataSet* ADataSet) { return true; }
    bool Reinitialize(TkvParams* AParams, bool AKeepPosition);
    void LoadLayout() override;

    TkvViewerLevel* RootLevel() const { return m_root.get(); }
    TkvViewerLevel* CurrentLevel() const { return m_current; }
    TkvGrid* Grid() const { return m_grid; }
    TkvTreeList* TreeList() const { return m_tree; }
    TkvDBPivotGrid* PivotGrid() const { return m_pivot; }
    TkvDBChart* Chart() const { return m_chart; }
    TkvGanttPanel* GanttPanel() const { return m_gantt; }
    QWidget* LevelControl() const;
    // A tree, pivot or chart viewer prints its tree list, pivot grid or chart; a grid viewer the
    // grid of its bar.
    QWidget* GetPrintableGrid() override { return m_tree || m_pivot || m_chart ? LevelControl() : nullptr; }
    // A pivot viewer's grid configuration is the pivot configuration dialog (kvViewerPivot.cpp), a
    // chart control's the series editor (kvViewerChart.cpp).
    bool HasOwnGridConfig() override { return m_pivot != nullptr || m_chart != nullptr; }
    bool ShowOwnGridConfig() override;
    bool IsTreeView() const { return m_tree != nullptr; }
    bool IsGridView() const { return m_grid != nullptr; }
    bool IsGanttView() const { return m_gantt != nullptr; }
    int State() const { return m_state; }
    bool Editable() const { return m_editable; }
    void SetEditable(bool AEditable);
    // Problems met while building (a bad detail row, a failing detail statement), one per row.
    const QStringList& BuildProblems() const { return m_problems; }

    // ---- Sheets and the save cycle.
    bool IsEditSheetShown() const;
    bool IsEditSheetActive() override { return IsEditSheetShown(); }
    bool OpenEditForm(bool ACreateOnly);
    void ShowEditForm();
    void ShowGridSheet();
    void AddRecord(bool AAsChild);
    void SaveEditForm();
    bool CheckUnsavedChanges(bool AAllowCancel) override;
    void CancelEdit();
    // Deletes the selected records in one transaction that rolls back at the first failure: for
    // each, DeleteCurrentRecord with the record's parameters in DeletingParams().
    void DeleteSelectedRecords();
    // The edit form's delete of the record being deleted; a descendant may delete more (a cascade).
    bool DeleteCurrentRecord() override;
    // The parameters ("ID", "ParentID" ...) of the record DeleteCurrentRecord is to delete; nullptr
    // outside the delete.
    TkvParams* DeletingParams() const { return m_deleting; }
    bool IsViewerReadOnly() const;
    // Record parameters of descendants ("StructID", "ReadOnly", ...); empty here.
    virtual void GetNewRecordParams(TkvParams* AParams, bool ANewRecord) {}
    virtual void RecordChanged() {}
    virtual bool ConfirmDelete();
    // A double-clicked record: its edit form (descendants may look at the clicked column).
    virtual void EditFocusedRecord(QObject* AColumn) { ShowEditForm(); }
    TkvViewerActionStates UpdateToolBars();
    // Runs after the bar's states are set: a descendant sets its own actions and may narrow the
    // record commands further (never widen them: restrictions are applied before).
    virtual void UpdateFormActions() {}

    // ---- Inside a form container.
    // Docked in a container that does not count it as its master form.
    bool IsDetailInContainer() const;
    bool IsInserting() override;
    // A new master record: the root reads its data again from the first record.
    void Requery() override;
    void Notify(const QString& AEvent, QObject* AParam) override;
    // Notifications of descendants; a handled one goes no further.
    virtual void HandleNotify(const QString& AEvent, QObject* AParam, bool& AHandled) {}
    // The shown detail levels under ALevel read their rows for its current record; the others
    // close and read when they are shown.
    void ReloadDetails(TkvViewerLevel* ALevel);

    // ---- An incrementally loaded root.
    // Asks whether to filter by the typed text (the text, ending with "*", may be edited);
    // true for Yes. Replaceable so that tests answer without a dialog.
    using TkvSearchQuestion = std::function<bool(const QString& AMessage, QString& AText)>;
    static TkvSearchQuestion& SearchQuestion();
    // Reads every remaining row (before all rows are selected, or grouped).
    void LoadAllRootRows();
    // On the extra row past the portion read: the next portion.
    void LoadNextRootPortion();
    // Search by typing past the rows read; false when nothing was found in the whole list.
    bool SearchRoot(const QString& AText);

    // ---- Progress-bar columns: a value above 100 gets a red bar scaled to the value (one
    // copy of the column's properties per value); others the column's own properties.
    void InstallProgressColumns();
    const TkvProgressBarProperties* ProgressProperties(const TkvProgressBarProperties* AColumn,
                                                       const QVariant& AValue);

    // ---- Commands.
    bool RefreshData(bool ACurrentRecordOnly) override;
    // The root's first record, as a reload leaves it (no question about unsaved changes).
    void GotoFirstRecord();
    bool GetParamValue(const QString& AName, QVariant& AValue) override;
    IkvAbstractData* GetAbstractData() override { return m_root.get(); }
    // The form's condition text for ":Condition".
    QString ConditionText;

    // ---- The form tool bar (kvViewerToolBar.cpp): its actions follow the states above and run
    // the viewer's record commands.
    IkvToolBar* ToolBar() const { return m_toolBar; }
    IkvToolBar* ActiveToolBar() const override { return m_toolBar; }
    void UpdateToolBarState();
    // UpdateToolBarState once the events in hand are done: the data opened, another node focused,
    // the edit form's record gone into or out of editing. Calls coming together update once.
    void ScheduleToolBarUpdate();
    // Parents an extra tool-bar dock into the grid sheet, above the level control.
    void PlaceToolBarDock(QWidget* ADock);
    // Makes the focused row or node visible and selected.
    void SelectFocusedRecord();
    void ShowPage(bool AFormPage) override;
    // The record commands move the focused level's view (a detail's when it has the focus),
    // after the question about unsaved changes, through the tools service.
    // A container page left: back to the grid sheet and the root closed; shown again, the root is
    // read again (on the record it was on when the position is kept).
    void CloseDataSet() override;
    bool ReinitializeAndShow(TkvParams* AParams, bool AKeepPosition) override;
    // The language texts of the current level's entity; the level shows them afterwards.
    void EditLangTexts() override;
    void GotoFirst() override;
    void GotoPrior() override;
    void GotoNext() override;
    void GotoLast() override;
    void NewRecord() override { AddRecord(false); }
    void NewChildRecord() override { AddRecord(true); }
    void EditRecord() override { ShowEditForm(); }
    void SaveRecord() override { SaveEditForm(); }
    void CancelRecord() override { CancelEdit(); }
    void DeleteRecord() override { DeleteSelectedRecords(); }
    void RefreshAll() override;

    // ---- Gantt panel (kvViewerGantt.cpp). Descendants may give a side sheet, its caption, and
    // follow the period shown.
    virtual QWidget* CreateGanttSidePanel(QWidget* AParent) { return nullptr; }
    virtual QString GetGanttSidePanelCaption() { return QString(); }
    virtual void GanttPeriodChanged(const QDateTime& AStart, const QDateTime& AFinish) {}
    // The root of a Gantt viewer opened: the panel reads its events again; a key kept over the
    // closing is found again.
    void GanttLevelOpened();

    // ---- Tree.
    void AddChildNodes(TkvTreeListNode* AParent, const QVariant& AParentValue,
                       QList<TkvTreeListNode*>* AList);
    void LoadTreeNodes(TkvTreeListNode* AParent);
    void TreeExpanding(TkvTreeListNode* ANode);
    void ExpandAll();
    void CollapseAll();
    // A grid viewer: every group of the focused view, expanded or collapsed.
    void ExpandGroups(bool AExpanded);
    QVariant NodeKey(TkvTreeListNode* ANode) const;
    void CopyRowToNode(TkvTreeListNode* ANode);

private:
    QVariant m_closedKey; // the root's record when its page was left
    void Navigate(void (IkvTools::*AMove)(QObject*));
    friend class TkvViewerLevel;
    void BuildRoot(const QString& AFormID);
    void BuildDetailLevels(TkvViewerLevel* AParent);
    void CreateLevelView(TkvViewerLevel* ALevel);
    // Charts (kvViewerChart.cpp): a chart view's categories and series from its level's extra
    // info, and a chart control as the root's control; double click and Enter edit the record.
    void SetupChartView(TkvViewerLevel* ALevel, TkvGridDBTableView* AView);
    void BuildChartControl();
    void WatchChartCommands(QWidget* AControl);
    // The series editor of a chart control; false without one.
    bool ShowChartSeriesEditor();
    void BuildTreeColumns();
    // Enter or a double-click on a node of the tree opens the node's edit form.
    void InstallTreeEditKeys();
    // Enter or a double-click on a record of a level's table view opens the record's edit form.
    void InstallTableEditKeys(TkvViewerLevel* ALevel, TkvGridDBTableView* AView);
    // The record focused in ALevel's view, in the level's edit form: the level becomes the current
    // one first (a double-click may come before the view reports its focus).
    void EditLevelRecord(TkvViewerLevel* ALevel, QObject* AColumn);
    void BuildGantt();
    // The date the Gantt panel centres on: the level's "Gantt_CenterDate" statement, else now.
    QDateTime GanttCenterDate();
    void ApplyEditFormReadOnly();
    void NotifyContainerMaster();
    // Shows the edit sheet or the grid sheet; a container's master reports the change.
    void SetSheet(bool AEditSheet);
    bool IsContainerMaster() const;
    // The grid shows another level: the levels from the root down to it read the rows of their
    // master's current row where they are not already showing them.
    void GridLevelShown();
    // The level of the grid's focused view becomes the current level.
    void GridViewFocused();
    // Details in rows: the level shown inside its master's expanded record, under a shown
    // master. Level tabs: the level shown by the grid's active level, or one of its masters.
    bool IsShownLevel(const TkvViewerLevel* ALevel) const;
    // Table views show their details inside the master's expanded record; a grid with a banded,
    // card or chart master keeps the level tabs.
    void PlaceDetails();
    // A master record expanded, or another detail tab chosen under it: the detail shown reads
    // the rows of that record.
    void DetailExpanding(TkvGridLevel* ADetail);
    TkvViewerLevel* FindLevel(const std::function<bool(const TkvViewerLevel*)>& AMatch) const;
    void InstallIncrementalRoot();
    void AskSearchFilter(const QString& AText);
    void SearchQuestionAnswered(bool AFilterApplied);
    int m_viewUpdates = 0;
    bool m_subtreeExpanding = false;
    QHash<QString, TkvProgressBarProperties*> m_progressCache;
    // On the edit sheet: the edit form opens the current record, or the grid sheet comes back.
    void FollowRecordOnEditSheet();
    void FocusChanged();
    void ExpandSubtree(TkvTreeListNode* ANode);
    void FillSubtree(TkvTreeListNode* ANode);
    // Whether the level dataset's current row is a child of AParentValue.
    bool RowBelongs(const QVariant& AParentValue) const;
    // Key text -> has children, for the sibling group from the dataset's current row on.
    QHash<QString, bool> CountChildren(const QVariant& AParentValue);
    void ExpandLevels(TkvTreeListNode* ANode, int AFromLevel);
    // The bar over the sheets, serving the root level's control, with the default filter set
    // before the data opens. False when the user cancelled the asked values.
    bool CreateToolBar();

    QStackedWidget* m_pages = nullptr;
    QWidget* m_gridSheet = nullptr;
    QWidget* m_editSheet = nullptr;
    TkvGrid* m_grid = nullptr;
    TkvTreeList* m_tree = nullptr;
    TkvDBPivotGrid* m_pivot = nullptr;
    TkvDBChart* m_chart = nullptr;
    TkvGanttPanel* m_gantt = nullptr;
    bool m_ganttColumnsReported = false;
    std::unique_ptr<TkvViewerLevel> m_root;
    TkvViewerLevel* m_current = nullptr;
    int m_state = 0;
    TkvParams* m_deleting = nullptr; // the record DeleteCurrentRecord deletes
    bool m_editable = true;
    bool m_built = false;
    bool m_openedWithShift = false;
    QStringList m_problems;
    IkvToolBar* m_toolBar = nullptr; // a child of the viewer
    bool m_toolBarUpdateQueued = false;
    QString m_extraFilter;
    // The detail levels shown by the grid last time (the active one and its masters).
    QList<TkvViewerLevel*> m_shownLevels;
};

// Makes metadata viewers (forms of type 3 without a class of their own) open as TkvViewer.
// Also fills the store seams from the form storage (InstallViewerStores).
void InstallViewer(class TkvFormRegistry* AForms);
// Layouts of viewers and their edit forms load from the form storage when forms have one.
void InstallViewerStores();

} // namespace kv
