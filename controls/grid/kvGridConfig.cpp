/*
 * Builds and runs a modal dialog in which a user changes the bands, columns and options of a
 * grid's views. ShowGridConfig hands the grid, the view and the option sets to the form; the first
 * showEvent then fills the view tabs, selects a view and loads the pages. The editors on the band,
 * column and option pages write straight to the view, so leaving the dialog takes nothing back.
 * After a change Edited() queues one reload, which rebuilds the pages from the view's new state.
 * While pages load, m_ready is false and the editors' handlers write nothing.
 */
#include "controls/grid/kvGridConfig.h"

#include "controls/chart/kvGridChartView.h"
#include "controls/editors/kvEditProperties.h"
#include "controls/grid/kvGrid.h"
#include "controls/grid/kvGridBandedViews.h"

#include <algorithm>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTabBar>
#include <QTableWidget>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace kv {

namespace {

// Which views an option row applies to.
enum RowViews : int { rvAny = 0, rvGridTable = 1, rvCard = 2, rvGridTableOrCard = 3, rvBanded = 4, rvDB = 8 };
enum RowEditor : int { reCheck, reSpin, reGroupFooters };

// One line of an option page. LoadOptionPages turns it into a labelled editor bound to a property
// of the view by name, so a new option of an existing editor kind needs only a new table entry.
struct OptionRow {
    const char* Name;
    const char* Caption;
    int Page; // 0 data, 1 other, 2 behavior, 3 navigator
    // A bit position in the option set of the row's page, tested as 1 << Member in 32 bits. It has
    // to stay below 32.
    int Member;
    // The table and card bits are alternatives, while rvBanded and rvDB are conditions that must
    // hold in addition.
    int Views;
    // A view whose class does not declare this property gets no editor for the row.
    const char* Property; // the view's switch
    RowEditor Editor = reCheck;
};

// The rows of the four option pages, in page order.
const OptionRow kOptionRows[] = {
    {"GridmodeRow", "Gridmode", 0, gcodGridMode, rvDB, "GridMode"},
    {"FilterCaseInsensitiveRow", "Filter Case Insensitive", 0, gcodFilterCaseInsensitive, rvAny,
     "FilterCaseInsensitive"},
    {"SmartRefreshRow", "Smart Refresh", 0, gcodSmartRefresh, rvDB, "SmartRefresh"},
    {"AnsiSortRow", "Ansi Sort", 0, gcodAnsiSort, rvAny, "AnsiSort"},
    {"SortCaseInsensitiveRow", "Sort Case Insensitve", 0, gcodSortCaseInsensitive, rvAny,
     "SortCaseInsensitive"},
    {"SummaryNULLIgnoreRow", "Summary NULL Ignore", 0, gcodSummaryNullIgnore, rvAny, "SummaryNullIgnore"},
    {"SummarySelectedRecordsOnlyRow", "Summary Selected Records Only", 0, gcodSummarySelectedRecordsOnly,
     rvAny, "SummarySelectedRecords"},
    {"GroupboxRow", "GroupBox", 1, gcooGroupBox, rvGridTable, "GroupByBox"},
    {"FooterRow", "Footer", 1, gcooFooter, rvGridTable, "Footer"},
    {"GroupFooterRow", "Group Footer", 1, gcooGroupFooter, rvGridTable, "GroupFooters", reGroupFooters},
    {"NewItemRowRow", "New Item Row", 1, gcooNewItem, rvGridTable, "NewItemRow"},
    {"BandHeaderRow", "Band Header", 1, gcooBandHeader, rvBanded, "BandHeaders"},
    {"HeaderRow", "Header", 1, gcooHeader, rvGridTable, "Header"},
    {"CellAutoHeightRow", "Cell Auto Height", 1, gcooCellAutoHeight, rvGridTableOrCard, "CellAutoHeight"},
    {"CellTextMaxLineCountRow", "Cell Text Max Line Count", 1, gcooCellTextMaxLineCount, rvGridTableOrCard,
     "CellTextMaxLineCount", reSpin},
    {"CellEndEllipseRow", "Cell End Ellipse", 1, gcooCellEndEllipse, rvAny, "CellEndEllipsis"},
    {"ColumnAutowidthRow", "Column Autowidth", 1, gcooColumnAutoWidth, rvGridTable, "ColumnAutoWidth"},
    {"PreviewRow", "Preview", 1, gcooPreview, rvGridTable, "PreviewVisible"},
    {"CardWidthRow", "Card Width", 1, gcooCardWidth, rvCard, "CardWidth", reSpin},
    {"MultiSelectRow", "Multiselect", 1, gcooMultiSelect, rvAny, "MultiSelect"},
    {"IndicatorRow", "Indicator", 1, gcooIndicator, rvGridTable, "Indicator"},
    {"Behavior_AlwaysShowEditorRow", "Always Show Editor", 2, gcovAlwaysShowEditor, rvAny,
     "AlwaysShowEditor"},
    {"Behavior_BestFitMaxRecordCountRow", "Best-Fit Max Recordcount", 2, gcovBestFitMaxRecordCount,
     rvGridTable, "BestFitMaxRecordCount", reSpin},
    {"Behavior_CellHintsRow", "Cell Hints", 2, gcovCellHints, rvAny, "CellHints"},
    {"Behavior_ExpandMasterRowOnDblClickRow", "Expand Master Row On DblClick", 2,
     gcovExpandMasterRowOnDblClick, rvGridTable, "ExpandMasterRowOnDblClick"},
    {"Behavior_FocusCellOnCycleRow", "Focus Cell On Cycle", 2, gcovFocusCellOnCycle, rvGridTable,
     "FocusCellOnCycle"},
    {"Behavior_FocusCellOnTabRow", "Focus Cell On Tab", 2, gcovFocusCellOnTab, rvAny, "FocusCellOnTab"},
    {"Behavior_FocusFirstCellOnNewRecordRow", "Focus First Cell On New Record", 2,
     gcovFocusFirstCellOnNewRecord, rvAny, "FocusFirstCellOnNewRecord"},
    {"Behavior_GotoNextCellOnEnterRow", "Goto Next Cell On Enter", 2, gcovGotoNextCellOnEnter, rvAny,
     "GoToNextCellOnEnter"},
    {"Behavior_ImmediateEditorRow", "Immediate Editor", 2, gcovImmediateEditor, rvAny, "ImmediateEditor"},
    {"Behavior_IncSearchRow", "Incremental Search", 2, gcovIncSearch, rvAny, "IncSearch"},
    {"Behavior_NavigatorHintsRow", "Navigator Hints", 2, gcovNavigatorHints, rvAny, "NavigatorHints"},
    {"Behavior_PullFocusingRow", "Pull Focusing", 2, gcovPullFocusing, rvGridTable, "PullFocusing"},
    {"Navigator_VisibleRow", "Visible", 3, gconVisible, rvAny, "Navigator"},
    {"Navigator_OffsetRow", "Offset", 3, gconNavigatorOffset, rvAny, "NavigatorOffset", reSpin},
    {"Navigator_ConfirmDeleteRow", "Confirm Delete", 3, gconConfirmDelete, rvAny, "NavigatorConfirmDelete"},
    {"Navigator_FirstVisibleRow", "First Button", 3, gconFirstVisible, rvAny, "NavigatorFirstVisible"},
    {"Navigator_PriorPageVisibleRow", "Prior Page Button", 3, gconPriorPageVisible, rvAny,
     "NavigatorPriorPageVisible"},
    {"Navigator_PriorVisibleRow", "Prior Button", 3, gconPriorVisible, rvAny, "NavigatorPriorVisible"},
    {"Navigator_NextVisibleRow", "Next Button", 3, gconNextVisible, rvAny, "NavigatorNextVisible"},
    {"Navigator_NextPageVisibleRow", "Next Page Button", 3, gconNextPageVisible, rvAny,
     "NavigatorNextPageVisible"},
    {"Navigator_RefreshVisibleRow", "Refresh Button", 3, gconRefreshVisible, rvAny,
     "NavigatorRefreshVisible"},
    {"Navigator_LastVisibleRow", "Last Button", 3, gconLastVisible, rvAny, "NavigatorLastVisible"},
    {"Navigator_InsertVisibleRow", "Insert Button", 3, gconInsertVisible, rvAny, "NavigatorInsertVisible"},
    {"Navigator_EditVisibleRow", "Edit Button", 3, gconEditVisible, rvAny, "NavigatorEditVisible"},
    {"Navigator_DeleteVisibleRow", "Delete Button", 3, gconDeleteVisible, rvAny, "NavigatorDeleteVisible"},
    {"Navigator_PostVisibleRow", "Post Button", 3, gconPostVisible, rvAny, "NavigatorPostVisible"},
    {"Navigator_CancelVisibleRow", "Cancel Button", 3, gconCancelVisible, rvAny, "NavigatorCancelVisible"},
    {"Navigator_SaveBookmarkVisibleRow", "Save Bookmark Button", 3, gconSaveBookmarkVisible, rvAny,
     "NavigatorSaveBookmarkVisible"},
    {"Navigator_GotoBookmarkVisibleRow", "Goto Bookmark Button", 3, gconGotoBookmarkVisible, rvAny,
     "NavigatorGotoBookmarkVisible"},
    {"Navigator_FilterVisibleRow", "Filter Button", 3, gconFilterVisible, rvAny, "NavigatorFilterVisible"},
};

// The position in the list is the integer stored in the view's property: choosing the third text
// writes 2. The texts may be reworded but not reordered.
const QStringList kGroupFooterTexts = {QStringLiteral("Invisible"), QStringLiteral("Always Visible"),
                                       QStringLiteral("Visible When Expanded")};
// Positions are passed to setFixedKindValue and read back from fixedKindValue(), so the order is
// fixed.
const QStringList kFixedKindTexts = {QStringLiteral("None"), QStringLiteral("Left"), QStringLiteral("Right")};
// Positions are cast to kvgrid::SortOrder, so the entries must follow the order of that enum.
const QStringList kSortTexts = {QString(), QStringLiteral("Asc"), QStringLiteral("Desc")};
// Positions are written to the Alignment property as integers and must match its enum.
const QStringList kAlignTexts = {QStringLiteral("Left"), QStringLiteral("Right"), QStringLiteral("Center")};

bool HasProperty(const QObject* AObject, const char* AName) {
    // Looks at declared properties only. The test is needed because QObject::setProperty with an
    // undeclared name would quietly create a dynamic property on the view.
    return AObject && AObject->metaObject()->indexOfProperty(AName) >= 0;
}

// Both ends are included, and an end below the start gives no numbers. Numbers(1, 3, true) gives
// an empty entry, 1, 2, 3, so an entry's index equals its number; without the empty entry the
// index is one less.
QStringList Numbers(int AFrom, int ATo, bool AEmptyFirst = false) {
    QStringList list;
    if (AEmptyFirst) list << QString();
    for (int i = AFrom; i <= ATo; ++i)
        list << QString::number(i);
    return list;
}

QComboBox* ListEditor(const QStringList& AItems, const QString& ACurrent) {
    auto* combo = new QComboBox;
    combo->addItems(AItems);
    // A text not in the list gives -1, which is raised to the first entry. The callers connect
    // their handlers after this, so the preselection triggers no write.
    combo->setCurrentIndex(qMax(0, int(AItems.indexOf(ACurrent))));
    return combo;
}

} // namespace

