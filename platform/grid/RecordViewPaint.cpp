// The record view's surface: geometry, the flat header and indicator
// painters, cells through the item delegate with the content-style hook, and
// the footer.
#include "platform/grid/RecordView.h"
#include "platform/grid/RecordViewGeometry.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QVarLengthArray>

namespace kvgrid {

// Starts from the whole viewport and moves its edges inwards past the bands around the records, so
// the other geometry and painting code can take its coordinates from here. The rectangle's bottom
// is inclusive: a viewport 300 high with a 24 pixel footer goes from bottom 299 to 275, and
// paintFooter() starts at 276. The footer takes its height from m_headerHeight.
QRect RecordView::dataArea() const {
    QRect r = viewport()->rect();
    r.setTop(headerTop() + newItemRowHeight() + headerAreaHeight());
    // Cards show their groups as strips between the cards, not as indents.
    r.setLeft((showIndicator ? m_indicatorWidth : 0) + (m_layout != Layout::Cards ? indentWidth() : 0));
    if (m_showFooter) r.setBottom(r.bottom() - m_headerHeight);
    return r;
}

// Adds up the visible columns before the given one, in content coordinates: callers add the data
// area's left edge and subtract the scroll offset. Hidden columns take no space, so with widths
// 50, 80 (hidden) and 60 the third column starts at 50. A column that is not in the list yields
// the full content width.
int RecordView::columnX(const GridColumn* column) const {
    int x = 0;
    for (GridColumn* c : m_columns) {
        if (c == column) return x;
        if (c->isVisible()) x += c->width();
    }
    return x;
}

int RecordView::contentWidth() const {
    int w = 0;
    for (GridColumn* c : m_columns)
        if (c->isVisible()) w += c->width();
    return w;
}

int RecordView::headerAreaHeight() const {
    if (m_layout == Layout::Table) return showHeader ? m_headerHeight : 0;
    return m_layout == Layout::Banded ? bandedHeaderHeight() : 0;
}

// Gives the cell in viewport coordinates, empty for a null or hidden column. A cell scrolled out
// of sight still gets a rectangle, so callers must test it against dataArea() themselves, as
// scrollContentsBy() does. The height is the line of cells without the preview below it.
QRect RecordView::cellRect(int row, const GridColumn* column) const {
    if (!column || !column->isVisible()) return {};
    if (m_layout != Layout::Table) return laidOutCellRect(row, column);
    const QRect area = dataArea();
    // A record inside a collapsed group has no cells in sight.
    const int line = lineOfRow(row);
    if (line < 0 || lineAt(line).kind != ViewLine::Record) return {};
    const int y = lineY(line);
    const int x = area.left() + columnX(column) - horizontalScrollBar()->value();
    return QRect(x, y, column->width(), m_lineHeight);
}

// Derives the heights from the font first, then the scroll ranges that depend on them. With a font
// height of 16 a row is 22 and a header 24 pixels. It has to run again whenever the font or the
// viewport size changes.
void RecordView::updateGeometries() {
    const QFontMetrics fm(font());
    m_rowHeight = fm.height() + 6;
    m_headerHeight = fm.height() + 8;
    // Taken before the preview is added below, so it stays the height of the cells alone. With
    // line spacing 16 and two preview lines, m_rowHeight grows from 22 to 58 while this stays 22.
    m_lineHeight = m_rowHeight;
    // Sideways a step is a column of vertical cards, else some pixels.
    horizontalScrollBar()->setSingleStep(m_layout == Layout::Cards && m_verticalCards ? 1 : 20);
    if (m_layout != Layout::Table) return layOutRecords();
    // A preview makes every record taller by its lines.
    if (showsPreview()) m_rowHeight += m_previewLines * fm.lineSpacing() + 4;
    const int rows = lineCount();
    const int visible = visibleRowCount();
    QScrollBar* v = verticalScrollBar();
    // One step past the end while more rows can be fetched, so that scrolling
    // there asks for them.
    const bool more = m_model && m_model->canFetchMore(QModelIndex());
    // With 100 lines and 20 visible the maximum is 80, or 81 while more can be fetched. When
    // everything fits, the difference is negative and is held at 0.
    v->setRange(0, qMax(0, rows - visible + (more ? 1 : 0)));
    v->setPageStep(visible);
    placeDetailWidget();
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, qMax(0, contentWidth() - dataArea().width()));
    h->setPageStep(dataArea().width());
}

