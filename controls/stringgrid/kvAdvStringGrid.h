#pragma once
// The string grid: a table of texts addressed as Cells(column, row) with fixed leading rows and
// columns drawn as headers, in-place editing, range and whole-column selection, clipboard paste
// into the selection and a tab-separated text form of the whole grid.
#include <QRect>
#include <QTableWidget>

class QMenu;

namespace kv {

class TkvAdvStringGrid : public QTableWidget {
    Q_OBJECT

public:
    explicit TkvAdvStringGrid(QWidget* AParent = nullptr);

    int ColCount() const { return columnCount(); }
    void SetColCount(int ACount);
    int RowCount() const { return rowCount(); }
    void SetRowCount(int ACount);
    void AddRow();
    // Leading columns and rows drawn as headers: never edited or selected. A click on a fixed
    // row's cell selects that column (Ctrl adds it, Shift extends to it).
    int FixedCols() const { return m_fixedCols; }
    void SetFixedCols(int ACount);
    int FixedRows() const { return m_fixedRows; }
    void SetFixedRows(int ACount);

    // Out of range: an empty text and 0; writes out of range are ignored.
    QString Cells(int ACol, int ARow) const;
    void SetCells(int ACol, int ARow, const QString& AText);
    int Ints(int ACol, int ARow) const { return Cells(ACol, ARow).trimmed().toInt(); }
    void SetInts(int ACol, int ARow, int AValue) { SetCells(ACol, ARow, QString::number(AValue)); }

    // A width of 0 hides the column; a positive width shows it again.
    int ColWidths(int ACol) const;
    void SetColWidths(int ACol, int AWidth);
    void HideColumn(int ACol) { SetColWidths(ACol, 0); }
    bool IsHiddenColumn(int ACol) const { return isColumnHidden(ACol); }

    bool Editing() const { return m_editing; }
    void SetEditing(bool AEditing);
    // Longest text the in-place editor takes; 0 for no limit.
    int MaxEditLength = 0;

    // The bounding range of the selection as (left column, top row, right, bottom); the current
    // cell when nothing is selected.
    QRect Selection() const;
    void SetSelection(const QRect& ARange);
    // Columns whose every non-fixed cell is selected, in order.
    QList<int> SelectedColumns() const;

    // Fits each row's height to its (wrapped) text.
    void AutoSizeRows();

    // Shown on a right click; not owned.
    QMenu* PopupMenu = nullptr;

    // Tab-separated rows from the clipboard into the grid from the selection's top-left cell.
    // A block that does not fit is refused as a whole with one message; the grid stays as it was.
    bool PasteFromClipboard();

    // Font charsets per row and column: kept for callers, no effect on Unicode text.
    int RowCharsets(int) const { return 1; }
    void SetRowCharsets(int, int) {}
    int ColCharsets(int) const { return 1; }
    void SetColCharsets(int, int) {}

    // The whole grid as tab-separated lines; tab, line breaks and backslash inside a cell are
    // written as \t, \n, \r and \\. Loading resizes the grid to the text.
    QString SaveToText() const;
    void LoadFromText(const QString& AText);
    bool SaveToFile(const QString& APath) const;
    bool LoadFromFile(const QString& APath);

signals:
    // After the user changed cells: an edit or a paste; ARange as in Selection().
    void CellsChanged(const QRect& ARange);

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;
    void mousePressEvent(QMouseEvent* AEvent) override;
    void contextMenuEvent(QContextMenuEvent* AEvent) override;

private:
    friend class TkvStringGridDelegate;
    bool IsFixed(int ACol, int ARow) const { return ACol < m_fixedCols || ARow < m_fixedRows; }
    QTableWidgetItem* CellItem(int ACol, int ARow);
    void ApplyFixedLook();
    void SelectColumns(int AFrom, int ATo, bool AAdd);

    int m_fixedCols = 1;
    int m_fixedRows = 1;
    bool m_editing = true;
    int m_anchorColumn = -1;
};

} // namespace kv