// Builds only the fixed frame: tabs, empty tables and forms, and buttons. The contents depend on
// the view and the option sets, which arrive later, so they are loaded in showEvent.
TfrmGridConfigForm::TfrmGridConfigForm(QWidget* AParent) : QDialog(AParent) {
    setObjectName(QStringLiteral("frmGridConfigForm"));
    setWindowTitle(QStringLiteral("Grid Config"));
    resize(620, 500);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);

    m_viewTabs = new QTabBar(this);
    m_viewTabs->setObjectName(QStringLiteral("ViewsTabControl"));
    m_viewTabs->setUsesScrollButtons(true);
    m_viewTabs->setExpanding(false);
    connect(m_viewTabs, &QTabBar::currentChanged, this, &TfrmGridConfigForm::ViewsTabChanged);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("ConfigGrid"));
    // The tables' own cell editing is switched off; values change only through the widgets placed
    // in the cells.
    auto table = [](const char* AName) {
        auto* t = new QTableWidget;
        t->setObjectName(QLatin1String(AName));
        t->setSelectionBehavior(QAbstractItemView::SelectRows);
        t->setEditTriggers(QAbstractItemView::NoEditTriggers);
        t->verticalHeader()->hide();
        return t;
    };
    m_bandView = table("ConfigGridBandView");
    m_columnsView = table("ConfigGridColumnsView");
    m_seriesView = table("ConfigGridSeriesView");
    // The order of the addTab calls defines the tab indexes, and the pg constants used with
    // setTabVisible have to match it.
    m_pages->addTab(m_bandView, QStringLiteral("Bands"));
    m_pages->addTab(m_columnsView, QStringLiteral("Columns"));
    m_pages->addTab(m_seriesView, QStringLiteral("Series"));
    // In the order of OptionRow::Page, which also indexes m_optionForms.
    const char* cardNames[4] = {"ConfigGridDataOptionsView", "ConfigGridOtherOptionsView",
                                "ConfigGridBehaviorOptionsView", "ConfigGridNavigatorView"};
    const char* captions[4] = {"Data Options", "Other Options", "Behavior", "Navigator"};
    for (int i = 0; i < 4; ++i) {
        auto* card = new QWidget;
        card->setObjectName(QLatin1String(cardNames[i]));
        m_optionForms[i] = new QFormLayout(card);
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setWidget(card);
        m_pages->addTab(scroll, QLatin1String(captions[i]));
        // The chart tab sits between the first and second option page, so a tab index cannot be
        // computed from the page number. LoadOptionPages uses a lookup array for that reason.
        if (i == 0) {
            // The chart options follow the data options.
            auto* chart = new QWidget;
            chart->setObjectName(QStringLiteral("ConfigGridChartView"));
            m_chartForm = new QFormLayout(chart);
            auto* chartScroll = new QScrollArea;
            chartScroll->setWidgetResizable(true);
            chartScroll->setWidget(chart);
            m_pages->addTab(chartScroll, QStringLiteral("Chart Options"));
        }
    }
    m_pages->setTabVisible(pgSeries, false);
    m_pages->setTabVisible(pgChart, false);
    // Connected only after the tabs above were added and hidden, because UpdateBandButtons uses
    // the buttons and these are created further down. Nothing between here and there may change
    // the current page.
    connect(m_pages, &QTabWidget::currentChanged, this, &TfrmGridConfigForm::UpdateBandButtons);
    connect(m_bandView, &QTableWidget::currentCellChanged, this, &TfrmGridConfigForm::UpdateBandButtons);

    m_addBand = new QPushButton(QStringLiteral("&Add band"), this);
    m_addBand->setObjectName(QStringLiteral("btnAddBand"));
    m_deleteBand = new QPushButton(QStringLiteral("&Delete band"), this);
    m_deleteBand->setObjectName(QStringLiteral("btnDeleteBand"));
    m_exit = new QPushButton(QStringLiteral("&Close"), this);
    m_exit->setObjectName(QStringLiteral("btnExit"));
    // Enter in a page's editor ends that edit; it presses no button.
    for (QPushButton* b : {m_addBand, m_deleteBand, m_exit}) {
        b->setFlat(true);
        // A QPushButton inside a QDialog is auto-default unless told otherwise, so each button
        // needs this.
        b->setAutoDefault(false);
    }
    connect(m_addBand, &QPushButton::clicked, this, &TfrmGridConfigForm::AddBand);
    connect(m_deleteBand, &QPushButton::clicked, this, &TfrmGridConfigForm::DeleteBand);
    // The only place here that ends the dialog with gcrOk; ShowGridConfig reports every other
    // result as gcrCancel.
    connect(m_exit, &QPushButton::clicked, this, [this] { done(gcrOk); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_addBand);
    buttons->addWidget(m_deleteBand);
    buttons->addStretch();
    buttons->addWidget(m_exit);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_viewTabs);
    layout->addWidget(m_pages, 1);
    layout->addLayout(buttons);
}