// Does nothing until the last known line comes into view. With 100 lines and 20 visible, top row
// 79 gives 99 and returns, while top row 80 gives 100 and fetches. Resizing calls it as well as
// scrolling, because a view made taller can run out of rows without a scroll.
void RecordView::fetchIfNeeded() {
    if (!m_model || !m_model->canFetchMore(QModelIndex())) return;
    if (topRow() + visibleRowCount() < lineCount()) return;
    m_model->fetchMore(QModelIndex()); // errors go to the model's error hook
}

void RecordView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Must come before the two calls below: a scroll bar clamps its value to its range, so
    // revealing a column against the old range could stop short.
    updateGeometries();
    if (m_revealColumnWhenShown) scrollToFocusedColumn();
    fetchIfNeeded();
}

void RecordView::showEvent(QShowEvent* event) {
    QAbstractScrollArea::showEvent(event);
    // The scroll bars come and go on the next pass of the event loop, narrowing the data area:
    // the focused column set before the view showed is brought into sight after that.
    if (m_revealColumnWhenShown)
        QMetaObject::invokeMethod(
            this,
            [this] {
                // The call runs later, so both conditions are tested again: the view may have been
                // hidden or the column already revealed by then. With the view as context object,
                // Qt drops the call if the view is destroyed first.
                if (m_revealColumnWhenShown && isVisible()) revealFocusedColumn();
            },
            Qt::QueuedConnection);
}

void RecordView::scrollContentsBy(int, int) {
    // The open editor is a child widget and has to follow its cell by hand. It is hidden once the
    // cell leaves the data area, and also when cellRect() is empty, since an empty rectangle
    // intersects nothing.
    if (m_editor) {
        const QRect r = cellRect(m_editorRow, m_editorColumn);
        m_editor->setGeometry(r);
        m_editor->setVisible(r.intersects(dataArea()));
    }
    fetchIfNeeded();
    placeDetailWidget();
    // The deltas are ignored and the whole viewport is repainted, as the header, indicator and
    // footer share it with the rows and must not be shifted along with them.
    viewport()->update();
}

void RecordView::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) updateGeometries();
}

// The order matters: the last row may reach past the data area, and the footer painted after it
// covers the overhang. The drag ghost comes last to lie on top of everything. Layouts other than
// the table leave early with their own painting.
void RecordView::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().base());
    if (m_layout != Layout::Table) return paintLaidOut(p);
    paintRows(p);
    if (showHeader) paintHeader(p);
    if (m_showNewItemRow) paintNewItemRow(p);
    if (m_showGroupByBox) paintGroupByBox(p);
    if (m_showFooter) paintFooter(p);
    paintDragGhost(p);
}

