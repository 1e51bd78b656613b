// The banded record layout: bands (nested under their parent band, fixed at the left or right
// edge or scrolling) above the column headers, and records of one or more lines whose columns
// sit in their band by row and place. Everything is laid out once per change of columns or
// bands; painting and hit testing read the boxes.
#include "platform/grid/RecordView.h"
#include "platform/grid/RecordViewGeometry.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"

#include <algorithm>
#include <functional>
#include <map>
#include <QPainter>
#include <QScrollBar>
#include <tuple>

namespace kvgrid {

namespace {

const int kEdge = 4; // the sizing edge at a header's right end

// Both band and column headers are drawn here. With r 100 wide from x 0, the text spans 4 to 95; a
// sort arrow centred at 91 covers 87 to 95, so the text's right end moves to 83 and the caption is
// elided before it reaches the arrow.
void paintHeaderCell(QPainter& p, const QRect& r, const QPalette& palette, const QString& caption,
                     Qt::Alignment alignment, SortOrder sort = SortOrder::None) {
    p.fillRect(r, palette.button());
    p.setPen(palette.light().color());
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    // Drawn after the light lines, so the two corners they share with the right and bottom lines
    // end up silver.
    p.setPen(colors::silver);
    p.drawLine(r.topRight(), r.bottomRight());
    p.drawLine(r.bottomLeft(), r.bottomRight());
    QRect text = r.adjusted(4, 0, -4, 0);
    if (sort != SortOrder::None) {
        const int cx = r.right() - 8, cy = r.top() + r.height() / 2;
        QPolygon arrow;
        if (sort == SortOrder::Ascending)
            arrow << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 3);
        else
            arrow << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
        p.setPen(colors::silver.darker(130));
        p.setBrush(colors::silver);
        p.drawPolygon(arrow);
        p.setBrush(Qt::NoBrush);
        text.setRight(text.right() - 12);
    }
    p.setPen(palette.buttonText().color());
    p.drawText(text, int(alignment), p.fontMetrics().elidedText(caption, Qt::ElideRight, text.width()));
}

} // namespace

// --- bands ---------------------------------------------------------------------

void RecordView::setLayout(Layout layout) {
    // The editor closes while the old layout is still in force, since a cell's rectangle depends
    // on m_layout. The scroll positions were counted in the old layout's units, so both go to
    // zero, and the focused row is brought back into sight once the new geometry stands.
    if (m_layout == layout) return;
    closeEditor(true);
    m_layout = layout;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateGeometries();
    if (m_focusedRow >= 0) makeRowVisible(m_focusedRow);
    viewport()->update();
    emit columnsChanged();
}

// The new band goes last among the top-level bands: with two of those and three nested ones it
// gets place 2. Its place is set before it joins m_bands and before its signal is connected, so
// that setting starts no layout.
GridBand* RecordView::addBand() {
    auto* band = new GridBand(this);
    int siblings = 0;
    for (GridBand* b : m_bands)
        siblings += b->parentBand() < 0 ? 1 : 0;
    band->setColIndex(siblings);
    m_bands.append(band);
    connect(band, &GridBand::changed, this, [this] {
        updateGeometries();
        viewport()->update();
    });
    updateGeometries();
    viewport()->update();
    emit columnsChanged();
    return band;
}

// Bands and columns name a band by its index in m_bands, so taking one out means rewriting both
// kinds of reference before the next layout reads them.
void RecordView::removeBand(int index) {
    if (index < 0 || index >= m_bands.size()) return;
    GridBand* gone = m_bands.takeAt(index);
    // What sat in the band moves up to its parent (or to the first band); indexes past it shift.
    const int parent = gone->parentBand() > index ? gone->parentBand() - 1 : gone->parentBand();
    // Removing band 1, whose parent was 3: that parent is now 2, so a reference to 1 becomes 2,
    // one to 4 becomes 3, and 0 or -1 (no parent) stays as it is.
    auto shifted = [&](int i, int inGone) { return i == index ? inGone : i > index ? i - 1 : i; };
    for (GridBand* b : m_bands) {
        // A changed signal here would run the layout while some indexes are already shifted and
        // others are not.
        const QSignalBlocker quiet(b);
        b->setParentBand(shifted(b->parentBand(), parent));
    }
    for (GridColumn* c : m_columns) {
        BandPosition pos = c->bandPosition();
        // A band may be left without a parent, but a column needs a band to sit in, so -1 turns
        // into 0 here.
        pos.bandIndex = shifted(pos.bandIndex, qMax(0, parent));
        const QSignalBlocker quiet(c);
        c->setBandPosition(pos);
    }
    // The boxes of the last layout hold plain pointers to bands, so the geometry has to be rebuilt
    // before anything reads them again.
    delete gone;
    updateGeometries();
    viewport()->update();
    emit columnsChanged();
}

