#pragma once
// The record view: a table of a dataset's records on a scroll area that
// paints only the rows in sight, at one fixed row height. It creates nothing
// per row: cells are read from the model while painting, and the dataset
// fetches more rows only when the view scrolls near the end of what it has.
//
// Two modes. Grid mode shows the rows fetched so far and asks for more on
// demand; sorting belongs to the server (the sorting hook re-composes the
// statement). Loaded mode reads every row on switching and sorts locally.
// In both, the focused row is the dataset's current record: moving one moves
// the other (cursor sync). The selection is an ordered list of the dataset's
// bookmarks.
//
// The surface (header, indicator, footer, cells) is painted by the view
// itself, so that later record layouts (group rows, bands, detail rows) stay
// inside the same row-window arithmetic.
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridTypes.h"
#include "platform/grid/RecordSelection.h"

#include "platform/data/DataSetModel.h"

#include <exception>
#include <functional>
#include <memory>
#include <QAbstractScrollArea>
#include <QLocale>
#include <QModelIndex>
#include <QPointer>
#include <QVector>

class QAbstractItemDelegate;
class QScrollBar;
class QStyleOptionViewItem;

namespace kvdata {
class DataSet;
class Field;
} // namespace kvdata

namespace kvgrid {

// A footer value by a number display pattern with literal text around the number part.
QString formatSummaryNumber(double value, const QString& pattern);

struct SummaryItem {
    GridColumn* column = nullptr;
    SummaryKind kind = SummaryKind::None;
    QVariant value; // computed, or set by the after-summary hook
};

// A summary every group shows, on its group row or in its group footer.
struct GroupSummaryItem {
    GridColumn* column = nullptr;
    SummaryKind kind = SummaryKind::None;
    GroupSummaryPosition position = GroupSummaryPosition::Footer;
    bool operator==(const GroupSummaryItem&) const = default;
};

// One line of the view from top to bottom: a record, a group row, a group footer, or a line of
// the details shown under an expanded record.
struct ViewLine {
    enum Kind : quint8 { Record, GroupRow, GroupFooter, Detail };
    Kind kind = Record;
    int index = -1; // view row (Record, Detail: its master's), or group (GroupRow, GroupFooter)
};

struct GroupLines;
struct CardLine;
class GridNavigator;

class RecordView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit RecordView(QWidget* parent = nullptr);
    ~RecordView() override;

    // --- data -------------------------------------------------------------------
    void setModel(kvdata::DataSetModel* model);
    kvdata::DataSetModel* model() const { return m_model; }
    kvdata::DataSet* dataSet() const;
    int rowCount() const;            // rows the view holds (fetched rows in grid mode)
    int modelRow(int viewRow) const; // -1 when out of range
    int viewRow(int modelRow) const; // -1 when out of range
    kvdata::Field* fieldOf(const GridColumn* column) const;
    // The display text of a cell (what the view paints).
    QString cellText(int viewRow, const GridColumn* column) const;
    // The stored value of a cell.
    QVariant cellValue(int viewRow, const GridColumn* column) const;

    bool isGridMode() const { return m_gridMode; }
    // Loaded mode reads all rows at once.
    void setGridMode(bool gridMode);

    // --- columns ----------------------------------------------------------------
    // Adds a column made by `make` (a wrapper's column class) or a plain one.
    GridColumn* createColumn(GridColumn* column = nullptr);
    void removeColumn(GridColumn* column);
    int columnCount() const { return int(m_columns.size()); }
    GridColumn* column(int index) const { return m_columns.value(index); }
    int columnIndex(const GridColumn* column) const;
    GridColumn* columnByFieldName(const QString& fieldName) const; // ignoring case; nullptr when none
    void moveColumn(int from, int to);
    // One column per field of the dataset, in field order, visible as the field is.
    void createAllColumns(const std::function<GridColumn*()>& make = {});
    QList<GridColumn*> visibleColumns() const;

    // --- options ----------------------------------------------------------------
    bool showHeader = true;
    bool showIndicator = true;
    void setShowFooter(bool show);
    bool showFooter() const { return m_showFooter; }
    bool showGridLines = true;
    bool multiSelect = true;
    bool allowSorting = true;
    bool incSearch = true;
    bool alternateRows = false;
    bool cellHints = true; // hints of cut-off cells
    int bestFitMaxRecordCount = 1000;
    // The in-grid editing switch: editing := on, incremental search := not on.
    void setEditing(bool on);
    bool isEditing() const { return m_editing; }
    void setItemDelegate(QAbstractItemDelegate* delegate);
    QAbstractItemDelegate* itemDelegate() const;
    int rowHeight() const { return m_rowHeight; }

