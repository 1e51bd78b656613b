/*
 * Builds a metadata viewer from the _ViewerStructure rows of its form and opens or refreshes its
 * data. The first Initialize calls BuildRoot, which loads the root level and makes one control for
 * it on the grid sheet; a grid then gets its detail levels recursively. After that, each call goes
 * through Reinitialize, which reopens the root, finds a record and lets the shown details follow
 * it. The level tree under m_root is shared by all of this: controls and hooks hold plain pointers
 * into it, so it has to exist before them. InstallViewer registers the classes with the form
 * registry.
 */
#include "forms/viewer/kvViewer.h"

#include "controls/chart/kvDBChart.h"
#include "controls/gantt/kvGanttPanel.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridBandedViews.h"
#include "controls/grid/kvGridTableView.h"
#include "controls/pivot/kvDBPivotGrid.h"
#include "controls/tree/kvTreeList.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "core/util/kvWaitCursor.h"
#include "forms/bases/kvEditForm.h"
#include "forms/registry/kvFormRegistry.h"
#include "forms/registry/kvFormsMessages.h"
#include "forms/viewer/kvPlainViewer.h"
#include "forms/viewer/kvViewerText.h"
#include "platform/common/ScopeExit.h"
#include "platform/data/DataSet.h"

#include <QStackedWidget>
#include <QVBoxLayout>

namespace kv {

// Creates only the two sheets, with the grid sheet in front. The level control is added later by
// BuildRoot, into the layout given to the grid sheet here.
TkvViewer::TkvViewer(QWidget* AParent) : TkvMDIForm(AParent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("Pages"));
    layout->addWidget(m_pages);
    m_gridSheet = new QWidget(m_pages);
    m_gridSheet->setObjectName(QStringLiteral("GridSheet"));
    new QVBoxLayout(m_gridSheet);
    m_gridSheet->layout()->setContentsMargins(0, 0, 0, 0);
    m_editSheet = new QWidget(m_pages);
    m_editSheet->setObjectName(QStringLiteral("EditSheet"));
    new QVBoxLayout(m_editSheet);
    m_editSheet->layout()->setContentsMargins(0, 0, 0, 0);
    m_pages->addWidget(m_gridSheet);
    m_pages->addWidget(m_editSheet);
    m_pages->setCurrentWidget(m_gridSheet);
    resize(720, 420);
}

TkvViewer::~TkvViewer() {
    // The levels free the edit forms and datasets before the controls that show them go.
    m_root.reset();
}

// One set of seams serves every viewer in the process. The reference is writable, so whoever
// assigns a function here changes what each later LoadLayout does.
TkvViewerStoreSeams& TkvViewer::StoreSeams() {
    static TkvViewerStoreSeams seams;
    return seams;
}

// Falls through to the tree, so the result is nullptr until BuildRoot has made a control.
QWidget* TkvViewer::LevelControl() const {
    if (m_grid) return m_grid;
    if (m_pivot) return m_pivot;
    if (m_chart) return m_chart;
    if (m_gantt) return m_gantt;
    return m_tree;
}

void TkvViewer::Initialize(TkvParams* AParams) {
    if (!m_built) {
        // The root may open on its data while it is built: its parameters are known first.
        if (AParams) m_extraFilter = AParams->GetValue(QStringLiteral("cp_ExtraFilter")).toString();
        // The structure rows are looked up by the ID the registry gives for the form name; without
        // a registry, or with an empty answer, the viewer's own ID is used.
        QString formID = Forms() ? Forms()->GetFormID(FormName()) : QString();
        if (formID.isEmpty()) formID = ViewID();
        BuildRoot(formID);
        if (!ValidateMainDataSet(m_root->DataSet.get())) throw kvp::Abort();
        // Set only after the root was built and accepted: if either step throws, the viewer does
        // not count as built.
        m_built = true;
        // The bar comes before Reinitialize because it sets the default filter, which has to be in
        // place when the data is read.
        CreateToolBar();
        Reinitialize(AParams, false);
        // The layout read at creation had no controls to apply to; now they exist.
        LoadLayout();
    } else {
        Reinitialize(AParams, false);
    }
    // The bar shows what the opened records allow at once, not every command until its first
    // timed update.
    UpdateToolBarState();
}