void RecordView::setShowBandHeaders(bool show) {
    m_showBandHeaders = show;
    updateGeometries();
    viewport()->update();
}

void RecordView::relayout() {
    updateGeometries();
    viewport()->update();
}

// With notify false the keys are reordered and repainted but the records are not sorted, which
// leaves that to the caller. Out-of-range or equal positions change nothing.
void RecordView::moveSortKey(int from, int to, bool notify) {
    if (from < 0 || from >= m_sortKeys.size() || to < 0 || to >= m_sortKeys.size() || from == to) return;
    m_sortKeys.move(from, to);
    viewport()->update();
    if (!notify) return;
    emit sortingChanged();
    // In grid mode a set handler takes over the sorting; without one the records are sorted here
    // even in that mode.
    if (m_gridMode && onSortingChanged)
        onSortingChanged();
    else
        sortLocally();
}

// Each line of the record gets a header row of its own, in header heights and not line heights:
// two band rows and three record lines at a header height of 20 make 40 + 60 = 100. Before the
// first band layout the result is 0.
int RecordView::bandedHeaderHeight() const {
    if (!m_banded) return 0;
    const int bands = m_showBandHeaders ? m_banded->bandRows * m_headerHeight : 0;
    return bands + (showHeader ? m_banded->recordLines * m_headerHeight : 0);
}

void RecordView::layOutRecords() {
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    // While the model can fetch more, the vertical range gets one extra step past the lines
    // already there.
    const bool more = m_model && m_model->canFetchMore(QModelIndex());
    if (m_layout == Layout::Banded) {
        // The bands come first: the record height follows from their line count, and the scroll
        // ranges below follow from the record height and the area widths.
        layOutBands();
        m_rowHeight = m_banded->recordLines * m_lineHeight;
        // A preview makes every record taller by its lines.
        if (showsPreview()) m_rowHeight += m_previewLines * QFontMetrics(font()).lineSpacing() + 4;
        const int visible = visibleRowCount();
        // Group rows and footers take a line of the record's height each.
        v->setRange(0, qMax(0, lineCount() - visible + (more ? 1 : 0)));
        v->setPageStep(visible);
        // Only the middle area scrolls, in what the fixed areas leave free. With 600 pixels of
        // data width, fixed areas of 100 and 50 and 700 pixels of scrolling bands, room is 450 and
        // the range ends at 250.
        const int room = dataArea().width() - m_banded->areaWidth[0] - m_banded->areaWidth[2];
        h->setRange(0, qMax(0, m_banded->areaWidth[1] - room));
        // Fixed bands can fill the whole width and make room zero or negative, so the page step is
        // held at 1 or more.
        h->setPageStep(qMax(1, room));
        return;
    }
    layOutCards();
}