// --- target ------------------------------------------------------------------------

void TfrmGridConfigForm::SetGrid(TkvGrid* AGrid) {
    m_grid = AGrid;
    // A requested view that does not belong to the new grid is dropped, which also clears m_view.
    // The grid's focused view is then used when the form is first shown.
    if (m_requested && AGrid && !AGrid->Views().contains(m_requested.data())) SetView(nullptr);
}

void TfrmGridConfigForm::SetView(TkvCustomGridTableView* AView) {
    m_requested = AView;
    // Runs before the search for the view's own grid below. If m_grid is still another grid, no
    // level is found and only m_view is set; the first showEvent selects the view again and
    // activates the level in the right grid.
    SelectView(AView);
    if (!AView) return;
    // The view's own grid wins over another one.
    for (QWidget* w = AView->parentWidget(); w; w = w->parentWidget())
        if (auto* grid = qobject_cast<TkvGrid*>(w)) {
            if (grid != m_grid) SetGrid(grid);
            break;
        }
}

void TfrmGridConfigForm::SelectView(TkvCustomGridTableView* AView) {
    // Set even when there is no grid, since a view can be configured without one. Only the
    // switching of levels below needs the grid.
    m_view = AView;
    if (!AView || !m_grid) return;
    // The grid shows the level (under the root) that holds the view being configured.
    std::function<TkvGridLevel*(TkvGridLevel*)> find = [&](TkvGridLevel* ALevel) -> TkvGridLevel* {
        // Depth-first search that tests a level before its children, so the outermost level
        // holding the view is found first on its branch.
        if (ALevel->GridView() == AView) return ALevel;
        for (int i = 0; i < ALevel->Count(); ++i)
            if (TkvGridLevel* hit = find(ALevel->GetItem(i))) return hit;
        return nullptr;
    };
    // Climbs from the level found to its ancestor directly below the root, as that is what gets
    // activated. With root > A > B and the view on B, the result is A. A view held by the root
    // itself switches nothing.
    TkvGridLevel* level = find(m_grid->GetLevels());
    while (level && level->ParentLevel() && level->ParentLevel() != m_grid->GetLevels())
        level = level->ParentLevel();
    if (level && level != m_grid->GetLevels() && m_grid->ActiveLevel() != level)
        m_grid->SetActiveLevel(level);
}

bool TfrmGridConfigForm::IsBanded() const {
    return m_view && m_view->layout() == kvgrid::RecordView::Layout::Banded;
}
bool TfrmGridConfigForm::IsCard() const {
    return m_view && m_view->layout() == kvgrid::RecordView::Layout::Cards;
}
bool TfrmGridConfigForm::IsGridTable() const {
    // Defined by exclusion, so a banded view counts as a grid table too. Without a view this and
    // the other tests of this group are false.
    return m_view && !IsCard() && !IsChart();
}
bool TfrmGridConfigForm::IsChart() const {
    return qobject_cast<TkvGridDBChartView*>(m_view.data()) != nullptr;
}
bool TfrmGridConfigForm::IsDB() const {
    return qobject_cast<TkvGridDBTableView*>(m_view.data()) != nullptr;
}