void RecordView::paintHeader(QPainter& p) {
    const QRect area = dataArea();
    const int offset = horizontalScrollBar()->value();
    const int top = headerTop();
    if (showIndicator) {
        const QRect r(0, top, m_indicatorWidth, m_headerHeight);
        // A hook that returns true has drawn the cell itself; false falls back to the standard
        // look. Row -1 stands for the header's corner, which gets the frame but no glyph.
        if (!onDrawIndicator || !onDrawIndicator(p, r, -1)) paintIndicator(p, r, -1);
    }
    if (indentWidth() > 0) {
        const QRect strip(showIndicator ? m_indicatorWidth : 0, top, indentWidth(), m_headerHeight);
        p.fillRect(strip, palette().button());
        p.fillRect(QRect(strip.left(), strip.bottom(), strip.width(), 1), colors::silver);
    }
    p.save();
    // Keeps columns scrolled to the left from painting over the indicator and the indent strip.
    p.setClipRect(QRect(area.left(), top, area.width(), m_headerHeight));
    int x = area.left() - offset;
    for (GridColumn* c : m_columns) {
        if (!c->isVisible()) continue;
        const QRect r(x, top, c->width(), m_headerHeight);
        // Advanced before the test for sight, so that skipped columns still push the following
        // ones to their place.
        x += c->width();
        if (r.right() < area.left() || r.left() > area.right()) continue;
        if (onDrawHeader && onDrawHeader(p, r, c)) continue;
        // Flat: light top/left line, silver right/bottom line, silver sort arrow.
        p.fillRect(r, palette().button());
        p.setPen(palette().light().color());
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(colors::silver);
        p.drawLine(r.topRight(), r.bottomRight());
        p.drawLine(r.bottomLeft(), r.bottomRight());
        QRect text = r.adjusted(4, 0, -4, 0);
        if (c->sortOrder() != SortOrder::None) {
            // With the right edge at 100 the arrow spans 88 to 96, and the text, already ending at
            // 96, is cut back to 84. Since y grows downwards, the ascending arrow has its tip at
            // the smaller y and points up.
            const int cx = r.right() - 8, cy = r.center().y();
            QPolygon arrow;
            if (c->sortOrder() == SortOrder::Ascending)
                arrow << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 3);
            else
                arrow << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
            p.setPen(colors::silver.darker(130));
            p.setBrush(colors::silver);
            p.drawPolygon(arrow);
            p.setBrush(Qt::NoBrush);
            text.setRight(text.right() - 12);
        }
        p.setPen(palette().buttonText().color());
        QString caption = c->caption();
        // The column's own caption wins, then the field's display label, then the bare field name
        // when there is no field.
        if (caption.isEmpty()) {
            kvdata::Field* f = fieldOf(c);
            caption = f ? f->displayLabel() : c->fieldName();
        }
        p.drawText(text, int(c->headerAlignment),
                   p.fontMetrics().elidedText(caption, Qt::ElideRight, text.width()));
    }
    p.restore();
}

void RecordView::paintIndicator(QPainter& p, const QRect& r, int row) {
    p.fillRect(r, palette().button());
    p.setPen(colors::silver);
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    // Rows other than the focused one end with the plain frame; the test for a negative row keeps
    // the glyph off header and detail cells whatever m_focusedRow holds.
    if (row < 0 || row != m_focusedRow) return;
    // The row-state glyph: a triangle on the current record, a pencil-like
    // bar while it is edited, a star while it is new.
    kvdata::DataSet* ds = dataSet();
    p.setPen(palette().buttonText().color());
    p.setBrush(palette().buttonText());
    const QPoint c = r.center();
    // Inserting is tested before editing, so a new record gets its star even if the data set
    // counts as editing too. Without a data set the triangle is drawn.
    if (ds && ds->isInserting()) {
        p.drawText(r, Qt::AlignCenter, QStringLiteral("*"));
    } else if (ds && ds->isEditing()) {
        p.drawRect(QRect(c.x() - 1, c.y() - 4, 2, 8));
    } else {
        p.drawPolygon(
            QPolygon({QPoint(c.x() - 2, c.y() - 4), QPoint(c.x() + 2, c.y()), QPoint(c.x() - 2, c.y() + 4)}));
    }
    p.setBrush(Qt::NoBrush);
}

// Fills in what cells have in common, so paintRows() calls it once with no column and an empty
// rectangle; paintCell() then sets the rectangle, font weight and palette on its own copy.
void RecordView::initCellOption(QStyleOptionViewItem& option, int, GridColumn*, const QRect& r) const {
    option.initFrom(viewport());
    option.rect = r;
    option.font = font();
    option.fontMetrics = fontMetrics();
    option.showDecorationSelected = true;
    // initFrom() takes over the viewport's focus state, which would make delegates draw a focus
    // frame in the cells; paintRows() frames the focused record itself.
    option.state &= ~QStyle::State_HasFocus;
    option.features = QStyleOptionViewItem::HasDisplay;
    option.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
}