// Works from the band tree down to boxes: settle the parents, sort the shown bands, hand the
// columns to leaf bands, lay out each leaf on its own, then place the leaves side by side. Areas
// are 0 left, 1 scrolling and 2 right, and the x of a box counts from the start of its area, so
// sideways scrolling needs no new layout.
void RecordView::layOutBands() {
    if (!m_banded) m_banded = std::make_unique<BandedGeometry>();
    BandedGeometry& g = *m_banded;
    // The object stays but its contents are replaced, so a box pointer obtained from find() does
    // not outlive a layout.
    g = BandedGeometry();
    const int n = int(m_bands.size());
    const int lh = m_lineHeight, hh = m_headerHeight;

    // The parent of each band; a missing, own or circular parent counts as none.
    QVector<int> parent(n, -1);
    for (int i = 0; i < n; ++i) {
        const int p = m_bands[i]->parentBand();
        parent[i] = p >= 0 && p < n && p != i ? p : -1;
    }
    // A chain without a circle holds at most n bands, so more than n steps mean a circle. With
    // bands 0 and 1 as each other's parent, the walk from 0 reaches 3 steps and band 0 becomes
    // top-level; the walk from 1 then ends after 2 and band 1 stays under 0. The recursions below
    // rely on this to end.
    for (int i = 0; i < n; ++i) {
        int steps = 0;
        for (int j = i; j >= 0 && steps <= n; j = parent[j])
            ++steps;
        if (steps > n) parent[i] = -1;
    }
    auto shown = [&](int i) {
        // A band is shown when it and all its ancestors are visible, so hiding a parent hides its
        // whole subtree.
        for (int j = i; j >= 0; j = parent[j])
            if (!m_bands[j]->isVisible()) return false;
        return true;
    };
    auto byPlace = [&](int a, int b) {
        // Equal places fall back to the index in m_bands, which keeps the order fixed.
        return std::pair(m_bands[a]->colIndex(), a) < std::pair(m_bands[b]->colIndex(), b);
    };
    // Hidden bands enter neither list, so a band whose sub-bands are all hidden has no kids here
    // and is treated as a leaf. The roots are sorted further down, because their order also
    // depends on their area.
    QVector<QList<int>> kids(n);
    QList<int> roots;
    for (int i = 0; i < n; ++i)
        if (shown(i)) (parent[i] < 0 ? roots : kids[parent[i]]).append(i);
    for (QList<int>& list : kids)
        std::stable_sort(list.begin(), list.end(), byPlace);

    // Columns go to leaf bands: a column of a band with shown sub-bands goes to its first leaf; a
    // column naming no band goes to the first one; one of a hidden band is not shown.
    const int leafCount = qMax(1, n);
    // There is at least one slot, so that the columns of a view without bands have a place to
    // gather.
    QVector<QList<GridColumn*>> columns(leafCount);
    for (GridColumn* c : m_columns) {
        if (!c->isVisible()) continue;
        int b = c->bandPosition().bandIndex;
        // An index past the end, such as 5 with three bands, means the first band; with no bands
        // at all it selects the single slot.
        if (b >= n) b = 0;
        if (n > 0) {
            if (!shown(b)) continue;
            // The lists in kids hold shown bands, so going down from a shown band ends at a shown
            // leaf.
            while (!kids[b].isEmpty())
                b = kids[b].first();
        }
        columns[b].append(c);
    }

    // Each leaf band lays its columns out in rows; rows are as many lines high as their tallest
    // column, and the last column of a row takes what the band's widest row leaves.
    struct Leaf {
        int width = 0, lines = 1;
        QList<BandedGeometry::ColumnBox> boxes;
    };
    QVector<Leaf> leaves(leafCount);
    for (int b = 0; b < leafCount; ++b) {
        // The map keeps the rows in order of rowIndex and closes gaps: rows numbered 0 and 5 are
        // laid out directly below each other.
        std::map<int, QList<GridColumn*>> rows;
        for (GridColumn* c : columns[b])
            rows[c->bandPosition().rowIndex].append(c);
        Leaf& leaf = leaves[b];
        int line = 0;
        QList<int> rowStarts;
        for (auto& [rowIndex, list] : rows) {
            // Being stable, the sort leaves columns with the same colIndex in their m_columns
            // order.
            std::stable_sort(list.begin(), list.end(), [](GridColumn* a, GridColumn* c) {
                return a->bandPosition().colIndex < c->bandPosition().colIndex;
            });
            int lines = 1, x = 0;
            // All boxes of a row get the height of its tallest column: a one-line column beside a
            // two-line one is drawn two lines high, and the next row starts two lines down.
            for (GridColumn* c : list)
                lines = qMax(lines, c->bandPosition().lineCount);
            // Holds the index of each row's first box, with the total added at the end: rows of
            // two and three columns give 0, 2, 5, so their last boxes are 1 and 4.
            rowStarts.append(int(leaf.boxes.size()));
            for (GridColumn* c : list) {
                BandedGeometry::ColumnBox box;
                box.column = c;
                box.rect = QRect(x, line * lh, c->width(), lines * lh);
                x += c->width();
                leaf.boxes.append(box);
            }
            leaf.width = qMax(leaf.width, x);
            line += lines;
        }
        // The band's own width counts only while it holds no columns; otherwise its widest row
        // decides.
        if (leaf.boxes.isEmpty()) leaf.width = n > 0 ? m_bands[b]->width() : 100;
        leaf.lines = qMax(1, line);
        rowStarts.append(int(leaf.boxes.size()));
        for (int r = 0; r + 1 < rowStarts.size(); ++r) {
            if (rowStarts[r + 1] == rowStarts[r]) continue;
            QRect& last = leaf.boxes[rowStarts[r + 1] - 1].rect;
            // If the widest row is 300 and another has two columns of 100, the second one is
            // stretched from x 100 to 299. The -1 is there because a QRect's right edge is its
            // last pixel.
            last.setRight(leaf.width - 1);
        }
        // The record is as high as its tallest leaf, and shorter leaves leave empty space below
        // their columns.
        g.recordLines = qMax(g.recordLines, leaf.lines);
    }

    if (n == 0) {
        // A banded view without bands shows its columns in one band without a header.
        for (BandedGeometry::ColumnBox box : leaves[0].boxes) {
            box.area = 1;
            g.columns.append(box);
        }
        g.areaWidth[1] = leaves[0].width;
        return;
    }

    // A band with shown sub-bands is as wide as their sum, whatever width is set on the band
    // itself.
    std::function<int(int)> widthOf = [&](int b) {
        if (kids[b].isEmpty()) return leaves[b].width;
        int w = 0;
        for (int k : kids[b])
            w += widthOf(k);
        return w;
    };
    std::function<int(int)> depthOf = [&](int b) {
        int d = 0;
        for (int k : kids[b])
            d = qMax(d, depthOf(k) + 1);
        return d;
    };
    // depthOf gives 0 for a leaf, so a root with a child and a grandchild needs three header rows.
    for (int r : roots)
        g.bandRows = qMax(g.bandRows, depthOf(r) + 1);
    // Places a band and its subtree from x on, in the coordinates of its area. Sub-bands follow
    // from left to right, each starting where the one before it ends, and the leaves add the
    // column boxes.
    std::function<void(int, int, int, int)> place = [&](int b, int area, int x, int depth) {
        BandedGeometry::BandBox box;
        box.band = m_bands[b];
        box.area = area;
        const int w = widthOf(b);
        // A leaf's header reaches down to the column headers: with three band rows a top-level
        // leaf is three rows high, while a band with sub-bands takes one row and leaves the rest
        // to them.
        const int rows = kids[b].isEmpty() ? g.bandRows - depth : 1;
        box.rect = QRect(x, depth * hh, w, rows * hh);
        g.bands.append(box);
        if (kids[b].isEmpty()) {
            // Taken as a copy, then moved from the leaf's coordinates to those of the area.
            for (BandedGeometry::ColumnBox c : leaves[b].boxes) {
                c.area = area;
                c.rect.translate(x, 0);
                g.columns.append(c);
            }
            return;
        }
        for (int k : kids[b]) {
            place(k, area, x, depth + 1);
            x += widthOf(k);
        }
    };
    // Asked for top-level bands only. Nested bands take the area of their root, so their own fixed
    // kind has no effect.
    auto areaOf = [&](int b) {
        const BandFixedKind kind = m_bands[b]->fixedKind();
        return kind == BandFixedKind::Left ? 0 : kind == BandFixedKind::Right ? 2 : 1;
    };
    std::stable_sort(roots.begin(), roots.end(), [&](int a, int b) {
        return std::tuple(areaOf(a), m_bands[a]->colIndex(), a) <
               std::tuple(areaOf(b), m_bands[b]->colIndex(), b);
    });
    for (int r : roots) {
        const int area = areaOf(r);
        // The area's width so far is the x of the next root: left bands of 120 and 80 start at 0
        // and 120 and leave an area width of 200.
        place(r, area, g.areaWidth[area], 0);
        g.areaWidth[area] += widthOf(r);
    }
}