// --- option sets ---------------------------------------------------------------------

void TfrmGridConfigForm::SetBandOptions(TkvGridConfigBandOptions AOptions) {
    // The tab state set here is provisional: LoadBands decides again and also asks for a banded
    // view.
    m_bands = AOptions;
    m_pages->setTabVisible(pgBands, !AOptions.IsEmpty());
}
void TfrmGridConfigForm::SetColumnOptions(TkvGridConfigColumnOptions AOptions) {
    m_columns = AOptions;
    m_pages->setTabVisible(pgColumns, !AOptions.IsEmpty());
}
void TfrmGridConfigForm::SetDataOptions(TkvGridConfigDataOptions AOptions) {
    // As with the other option sets, storing it creates no editors; that happens in
    // LoadOptionPages, which also sets the tab's visibility anew.
    m_data = AOptions;
    m_pages->setTabVisible(pgData, !AOptions.IsEmpty());
}
void TfrmGridConfigForm::SetOtherOptions(TkvGridConfigOtherOptions AOptions) {
    m_other = AOptions;
    m_pages->setTabVisible(pgOther, !AOptions.IsEmpty());
}
void TfrmGridConfigForm::SetBehaviorOptions(TkvGridConfigBehaviorOptions AOptions) {
    m_behavior = AOptions;
    m_pages->setTabVisible(pgBehavior, !AOptions.IsEmpty());
}
void TfrmGridConfigForm::SetNavigatorOptions(TkvGridConfigNavigatorOptions AOptions) {
    m_navigator = AOptions;
    m_pages->setTabVisible(pgNavigator, !AOptions.IsEmpty());
}

// --- showing and view tabs ---------------------------------------------------------

void TfrmGridConfigForm::showEvent(QShowEvent* AEvent) {
    QDialog::showEvent(AEvent);
    // The pages are built at the first showing only. A later show event, for example after the
    // form was hidden, keeps them as they are.
    if (m_ready) return;
    FillViewTabs();
    // A view asked for through SetView takes precedence; the grid's focused view is the fallback
    // when no view has been selected.
    if (m_requested)
        SelectView(m_requested);
    else if (!m_view && m_grid)
        SelectView(m_grid->FocusedView());
    for (int i = 0; i < m_views.size(); ++i)
        if (m_views[i].second == m_view) {
            // Without the blocker the index change would call ViewsTabChanged, which selects the
            // view and loads the pages a second time.
            const QSignalBlocker quiet(m_viewTabs);
            m_viewTabs->setCurrentIndex(i);
        }
    ReloadPages();
    m_ready = true;
    // Needed in addition to the call inside ReloadPages, which returns early when there is no
    // view.
    UpdateBandButtons();
}

void TfrmGridConfigForm::FillViewTabs() {
    m_views.clear();
    // Adding and removing tabs changes the current index, and ViewsTabChanged must not react while
    // the tabs and m_views are out of step.
    const QSignalBlocker quiet(m_viewTabs);
    while (m_viewTabs->count() > 0)
        m_viewTabs->removeTab(0);
    if (!m_grid) return;
    std::function<void(TkvGridLevel*, const QString&, int)> walk =
        [&](TkvGridLevel* ALevel, const QString& AParent, int APosition) {
            // Returning here leaves out the whole branch below an invisible level, not just the
            // level.
            if (!ALevel->Visible) return;
            QString text = AParent;
            // A level without a caption is named by its one-based position among its siblings. The
            // second child of a level "Orders" without a caption of its own becomes "Orders - 2".
            const QString own = !ALevel->Caption.isEmpty() ? ALevel->Caption
                                : APosition > 0            ? QString::number(APosition)
                                                           : QString();
            if (!AParent.isEmpty() && !own.isEmpty()) text += QStringLiteral(" - ");
            text += own;
            // A level without a view gets no tab, but its text still prefixes the names of its
            // children.
            if (ALevel->GridView()) m_views.append({text, ALevel->GridView()});
            for (int i = 0; i < ALevel->Count(); ++i)
                walk(ALevel->GetItem(i), text, i + 1);
        };
    TkvGridLevel* root = m_grid->GetLevels();
    if (root->GridView()) m_views.append({root->Caption, root->GridView()});
    for (int i = 0; i < root->Count(); ++i)
        walk(root->GetItem(i), QString(), i + 1);
    // One tab for each entry in the same order, so a tab index is also an index into m_views.
    for (const auto& [text, view] : m_views)
        m_viewTabs->addTab(text);
    // With a single view there is nothing to choose, so the bar is hidden.
    m_viewTabs->setVisible(m_views.size() > 1);
}

void TfrmGridConfigForm::ViewsTabChanged(int AIndex) {
    // An index can be used only while tabs and m_views match one to one; -1 is what QTabBar
    // reports when no tab is current.
    if (AIndex < 0 || AIndex >= m_views.size() || m_viewTabs->count() != m_views.size()) return;
    // Only table, banded and card views are chosen by their tab; a chart view is configured
    // when it is the view asked for.
    if (!m_views[AIndex].second || qobject_cast<TkvGridDBChartView*>(m_views[AIndex].second.data())) return;
    SelectView(m_views[AIndex].second);
    ReloadPages();
}

void TfrmGridConfigForm::Edited() {
    // Several edits before control returns to the event loop lead to one reload.
    if (m_reloadQueued) return;
    m_reloadQueued = true;
    // The reload is put off because it destroys the page editors, including the one whose signal
    // is being handled now. With the form as context object, the timer is dropped if the form is
    // destroyed first.
    QTimer::singleShot(0, this, [this] {
        m_reloadQueued = false;
        ReloadPages();
    });
}

void TfrmGridConfigForm::ReloadPages() {
    if (!m_view) return;
    // The former value is restored instead of true, because during the first showEvent the form is
    // not ready yet and must stay so until that event has finished loading.
    const bool wasReady = m_ready;
    m_ready = false;
    LoadBands();
    LoadColumns();
    LoadSeries();
    LoadOptionPages();
    LoadChartOptions();
    m_ready = wasReady;
    UpdateBandButtons();
}

// --- bands page ----------------------------------------------------------------------