    // --- focus and cursor -----------------------------------------------------
    int focusedRow() const { return m_focusedRow; }
    // Moves the focus and with it the dataset's cursor; false when the dataset
    // refused (its error went to the model's error hook).
    bool setFocusedRow(int viewRow);
    GridColumn* focusedColumn() const { return m_columns.value(m_focusedColumn); }
    void setFocusedColumn(GridColumn* column);
    void makeRowVisible(int viewRow);
    int topRow() const;
    int visibleRowCount() const; // whole rows that fit

    // --- selection --------------------------------------------------------------
    const RecordSelection& selection() const { return m_selection; }
    int selectedCount() const { return m_selection.count(); }
    bool isRowSelected(int viewRow) const;
    // View rows of the selection in selection order (entries whose record is gone are skipped).
    QList<int> selectedRows() const;
    // View rows of the selection in row order.
    QList<int> selectedRowsInRowOrder() const;
    void selectRow(int viewRow); // adds to the selection
    void unselectRow(int viewRow);
    void clearSelection();
    void selectAll(); // reads every row first
    // Makes the i-th selected record current: grid mode by bookmark, else by focus.
    void gotoSelectedRecord(int index);
    int selectionAnchor() const { return m_anchor; }
    void setSelectionAnchor(int viewRow) { m_anchor = viewRow; }

    // --- sorting ----------------------------------------------------------------
    QList<GridColumn*> sortColumns() const { return m_sortKeys; }
    // Sets a column's place in the sort (None removes it); `notify` false
    // changes the state without the sorting hook or a local sort.
    void setSortOrder(GridColumn* column, SortOrder order, bool append = false, bool notify = true);
    void clearSorting(bool notify = true);
    // Moves a sort key to another place among the keys (as by a configuration dialog).
    void moveSortKey(int from, int to, bool notify = true);
    // Sorts the rows again by the current keys when they changed since the last local sort (an
    // edit leaves a local sort as it stands until then); cheap when nothing changed.
    void resort();

    // --- summaries --------------------------------------------------------------
    // Footer summaries in column order; recomputed when shown data changes.
    const QList<SummaryItem>& summaries();
    void setFooterValue(int summaryIndex, const QVariant& value);
    void recalculateSummaries();
    QString footerText(const SummaryItem& item) const;

    // --- search ---------------------------------------------------------------
    bool isSearching() const { return !m_searchText.isEmpty(); }
    QString searchText() const { return m_searchText; }
    void cancelSearch();
    // Searches the focused column for a row whose text starts with `text`
    // (ignoring case) from the focused row on; true when found.
    bool searchFor(const QString& text);

    // --- editing ----------------------------------------------------------------
    bool openEditor();
    void closeEditor(bool commit);
    QWidget* activeEditor() const { return m_editor; }

    // --- tools ------------------------------------------------------------------
    HitInfo hitTest(const QPoint& viewportPos) const;
    // The hint for a point: the full text of a cut-off cell, only while the program is the
    // active one; empty otherwise.
    QString hintAt(const QPoint& viewportPos) const;
    QRect cellRect(int viewRow, const GridColumn* column) const; // viewport coordinates
    void bestFit(GridColumn* column);
    void bestFitAll();
    // Tab-separated texts of the visible columns: the focused cell, or the selected rows.
    QString focusedCellText() const;
    QString selectionText() const;
    void copyToClipboard();
    // The simple column chooser: hidden-not-Hidden columns can be shown again.
    void showColumnChooser();