// Describes the layout independently of scrolling: the three areas are joined end to end, and
// vertical positions become band levels and record lines instead of pixels. The result is empty in
// another layout or before the bands are laid out.
RecordView::BandedLayout RecordView::bandedLayout() const {
    BandedLayout out;
    if (m_layout != Layout::Banded || !m_banded) return out;
    const BandedGeometry& g = *m_banded;
    // With a left area of 100 and a scrolling one of 500, the right area starts at 600.
    const int offset[3] = {0, g.areaWidth[0], g.areaWidth[0] + g.areaWidth[1]};
    // Both heights are divisors below, so neither may be zero.
    const int hh = qMax(1, m_headerHeight), lh = qMax(1, m_lineHeight);
    for (const BandedGeometry::BandBox& b : g.bands)
        out.bands.append({b.band, offset[b.area] + b.rect.x(), b.rect.width(), b.rect.y() / hh,
                          qMax(1, b.rect.height() / hh)});
    for (const BandedGeometry::ColumnBox& c : g.columns)
        out.columns.append({c.column, offset[c.area] + c.rect.x(), c.rect.width(), c.rect.y() / lh,
                            qMax(1, c.rect.height() / lh)});
    out.bandRows = m_showBandHeaders ? g.bandRows : 0;
    if (!m_showBandHeaders) out.bands.clear();
    out.recordLines = g.recordLines;
    out.width = g.areaWidth[0] + g.areaWidth[1] + g.areaWidth[2];
    return out;
}