void TfrmGridConfigForm::LoadBands() {
    const bool shown = IsBanded() && !m_bands.IsEmpty();
    m_pages->setTabVisible(pgBands, shown);
    // Clearing the table loses the current row, so it is remembered here and set again at the end.
    const int current = m_bandView->currentRow();
    m_bandView->clear();
    m_bandView->setRowCount(0);
    if (!shown) return;
    const int count = m_view->bandCount();
    struct Col {
        QString caption;
        bool shown;
    };
    // Five columns always exist and unwanted ones are hidden, so the column numbers used for the
    // cells below stay the same whatever the options are. The parent band is offered only when
    // there is a second band.
    const Col cols[] = {{QStringLiteral("Index"), true},
                        {QStringLiteral("Caption"), m_bands.Has(gcobCaption)},
                        {QStringLiteral("Fixed Kind"), m_bands.Has(gcobFixedKind)},
                        {QStringLiteral("Visible"), m_bands.Has(gcobVisible)},
                        {QStringLiteral("Band"), m_bands.Has(gcobBandIndex) && count > 1}};
    m_bandView->setColumnCount(5);
    for (int c = 0; c < 5; ++c) {
        m_bandView->setHorizontalHeaderItem(c, new QTableWidgetItem(cols[c].caption));
        m_bandView->setColumnHidden(c, !cols[c].shown);
    }
    m_bandView->setRowCount(count);
    for (int i = 0; i < count; ++i) {
        // The handlers hold a guarded pointer, since a band can be deleted while its editors still
        // exist.
        QPointer<kvgrid::GridBand> band = m_view->band(i);
        // Shown one-based; DeleteBand reads this text back to find the band.
        m_bandView->setItem(i, 0, new QTableWidgetItem(QString::number(i + 1)));
        auto* caption = new QLineEdit(band->caption());
        connect(caption, &QLineEdit::editingFinished, this, [this, band, caption] {
            // editingFinished also fires when the field merely loses the focus, so an unchanged
            // text must not cause a write and a reload.
            if (!m_ready || !band || band->caption() == caption->text()) return;
            band->setCaption(caption->text());
            Edited();
        });
        m_bandView->setCellWidget(i, 1, caption);
        auto* fixed = ListEditor(kFixedKindTexts, kFixedKindTexts.value(band->fixedKindValue()));
        connect(fixed, &QComboBox::activated, this, [this, band](int AIndex) {
            if (!m_ready || !band) return;
            band->setFixedKindValue(AIndex);
            Edited();
        });
        m_bandView->setCellWidget(i, 2, fixed);
        auto* visible = new QCheckBox;
        visible->setChecked(band->isVisible());
        connect(visible, &QCheckBox::toggled, this, [this, band](bool AOn) {
            if (!m_ready || !band) return;
            band->setVisible(AOn);
            Edited();
        });
        m_bandView->setCellWidget(i, 3, visible);
        // The list runs from 0 to the number of bands, where 0 stands for a parent index of -1.
        // Choosing "2" stores index 1, the second band.
        auto* parent = ListEditor(Numbers(0, count), QString::number(band->parentBand() + 1));
        connect(parent, &QComboBox::currentIndexChanged, this, [this, band](int AIndex) {
            if (!m_ready || !band) return;
            band->setParentBand(AIndex - 1);
            Edited();
        });
        m_bandView->setCellWidget(i, 4, parent);
    }
    // Keeps the row within the new count: row 3 with three bands left becomes row 2, and -1
    // becomes row 0.
    if (count > 0) m_bandView->setCurrentCell(qBound(0, current, count - 1), 0);
}

void TfrmGridConfigForm::UpdateBandButtons() {
    // The two buttons act on the bands table and appear only while its page is in front.
    const bool onBands = m_pages->currentIndex() == pgBands && m_pages->isTabVisible(pgBands);
    m_addBand->setVisible(onBands);
    m_deleteBand->setVisible(onBands);
    m_addBand->setEnabled(true);
    // Deleting needs a current row and a second band, the same conditions DeleteBand checks
    // itself.
    m_deleteBand->setEnabled(m_view && m_bandView->currentRow() >= 0 && m_view->bandCount() > 1);
}

void TfrmGridConfigForm::AddBand() {
    if (!m_view) return;
    // The database banded view adds through its own band collection; other views use the general
    // addBand().
    if (auto* banded = qobject_cast<TkvGridDBBandedTableView*>(m_view.data()))
        banded->GetBands().Add();
    else
        m_view->addBand();
    // Reloading at once is possible here because the button that sent the signal is not part of
    // the rebuilt pages. The same holds for DeleteBand.
    ReloadPages();
}

void TfrmGridConfigForm::DeleteBand() {
    const int row = m_bandView->currentRow();
    if (!m_view || row < 0 || m_view->bandCount() <= 1) return;
    // Turns the one-based number in the first column into the band's index: "3" removes band 2.
    m_view->removeBand(m_bandView->item(row, 0)->text().toInt() - 1);
    // With one band left, each column is assigned to band 0, as an index that named another band
    // has nothing to refer to any more. Place, row and line count are kept.
    if (m_view->bandCount() == 1)
        for (int i = 0; i < m_view->columnCount(); ++i) {
            kvgrid::BandPosition pos = m_view->column(i)->bandPosition();
            pos.bandIndex = 0;
            m_view->column(i)->setBandPosition(pos);
        }
    ReloadPages();
}

// --- columns page ------------------------------------------------------------------

