/*
 * Extends a table widget into a string grid addressed by column first, then row, with fixed cells
 * that act as headers. Items are created on demand through CellItem, and ApplyFixedLook must run
 * after each change of size or of the fixed counts, since the fixed look is stored in the items.
 * Clipboard and file text share one splitter into rows and cells, but only the file format escapes
 * tabs and line breaks. Finished edits and pastes are reported through CellsChanged, with a
 * rectangle whose x is the column and y the row.
 */
#include "controls/stringgrid/kvAdvStringGrid.h"

#include "controls/editors/kvEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QStyledItemDelegate>

namespace kv {

// The in-place editor: a line edit with the grid's length limit; a finished edit is reported
// as a change of that one cell.
class TkvStringGridDelegate : public QStyledItemDelegate {
public:
    explicit TkvStringGridDelegate(TkvAdvStringGrid* AGrid) : QStyledItemDelegate(AGrid), m_grid(AGrid) {}
    QWidget* createEditor(QWidget* AParent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(AParent);
        edit->setFrame(false);
        // Zero or less sets no limit of the grid's own. The limit applies to typing in this
        // editor; text set by SetCells or a paste does not pass through here.
        if (m_grid->MaxEditLength > 0) edit->setMaxLength(m_grid->MaxEditLength);
        return edit;
    }
    void setModelData(QWidget* AEditor, QAbstractItemModel* AModel,
                      const QModelIndex& AIndex) const override {
        // Read before the base class writes, so that closing the editor with the same text reports
        // no change.
        const QString before = AIndex.data(Qt::EditRole).toString();
        QStyledItemDelegate::setModelData(AEditor, AModel, AIndex);
        if (AIndex.data(Qt::EditRole).toString() != before)
            emit m_grid->CellsChanged(QRect(AIndex.column(), AIndex.row(), 1, 1));
    }

private:
    TkvAdvStringGrid* m_grid;
};

namespace {

// The backslash must be replaced first; otherwise the backslashes added for tabs and line breaks
// would be doubled too, and Unescape would not give the text back.
QString Escape(QString AText) {
    return AText.replace(u'\\', QStringLiteral("\\\\"))
        .replace(u'\t', QStringLiteral("\\t"))
        .replace(u'\n', QStringLiteral("\\n"))
        .replace(u'\r', QStringLiteral("\\r"));
}

// Scans once from left to right instead of chaining replacements, so that an escaped backslash
// followed by the letter t stays those two characters and does not become a tab. A lone backslash
// at the end is kept, and an unknown escape yields the character after the backslash.
QString Unescape(const QString& AText) {
    QString out;
    out.reserve(AText.size());
    for (qsizetype i = 0; i < AText.size(); ++i) {
        const QChar ch = AText[i];
        if (ch != u'\\' || i + 1 == AText.size()) {
            out += ch;
            continue;
        }
        const QChar next = AText[++i];
        out += next == u't' ? QChar(u'\t') : next == u'n' ? QChar(u'\n') : next == u'r' ? QChar(u'\r') : next;
    }
    return out;
}

// Clipboard text as rows of cells; the line break ending the last row is not a row of its own.
QList<QStringList> SplitBlock(QString AText) {
    AText.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Only one break is dropped: "a\n\n" still gives two rows, the second with a single empty
    // cell. Rows may differ in length, so callers work out the width themselves.
    if (AText.endsWith(u'\n')) AText.chop(1);
    QList<QStringList> rows;
    if (AText.isEmpty()) return rows;
    for (const QString& line : AText.split(u'\n'))
        rows << line.split(u'\t');
    return rows;
}

} // namespace

TkvAdvStringGrid::TkvAdvStringGrid(QWidget* AParent) : QTableWidget(5, 5, AParent) {
    horizontalHeader()->hide();
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setTabKeyNavigation(true);
    setWordWrap(true);
    // The view does not take ownership of a delegate; the grid frees it as its QObject parent.
    setItemDelegate(new TkvStringGridDelegate(this));
    SetEditing(true);
    ApplyFixedLook();
}

void TkvAdvStringGrid::SetColCount(int ACount) {
    setColumnCount(qMax(0, ACount));
    ApplyFixedLook();
}

void TkvAdvStringGrid::SetRowCount(int ACount) {
    setRowCount(qMax(0, ACount));
    // New rows come without items, so their fixed cells have to be created and styled here.
    ApplyFixedLook();
}

void TkvAdvStringGrid::AddRow() {
    SetRowCount(rowCount() + 1);
}

void TkvAdvStringGrid::SetFixedCols(int ACount) {
    m_fixedCols = qMax(0, ACount);
    ApplyFixedLook();
}

void TkvAdvStringGrid::SetFixedRows(int ACount) {
    m_fixedRows = qMax(0, ACount);
    ApplyFixedLook();
}

QString TkvAdvStringGrid::Cells(int ACol, int ARow) const {
    const QTableWidgetItem* cell = item(ARow, ACol);
    return cell ? cell->text() : QString();
}

// Positions outside the grid are ignored. No CellsChanged is emitted from here, which lets a paste
// report its whole block once.
void TkvAdvStringGrid::SetCells(int ACol, int ARow, const QString& AText) {
    if (QTableWidgetItem* cell = CellItem(ACol, ARow)) cell->setText(AText);
}

// Returns nullptr only outside the grid; a cell without an item gets one, which the table then
// owns.
QTableWidgetItem* TkvAdvStringGrid::CellItem(int ACol, int ARow) {
    if (ACol < 0 || ARow < 0 || ACol >= columnCount() || ARow >= rowCount()) return nullptr;
    QTableWidgetItem* cell = item(ARow, ACol);
    if (!cell) {
        cell = new QTableWidgetItem;
        setItem(ARow, ACol, cell);
    }
    return cell;
}

// Fixed cells look like headers and take neither the focus nor edits; cells that stopped being
// fixed become ordinary again.
void TkvAdvStringGrid::ApplyFixedLook() {
    const QBrush header = palette().button();
    for (int r = 0; r < rowCount(); ++r)
        for (int c = 0; c < columnCount(); ++c) {
            const bool fixed = IsFixed(c, r);
            // A fixed cell needs an item even when empty, to carry its flags and background. An
            // ordinary cell without an item already has the default look and is skipped, which
            // keeps large empty grids free of items.
            QTableWidgetItem* cell = fixed ? CellItem(c, r) : item(r, c);
            if (!cell) continue;
            cell->setFlags(fixed ? Qt::ItemIsEnabled
                                 : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable);
            cell->setBackground(fixed ? header : QBrush());
        }
}

int TkvAdvStringGrid::ColWidths(int ACol) const {
    return isColumnHidden(ACol) ? 0 : columnWidth(ACol);
}

void TkvAdvStringGrid::SetColWidths(int ACol, int AWidth) {
    if (ACol < 0 || ACol >= columnCount()) return;
    // A width of zero or less hides the column, and ColWidths then reports 0; a positive width
    // shows it again.
    setColumnHidden(ACol, AWidth <= 0);
    if (AWidth > 0) setColumnWidth(ACol, AWidth);
}

void TkvAdvStringGrid::SetEditing(bool AEditing) {
    m_editing = AEditing;
    setEditTriggers(AEditing ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed
                             : QAbstractItemView::NoEditTriggers);
}

// The result is the bounding rectangle of all selected ranges, so it can include unselected cells:
// column 1, row 1 together with column 3, row 4 gives columns 1 to 3 and rows 1 to 4. Without a
// selection it is the current cell, and null if there is none.
QRect TkvAdvStringGrid::Selection() const {
    QRect range;
    for (const QTableWidgetSelectionRange& r : selectedRanges())
        range |= QRect(QPoint(r.leftColumn(), r.topRow()), QPoint(r.rightColumn(), r.bottomRow()));
    if (range.isNull() && currentIndex().isValid()) range = QRect(currentColumn(), currentRow(), 1, 1);
    return range;
}

void TkvAdvStringGrid::SetSelection(const QRect& ARange) {
    clearSelection();
    // NoUpdate moves the current cell without touching the selection, which the next call sets.
    // QRect's right and bottom are inclusive, as the range expects: QRect(2, 1, 3, 2) covers
    // columns 2 to 4 and rows 1 to 2.
    setCurrentCell(ARange.top(), ARange.left(), QItemSelectionModel::NoUpdate);
    setRangeSelected(QTableWidgetSelectionRange(ARange.top(), ARange.left(), ARange.bottom(), ARange.right()),
                     true);
}

QList<int> TkvAdvStringGrid::SelectedColumns() const {
    QList<int> columns;
    // Without rows below the fixed ones the inner loop would check nothing, and every column would
    // count as selected.
    if (rowCount() <= m_fixedRows) return columns;
    for (int c = m_fixedCols; c < columnCount(); ++c) {
        bool all = true;
        for (int r = m_fixedRows; r < rowCount() && all; ++r)
            all = selectionModel()->isSelected(model()->index(r, c));
        if (all) columns << c;
    }
    return columns;
}

void TkvAdvStringGrid::SelectColumns(int AFrom, int ATo, bool AAdd) {
    if (rowCount() <= m_fixedRows) return;
    QItemSelection columns(model()->index(m_fixedRows, qMin(AFrom, ATo)),
                           model()->index(rowCount() - 1, qMax(AFrom, ATo)));
    // The current cell goes to ATo, the end clicked last, while the range itself accepts its two
    // ends in either order.
    selectionModel()->setCurrentIndex(model()->index(m_fixedRows, ATo), QItemSelectionModel::NoUpdate);
    selectionModel()->select(columns,
                             AAdd ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect);
}

void TkvAdvStringGrid::AutoSizeRows() {
    resizeRowsToContents();
}

bool TkvAdvStringGrid::PasteFromClipboard() {
    const QList<QStringList> block = SplitBlock(QApplication::clipboard()->text());
    if (block.isEmpty()) return false;
    int width = 0;
    for (const QStringList& row : block)
        width = qMax(width, int(row.size()));
    const QRect selection = Selection();
    // The block starts at the top left of the selection but never inside the fixed cells.
    const int left = qMax(selection.isNull() ? m_fixedCols : selection.left(), m_fixedCols);
    const int top = qMax(selection.isNull() ? m_fixedRows : selection.top(), m_fixedRows);
    const int roomCols = columnCount() - left;
    const int roomRows = rowCount() - top;
    // Checked before the first write, so a paste happens completely or not at all. In a grid of 5
    // columns with the selection at column 3 there is room for 2, and a block 3 wide is refused.
    if (width > roomCols || int(block.size()) > roomRows) {
        TkvCustomEdit::ErrorHandler()(
            this, tr("The clipboard holds %1 rows of %2 columns, but from the selected cell the grid has "
                     "room for %3 rows of %4 columns. Nothing was pasted.")
                      .arg(block.size())
                      .arg(width)
                      .arg(qMax(0, roomRows))
                      .arg(qMax(0, roomCols)));
        return false;
    }
    for (int r = 0; r < block.size(); ++r)
        for (int c = 0; c < block[r].size(); ++c)
            SetCells(left + c, top + r, block[r][c]);
    // The rectangle spans the longest row; cells beyond the end of a shorter row keep their text.
    // The selection is set before the signal, so handlers already see the pasted range.
    const QRect pasted(left, top, width, int(block.size()));
    SetSelection(pasted);
    emit CellsChanged(pasted);
    return true;
}

QString TkvAdvStringGrid::SaveToText() const {
    QStringList lines;
    for (int r = 0; r < rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < columnCount(); ++c)
            cells << Escape(Cells(c, r));
        lines << cells.join(u'\t');
    }
    // The closing line break is the one SplitBlock drops again on loading.
    return lines.join(u'\n') + u'\n';
}