// Brings a scrolling column into sight between the fixed bands.
void RecordView::showLaidOutColumn(const GridColumn* column) {
    const BandedGeometry::ColumnBox* box =
        m_layout == Layout::Banded && m_banded ? m_banded->find(column) : nullptr;
    // Columns in the fixed areas do not move with the scroll bar, so there is nothing to scroll
    // for them.
    if (box && box->area == 1) {
        const int room = dataArea().width() - m_banded->areaWidth[0] - m_banded->areaWidth[2];
        scrollSidewaysTo(box->rect.x(), box->rect.width(), room);
    }
    viewport()->update();
}

// Turns an x within an area into a viewport x; painting, hit testing and cell rectangles all go
// through it and so agree. With data starting at 20, a left area of 100 and a scroll value of 30,
// x 50 of the scrolling area lands at 140. m_banded must exist.
int RecordView::bandedScreenX(int area, int x) const {
    const QRect data = dataArea();
    switch (area) {
    case 0:
        return data.left() + x;
    case 2:
        return data.right() + 1 - m_banded->areaWidth[2] + x;
    default:
        return data.left() + m_banded->areaWidth[0] + x - horizontalScrollBar()->value();
    }
}

// --- painting --------------------------------------------------------------------

void RecordView::paintLaidOut(QPainter& p) {
    if (m_layout == Layout::Cards) {
        paintCards(p);
    } else {
        // paintBanded reads m_banded without checking it, so a paint that comes before the first
        // layout makes one here.
        if (!m_banded) layOutBands();
        paintBanded(p);
        paintBandDragGhost(p);
    }
    if (m_showGroupByBox) paintGroupByBox(p);
    paintDragGhost(p);
}

// The visible stretch of an area, from its first pixel up to but not including the second value.
// It serves as the clip that keeps scrolled columns from showing over the fixed ones.
std::pair<int, int> RecordView::bandedSpan(int area) const {
    const QRect data = dataArea();
    const int leftEnd = data.left() + m_banded->areaWidth[0];
    const int rightStart = data.right() + 1 - m_banded->areaWidth[2];
    return area == 0   ? std::pair(data.left(), leftEnd)
           : area == 2 ? std::pair(rightStart, data.right() + 1)
                       : std::pair(leftEnd, rightStart);
}

// With recordShape each summary sits where its column sits in the record, on that column's line;
// without it the summaries share one strip of the given height. Items whose column has no box are
// skipped.
void RecordView::paintBandedSummaries(QPainter& p, int y, int height, bool recordShape,
                                      const QList<SummaryItem>& items) {
    for (const SummaryItem& item : items) {
        const BandedGeometry::ColumnBox* box = m_banded->find(item.column);
        if (!box) continue;
        const auto [from, to] = bandedSpan(box->area);
        p.save();
        p.setClipRect(QRect(from, y, to - from, height));
        const QRect r = recordShape
                            ? QRect(bandedScreenX(box->area, box->rect.x()), y + box->rect.y(),
                                    box->rect.width(), box->rect.height())
                            : QRect(bandedScreenX(box->area, box->rect.x()), y, box->rect.width(), height);
        const QRect cell = r.adjusted(2, 3, -2, -3);
        p.setPen(colors::silver);
        p.drawRect(cell);
        p.setPen(palette().buttonText().color());
        p.drawText(cell.adjusted(3, 0, -3, 0), int(item.column->footerAlignment), footerText(item));
        p.restore();
    }
}