void TfrmGridConfigForm::LoadColumns() {
    m_pages->setTabVisible(pgColumns, !m_columns.IsEmpty() && !IsChart());
    const int current = m_columnsView->currentRow();
    m_columnsView->clear();
    m_columnsView->setRowCount(0);
    // The items offered: every column a user may see (hidden ones, e.g. by rights, are not).
    QList<TkvGridColumn*> items;
    // The column is taken through GetColumn, which can give null, so the result is tested before
    // use.
    for (int i = 0; i < m_view->columnCount(); ++i)
        if (auto* c = m_view->GetColumn(i); c && !c->isHidden()) items.append(c);
    const bool banded = IsBanded();
    const int itemCount = int(items.size());
    // Outside a banded view the place is made up from the column's index in the view, with a
    // single band and row. Sorting and the lists below can then treat both kinds of view alike.
    auto posOf = [&](TkvGridColumn* c) {
        kvgrid::BandPosition pos = c->bandPosition();
        if (!banded) pos = {0, m_view->columnIndex(c), 0, 1};
        return pos;
    };
    // The records follow the visual order of a banded view: band, place, row.
    std::stable_sort(items.begin(), items.end(), [&](TkvGridColumn* a, TkvGridColumn* b) {
        const kvgrid::BandPosition pa = posOf(a), pb = posOf(b);
        return std::tuple(pa.bandIndex, pa.colIndex, pa.rowIndex) <
               std::tuple(pb.bandIndex, pb.colIndex, pb.rowIndex);
    });
    const QList<kvgrid::GridColumn*> keys = m_view->sortColumns();
    // These are counts, not indexes: a largest row index of 1 gives maxRow 2. With no grouped
    // column, where the index is negative, maxGroup stays 0.
    int maxCol = 1, maxRow = 1, maxGroup = 0;
    for (TkvGridColumn* c : items) {
        maxCol = qMax(maxCol, posOf(c).colIndex + 1);
        maxRow = qMax(maxRow, posOf(c).rowIndex + 1);
        maxGroup = qMax(maxGroup, c->groupIndex() + 1);
    }
    const bool grouping = !items.isEmpty() && IsGridTable();
    // These numbers address the table's cells, and the caption list below must keep the same
    // order, because both are matched by position only.
    enum {
        cIndex,
        cCaption,
        cVisible,
        cWidth,
        cMinWidth,
        cBand,
        cCol,
        cLines,
        cRow,
        cGroup,
        cSort,
        cOrder,
        cAlign,
        cPreview,
        cMerging,
        cCount
    };
    // The second value says whether the column is shown. Editors are created for hidden columns as
    // well, which lets the cell code below go without most of these conditions.
    const std::pair<QString, bool> cols[cCount] = {
        {QStringLiteral("Index"), false},
        {QStringLiteral("Column"), true},
        {QStringLiteral("Visible"), m_columns.Has(gcocVisible)},
        {QStringLiteral("Width"), IsGridTable() && m_columns.Has(gcocWidth)},
        {QStringLiteral("Min Width"), IsGridTable() && m_columns.Has(gcocMinWidth)},
        {QStringLiteral("Band"), banded && m_columns.Has(gcocBandIndex) && m_view->bandCount() > 1},
        {QStringLiteral("Col"), m_columns.Has(gcocColIndex)},
        {QStringLiteral("Lines"), banded && m_columns.Has(gcocLineCount)},
        {QStringLiteral("Row"), banded && m_columns.Has(gcocRowIndex)},
        {QStringLiteral("Grouping"), IsGridTable() && m_columns.Has(gcocGrouping) && grouping},
        {QStringLiteral("Sort"), m_columns.Has(gcocSort)},
        {QStringLiteral("Order"), m_columns.Has(gcocSort)},
        {QStringLiteral("Alignment"), m_columns.Has(gcocAlignment)},
        {QStringLiteral("Preview"),
         IsGridTable() && m_view->isPreviewVisible() && m_columns.Has(gcocPreview)},
        {QStringLiteral("Cell Merging"),
         m_columns.Has(gcocCellMerging) && m_view->layout() != kvgrid::RecordView::Layout::Cards},
    };
    m_columnsView->setColumnCount(cCount);
    for (int c = 0; c < cCount; ++c) {
        m_columnsView->setHorizontalHeaderItem(c, new QTableWidgetItem(cols[c].first));
        m_columnsView->setColumnHidden(c, !cols[c].second);
    }
    m_columnsView->setRowCount(itemCount);
    auto spin = [](int AValue, int AMin) {
        auto* s = new QSpinBox;
        // The range is set before the value because a QSpinBox clamps to its current range, which
        // by default ends at 99. In the other order a width of 120 would turn into 99.
        s->setRange(AMin, 10000);
        s->setValue(AValue);
        return s;
    };
    for (int r = 0; r < itemCount; ++r) {
        QPointer<TkvGridColumn> c = items[r];
        const kvgrid::BandPosition pos = posOf(c);
        // Changes one member of a band position and keeps the others. The position is read again
        // at the time of the edit, not taken from pos, so changes made since the page was loaded
        // are not overwritten.
        auto setPos = [this, c](int kvgrid::BandPosition::*AMember, int AValue) {
            if (!m_ready || !c) return;
            kvgrid::BandPosition p = c->bandPosition();
            p.*AMember = AValue;
            c->setBandPosition(p);
            Edited();
        };
        m_columnsView->setItem(r, cIndex, new QTableWidgetItem(QString::number(m_view->columnIndex(c))));
        // Without the caption option the name is still shown, as plain text, so that the row can
        // be recognised.
        if (m_columns.Has(gcocCaption)) {
            auto* caption = new QLineEdit(c->KitCaption());
            connect(caption, &QLineEdit::editingFinished, this, [this, c, caption] {
                // Compares with KitCaption(), which falls back to the field's label. Leaving the
                // editor untouched therefore does not store that label as the column's own
                // caption.
                if (!m_ready || !c || c->KitCaption() == caption->text()) return;
                c->setCaption(caption->text());
                Edited();
            });
            m_columnsView->setCellWidget(r, cCaption, caption);
        } else {
            m_columnsView->setItem(r, cCaption, new QTableWidgetItem(c->KitCaption()));
        }
        auto* visible = new QCheckBox;
        visible->setChecked(c->isVisible());
        connect(visible, &QCheckBox::toggled, this, [this, c](bool AOn) {
            if (!m_ready || !c) return;
            c->setVisible(AOn);
            Edited();
        });
        m_columnsView->setCellWidget(r, cVisible, visible);
        auto* width = spin(c->width(), 1);
        connect(width, &QSpinBox::editingFinished, this, [this, c, width] {
            if (!m_ready || !c || c->width() == width->value()) return;
            c->setWidth(width->value());
            Edited();
        });
        m_columnsView->setCellWidget(r, cWidth, width);
        auto* minWidth = spin(c->minWidth(), 1);
        connect(minWidth, &QSpinBox::editingFinished, this, [this, c, minWidth] {
            if (!m_ready || !c || c->minWidth() == minWidth->value()) return;
            c->setMinWidth(minWidth->value());
            Edited();
        });
        m_columnsView->setCellWidget(r, cMinWidth, minWidth);
        // The list starts at 1 while the index starts at 0, so the chosen entry's index is the
        // band index and needs no conversion.
        auto* band = ListEditor(Numbers(1, m_view->bandCount()), QString::number(pos.bandIndex + 1));
        connect(band, &QComboBox::activated, this,
                [setPos](int AIndex) { setPos(&kvgrid::BandPosition::bandIndex, AIndex); });
        m_columnsView->setCellWidget(r, cBand, band);
        auto* col = ListEditor(Numbers(1, qMin(maxCol, itemCount)), QString::number(pos.colIndex + 1));
        connect(col, &QComboBox::activated, this, [this, c, banded, setPos](int AIndex) {
            if (!m_ready || !c) return;
            // A banded view keeps the place in the band position. Elsewhere the column itself is
            // moved in the view, and posOf derives its new place from that order at the reload.
            if (banded) return setPos(&kvgrid::BandPosition::colIndex, AIndex);
            m_view->moveColumn(m_view->columnIndex(c), AIndex);
            Edited();
        });
        m_columnsView->setCellWidget(r, cCol, col);
        auto* lines = spin(pos.lineCount, 1);
        connect(lines, &QSpinBox::editingFinished, this, [c, lines, setPos] {
            // The column is tested here because its position is read before setPos makes its own
            // checks.
            if (c && c->bandPosition().lineCount != lines->value())
                setPos(&kvgrid::BandPosition::lineCount, lines->value());
        });
        m_columnsView->setCellWidget(r, cLines, lines);
        // One more than the largest row in use: choosing it starts a new row.
        auto* row = ListEditor(Numbers(1, qMin(maxRow + 1, itemCount)), QString::number(pos.rowIndex + 1));
        connect(row, &QComboBox::activated, this,
                [setPos](int AIndex) { setPos(&kvgrid::BandPosition::rowIndex, AIndex); });
        m_columnsView->setCellWidget(r, cRow, row);
        if (grouping) {
            const int group = c->groupIndex();
            // Offers one level more than is in use, so a new innermost group can be added, but no
            // more levels than items. With one grouped column among five the entries are empty, 1
            // and 2.
            auto* list = ListEditor(Numbers(1, qMin(maxGroup + 1, itemCount), true),
                                    group < 0 ? QString() : QString::number(group + 1));
            connect(list, &QComboBox::activated, this, [this, c](int AIndex) {
                if (!m_ready || !c) return;
                // The empty first entry has index 0 and gives -1, which takes the column out of
                // the grouping; "1" gives 0, the outermost level.
                m_view->setGroupIndex(c, AIndex - 1);
                Edited();
            });
            m_columnsView->setCellWidget(r, cGroup, list);
        }
        auto* sort = ListEditor(kSortTexts, kSortTexts.value(int(c->sortOrder())));
        connect(sort, &QComboBox::activated, this, [this, c](int AIndex) {
            if (!m_ready || !c) return;
            m_view->setSortOrder(c, kvgrid::SortOrder(AIndex), true);
            Edited();
        });
        m_columnsView->setCellWidget(r, cSort, sort);
        const int sortIndex = int(keys.indexOf(c.data()));
        // One place more than there are sort keys, so an unsorted column can be added at the end.
        // The empty entry stands for a column that takes no part in sorting.
        auto* order = ListEditor(Numbers(1, qMin(int(keys.size()) + 1, itemCount), true),
                                 sortIndex < 0 ? QString() : QString::number(sortIndex + 1));
        connect(order, &QComboBox::activated, this, [this, c, order](int) {
            if (!m_ready || !c) return;
            const QString text = order->currentText();
            if (text.isEmpty()) {
                // Choosing the empty entry removes the sort order instead of moving the key.
                m_view->setSortOrder(c, kvgrid::SortOrder::None, true);
            } else {
                // An unsorted item joins as the last key and then moves to the chosen place.
                const int to = text.toInt() - 1;
                const QList<kvgrid::GridColumn*> now = m_view->sortColumns();
                const int from = int(now.indexOf(c.data()));
                if (from < 0) {
                    const int last = int(now.size());
                    // With keys A and B, choosing "1" for unsorted C gives to 0 and last 2: C is
                    // added as the third key and then moved to the front. Choosing "3" gives to 2,
                    // which is already its place, so no move follows.
                    const bool move = to < last;
                    m_view->setSortOrder(c, kvgrid::SortOrder::Ascending, true, !move);
                    if (move) m_view->moveSortKey(last, to);
                } else {
                    // The list goes one beyond the existing keys, a place that a column already
                    // sorted cannot take. With two keys, choosing "3" gives 2 and is limited to
                    // index 1, the last one.
                    m_view->moveSortKey(from, qMin(to, int(now.size()) - 1));
                }
            }
            Edited();
        });
        m_columnsView->setCellWidget(r, cOrder, order);
        // A column without any editor properties has no alignment to set, and its cell stays
        // empty.
        if (TkvCustomEditProperties* props = c->ActiveProperties()) {
            auto* align = ListEditor(kAlignTexts, kAlignTexts.value(int(props->Alignment)));
            QPointer<TkvCustomEditProperties> p = props;
            connect(align, &QComboBox::activated, this, [this, p](int AIndex) {
                if (!m_ready || !p) return;
                // Writes to the properties in use, so when the column has a repository item, it is
                // the item that changes.
                p->setProperty("Alignment", AIndex);
                if (m_view) m_view->viewport()->update();
                Edited();
            });
            m_columnsView->setCellWidget(r, cAlign, align);
        }
        auto* preview = new QCheckBox;
        preview->setChecked(m_view->previewColumn() == c.data());
        connect(preview, &QCheckBox::toggled, this, [this, c](bool AOn) {
            if (!m_ready || !c) return;
            // Unchecking clears the preview column only when it is this item.
            if (AOn)
                m_view->setPreviewColumn(c);
            else if (m_view->previewColumn() == c.data())
                m_view->setPreviewColumn(nullptr);
            // A view has one preview column, so checking this box can make another row's mark out
            // of date; the reload brings the other boxes in line.
            Edited();
        });
        m_columnsView->setCellWidget(r, cPreview, preview);
        auto* merging = new QCheckBox;
        merging->setChecked(c->cellMerging());
        connect(merging, &QCheckBox::toggled, this, [this, c](bool AOn) {
            if (!m_ready || !c) return;
            c->setCellMerging(AOn);
            Edited();
        });
        m_columnsView->setCellWidget(r, cMerging, merging);
    }
    // The row number is kept, not the column, so after a move the selection can stand on another
    // item. The caption cell is used because the index column is hidden.
    if (itemCount > 0) m_columnsView->setCurrentCell(qBound(0, current, itemCount - 1), cCaption);
    m_columnsView->resizeColumnsToContents();
}