void TkvAdvStringGrid::LoadFromText(const QString& AText) {
    const QList<QStringList> rows = SplitBlock(AText);
    int width = 0;
    for (const QStringList& row : rows)
        width = qMax(width, int(row.size()));
    // Old items must go first: a row shorter than the widest one leaves cells unwritten, and they
    // would keep their former text.
    clearContents();
    setRowCount(int(rows.size()));
    setColumnCount(width);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c)
            SetCells(c, r, Unescape(rows[r][c]));
    // The sizes were set directly on the table, so the fixed look is applied once here, after all
    // cells are filled. The fixed counts themselves are unchanged by loading.
    ApplyFixedLook();
}

bool TkvAdvStringGrid::SaveToFile(const QString& APath) const {
    QFile file(APath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
    return file.write(SaveToText().toUtf8()) >= 0;
}

bool TkvAdvStringGrid::LoadFromFile(const QString& APath) {
    QFile file(APath);
    // A file that can't be opened leaves the grid as it was.
    if (!file.open(QIODevice::ReadOnly)) return false;
    LoadFromText(QString::fromUtf8(file.readAll()));
    return true;
}

void TkvAdvStringGrid::keyPressEvent(QKeyEvent* AEvent) {
    if (AEvent->matches(QKeySequence::Paste)) {
        PasteFromClipboard();
        // The key is consumed even when nothing was pasted, so the table does not handle it a
        // second time.
        AEvent->accept();
        return;
    }
    QTableWidget::keyPressEvent(AEvent);
}

void TkvAdvStringGrid::mousePressEvent(QMouseEvent* AEvent) {
    const QModelIndex at = indexAt(AEvent->position().toPoint());
    if (AEvent->button() == Qt::LeftButton && at.isValid() && at.row() < m_fixedRows &&
        at.column() >= m_fixedCols) {
        // Shift extends from the last column clicked without Shift, and the anchor stays put: a
        // click on 2, then Shift on 4, selects 2 to 4, and Shift on 1 after that selects 1 to 2.
        // Ctrl keeps the columns already selected.
        const bool extend = AEvent->modifiers() & Qt::ShiftModifier && m_anchorColumn >= 0;
        const bool add = AEvent->modifiers() & Qt::ControlModifier;
        if (!extend) m_anchorColumn = at.column();
        SelectColumns(extend ? m_anchorColumn : at.column(), at.column(), add);
        AEvent->accept();
        return;
    }
    QTableWidget::mousePressEvent(AEvent);
}

void TkvAdvStringGrid::contextMenuEvent(QContextMenuEvent* AEvent) {
    if (!PopupMenu) return QTableWidget::contextMenuEvent(AEvent);
    PopupMenu->popup(AEvent->globalPos());
    AEvent->accept();
}

} // namespace kv