void RecordView::paintBanded(QPainter& p) {
    const BandedGeometry& g = *m_banded;
    const QRect data = dataArea();
    const int hh = m_headerHeight;
    const int top = headerTop();
    const int first = topRow();
    // Rounds up so that a record cut off at the bottom is painted too: a height of 95 with records
    // of 20 gives (95 + 19) / 20 = 5 lines, the last being first + 4. Without lines the end lies
    // before the start and the loop does not run.
    const int last = qMin(lineCount() - 1, first + (data.height() + m_rowHeight - 1) / m_rowHeight - 1);
    const int levels = int(groupColumns().size());
    const bool preview = showsPreview();
    const int fullWidth = g.areaWidth[0] + g.areaWidth[1] + g.areaWidth[2];
    CellPaint shared;
    // Set up once, without a column or rectangle, and passed to each cell painted below.
    initCellOption(shared.option, first, nullptr, QRect());
    for (int line = first; line <= last; ++line) {
        const int y = data.top() + (line - first) * m_rowHeight;
        const ViewLine kind = lineAt(line);
        if (kind.kind == ViewLine::GroupRow) {
            paintGroupRow(p, y, kind.index);
            continue;
        }
        if (kind.kind == ViewLine::GroupFooter) {
            paintGroupFooter(p, y, kind.index);
            continue;
        }
        if (kind.kind != ViewLine::Record) continue;
        const int row = kind.index;
        if (levels > 0) paintIndent(p, y, levels, false, row);
        if (showIndicator) {
            const QRect r(0, y, m_indicatorWidth, m_rowHeight);
            if (!onDrawIndicator || !onDrawIndicator(p, r, row)) paintIndicator(p, r, row);
        }
        // With an empty selection the focused row is painted as the selected one.
        const bool selected = isRowSelected(row) || (row == m_focusedRow && m_selection.count() == 0);
        for (int area : {1, 0, 2}) {
            const auto [from, to] = bandedSpan(area);
            p.save();
            // Cutting to the data area as well keeps the last, partly visible record out of the
            // footer.
            p.setClipRect(QRect(from, y, to - from, m_rowHeight).intersected(data));
            for (const BandedGeometry::ColumnBox& box : g.columns) {
                if (box.area != area) continue;
                const QRect r(bandedScreenX(area, box.rect.x()), y + box.rect.y(), box.rect.width(),
                              box.rect.height());
                if (r.right() < from || r.left() > to) continue;
                paintCell(p, r, row, box.column, selected, shared);
                if (showGridLines) {
                    // The lines lie on the cell's own last column and row of pixels, so they are
                    // drawn after the cell and take no extra room in the layout.
                    p.fillRect(QRect(r.right(), r.top(), 1, r.height()), colors::gridLine);
                    p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colors::gridLine);
                }
            }
            p.restore();
        }
        if (preview) {
            // Under the record's lines, across the whole record, not scrolling with the columns.
            const int recordHeight = g.recordLines * m_lineHeight;
            p.save();
            p.setClipRect(data);
            paintPreview(p,
                         QRect(data.left(), y + recordHeight, qMin(data.width(), fullWidth),
                               m_rowHeight - recordHeight),
                         row, selected);
            p.restore();
        }
        if (row == m_focusedRow && hasFocus()) {
            p.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
            // One less each way, because a one-pixel pen draws the right and bottom edges just
            // outside the given size.
            p.drawRect(QRect(data.left(), y, data.width() - 1, m_rowHeight - 1));
        }
    }

    // The header strip under the group-by box: band headers, then the column headers in the
    // record's shape.
    const int bandStrip = m_showBandHeaders ? g.bandRows * hh : 0;
    const int headerHeight = headerAreaHeight();
    if (headerHeight > 0) {
        p.fillRect(QRect(0, top, viewport()->width(), headerHeight), palette().button());
        if (showIndicator) {
            const QRect r(0, top, m_indicatorWidth, headerHeight);
            // Row -1 stands for the header's part of the indicator column.
            if (!onDrawIndicator || !onDrawIndicator(p, r, -1)) paintIndicator(p, r, -1);
        }
        if (levels > 0)
            p.fillRect(
                QRect((showIndicator ? m_indicatorWidth : 0), top + headerHeight - 1, indentWidth(), 1),
                colors::silver);
    }
    for (int area : {1, 0, 2}) {
        const auto [from, to] = bandedSpan(area);
        p.save();
        p.setClipRect(QRect(from, top, to - from, headerHeight));
        if (m_showBandHeaders)
            for (const BandedGeometry::BandBox& box : g.bands)
                if (box.area == area)
                    paintHeaderCell(p,
                                    QRect(bandedScreenX(area, box.rect.x()), top + box.rect.y(),
                                          box.rect.width(), box.rect.height()),
                                    palette(), box.band->caption(), Qt::AlignCenter);
        if (showHeader)
            for (const BandedGeometry::ColumnBox& box : g.columns) {
                if (box.area != area) continue;
                // Column boxes are measured in line heights, but header rows have their own
                // height. With lines of 18 and headers of 24, a box at y 36 and 36 high becomes 48
                // down and 48 high. Dividing first loses nothing, since the boxes are whole
                // multiples of the line height.
                const QRect r(bandedScreenX(area, box.rect.x()),
                              top + bandStrip + box.rect.y() / m_lineHeight * hh, box.rect.width(),
                              box.rect.height() / m_lineHeight * hh);
                // A handler that returns true has drawn the header itself, and the standard cell
                // is skipped.
                if (onDrawHeader && onDrawHeader(p, r, box.column)) continue;
                QString caption = box.column->caption();
                if (caption.isEmpty()) {
                    // A column without a caption shows its field's display label, or the bare
                    // field name when there is no such field.
                    kvdata::Field* f = fieldOf(box.column);
                    caption = f ? f->displayLabel() : box.column->fieldName();
                }
                paintHeaderCell(p, r, palette(), caption, box.column->headerAlignment,
                                box.column->sortOrder());
            }
        p.restore();
    }

    // Has to come before the footer check, which leaves the method when no footer is shown.
    paintNewItemRow(p);
    if (!m_showFooter) return;
    const int footerTop = data.bottom() + 1;
    p.fillRect(QRect(0, footerTop, viewport()->width(), hh), palette().button());
    p.setPen(colors::silver);
    p.drawLine(0, footerTop, viewport()->width(), footerTop);
    paintBandedSummaries(p, footerTop, hh, false, summaries());
}