    // --- record layouts (RecordViewBands.cpp, RecordViewCards.cpp) ------------
    // Table: one line per record. Banded: columns in bands, a record may take several lines.
    // Cards: each record a card of "caption: value" rows, cards flowing left to right.
    enum class Layout { Table, Banded, Cards };
    Layout layout() const { return m_layout; }
    void setLayout(Layout layout);
    int bandCount() const { return int(m_bands.size()); }
    GridBand* band(int index) const { return m_bands.value(index); }
    int bandIndex(const GridBand* band) const { return m_bands.indexOf(const_cast<GridBand*>(band)); }
    GridBand* addBand();
    // Removes a band; columns and bands that sat in it (or after it) keep their place by index.
    void removeBand(int index);
    bool showBandHeaders() const { return m_showBandHeaders; }
    void setShowBandHeaders(bool show);
    // Lays the surface out again after a switch (header, indicator, ...) was set directly.
    void relayout();
    int cardWidth() const { return m_cardWidth; }
    void setCardWidth(int width);
    // Cards flowing top to bottom, then on to the next column of cards; the view then scrolls
    // sideways by columns of cards.
    bool verticalCards() const { return m_verticalCards; }
    void setVerticalCards(bool vertical);
    // The banded layout as laid out, for printing: bands in header rows and columns in record
    // lines, x in pixels with the fixed-left, scrolling and fixed-right parts side by side.
    struct LaidOutBand {
        GridBand* band = nullptr;
        int x = 0, width = 0, row = 0, rows = 1;
    };
    struct LaidOutColumn {
        GridColumn* column = nullptr;
        int x = 0, width = 0, line = 0, lines = 1;
    };
    struct BandedLayout {
        QList<LaidOutBand> bands;
        QList<LaidOutColumn> columns;
        int bandRows = 0, recordLines = 1, width = 0;
    };
    BandedLayout bandedLayout() const; // empty unless the layout is banded
    // Moves a band among the bands of its parent (and fixed side) to `place` in their order, as
    // dragging its header there does; false when it stays.
    bool moveBand(int band, int place);
    bool allowBandMoving = true;

    // --- grouping (RecordViewGroups.cpp) ------------------------------------------
    // Grouped columns by level. Grouping reads every row and orders them by the grouped
    // columns first (then the sort keys, unless the server sorts).
    QList<GridColumn*> groupColumns() const;
    bool isGrouped() const;
    // Puts a column at a grouping level (moving the others down), -1 ungroups it.
    void setGroupIndex(GridColumn* column, int index);
    // From the innermost level to the outermost.
    void ungroupAll();
    void setShowGroupByBox(bool show);
    bool showGroupByBox() const { return m_showGroupByBox; }
    // The hint the empty group-by box shows, in the session's language.
    static QString groupByBoxHint();
    void setGroupFooters(GroupFooterMode mode);
    GroupFooterMode groupFooters() const { return m_groupFooters; }
    const QList<GroupSummaryItem>& groupSummaries() const { return m_groupSummaries; }
    // Sets the default group summary of a column at a position (None removes it).
    void setGroupSummary(GridColumn* column, SummaryKind kind,
                         GroupSummaryPosition position = GroupSummaryPosition::Footer);
    SummaryKind groupSummaryKind(const GridColumn* column) const;
    // Groups of all levels, outer before inner, each before its subgroups.
    int groupCount() const;
    int groupLevel(int group) const;
    int groupParent(int group) const;
    QVariant groupValue(int group) const;
    // The view rows the group holds.
    int groupFirstRow(int group) const;
    int groupLastRow(int group) const;
    bool isGroupExpanded(int group) const;
    void setGroupExpanded(int group, bool expanded);
    void expandAllGroups(bool expanded);
    // The group row's text: the column's caption, the value, and the row's summaries.
    QString groupRowText(int group) const;
    // The group footer's summaries as one text (what a card layout's footer strip shows).
    QString groupFooterText(int group) const;
    QVariant groupSummaryValue(int group, const GroupSummaryItem& item) const;

    // --- details inside a record (RecordViewDetails.cpp) ---------------------------
    // Records get an expand button; expanding one shows `widget` under it, at `lines` rows
    // high. One record is expanded at a time: expanding another collapses the first.
    void setDetailWidget(QWidget* widget, int lines = 10);
    QWidget* detailWidget() const { return m_detailWidget; }
    bool hasDetails() const { return m_detailWidget != nullptr; }
    // False when the hook refused or the record could not become current.
    bool expandMasterRow(int viewRow);
    void collapseMasterRow();
    int expandedMasterRow() const;
    // Asked before a record expands (after it became current); false refuses.
    std::function<bool(int viewRow)> onMasterRowExpanding;
    std::function<void(int viewRow)> onMasterRowCollapsed;

    // --- lines ----------------------------------------------------------------------
    // Records, group rows, group footers and detail lines, top to bottom.
    int lineCount() const;
    ViewLine lineAt(int line) const;
    // The line showing a view row, or the line of its innermost visible group.
    int lineOfRow(int viewRow) const;