void TkvViewer::BuildRoot(const QString& AFormID) {
    // Only one root row is used: of several valid rows without a parent, the one with the lowest
    // vwsOrder wins.
    std::unique_ptr<kvdata::DataSet> rows(DB()->CreateDataSet(
        Format(QStringLiteral("SELECT TOP 1 * FROM _ViewerStructure WHERE vws_frmID=%s AND vwsValid<>0 AND "
                              "vws_vwsID IS NULL ORDER BY vwsOrder"),
               {VarToQuotedSQL(AFormID)}),
        false, true));
    rows->open();
    if (rows->eof())
        throw Exception(QStringLiteral("The viewer '%1' has no valid structure row.").arg(FormName()));
    m_root = std::make_unique<TkvViewerLevel>(this, nullptr);
    // Must precede LoadFromRow, which may already open the dataset; a filter set later would miss
    // that first read.
    m_root->ExtraFilter = m_extraFilter;
    const kvdata::Field* type = rows->findField(QStringLiteral("vwsType"));
    // A missing or null type counts as 0 and then has to pass the same check as a stored value.
    const int kind = type && !type->isNull() ? type->asInteger() : 0;
    if (kind != vlkTable && kind != vlkTree && kind != vlkBanded && kind != vlkCard && kind != vlkPivot &&
        kind != vlkChartView && kind != vlkChart && kind != vlkGantt)
        throw Exception(QStringLiteral("Wrong base object type."));
    m_root->LoadFromRow(rows.get());
    rows.reset();

    if (m_root->Kind == vlkPivot) {
        m_pivot = new TkvDBPivotGrid(m_gridSheet);
        m_pivot->setObjectName(QStringLiteral("pvg") + m_root->LevelName);
        // The tag is a plain pointer to the level, which m_root owns; it is valid only as long as
        // the level tree lives.
        m_pivot->setProperty("Tag", QVariant::fromValue<void*>(m_root.get()));
        m_gridSheet->layout()->addWidget(m_pivot);
        m_pivot->SetDataSource(m_root->DataSource.get());
        m_pivot->CreateAllFields();
    } else if (m_root->Kind == vlkChart) {
        BuildChartControl();
    } else if (m_root->Kind == vlkGantt) {
        BuildGantt();
    } else if (m_root->IsTreeLevel()) {
        m_tree = new TkvTreeList(m_gridSheet);
        m_tree->setObjectName(QStringLiteral("dbt") + m_root->LevelName);
        m_gridSheet->layout()->addWidget(m_tree);
        m_tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
        BuildTreeColumns();
        m_tree->OnExpanding = [this](TkvTreeList*, TkvTreeListNode* ANode, bool&) { TreeExpanding(ANode); };
        m_tree->SetOnMultiplyKey([this](QObject*, TkvTreeListNode*) { ExpandAll(); });
        m_tree->SetOnFocusChangedHook([this](QObject*) { FocusChanged(); });
        InstallTreeEditKeys();
    } else {
        m_grid = new TkvGrid(m_gridSheet);
        m_grid->setObjectName(QStringLiteral("grd") + m_root->LevelName);
        m_gridSheet->layout()->addWidget(m_grid);
        // The root level takes the grid's own top grid level. CreateLevelView attaches its view to
        // GridLevel, and BuildDetailLevels adds child levels under it, so it is set before both.
        m_root->GridLevel = m_grid->GetLevels();
        m_root->GridLevel->SetCaption(m_root->LevelName);
        CreateLevelView(m_root.get());
        BuildDetailLevels(m_root.get());
        PlaceDetails();
        connect(m_grid, &TkvGrid::ActiveLevelChanged, this, [this] { GridLevelShown(); });
        connect(m_grid, &TkvGrid::FocusedViewChanged, this, [this] { GridViewFocused(); });
        InstallIncrementalRoot();
    }
    if (IkvForms* forms = Forms()) forms->SetupGridEx(LevelControl());
    m_current = m_root.get();
}