// --- hit test and cells -------------------------------------------------------------

HitInfo RecordView::hitTestLaidOut(const QPoint& pos) const {
    return m_layout == Layout::Cards ? hitTestCards(pos) : hitTestBanded(pos);
}

// Tests the strips from the header to the new item row, the footer and then the records, each
// returning on its own, so later tests can count on the earlier ones having failed. A point on
// nothing gives a HitInfo with its code unset.
HitInfo RecordView::hitTestBanded(const QPoint& pos) const {
    HitInfo hit;
    if (!m_banded) return hit;
    const BandedGeometry& g = *m_banded;
    const QRect data = dataArea();
    const int hh = m_headerHeight;
    const bool inIndicator = showIndicator && pos.x() < m_indicatorWidth;
    // The column whose box spans x within the record line `line` (-1: any line).
    auto columnAt = [&](int x, int yInRecord) -> const BandedGeometry::ColumnBox* {
        for (const BandedGeometry::ColumnBox& box : g.columns) {
            const int left = bandedScreenX(box.area, box.rect.x());
            if (x < left || x >= left + box.rect.width()) continue;
            if (yInRecord >= 0 && (yInRecord < box.rect.top() || yInRecord > box.rect.bottom())) continue;
            // A scrolling column hidden under a fixed band is not hit.
            if (box.area == 1 && (x < data.left() + g.areaWidth[0] || x > data.right() - g.areaWidth[2]))
                continue;
            return &box;
        }
        return nullptr;
    };
    const int top = headerTop();
    const int headerHeight = headerAreaHeight();
    if (pos.y() < top + headerHeight) {
        if (inIndicator) {
            hit.code = HitCode::Indicator;
            return hit;
        }
        const int bandStrip = m_showBandHeaders ? g.bandRows * hh : 0;
        if (pos.y() < top + bandStrip) {
            for (const BandedGeometry::BandBox& box : g.bands) {
                const QRect r(bandedScreenX(box.area, box.rect.x()), top + box.rect.y(), box.rect.width(),
                              box.rect.height());
                if (box.band && r.contains(pos)) {
                    hit.code = HitCode::BandHeader;
                    hit.band = bandIndex(box.band);
                }
            }
            return hit;
        }
        if (!showHeader) return hit;
        const int line = (pos.y() - top - bandStrip) / hh;
        // Header rows and record lines differ in height, so the row is turned into the middle of
        // the matching record line. With lines of 18 and headers of 24, a point 30 below the band
        // strip is in row 1 and looks up y 27.
        if (const auto* box = columnAt(pos.x(), line * m_lineHeight + m_lineHeight / 2)) {
            const int right = bandedScreenX(box->area, box->rect.x()) + box->rect.width();
            // For a header from 100 to 179, x 176 to 179 is the sizing edge, unless the column
            // does not allow sizing.
            hit.code = pos.x() >= right - kEdge && box->column->allowSizing ? HitCode::ColumnHeaderEdge
                                                                            : HitCode::ColumnHeader;
            hit.column = box->column;
        }
        return hit;
    }
    // The new item row lies directly above the data area and has the record's shape, so its y is
    // counted from its own top to find the column.
    if (const int newRow = newItemRowHeight(); newRow > 0 && pos.y() < data.top()) {
        if (pos.y() < data.top() - newRow || inIndicator || pos.x() < data.left()) return hit;
        const auto* box = columnAt(pos.x(), pos.y() - (data.top() - newRow));
        hit.code = HitCode::NewItemRow;
        hit.column = box ? box->column : nullptr;
        return hit;
    }
    if (m_showFooter && pos.y() > data.bottom()) {
        // The footer is a single strip, so the column is looked up by x alone. The code becomes
        // FooterCell only if that column has a summary; otherwise it stays Footer with no column.
        const auto* box = columnAt(pos.x(), -1);
        hit.code = HitCode::Footer;
        if (box)
            for (const SummaryItem& s : const_cast<RecordView*>(this)->summaries())
                if (s.column == box->column) {
                    hit.code = HitCode::FooterCell;
                    hit.column = box->column;
                }
        return hit;
    }
    if (pos.y() < data.top()) return hit;
    const int lineNo = topRow() + (pos.y() - data.top()) / m_rowHeight;
    if (lineNo < 0 || lineNo >= lineCount()) return hit;
    const ViewLine line = lineAt(lineNo);
    // The remainder is the y within the line, which picks between columns stacked in one record.
    // The indicator and the indent left of the data have no column.
    const auto* box = inIndicator || pos.x() < data.left()
                          ? nullptr
                          : columnAt(pos.x(), (pos.y() - data.top()) % m_rowHeight);
    if (line.kind == ViewLine::GroupRow) {
        hit.code = HitCode::GroupRow;
        hit.group = line.index;
        return hit;
    }
    if (line.kind == ViewLine::GroupFooter) {
        hit.group = line.index;
        hit.code = box ? HitCode::GroupFooterCell : HitCode::GroupFooter;
        hit.column = box ? box->column : nullptr;
        return hit;
    }
    const int row = line.index;
    if (line.kind != ViewLine::Record || row < 0 || row >= rowCount()) return hit;
    // Set before the code is decided, so a point in the empty space below a short band still
    // reports its row, though neither a code nor a column.
    hit.row = row;
    if (inIndicator) {
        hit.code = HitCode::RowIndicator;
    } else if (showsPreview() && (pos.y() - data.top()) % m_rowHeight >= g.recordLines * m_lineHeight) {
        hit.code = HitCode::Preview;
    } else if (box) {
        hit.code = HitCode::Cell;
        hit.column = box->column;
    }
    return hit;
}

