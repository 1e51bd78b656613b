// The table layout's row parts: the preview under each record's cells, cells merged over
// neighbouring records with equal texts, the new-item row under the header, and the navigator
// bar beside the horizontal scroll bar.
#include "platform/grid/GridNavigator.h"
#include "platform/grid/RecordView.h"
#include "platform/grid/RecordViewGeometry.h"

#include "platform/data/DataSet.h"

#include <QCoreApplication>
#include <QPainter>
#include <QScrollBar>
#include <QTextLayout>

namespace kvgrid {

namespace {

// Changes to the preview or the new-item row store the setting, then recompute the view's geometry
// before repainting. Two tests are shared: showsPreview decides whether mergedCells may join
// anything, and newItemRowHeight switches the new-item row off by returning zero. A click on that
// row closes the open edit, appends to the data set and only then moves the column focus. The
// navigator is built on first need and then kept.
constexpr int kPreviewIndent = 20;
} // namespace

// --- preview ---------------------------------------------------------------------

void RecordView::setPreviewColumn(GridColumn* column) {
    // Null is allowed and switches the preview off through showsPreview; a column not in m_columns
    // is ignored and the old one stays.
    if (column && !m_columns.contains(column)) return;
    m_previewColumn = column;
    updateGeometries();
    viewport()->update();
}

void RecordView::setPreviewVisible(bool visible) {
    if (m_previewVisible == visible) return;
    m_previewVisible = visible;
    updateGeometries();
    viewport()->update();
}

bool RecordView::showsPreview() const {
    return m_previewVisible && m_previewColumn && m_layout != Layout::Cards;
}

void RecordView::setPreviewLineCount(int lines) {
    // A request for 0 gives 1 line and one for 50 gives 20.
    m_previewLines = qBound(1, lines, 20);
    updateGeometries();
    viewport()->update();
}

void RecordView::paintPreview(QPainter& p, const QRect& r, int row, bool selected) {
    p.fillRect(r, selected ? colors::selection : previewStyle.color.value_or(palette().base().color()));
    QFont font = this->font();
    if (previewStyle.bold) font.setBold(*previewStyle.bold);
    p.setFont(font);
    p.setPen(selected ? QColor(Qt::white) : previewStyle.textColor.value_or(colors::preview));
    // Word-wrapped into the preview's lines; the last line shown ends in an ellipsis when more follows.
    const QRect text = r.adjusted(kPreviewIndent, 2, -5, -2);
    const QString value = cellText(row, m_previewColumn);
    QTextLayout layout(value, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetrics fm(font);
    layout.beginLayout();
    int y = text.top();
    for (int n = 0; n < m_previewLines; ++n) {
        QTextLine line = layout.createLine();
        if (!line.isValid()) break;
        // The width is what breaks the text, so it must be set before the line's start and length
        // are read.
        line.setLineWidth(text.width());
        const QString part = value.mid(line.textStart(), line.textLength());
        // More text remains when this line ends before the value does: with two lines allowed and
        // 90 characters, a second line of 40 starting at 40 ends at 80 and is shortened.
        const bool lastShown = n == m_previewLines - 1 && line.textStart() + line.textLength() < value.size();
        // The shortened line is cut from all the remaining text, since its own part already fits
        // the width and would get no ellipsis. Line breaks in the rest become spaces.
        const QString shown =
            lastShown ? fm.elidedText(value.mid(line.textStart()).simplified(), Qt::ElideRight, text.width())
                      : part;
        p.drawText(QRect(text.left(), y, text.width(), fm.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter,
                   shown.trimmed());
        y += fm.lineSpacing();
    }
    layout.endLayout();
    if (showGridLines) p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colors::gridLine);
}

// --- merged cells -----------------------------------------------------------------

QList<RecordView::MergedCell> RecordView::mergedCells(int firstLine, int lastLine,
                                                      const QList<GridColumn*>& columns) const {
    // Runs are found only between firstLine and lastLine, so one that continues outside is
    // reported cut at that edge.
    QList<MergedCell> runs;
    // A preview between the records keeps each record's cells apart.
    if (m_layout != Layout::Table || showsPreview()) return runs;
    for (GridColumn* c : columns) {
        if (!c->cellMerging()) continue;
        int start = -1, startRow = -1;
        QString text;
        auto close = [&](int end) {
            if (start >= 0 && end > start) runs.append({c, start, end, startRow});
            start = -1;
        };
        for (int line = firstLine; line <= lastLine; ++line) {
            const ViewLine l = lineAt(line);
            // A line that is not a record ends the run, so equal texts on either side of it stay
            // separate.
            if (l.kind != ViewLine::Record || l.index < 0) {
                close(line - 1);
                continue;
            }
            const QString t = cellText(l.index, c);
            // Without the start test, a first empty cell would match the initial empty text and
            // never open a run.
            if (start >= 0 && t == text) continue;
            close(line - 1);
            start = line;
            startRow = l.index;
            text = t;
        }
        // The last run is still open when the loop ends.
        close(lastLine);
    }
    return runs;
}

// --- new-item row -----------------------------------------------------------------

void RecordView::setShowNewItemRow(bool show) {
    if (m_showNewItemRow == show) return;
    m_showNewItemRow = show;
    updateGeometries();
    viewport()->update();
}

// A banded view's new-item row has the record's shape, so that a click lands on a column.
int RecordView::newItemRowHeight() const {
    if (!m_showNewItemRow || m_layout == Layout::Cards) return 0;
    // Two record lines of 20 pixels make a banded row 40 high; without band data it is one line.
    return m_layout == Layout::Banded && m_banded ? m_banded->recordLines * m_lineHeight : m_lineHeight;
}

void RecordView::paintNewItemRow(QPainter& p) {
    if (newItemRowHeight() == 0) return;
    const int top = headerTop() + headerAreaHeight();
    const QRect row(0, top, viewport()->width(), newItemRowHeight());
    p.fillRect(row, palette().base());
    if (showIndicator) paintIndicator(p, QRect(0, top, m_indicatorWidth, row.height()), -1);
    const QRect area = dataArea();
    const int width = m_layout == Layout::Banded && m_banded
                          ? m_banded->areaWidth[0] + m_banded->areaWidth[1] + m_banded->areaWidth[2]
                          : contentWidth();
    // The prompt is centred in the narrower of columns and data area, so it stays in sight when
    // the columns run wider than the view.
    const QRect text(area.left(), top, qMin(area.width(), width), row.height());
    p.setPen(palette().placeholderText().color());
    p.drawText(text, Qt::AlignCenter,
               QCoreApplication::translate("kvgrid::RecordView", "Click here to add a new row"));
    // QRect::bottom is the last pixel row inside, so starting one above it keeps the two-pixel
    // line within the row.
    p.fillRect(QRect(0, row.bottom() - 1, viewport()->width(), 2), colors::silver);
}

bool RecordView::newItemRowClicked(const HitInfo& hit) {
    kvdata::DataSet* ds = dataSet();
    if (!ds || !ds->canModify() || (m_model && m_model->isReadOnly())) return false;
    closeEditor(true);
    if (m_editor) return false; // the open edit was refused
    try {
        ds->append(); // the view focuses the new record as it arrives
    } catch (const std::exception& e) {
        reportError(e);
        return false;
    }
    // Scrolling, column focus and the editor come after the append because they apply to the new
    // record.
    if (m_focusedRow >= 0) makeRowVisible(m_focusedRow);
    if (hit.column && hit.column->allowFocusing) setFocusedColumn(hit.column);
    if (m_editing) openEditor();
    viewport()->update();
    return true;
}

// --- navigator --------------------------------------------------------------------

GridNavigator* RecordView::navigator() {
    if (!m_navigator) {
        m_navigator = new GridNavigator(this);
        // The navigator may be asked for while it is switched off; it is then created hidden.
        m_navigator->setVisible(m_showNavigator);
        addScrollBarWidget(m_navigator, Qt::AlignLeft);
    }
    return m_navigator;
}

void RecordView::setShowNavigator(bool show) {
    // Stored first because navigator() reads it when creating the bar.
    m_showNavigator = show;
    if (!show && !m_navigator) return;
    navigator()->setVisible(show);
    // The navigator sits beside the horizontal scroll bar, so that bar stays while it is shown.
    setHorizontalScrollBarPolicy(show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAsNeeded);
}

} // namespace kvgrid