    // --- row parts (RecordViewRowParts.cpp) -------------------------------------
    // The table layout's extras. Preview: one column's text under each record's cells, across
    // the row, in a fixed number of wrapped lines (the rest cut off with an ellipsis), so the
    // record stays one row of fixed height. The column keeps its own cell visibility.
    void setPreviewColumn(GridColumn* column);
    GridColumn* previewColumn() const { return m_previewColumn; }
    void setPreviewVisible(bool visible);
    bool isPreviewVisible() const { return m_previewVisible; }
    bool showsPreview() const; // visible, with a column, in the table layout
    void setPreviewLineCount(int lines);
    int previewLineCount() const { return m_previewLines; }
    CellStyle previewStyle; // the preview's colours over the row's
    // The new-item row under the header: a click on it appends a record and edits the clicked cell.
    void setShowNewItemRow(bool show);
    bool showNewItemRow() const { return m_showNewItemRow; }
    // The navigator bar left of the horizontal scroll bar (made on first use).
    void setShowNavigator(bool show);
    bool showNavigator() const { return m_navigator && m_showNavigator; }
    GridNavigator* navigator();
    bool navigatorMade() const { return m_navigator != nullptr; }
    // Errors of the view's steps on its dataset go to the model's error hook (logged without one).
    void reportError(const std::exception& e) const;

    // --- hooks (one handler each) ----------------------------------------------
    // Before grouping reads every row (grid mode fetches them all).
    std::function<void()> onBeforeGrouping;
    std::function<void()> onFocusedRecordChanged;
    // Grid mode: the sort keys changed; the handler re-composes ORDER BY and reopens.
    std::function<void()> onSortingChanged;
    // Grid mode: the first (false) or last (true) rows of the list asked for (Ctrl+Home,
    // Ctrl+End, the First and Last commands). The handler may put them in place itself (the last
    // rows read by the reverse order instead of every row) and returns true when it did.
    std::function<bool(bool AToEnd)> onReadListEnd;
    // Puts the list's first or last rows in place for a jump there: the handler's, else (the
    // end) every row is read. Errors are reported.
    void readListEnd(bool AToEnd);
    // Grid mode: the user moved up past the first row held (Up, PageUp, the scroll bar at its
    // top) while the rows are a window that does not start the list, such as its tail. The
    // handler puts earlier rows in front and returns how many; the focused row and the scroll
    // position stay on the same record.
    std::function<int()> onReadEarlierRows;
    // Asks the handler for earlier rows; the rows added in front (0: none). Errors are reported.
    int readEarlierRows();
    std::function<void(QList<SummaryItem>&)> onAfterSummary;
    std::function<void(const HitInfo&)> onDblClick;
    std::function<void(const HitInfo&, Qt::MouseButton, Qt::KeyboardModifiers)> onMouseUp;
    // Per cell of a record: the style to draw it with.
    std::function<void(int modelRow, GridColumn* column, CellStyle& style)> onContentStyle;
    // Custom painting; return true when the cell was drawn.
    std::function<bool(QPainter&, const QRect&, GridColumn*)> onDrawHeader;
    std::function<bool(QPainter&, const QRect&, int viewRow)> onDrawIndicator;
    // Asked after every step of search by typing; false stops the search.
    std::function<bool()> onSearchScrolled;

signals:
    void focusedRowChanged(int viewRow);
    void selectionChanged();
    void sortingChanged();
    void columnsChanged();
    void groupingChanged();
    void masterRowExpanded(int viewRow);
    void masterRowCollapsed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    bool event(QEvent* event) override;

private:
    enum class SelectMode { Replace, Toggle, Extend, Keep };
    void modelReset();
    void rowsInserted(int first, int last);
    void rowsRemoved(int first, int last);
    void datasetMoved(int modelRow);
    void dataChanged();
    void updateGeometries();
    void fetchIfNeeded();
    bool moveFocus(int viewRow, SelectMode mode);
    void applySelection(int viewRow, SelectMode mode);
    void headerClicked(GridColumn* column, Qt::KeyboardModifiers modifiers);
    void sortLocally();
    void resolveColumns();
    int modelColumnOf(const GridColumn* column) const;
    QModelIndex indexFor(int viewRow, const GridColumn* column) const;
    bool handleSearchKey(QKeyEvent* event);
    void focusedChangedNotify();
    int columnX(const GridColumn* column) const; // content x, without scroll
    int contentWidth() const;
    QRect dataArea() const;
    bool cellTruncated(int viewRow, GridColumn* column) const;
    void editorCommitted(QWidget* editor);
    int headerAreaHeight() const;