// Settles the colours in rising priority: alternating row, the column's style as changed by the
// hook, then selection, which overrides both. The background is filled even without a valid index,
// so such a cell is blank rather than unpainted.
void RecordView::paintCell(QPainter& p, const QRect& r, int row, GridColumn* column, bool selected,
                           CellPaint& shared) {
    const QModelIndex index = indexFor(row, column);
    CellStyle style = column->contentStyle;
    if (onContentStyle && index.isValid()) onContentStyle(modelRow(row), column, style);
    QColor background = alternateRows && row % 2 == 0 ? colors::evenRow : palette().base().color();
    QColor text = palette().text().color();
    if (style.color) background = *style.color;
    if (style.textColor) text = *style.textColor;
    if (selected) {
        // Inverted selection; the focused cell stays lighter so it can be told apart.
        const bool focusedCell = row == m_focusedRow && column == focusedColumn() && hasFocus();
        background = focusedCell ? colors::evenRow : colors::selection;
        text = focusedCell ? palette().text().color() : QColor(Qt::white);
    }
    p.fillRect(r, background);
    if (isSearching() && row == m_focusedRow && column == focusedColumn()) {
        // Measures the cell's own leading characters, not the typed ones, so the mark fits the
        // shown text when the two differ in case. It is filled before the delegate paints, leaving
        // the text on top.
        const int w = p.fontMetrics().horizontalAdvance(cellText(row, column).left(m_searchText.size()));
        p.fillRect(QRect(r.left() + 3, r.top() + 1, w, r.height() - 2), colors::incSearch);
    }
    if (!index.isValid()) return;
    // A copy, so that bold type or a rectangle set for this cell does not carry over to the next
    // one.
    QStyleOptionViewItem option = shared.option;
    option.rect = r;
    if (style.bold) option.font.setBold(*style.bold);
    option.palette = shared.paletteFor(text);
    QAbstractItemDelegate* delegate = column->delegate ? column->delegate.data() : itemDelegate();
    delegate->paint(&p, option, index);
}