// Needs ALevel's GridLevel and DataSource to be set already. All four kinds of view must be table
// views by class, since the cast rejects anything else with an exception.
void TkvViewer::CreateLevelView(TkvViewerLevel* ALevel) {
    const QString kind = ALevel->Kind == vlkBanded      ? QStringLiteral("DB Banded Table")
                         : ALevel->Kind == vlkCard      ? QStringLiteral("DB Card View")
                         : ALevel->Kind == vlkChartView ? QStringLiteral("DB Chart View")
                                                        : QStringLiteral("DB Table");
    auto* view = qobject_cast<TkvGridDBTableView*>(m_grid->CreateView(kind));
    if (!view) throw Exception(QStringLiteral("The grid offers no table view."));
    view->setObjectName(QStringLiteral("grd") + ALevel->LevelName + QStringLiteral("View"));
    view->setProperty("Tag", QVariant::fromValue<void*>(ALevel));
    view->KeyFieldNames = ALevel->KeyField;
    view->setGridMode(true);
    ALevel->View = view;
    ALevel->GridLevel->SetGridView(view);
    view->SetDataSource(ALevel->DataSource.get());
    // A banded view starts with one band, added before CreateAllItems creates the columns.
    if (auto* banded = qobject_cast<TkvGridDBBandedTableView*>(view)) banded->GetBands().Add();
    if (ALevel->Kind == vlkChartView) {
        SetupChartView(ALevel, view);
    } else {
        view->CreateAllItems();
        InstallTableEditKeys(ALevel, view);
    }
    // Technical columns never show (a card view shows every field as a row).
    for (int i = 0; ALevel->Kind != vlkCard && i < view->columnCount(); ++i)
        if (TkvGridColumn* column = view->GetColumn(i))
            if (column->fieldName().startsWith(QStringLiteral("FS__"), Qt::CaseInsensitive)) {
                column->setVisible(false);
                column->setHidden(true);
            }
    if (ALevel->IsRootLevel())
        view->SetOnFocusChangedHook([this](QObject*) { FocusChanged(); });
    else
        view->SetOnFocusChangedHook([this, ALevel](QObject*) {
            // RefreshData holds m_state at 3 while it reopens the root. Focus changes caused by
            // that are ignored here, and the details are read once at its end instead of at each
            // move.
            if (m_state == 0) ReloadDetails(ALevel);
        });
}

// Calls itself for each child, so the levels are built depth first. A failing query for AParent's
// own rows is not caught here: it reaches the caller, where a nested call makes it the problem of
// the parent's row.
void TkvViewer::BuildDetailLevels(TkvViewerLevel* AParent) {
    std::unique_ptr<kvdata::DataSet> rows(DB()->CreateDataSet(
        Format(QStringLiteral(
                   "SELECT * FROM _ViewerStructure WHERE vws_vwsID=%s AND vwsValid<>0 ORDER BY vwsOrder"),
               {VarToQuotedSQL(AParent->LevelID)}),
        false, true));
    rows->open();
    for (; !rows->eof(); rows->next()) {
        // A bad detail row is reported once; the rest of the viewer still opens.
        TkvViewerLevel* child = AParent->AddChild();
        try {
            child->LoadFromRow(rows.get());
            if (child->Kind != vlkTable && child->Kind != vlkBanded && child->Kind != vlkCard &&
                child->Kind != vlkChartView)
                throw Exception(
                    QStringLiteral("Viewer row '%1': level kind %2 is not available in this version.")
                        .arg(child->LevelName)
                        .arg(child->Kind));
            child->GridLevel = AParent->GridLevel->Add();
            child->GridLevel->setObjectName(QStringLiteral("grd") + child->LevelName +
                                            QStringLiteral("Level"));
            child->GridLevel->SetCaption(child->GridLevel->objectName());
            CreateLevelView(child);
            BuildDetailLevels(child);
        } catch (const std::exception& e) {
            m_problems << QString::fromUtf8(e.what());
            ShowFormsMessage(m_problems.last());
            // The failed child is still the last entry, as nested levels go into the child's own
            // list. With three rows of which the second fails, the first and third remain and
            // m_problems gains one text.
            AParent->Children.pop_back();
        }
    }
}