// --- option pages ------------------------------------------------------------------

void TfrmGridConfigForm::LoadOptionPages() {
    const quint32 sets[4] = {m_data.Bits(), m_other.Bits(), m_behavior.Bits(), m_navigator.Bits()};
    // Maps the page number of an option row to its tab.
    const int pages[4] = {pgData, pgOther, pgBehavior, pgNavigator};
    for (int page = 0; page < 4; ++page) {
        QFormLayout* form = m_optionForms[page];
        // removeRow also deletes the label and the editor, which is why the editors ask for a
        // reload through Edited() and do not call it directly.
        while (form->rowCount() > 0)
            form->removeRow(0);
        // A chart view has neither behavior nor navigator, and none of the other options.
        m_pages->setTabVisible(pages[page], sets[page] != 0 && !(IsChart() && page >= 2));
        for (const OptionRow& row : kOptionRows) {
            // The caller's set decides whether a row is offered at all: a Member of 3 is present
            // when the bit with value 8 is set.
            if (row.Page != page || !(sets[page] & (quint32(1) << row.Member))) continue;
            if (IsChart() && page != 0) continue;
            // Rows naming neither tables nor cards pass this step. A row marked rvGridTableOrCard
            // passes for either kind, whereas one marked rvBanded passes here and is then dropped
            // by the next line unless the view is banded.
            const bool fits = (row.Views & rvGridTableOrCard) == 0 ||
                              ((row.Views & rvGridTable) && IsGridTable()) ||
                              ((row.Views & rvCard) && IsCard());
            if (!fits || ((row.Views & rvBanded) && !IsBanded()) || ((row.Views & rvDB) && !IsDB())) continue;
            if (!HasProperty(m_view, row.Property)) continue;
            const QVariant value = m_view->property(row.Property);
            QWidget* editor = nullptr;
            // The handlers keep the view the editor was built for, not m_view, so a late signal
            // cannot write this value to a view selected in the meantime.
            QPointer<TkvCustomGridTableView> view = m_view;
            // Points to a string literal in the constant table, so the handlers can hold on to it
            // for as long as they exist.
            const char* property = row.Property;
            switch (row.Editor) {
            case reCheck: {
                auto* check = new QCheckBox;
                check->setChecked(value.toBool());
                // Connected after setChecked, so showing the present value writes nothing.
                connect(check, &QCheckBox::toggled, this, [this, view, property](bool AOn) {
                    if (!m_ready || !view) return;
                    view->setProperty(property, AOn);
                    view->relayout();
                    Edited();
                });
                editor = check;
                break;
            }
            case reSpin: {
                auto* spin = new QSpinBox;
                spin->setRange(0, 100000);
                spin->setValue(value.toInt());
                connect(spin, &QSpinBox::editingFinished, this, [this, view, property, spin] {
                    // Finishing the edit without a change, for instance by tabbing through, must
                    // not write or reload.
                    if (!m_ready || !view || view->property(property).toInt() == spin->value()) return;
                    view->setProperty(property, spin->value());
                    view->relayout();
                    Edited();
                });
                editor = spin;
                break;
            }
            case reGroupFooters: {
                // A value outside the list gives an empty text, for which ListEditor selects the
                // first entry.
                auto* list = ListEditor(kGroupFooterTexts, kGroupFooterTexts.value(value.toInt()));
                connect(list, &QComboBox::activated, this, [this, view, property](int AIndex) {
                    if (!m_ready || !view) return;
                    view->setProperty(property, AIndex);
                    view->relayout();
                    Edited();
                });
                editor = list;
                break;
            }
            }
            editor->setObjectName(QLatin1String(row.Name));
            form->addRow(QLatin1String(row.Caption), editor);
        }
    }
}