// Gives an empty rectangle when the column or the record has no place in the layout. The result is
// not cut to the visible span, so for a scrolled column it can lie under a fixed band.
QRect RecordView::laidOutCellRect(int row, const GridColumn* column) const {
    if (m_layout == Layout::Cards) {
        const QList<GridColumn*> rows = visibleColumns();
        const int i = int(rows.indexOf(const_cast<GridColumn*>(column)));
        const QRect card = cardRect(row);
        if (i < 0 || card.isNull()) return {};
        // The caption takes two fifths of the card and the value the rest less a margin of 3: a
        // card 200 wide gives a value cell starting 80 in and 117 wide.
        const int captionWidth = card.width() * 2 / 5;
        return QRect(card.left() + captionWidth, card.top() + 3 + i * m_lineHeight,
                     card.width() - captionWidth - 3, m_lineHeight);
    }
    if (!m_banded) return {};
    const BandedGeometry::ColumnBox* box = m_banded->find(column);
    // A record inside a collapsed group has no cells in sight.
    const int line = lineOfRow(row);
    if (!box || line < 0 || lineAt(line).kind != ViewLine::Record) return {};
    const int y = lineY(line);
    return QRect(bandedScreenX(box->area, box->rect.x()), y + box->rect.y(), box->rect.width(),
                 box->rect.height());
}

} // namespace kvgrid