bool TkvViewer::Reinitialize(TkvParams* AParams, bool AKeepPosition) {
    if (AParams) {
        m_root->ExtraFilter = AParams->GetValue(QStringLiteral("cp_ExtraFilter")).toString();
        m_openedWithShift = AParams->GetValue(QStringLiteral("_ShiftKeyPressed_")).toBool();
    }
    // The key is taken before Reopen, while the dataset still stands on the old record.
    QVariant key = AKeepPosition && !m_root->IsEmpty() ? m_root->GetKeyValue() : Null();
    // Works once: if building the root already opened the data, this call uses that read instead
    // of running the query twice, and the cleared flag makes the next call reopen.
    if (m_root->OpenedWithData && m_root->DataSet->isActive())
        m_root->OpenedWithData = false; // built a moment ago on the same parameters
    else
        m_root->Reopen(false);
    if (IsDocked() && IsEditSheetShown()) ShowGridSheet();
    // Parameters override a kept position. With LocateID 42 the viewer looks for record 42; with
    // parameters but no LocateID the key becomes null and the first record is focused, even when
    // AKeepPosition is true.
    if (AParams)
        key = AParams->Exists(QStringLiteral("LocateID")) ? AParams->GetValue(QStringLiteral("LocateID"))
                                                          : Null();
    if (VarIsNull(key) || !m_root->LocateKey(key)) GotoFirstRecord();
    // Runs after the record is found, because the details read their rows for the root's current
    // record.
    ReloadDetails(m_root.get());
    RecordChanged();
    ScheduleToolBarUpdate();
    return true;
}

void TkvViewer::LoadLayout() {
    if (StoreSeams().LoadLayout) StoreSeams().LoadLayout(this);
    // A layout may have made columns progress bars.
    InstallProgressColumns();
    // Technical columns stay hidden whatever a stored layout says.
    if (m_tree)
        for (int i = 0; i < m_tree->ColumnCount(); ++i) {
            const QString field = m_tree->GetColumn(i)->Tag.toString();
            if (field.startsWith(QStringLiteral("FS__"), Qt::CaseInsensitive) ||
                field.compare(QStringLiteral("HasChildren"), Qt::CaseInsensitive) == 0)
                m_tree->GetColumn(i)->SetVisible(false);
        }
}

void TkvViewer::SetEditable(bool AEditable) {
    m_editable = AEditable;
    ApplyEditFormReadOnly();
}

// On an empty tree, or when the root has neither a tree nor a view, nothing is moved.
void TkvViewer::GotoFirstRecord() {
    if (m_tree) {
        if (m_tree->TopCount() > 0) m_tree->TopNode(0)->SetFocused(true);
    } else if (m_root->View) {
        m_root->View->KitGoto(IkvKitIntrospect::TkvKitNavigation::First);
    }
}

bool TkvViewer::RefreshData(bool ACurrentRecordOnly) {
    m_state = 3;
    {
        // Resets the state even when Reopen throws. The block ends before ReloadDetails, so the
        // state is 0 again by then.
        kvp::ScopeExit endState([&] { m_state = 0; });
        // Refreshing the current record alone leaves the position and the detail levels as they
        // are; a full refresh looks up the old key, falls back to the first record if it is gone,
        // and reads the details again.
        if (ACurrentRecordOnly) {
            m_root->Reopen(true);
        } else {
            const QVariant key = m_root->IsEmpty() ? Null() : m_root->GetKeyValue();
            m_root->Reopen(false);
            if (VarIsNull(key) || !m_root->LocateKey(key)) GotoFirstRecord();
        }
    }
    if (!ACurrentRecordOnly) ReloadDetails(m_root.get());
    RecordChanged();
    FollowRecordOnEditSheet();
    return true;
}

void InstallViewer(TkvFormRegistry* AForms) {
    if (!AForms) return;
    // TfrmViewer is the class opened for viewers that register none of their own, while TkvViewer
    // is registered as the viewer base class.
    AForms->SetDefaultFormClass(QStringLiteral("TfrmViewer"), &TfrmViewer::staticMetaObject);
    AForms->AddViewerClass(&TkvViewer::staticMetaObject);
    InstallViewerStores();
}

} // namespace kv