    // Banded and card layouts (RecordViewBands.cpp, RecordViewCards.cpp).
    struct BandedGeometry;
    void layOutRecords();
    void layOutBands();
    void paintLaidOut(QPainter& p);
    void paintBanded(QPainter& p);
    void paintCards(QPainter& p);
    HitInfo hitTestLaidOut(const QPoint& pos) const;
    HitInfo hitTestBanded(const QPoint& pos) const;
    HitInfo hitTestCards(const QPoint& pos) const;
    QRect laidOutCellRect(int viewRow, const GridColumn* column) const;
    int bandedScreenX(int fixed, int x) const;
    std::pair<int, int> bandedSpan(int area) const; // an area's left and right end on screen
    // Summary cells under their columns: one line high, or in the record's shape (group footers).
    void paintBandedSummaries(QPainter& p, int y, int height, bool recordShape,
                              const QList<SummaryItem>& items);
    int bandedHeaderHeight() const;
    void showLaidOutColumn(const GridColumn* column);
    // Scrolls the focused column into sight (once the view is shown).
    void revealFocusedColumn();
    void scrollToFocusedColumn();
    // Scrolls sideways just enough to show x..x+width in a room that wide.
    void scrollSidewaysTo(int x, int width, int room);
    int cardsPerLine() const; // cards across a line of cards (a column of them when vertical)
    int visibleCardLines() const;
    QScrollBar* cardScrollBar() const; // the bar that scrolls the lines of cards
    int cardHeight() const;
    QRect cardRect(int viewRow) const;
    // Lines of cards and group strips (RecordViewCards.cpp).
    void ensureCardLines() const;
    int cardLineCount() const;
    CardLine cardLineAt(int index) const;
    int cardLineOfRow(int viewRow) const;
    int cardLineExtent(const CardLine& line) const;
    int cardLinesRoom() const;
    int firstCardLineShowing(int line) const;
    int cardLineOffset(int line) const;
    QRect cardStripRect(int offset) const;
    void layOutCards();
    void showCardRow(int viewRow);
    int firstCardRow() const;
    void paintCardGroupStrip(QPainter& p, const QRect& strip, const CardLine& line);
    bool onCardCaption(const QPoint& pos, int viewRow) const;
    bool onCardGroupButton(const QPoint& pos, int group) const;
    void editorClosed(QWidget* editor);
    // Band headers dragged by the mouse (RecordViewBandDrag.cpp).
    bool bandMousePress(QMouseEvent* event, const HitInfo& hit);
    bool bandMouseMove(QMouseEvent* event);
    bool bandMouseRelease(QMouseEvent* event);
    void paintBandDragGhost(QPainter& p);
    QList<int> siblingBands(int band) const; // same parent and fixed side, in their order

    // Painting (RecordViewPaint.cpp).
    void paintHeader(QPainter& p);
    void paintRows(QPainter& p);
    void paintFooter(QPainter& p);
    void paintIndicator(QPainter& p, const QRect& r, int viewRow);
    struct CellPaint;
    void paintCell(QPainter& p, const QRect& r, int viewRow, GridColumn* column, bool selected,
                   CellPaint& shared);
    void initCellOption(QStyleOptionViewItem& option, int viewRow, GridColumn* column, const QRect& r) const;

    // Grouping and lines (RecordViewGroups.cpp, RecordViewDetails.cpp).
    bool needsLocalOrder() const;
    QList<QPair<GridColumn*, SortOrder>> localOrderKeys() const;
    void linesChanged();     // groups and lines are made again on next use
    void expansionChanged(); // only the lines are made again
    void ensureLines() const;
    void buildGroups() const;
    void buildLines() const;
    int indentWidth() const;    // the strip left of the cells: group levels and the expand button
    int groupBoxHeight() const; // 0 when hidden
    int headerTop() const { return groupBoxHeight(); }
    int lineY(int line) const;                 // viewport y of a line's top
    int stepRow(int viewRow, int delta) const; // the next record line's row up or down
    void paintGroupByBox(QPainter& p);
    void paintGroupRow(QPainter& p, int y, int group);
    void paintGroupFooter(QPainter& p, int y, int group);
    void paintIndent(QPainter& p, int y, int level, bool masterRow, int viewRow);
    void paintDragGhost(QPainter& p);
    QRect groupButtonRect(int level) const;
    bool groupMousePress(QMouseEvent* event, const HitInfo& hit);
    bool groupMouseMove(QMouseEvent* event);
    bool groupMouseRelease(QMouseEvent* event);
    void placeDetailWidget();
    void detailRowsChanged();
    QVariant summarize(SummaryKind kind, kvdata::Field* field, int firstViewRow, int lastViewRow) const;