void RecordView::paintRows(QPainter& p) {
    const QRect area = dataArea();
    const int offset = horizontalScrollBar()->value();
    // The count below rounds up: an area 100 high with rows of 22 gives (100 + 21) / 22 = 5 lines,
    // the fifth showing 12 pixels. With no lines at all the last is -1 and the loop does not run.
    const int first = topRow();
    // The lines in sight, the last one perhaps in part; none below the data area.
    const int last = qMin(lineCount() - 1, first + (area.height() + m_rowHeight - 1) / m_rowHeight - 1);
    const QList<GridColumn*> columns = visibleColumns();
    const int levels = int(groupColumns().size());
    CellPaint shared;
    initCellOption(shared.option, first, nullptr, QRect());
    // Cells merged over several lines are painted once, after the lines.
    const QList<MergedCell> merged = mergedCells(first, last, columns);
    auto isMerged = [&](int line, const GridColumn* c) {
        for (const MergedCell& m : merged)
            if (m.column == c && line >= m.firstLine && line <= m.lastLine) return true;
        return false;
    };
    const bool preview = showsPreview();
    for (int line = first; line <= last; ++line) {
        const int y = area.top() + (line - first) * m_rowHeight;
        // The meaning of `index` depends on the kind: a group for group rows and footers, a view
        // row for records.
        const ViewLine kind = lineAt(line);
        if (kind.kind == ViewLine::GroupRow) {
            paintGroupRow(p, y, kind.index);
            continue;
        }
        if (kind.kind == ViewLine::GroupFooter) {
            paintGroupFooter(p, y, kind.index);
            continue;
        }
        if (kind.kind == ViewLine::Detail) {
            // Under the detail widget; its indent keeps the group strip.
            if (showIndicator) paintIndicator(p, QRect(0, y, m_indicatorWidth, m_rowHeight), -1);
            paintIndent(p, y, levels, hasDetails(), -1);
            continue;
        }
        const int row = kind.index;
        if (levels > 0 || hasDetails()) paintIndent(p, y, levels, hasDetails(), row);
        if (showIndicator) {
            const QRect r(0, y, m_indicatorWidth, m_rowHeight);
            if (!onDrawIndicator || !onDrawIndicator(p, r, row)) paintIndicator(p, r, row);
        }
        p.save();
        p.setClipRect(QRect(area.left(), y, area.width(), m_rowHeight));
        int x = area.left() - offset;
        // With nothing selected explicitly, the focused row is painted as the selected one.
        const bool selected = isRowSelected(row) || (row == m_focusedRow && m_selection.count() == 0);
        for (GridColumn* c : columns) {
            const QRect r(x, y, c->width(), m_lineHeight);
            x += c->width();
            if (r.right() < area.left() || r.left() > area.right()) continue;
            if (!merged.isEmpty() && isMerged(line, c)) continue;
            paintCell(p, r, row, c, selected, shared);
            // The lines at the cell's right and bottom edges, filled as the one-pixel rectangles
            // a pen would stroke (the pen's line drawing costs several times as much).
            if (showGridLines) {
                p.fillRect(QRect(r.right(), r.top(), 1, r.height()), colors::gridLine);
                p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colors::gridLine);
            }
        }
        if (preview)
            paintPreview(
                p, QRect(area.left() - offset, y + m_lineHeight, contentWidth(), m_rowHeight - m_lineHeight),
                row, selected);
        if (row == m_focusedRow && hasFocus()) {
            p.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
            // A one-pixel pen draws a rectangle one pixel wider and higher than its size, hence
            // the two subtractions; without them the right and bottom lines would fall outside the
            // row's clip.
            p.drawRect(QRect(area.left() - offset, y, contentWidth() - 1, m_rowHeight - 1));
        }
        p.restore();
    }
    if (merged.isEmpty()) return;
    // A merged cell shows its text once, in the record look (selection does not colour it).
    p.save();
    p.setClipRect(area);
    for (const MergedCell& m : merged) {
        const QRect r(area.left() - offset + columnX(m.column),
                      area.top() + (m.firstLine - first) * m_rowHeight, m.column->width(),
                      (m.lastLine - m.firstLine + 1) * m_rowHeight);
        paintCell(p, r, m.row, m.column, false, shared);
        if (showGridLines) {
            p.fillRect(QRect(r.right(), r.top(), 1, r.height()), colors::gridLine);
            p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colors::gridLine);
        }
    }
    p.restore();
}

// Uses the strip that dataArea() leaves free below the records while m_showFooter is set. The bar
// fills the full viewport width, but the summary boxes are clipped to the data area and scroll
// sideways with their columns.
void RecordView::paintFooter(QPainter& p) {
    const QRect area = dataArea();
    const int top = area.bottom() + 1;
    const QRect bar(0, top, viewport()->width(), m_headerHeight);
    p.fillRect(bar, palette().button());
    p.setPen(colors::silver);
    p.drawLine(bar.topLeft(), bar.topRight());
    const QList<SummaryItem>& items = summaries();
    p.save();
    p.setClipRect(QRect(area.left(), top, area.width(), m_headerHeight));
    int x = area.left() - horizontalScrollBar()->value();
    for (GridColumn* c : m_columns) {
        if (!c->isVisible()) continue;
        const QRect r(x, top, c->width(), m_headerHeight);
        x += c->width();
        for (const SummaryItem& item : items) {
            if (item.column != c) continue;
            const QRect cell = r.adjusted(2, 3, -2, -3);
            p.setPen(colors::silver);
            p.drawRect(cell);
            p.setPen(palette().buttonText().color());
            p.drawText(cell.adjusted(3, 0, -3, 0), int(c->footerAlignment), footerText(item));
        }
    }
    p.restore();
}

bool RecordView::cellTruncated(int row, GridColumn* column) const {
    const QString text = cellText(row, column);
    // The 8 pixels allow for the cell's margins: in a column of 100, a text of 92 still fits and
    // one of 93 counts as truncated.
    return fontMetrics().horizontalAdvance(text) + 8 > column->width();
}

} // namespace kvgrid