// --- entry points --------------------------------------------------------------------

int ShowGridConfig(TkvGrid* AGrid, TkvCustomGridTableView* AView, TkvGridConfigBandOptions ABandOptions,
                   TkvGridConfigColumnOptions AColumnOptions, TkvGridConfigSeriesOptions ASeriesOptions,
                   TkvGridConfigDataOptions ADataOptions, TkvGridConfigOtherOptions AOtherOptions,
                   TkvGridConfigBehaviorOptions ABehaviorOptions,
                   TkvGridConfigNavigatorOptions ANavigatorOptions, TkvGridConfigChartOptions AChartOptions,
                   const QString& ACaption, int AHelpContext) {
    // With every option set empty there would be no page to show, so the dialog is not opened and
    // the result is gcrCancel.
    if (ABandOptions.IsEmpty() && AColumnOptions.IsEmpty() && ASeriesOptions.IsEmpty() &&
        ADataOptions.IsEmpty() && AOtherOptions.IsEmpty() && ABehaviorOptions.IsEmpty() &&
        ANavigatorOptions.IsEmpty() && AChartOptions.IsEmpty())
        return gcrCancel;
    // Either one is enough: the grid can supply its focused view, and a view can lead to its own
    // grid.
    if (!AGrid && !AView) return gcrCancel;
    // The window and the control the user came from get the focus back afterwards.
    const QPointer<QWidget> window = QApplication::activeWindow();
    // Held as a guarded pointer because the widget may be destroyed while the dialog runs. It has
    // to be read before the dialog takes the focus.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    TfrmGridConfigForm form(window);
    if (!ACaption.isEmpty()) form.setWindowTitle(ACaption);
    form.setProperty("HelpContext", AHelpContext);
    // The grid comes before the view: SetView may replace it with the grid that contains the view,
    // while a later SetGrid with a different grid would drop the view again.
    form.SetGrid(AGrid);
    form.SetView(AView);
    // The option sets must be in place before exec(), because the first showEvent loads the pages
    // from them.
    form.SetBandOptions(ABandOptions);
    form.SetColumnOptions(AColumnOptions);
    form.SetSeriesOptions(ASeriesOptions);
    form.SetDataOptions(ADataOptions);
    form.SetOtherOptions(AOtherOptions);
    form.SetBehaviorOptions(ABehaviorOptions);
    form.SetNavigatorOptions(ANavigatorOptions);
    form.SetChartOptions(AChartOptions);
    const int result = form.exec();
    if (window) QApplication::setActiveWindow(window);
    if (focus) focus->setFocus(Qt::OtherFocusReason);
    // gcrCancel does not mean that nothing was changed: the pages write their edits at once, and
    // they stay in effect however the dialog was closed.
    return result == gcrOk ? gcrOk : gcrCancel;
}

bool TkvGridConfig::Execute() {
    // Passes the component's settings on and keeps the outcome in m_result. A false return covers
    // both a dialog that was not opened and one left without its Close button.
    m_result =
        ShowGridConfig(Grid, View, BandOptions, ColumnOptions, SeriesOptions, DataOptions, OtherOptions,
                       BehaviorOptions, NavigatorOptions, ChartOptions, Caption, HelpContext);
    return m_result == gcrOk;
}

} // namespace kv