    // Row parts (RecordViewRowParts.cpp).
    int newItemRowHeight() const; // 0 when hidden
    void paintNewItemRow(QPainter& p);
    void paintPreview(QPainter& p, const QRect& r, int viewRow, bool selected);
    // Merged cells of the lines in sight: runs of equal texts in columns that merge.
    struct MergedCell {
        GridColumn* column;
        int firstLine, lastLine; // lines in sight
        int row;                 // the run's first record
    };
    QList<MergedCell> mergedCells(int firstLine, int lastLine, const QList<GridColumn*>& columns) const;
    bool newItemRowClicked(const HitInfo& hit);

    QPointer<kvdata::DataSetModel> m_model;
    QList<GridColumn*> m_columns;
    QList<GridColumn*> m_sortKeys;
    QVector<int> m_order;    // loaded sort: view row -> model row (empty: identity)
    QVector<int> m_position; // model row -> view row
    // Local sort orders made for the rows as they stand, newest first. Any change of the rows
    // or the columns drops them, so a kept order is never stale.
    struct CachedOrder {
        QList<QPair<const GridColumn*, SortOrder>> keys;
        QLocale collation;
        QVector<int> order, position;
    };
    QList<CachedOrder> m_sortCache;
    QList<SummaryItem> m_summaries;
    bool m_summariesDirty = true;
    bool m_showFooter = false;
    bool m_gridMode = true;
    bool m_editing = false;
    bool m_syncing = false;
    int m_focusedRow = -1;
    int m_focusedColumn = 0;
    bool m_revealColumnWhenShown = false; // the focused column was set before the view was shown
    int m_anchor = -1;
    RecordSelection m_selection;
    QString m_searchText;
    int m_rowHeight = 20;
    int m_headerHeight = 22;
    int m_indicatorWidth = 12;
    QPointer<QAbstractItemDelegate> m_delegate;
    QAbstractItemDelegate* m_defaultDelegate = nullptr;
    QPointer<QWidget> m_editor;
    int m_editorRow = -1;
    GridColumn* m_editorColumn = nullptr;
    bool m_forwardingKey = false;   // a typed key is on its way into the editor
    GridColumn* m_sizing = nullptr; // column being resized by the mouse
    int m_sizingStart = 0;
    int m_sizingWidth = 0;
    GridColumn* m_pressedHeader = nullptr;

    Layout m_layout = Layout::Table;
    QList<GridBand*> m_bands;
    bool m_showBandHeaders = true;
    int m_cardWidth = 200;
    bool m_verticalCards = false;
    int m_lineHeight = 20; // one line of a record; m_rowHeight is the whole record
    std::unique_ptr<BandedGeometry> m_banded;

    // Grouping and details.
    std::unique_ptr<GroupLines> m_lines;
    QList<GroupSummaryItem> m_groupSummaries;
    bool m_showGroupByBox = false;
    GroupFooterMode m_groupFooters = GroupFooterMode::Invisible;
    QPoint m_pressPos;
    GridColumn* m_pressedGroupButton = nullptr;
    GridColumn* m_dragColumn = nullptr; // a header or group button dragged by the mouse
    QPoint m_dragPos;
    int m_pressedBand = -1; // a band header pressed, dragged once the mouse moves far enough
    bool m_draggingBand = false;
    QPointer<QWidget> m_detailWidget;
    int m_detailLines = 10;

    // Row parts.
    QPointer<GridColumn> m_previewColumn;
    bool m_previewVisible = false;
    int m_previewLines = 3;
    bool m_showNewItemRow = false;
    bool m_showNavigator = false;
    GridNavigator* m_navigator = nullptr;
};

} // namespace kvgrid
