// The record view's data side: model wiring, columns, focus with cursor sync,
// and the ordered selection.
#include "platform/grid/RecordView.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/grid/GridNavigator.h"
#include "platform/grid/ItemDelegate.h"
#include "platform/grid/RecordViewGeometry.h"
#include "platform/grid/RecordViewLines.h"

#include <QScrollBar>
#include <QTimer>

namespace kvgrid {

RecordView::RecordView(QWidget* parent)
    : QAbstractScrollArea(parent), m_lines(std::make_unique<GroupLines>()) {
    m_defaultDelegate = new ItemDelegate(this);
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(true);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    verticalScrollBar()->setSingleStep(1);
    horizontalScrollBar()->setSingleStep(20);
    // The user scrolling to the top of a window of the list reads the rows before it.
    connect(verticalScrollBar(), &QScrollBar::actionTriggered, this, [this](int AAction) {
        // Dragging the slider is left out, so passing the top during a drag does not start a read.
        if (AAction == QAbstractSlider::SliderMove || AAction == QAbstractSlider::SliderNoAction) return;
        QScrollBar* v = verticalScrollBar();
        // actionTriggered comes before the bar takes its new value, so the wanted position is in
        // sliderPosition(). The zero timer lets the scroll finish, and the value is tested again
        // in case something moved the bar away from the top meanwhile.
        if (v->sliderPosition() <= v->minimum() && onReadEarlierRows)
            QTimer::singleShot(0, this, [this] {
                if (verticalScrollBar()->value() <= verticalScrollBar()->minimum()) readEarlierRows();
            });
    });
    updateGeometries();
}

RecordView::~RecordView() {
    // Columns go first, while the lists their destroyed() handler edits still exist.
    const QList<GridColumn*> columns = std::exchange(m_columns, {});
    for (GridColumn* c : columns) {
        // Disconnecting first keeps the destroyed() handler from running linesChanged() on a view
        // that is itself being taken apart.
        disconnect(c, nullptr, this, nullptr);
        delete c;
    }
}

kvdata::DataSet* RecordView::dataSet() const {
    return m_model ? m_model->dataSet() : nullptr;
}

void RecordView::setModel(kvdata::DataSetModel* model) {
    // Without this a model that was replaced but still lives would go on resetting and resizing
    // the view.
    if (m_model) disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (model) {
        connect(model, &QAbstractItemModel::modelReset, this, &RecordView::modelReset);
        connect(model, &QAbstractItemModel::rowsInserted, this,
                [this](const QModelIndex&, int first, int last) { rowsInserted(first, last); });
        connect(model, &QAbstractItemModel::rowsRemoved, this,
                [this](const QModelIndex&, int first, int last) { rowsRemoved(first, last); });
        connect(model, &QAbstractItemModel::dataChanged, this, &RecordView::dataChanged);
        connect(model, &kvdata::DataSetModel::currentRowChanged, this, &RecordView::datasetMoved);
        connect(model, &QObject::destroyed, this, &RecordView::modelReset);
    }
    if (m_navigator) m_navigator->attach(dataSet());
    modelReset();
}

int RecordView::rowCount() const {
    return m_model ? m_model->rowCount() : 0;
}

// m_order maps view rows to model rows and m_position maps them back; when empty, both numberings
// are the same. With m_order = {2, 0, 1}, view row 0 shows model row 2, and m_position = {1, 2, 0}
// leads model row 2 back to view row 0. A row outside the range gives -1.
int RecordView::modelRow(int viewRow) const {
    if (viewRow < 0 || viewRow >= rowCount()) return -1;
    return m_order.isEmpty() ? viewRow : m_order.value(viewRow, -1);
}

int RecordView::viewRow(int modelRow) const {
    if (modelRow < 0 || modelRow >= rowCount()) return -1;
    return m_position.isEmpty() ? modelRow : m_position.value(modelRow, -1);
}

void RecordView::reportError(const std::exception& e) const {
    if (m_model && m_model->onError)
        m_model->onError(e);
    else
        qWarning("Record view: %s", e.what());
}

// --- model notifications -------------------------------------------------------

void RecordView::modelReset() {
    // The order of the steps matters. The editor closes without posting, since its row may no
    // longer exist, and the old row order is dropped before anything asks for rows. The local sort
    // comes after the fetch, and the focus last, because viewRow() needs the finished order.
    m_sortCache.clear();
    closeEditor(false);
    resolveColumns();
    detailRowsChanged();
    m_order.clear();
    m_position.clear();
    if (kvdata::DataSet* ds = dataSet()) {
        m_selection.prune(*ds);
        // Outside grid mode the view works on all records, so the rest is fetched here. Each batch
        // comes back through rowsInserted() while this method is still running; m_order was
        // emptied above, so that handler skips its own sort and the sort below covers all the rows
        // at once.
        if (!m_gridMode && ds->isActive() && !ds->isFullyLoaded()) {
            try {
                ds->fetchAll(); // the model grows through its fetch notifications
            } catch (const std::exception& e) {
                // A failed fetch is reported and the view goes on with the rows that did arrive.
                reportError(e);
            }
        }
    } else {
        m_selection.clear();
    }
    linesChanged();
    if (needsLocalOrder()) sortLocally();
    m_summariesDirty = true;
    kvdata::DataSet* ds = dataSet();
    // The dataset's cursor decides the focus, translated into the view's order; with no open
    // dataset there is no focused row. The anchor for range selection starts from the same row.
    m_focusedRow = ds && ds->isActive() ? viewRow(ds->currentRow()) : -1;
    m_anchor = m_focusedRow;
    updateGeometries();
    if (m_focusedRow >= 0) makeRowVisible(m_focusedRow);
    viewport()->update();
}

// Keeps the view right when rows arrive by fetch, insert or append. With an active dataset the
// focus is read again from its cursor. Otherwise an unsorted view shifts it by hand: with the
// focus on row 5, inserting rows 2 to 4 moves it to row 8.
void RecordView::rowsInserted(int first, int last) {
    m_sortCache.clear();
    linesChanged();
    if (!m_order.isEmpty()) {
        // A record arrived inside a local sort: it goes where the sort puts it.
        sortLocally();
    }
    // The focus stays on the dataset's record: a new record inserted or appended becomes
    // current, fetched rows leave the cursor where it was.
    if (kvdata::DataSet* ds = dataSet(); ds && ds->isActive())
        m_focusedRow = viewRow(ds->currentRow());
    else if (m_focusedRow >= first && m_order.isEmpty())
        m_focusedRow += last - first + 1;
    m_summariesDirty = true;
    updateGeometries();
    viewport()->update();
}

// Selected records that are gone leave the selection before the signal goes out, so listeners read
// only living ones. The focus is taken from the dataset's cursor after the sort, since the sort
// may renumber the view rows.
void RecordView::rowsRemoved(int first, int last) {
    m_sortCache.clear();
    linesChanged();
    if (kvdata::DataSet* ds = dataSet()) m_selection.prune(*ds);
    detailRowsChanged();
    if (!m_order.isEmpty()) sortLocally();
    m_summariesDirty = true;
    if (kvdata::DataSet* ds = dataSet(); ds && ds->isActive()) m_focusedRow = viewRow(ds->currentRow());
    updateGeometries();
    viewport()->update();
    emit selectionChanged();
}

// A changed value can alter sort keys, totals and group summaries, so all three caches are
// dropped. Rows keep their present order.
void RecordView::dataChanged() {
    m_sortCache.clear();
    m_summariesDirty = true;
    if (m_lines) m_lines->summaries.clear();
    viewport()->update();
}

// The dataset moved its cursor (Locate, First, a bookmark, a reopen...).
void RecordView::datasetMoved(int modelRow) {
    // moveFocus() sets m_syncing while it moves the cursor itself, and reads the final row back
    // afterwards; reacting here as well would handle the same move twice.
    if (m_syncing) return;
    const int row = viewRow(modelRow);
    if (row == m_focusedRow) return;
    closeEditor(true);
    m_focusedRow = row;
    if (row >= 0) makeRowVisible(row);
    viewport()->update();
    focusedChangedNotify();
}

void RecordView::focusedChangedNotify() {
    // The expanded record's details follow the current master: another record current, they go.
    if (expandedMasterRow() >= 0 && expandedMasterRow() != m_focusedRow) collapseMasterRow();
    // Listeners are told only after the details of the former master row are collapsed, so they
    // find the view already settled on the new row.
    emit focusedRowChanged(m_focusedRow);
    if (onFocusedRecordChanged) onFocusedRecordChanged();
}

// --- columns -------------------------------------------------------------------

GridColumn* RecordView::createColumn(GridColumn* column) {
    if (!column) column = new GridColumn;
    column->setParent(this);
    m_columns.append(column);
    // The change may concern the field the column shows, so its cached model column is forgotten
    // and modelColumnOf() looks it up again on the next use.
    connect(column, &GridColumn::changed, this, [this, column] {
        column->m_modelColumn = -1;
        m_sortCache.clear();
        m_summariesDirty = true;
        updateGeometries();
        viewport()->update();
    });
    // Covers a column deleted from outside the view. By the time destroyed() is sent the
    // GridColumn part is already gone, so the pointer serves only for comparing and is not
    // followed.
    connect(column, &QObject::destroyed, this, [this, column] {
        m_columns.removeAll(column);
        m_sortKeys.removeAll(column);
        m_groupSummaries.removeIf([column](const GroupSummaryItem& i) { return i.column == column; });
        linesChanged();
        m_sortCache.clear();
        m_summariesDirty = true;
    });
    m_summariesDirty = true;
    updateGeometries();
    emit columnsChanged();
    return column;
}

void RecordView::removeColumn(GridColumn* column) {
    if (!m_columns.contains(column)) return;
    if (m_editorColumn == column) closeEditor(false);
    // Whether the column was grouped has to be read before the delete; the rows are sorted again
    // afterwards, when the column is no longer among the sort keys.
    const bool grouped = column->groupIndex() >= 0;
    m_columns.removeAll(column);
    m_sortKeys.removeAll(column);
    m_groupSummaries.removeIf([column](const GroupSummaryItem& i) { return i.column == column; });
    delete column;
    if (grouped) sortLocally();
    // Keeps the focus on an existing column: with the last of four columns focused (index 3),
    // removing one leaves index 2. With no columns left the index rests at 0.
    m_focusedColumn = qBound(0, m_focusedColumn, qMax(0, int(m_columns.size()) - 1));
    updateGeometries();
    viewport()->update();
    emit columnsChanged();
}

int RecordView::columnIndex(const GridColumn* column) const {
    return m_columns.indexOf(const_cast<GridColumn*>(column));
}

GridColumn* RecordView::columnByFieldName(const QString& fieldName) const {
    for (GridColumn* c : m_columns)
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

void RecordView::moveColumn(int from, int to) {
    if (from < 0 || from >= m_columns.size() || to < 0 || to >= m_columns.size() || from == to) return;
    // The focus follows the column, not the position, so the column is remembered before the move
    // and its index looked up after it.
    GridColumn* focused = focusedColumn();
    m_columns.move(from, to);
    m_focusedColumn = qMax(0, columnIndex(focused));
    viewport()->update();
    emit columnsChanged();
}

void RecordView::createAllColumns(const std::function<GridColumn*()>& make) {
    kvdata::DataSet* ds = dataSet();
    if (!ds) return;
    for (kvdata::Field* f : ds->fields()) {
        // Without a factory, or when it returns null, createColumn() makes a plain GridColumn.
        GridColumn* c = createColumn(make ? make() : nullptr);
        c->setFieldName(f->fieldName());
        c->setVisible(f->isVisible());
        c->setHidden(!f->isVisible());
        // The field's width is counted in characters and turned into pixels with 8 to spare: 10
        // characters at an average of 7 pixels give 78. A field without a width leaves the
        // column's own.
        if (f->displayWidth() > 0) c->setWidth(f->displayWidth() * fontMetrics().averageCharWidth() + 8);
    }
}

QList<GridColumn*> RecordView::visibleColumns() const {
    QList<GridColumn*> list;
    for (GridColumn* c : m_columns)
        if (c->isVisible()) list.append(c);
    return list;
}

void RecordView::resolveColumns() {
    for (GridColumn* c : m_columns)
        c->m_modelColumn = -1;
}

// Finds the column's place in the model by field name and caches it in the column, which is why
// the const is cast away. A result of -1 doubles as "not looked up yet", so a missing field is
// searched for again on each call, and is found once the dataset has it.
int RecordView::modelColumnOf(const GridColumn* column) const {
    if (!column) return -1;
    if (column->m_modelColumn >= 0) return column->m_modelColumn;
    kvdata::DataSet* ds = dataSet();
    if (!ds || !ds->isActive()) return -1;
    kvdata::Field* f = ds->findField(column->fieldName());
    const_cast<GridColumn*>(column)->m_modelColumn = f ? ds->fieldIndex(f) : -1;
    return column->m_modelColumn;
}

kvdata::Field* RecordView::fieldOf(const GridColumn* column) const {
    const int c = modelColumnOf(column);
    return c >= 0 && m_model ? m_model->fieldAt(c) : nullptr;
}

QModelIndex RecordView::indexFor(int viewRow, const GridColumn* column) const {
    const int r = modelRow(viewRow);
    const int c = modelColumnOf(column);
    if (!m_model || r < 0 || c < 0) return {};
    return m_model->index(r, c);
}

QString RecordView::cellText(int viewRow, const GridColumn* column) const {
    const QModelIndex index = indexFor(viewRow, column);
    if (!index.isValid()) return {};
    // Cells with a check state read as True or False instead of their display text; a partly
    // checked one counts as False.
    const QVariant check = index.data(Qt::CheckStateRole);
    if (check.isValid())
        return check.toInt() == Qt::Checked ? QStringLiteral("True") : QStringLiteral("False");
    return index.data(Qt::DisplayRole).toString();
}

// Reads the field's value in the context of the given record through withRecord(), where
// cellText() gives the text as shown. An unknown row, field or dataset gives an invalid QVariant.
QVariant RecordView::cellValue(int viewRow, const GridColumn* column) const {
    kvdata::DataSet* ds = dataSet();
    kvdata::Field* f = fieldOf(column);
    const int r = modelRow(viewRow);
    if (!ds || !f || r < 0) return {};
    return ds->withRecord(r, [f] { return f->value(); });
}

// --- modes ---------------------------------------------------------------------

void RecordView::setGridMode(bool gridMode) {
    if (m_gridMode == gridMode) return;
    m_gridMode = gridMode;
    // A full reset is needed because leaving grid mode has to fetch the remaining records, and the
    // local order depends on the mode's data.
    modelReset();
}

void RecordView::setEditing(bool on) {
    // The open editor posts its value while editing is still on.
    if (!on) closeEditor(true);
    m_editing = on;
    // Typing either edits or searches, so incremental search is on just when editing is off, and a
    // search in progress ends.
    incSearch = !on;
    cancelSearch();
}

void RecordView::setItemDelegate(QAbstractItemDelegate* delegate) {
    m_delegate = delegate;
    viewport()->update();
}

QAbstractItemDelegate* RecordView::itemDelegate() const {
    // The view's own delegate steps in while none has been set.
    return m_delegate ? m_delegate.data() : m_defaultDelegate;
}

void RecordView::setShowFooter(bool show) {
    m_showFooter = show;
    m_summariesDirty = true;
    updateGeometries();
    viewport()->update();
}

// --- focus and cursor ---------------------------------------------------------

bool RecordView::setFocusedRow(int viewRow) {
    return moveFocus(viewRow, SelectMode::Keep);
}

// Moves the focus together with the dataset's cursor, then applies the selection mode to the row
// reached. A row out of range is pulled to the nearest end: asking for row 12 of 10 gives row 9.
// Returns false when there are no rows, when the editor will not close, or when the dataset
// throws.
bool RecordView::moveFocus(int row, SelectMode mode) {
    if (rowCount() == 0) return false;
    row = qBound(0, row, rowCount() - 1);
    if (row != m_focusedRow) {
        closeEditor(true);
        if (m_editor) return false; // the edit was refused; stay on the row
        kvdata::DataSet* ds = dataSet();
        const int target = modelRow(row);
        if (ds && ds->isActive() && ds->currentRow() != target) {
            // Makes datasetMoved() ignore the cursor signal this call causes; both the normal and
            // the failing path must clear it, or the view would stop following the dataset.
            m_syncing = true;
            try {
                // Record numbers start at 1 and model rows at 0, so model row 4 is record 5.
                ds->setRecNo(target + 1);
            } catch (const std::exception& e) {
                m_syncing = false;
                reportError(e);
                // The dataset stays where it could go: the view follows it.
                m_focusedRow = viewRow(ds->currentRow());
                viewport()->update();
                return false;
            }
            m_syncing = false;
            // A handler may have moved the cursor elsewhere (or refused by staying).
            row = viewRow(ds->currentRow());
        }
        // The row is compared again because the dataset may have ended on the old one; listeners
        // then hear nothing.
        const bool moved = row != m_focusedRow;
        m_focusedRow = row;
        if (moved) focusedChangedNotify();
    }
    applySelection(row, mode);
    makeRowVisible(row);
    viewport()->update();
    return true;
}

void RecordView::setFocusedColumn(GridColumn* column) {
    const int i = columnIndex(column);
    // The index test comes first: a null or foreign column gives -1 and is never asked for its
    // visibility.
    if (i < 0 || !column->isVisible()) return;
    closeEditor(true);
    m_focusedColumn = i;
    cancelSearch();
    revealFocusedColumn();
}

void RecordView::revealFocusedColumn() {
    // Before the view is shown its width is a placeholder: scrolling by it would leave a view
    // opened on its first column scrolled sideways. It scrolls once it has its real width.
    m_revealColumnWhenShown = !isVisible();
    scrollToFocusedColumn();
}

void RecordView::scrollToFocusedColumn() {
    viewport()->update();
    GridColumn* column = focusedColumn();
    // A hidden view has no real width to scroll by, so only the repaint is requested.
    if (!isVisible() || !column || !column->isVisible()) return;
    if (m_layout != Layout::Table) return showLaidOutColumn(column);
    scrollSidewaysTo(columnX(column), column->width(), dataArea().width());
}

void RecordView::scrollSidewaysTo(int x, int width, int room) {
    // Just enough to bring the span into sight, as a spreadsheet does; a span wider than the
    // room shows its left edge.
    QScrollBar* h = horizontalScrollBar();
    // With the bar at 0 and a room of 300, a span at 250 of width 100 ends at 350, so the bar
    // moves to 50. If that span were 400 wide, the smaller of 250 and 350 puts its left edge at
    // 250.
    if (x < h->value())
        h->setValue(x);
    else if (x + width > h->value() + room)
        h->setValue(qMin(x, x + width - room));
}

int RecordView::topRow() const {
    // Cards scroll by lines of cards.
    if (m_layout == Layout::Cards) return firstCardRow();
    return verticalScrollBar()->value();
}

int RecordView::visibleRowCount() const {
    if (m_layout == Layout::Cards) return visibleCardLines() * cardsPerLine();
    // Only whole rows count: a height of 205 with rows of 20 gives 10. The floor of 1 keeps the
    // scrolling sums in makeRowVisible() sensible in a very low view.
    return qMax(1, dataArea().height() / m_rowHeight);
}

void RecordView::makeRowVisible(int row) {
    QScrollBar* v = verticalScrollBar();
    if (m_layout == Layout::Cards) return showCardRow(row);
    // The scroll bar counts lines, not rows, so the row is translated first; a row without a line
    // leaves the view where it is.
    const int line = lineOfRow(row);
    if (line < 0) return;
    if (line < v->value())
        v->setValue(line);
    else if (line >= v->value() + visibleRowCount())
        v->setValue(line - visibleRowCount() + 1);
}

// --- selection -----------------------------------------------------------------

bool RecordView::isRowSelected(int row) const {
    kvdata::DataSet* ds = dataSet();
    const int r = modelRow(row);
    // An empty selection answers at once, without asking the dataset for a record id; this runs
    // for many rows while painting.
    if (!ds || r < 0 || m_selection.count() == 0) return false;
    return m_selection.contains(ds->recordIdAt(r));
}

// Gives view rows in the order they were selected, not from top to bottom. Bookmarks that lead to
// no row are skipped, so the list can be shorter than the selection.
QList<int> RecordView::selectedRows() const {
    QList<int> rows;
    kvdata::DataSet* ds = dataSet();
    if (!ds) return rows;
    for (int i = 0; i < m_selection.count(); ++i) {
        const int r = viewRow(ds->rowOfBookmark(m_selection.at(i)));
        if (r >= 0) rows.append(r);
    }
    return rows;
}

QList<int> RecordView::selectedRowsInRowOrder() const {
    QList<int> rows = selectedRows();
    std::sort(rows.begin(), rows.end());
    return rows;
}

void RecordView::selectRow(int row) {
    kvdata::DataSet* ds = dataSet();
    if (!ds || modelRow(row) < 0) return;
    // With single selection the old record goes first. The add below then succeeds even for the
    // record that was already selected, and the signal is sent again.
    if (!multiSelect) m_selection.clear();
    if (m_selection.add(ds->bookmarkAt(modelRow(row)))) {
        viewport()->update();
        emit selectionChanged();
    }
}

void RecordView::unselectRow(int row) {
    kvdata::DataSet* ds = dataSet();
    if (!ds || modelRow(row) < 0) return;
    // Nothing is repainted or signalled when the record was not selected.
    if (m_selection.remove(ds->recordIdAt(modelRow(row)))) {
        viewport()->update();
        emit selectionChanged();
    }
}

void RecordView::clearSelection() {
    if (m_selection.count() == 0) return;
    m_selection.clear();
    viewport()->update();
    emit selectionChanged();
}

void RecordView::selectAll() {
    kvdata::DataSet* ds = dataSet();
    if (!ds || !ds->isActive()) return;
    try {
        // Records not fetched yet have no row to select, so they are loaded first. If that fails,
        // the rows that are there are still selected.
        ds->fetchAll();
    } catch (const std::exception& e) {
        reportError(e);
    }
    if (!multiSelect) return;
    // Rows are added in view order, but records selected earlier keep their place in front: with
    // row 3 selected out of five, the result is 3, 0, 1, 2, 4.
    for (int r = 0; r < rowCount(); ++r)
        m_selection.add(ds->bookmarkAt(modelRow(r)));
    viewport()->update();
    emit selectionChanged();
}

// Changes the selection for a row reached by moving or clicking. Replace and Toggle make the row
// the new anchor; Extend leaves the anchor, so repeated extending always starts from the same row.
void RecordView::applySelection(int row, SelectMode mode) {
    kvdata::DataSet* ds = dataSet();
    if (!ds || modelRow(row) < 0) return;
    switch (mode) {
    case SelectMode::Keep:
        return;
    case SelectMode::Replace:
        m_selection.clear();
        m_selection.add(ds->bookmarkAt(modelRow(row)));
        m_anchor = row;
        break;
    case SelectMode::Toggle:
        if (!multiSelect) return applySelection(row, SelectMode::Replace);
        // remove() returning false means the record was not selected, so it is added instead.
        if (!m_selection.remove(ds->recordIdAt(modelRow(row))))
            m_selection.add(ds->bookmarkAt(modelRow(row)));
        m_anchor = row;
        break;
    case SelectMode::Extend: {
        // Without a usable anchor, for example after rows were removed, extending becomes a plain
        // selection, which also sets a new anchor.
        if (!multiSelect || m_anchor < 0 || m_anchor >= rowCount())
            return applySelection(row, SelectMode::Replace);
        // The range from the anchor toward the row, in that order.
        m_selection.clear();
        // The step lets the range run upwards too: anchor 5 and row 2 select 5, 4, 3, 2. Both ends
        // are included, and the loop ends since it walks straight toward the row.
        const int step = row >= m_anchor ? 1 : -1;
        for (int r = m_anchor;; r += step) {
            m_selection.add(ds->bookmarkAt(modelRow(r)));
            if (r == row) break;
        }
        break;
    }
    }
    viewport()->update();
    emit selectionChanged();
}

void RecordView::gotoSelectedRecord(int index) {
    kvdata::DataSet* ds = dataSet();
    if (!ds || index < 0 || index >= m_selection.count()) return;
    // In grid mode not every record need be loaded, so the dataset looks for the bookmark itself.
    // Otherwise the row is found in the view and focused, which leaves the selection as it is.
    if (m_gridMode) {
        try {
            ds->gotoBookmark(m_selection.at(index)); // the view follows the cursor
        } catch (const std::exception& e) {
            reportError(e);
        }
        return;
    }
    const int row = viewRow(ds->rowOfBookmark(m_selection.at(index)));
    if (row >= 0) setFocusedRow(row);
}

} // namespace kvgrid
