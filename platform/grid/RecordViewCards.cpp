// The card layout: every record a card of "caption: value" rows (one per visible column),
// cards of one width flowing left to right and then down (or, vertical, top to bottom and then
// right). The view scrolls by lines of cards: down, or sideways when vertical. Grouped, a line
// holds the cards of one group only, and each group row and group footer is a strip of its own
// between the lines.
#include "platform/grid/RecordView.h"
#include "platform/grid/RecordViewGeometry.h"
#include "platform/grid/RecordViewLines.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"

#include <QPainter>
#include <QScrollBar>
#include <utility>

namespace kvgrid {

namespace {
const int kGap = 6;         // between cards and around them
const int kPad = 3;         // inside a card
const int kIndentStep = 16; // a group level's step in a group strip
} // namespace

void RecordView::setCardWidth(int width) {
    m_cardWidth = qMax(40, width);
    updateGeometries();
    viewport()->update();
}

void RecordView::setVerticalCards(bool vertical) {
    if (m_verticalCards == vertical) return;
    m_verticalCards = vertical;
    verticalScrollBar()->setValue(0);
    horizontalScrollBar()->setValue(0);
    updateGeometries();
    if (m_focusedRow >= 0) makeRowVisible(m_focusedRow);
    viewport()->update();
}

int RecordView::cardsPerLine() const {
    if (m_verticalCards) return qMax(1, (dataArea().height() - kGap) / m_rowHeight);
    return qMax(1, (dataArea().width() - kGap) / (m_cardWidth + kGap));
}

int RecordView::visibleCardLines() const {
    if (m_verticalCards) return qMax(1, (dataArea().width() - kGap) / (m_cardWidth + kGap));
    return qMax(1, dataArea().height() / m_rowHeight);
}

QScrollBar* RecordView::cardScrollBar() const {
    return m_verticalCards ? horizontalScrollBar() : verticalScrollBar();
}

int RecordView::cardHeight() const {
    return qMax(1, int(visibleColumns().size())) * m_lineHeight + 2 * kPad;
}

// --- lines of cards ---------------------------------------------------------------

// Grouped, the lines are made from the view's lines: the records of one group fill lines of
// cards, group rows and footers take a line each. Without groups they are plain arithmetic.
void RecordView::ensureCardLines() const {
    ensureLines();
    GroupLines& g = *m_lines;
    const int perLine = cardsPerLine();
    if (!g.cardLinesDirty && g.cardsPerLine == perLine) return;
    g.cardLinesDirty = false;
    g.cardsPerLine = perLine;
    g.cardLines.clear();
    g.rowCardLines.clear();
    if (!isGrouped()) return;
    QVector<int> ofLine(g.lines.size(), -1);
    for (int line = 0; line < g.lines.size(); ++line) {
        const ViewLine l = g.lines[line];
        if (l.kind == ViewLine::Record) {
            CardLine* last = g.cardLines.isEmpty() ? nullptr : &g.cardLines.last();
            if (last && last->kind == ViewLine::Record && last->count < perLine &&
                last->first + last->count == l.index)
                ++last->count;
            else
                g.cardLines.append({ViewLine::Record, -1, l.index, 1});
        } else if (l.kind == ViewLine::GroupRow || l.kind == ViewLine::GroupFooter) {
            g.cardLines.append({l.kind, l.index, -1, 0});
        }
        ofLine[line] = int(g.cardLines.size()) - 1;
    }
    g.rowCardLines.resize(g.rowLines.size());
    for (int r = 0; r < g.rowLines.size(); ++r)
        g.rowCardLines[r] = g.rowLines[r] >= 0 ? ofLine.value(g.rowLines[r], -1) : -1;
}

int RecordView::cardLineCount() const {
    ensureCardLines();
    if (isGrouped()) return int(m_lines->cardLines.size());
    const int perLine = cardsPerLine();
    return (rowCount() + perLine - 1) / perLine;
}

CardLine RecordView::cardLineAt(int index) const {
    ensureCardLines();
    if (isGrouped()) return m_lines->cardLines.value(index, CardLine{ViewLine::Record, -1, -1, 0});
    const int perLine = cardsPerLine();
    const int first = index * perLine;
    if (index < 0 || first >= rowCount()) return {ViewLine::Record, -1, -1, 0};
    return {ViewLine::Record, -1, first, qMin(perLine, rowCount() - first)};
}

int RecordView::cardLineOfRow(int row) const {
    if (row < 0 || row >= rowCount()) return -1;
    ensureCardLines();
    if (isGrouped()) return m_lines->rowCardLines.value(row, -1);
    return row / cardsPerLine();
}

// How much of the scrolling direction a line takes: a line of cards, or a group strip.
int RecordView::cardLineExtent(const CardLine& line) const {
    if (line.kind != ViewLine::Record) return m_lineHeight + kGap;
    return m_verticalCards ? m_cardWidth + kGap : m_rowHeight;
}

int RecordView::cardLinesRoom() const {
    return m_verticalCards ? dataArea().width() - kGap : dataArea().height();
}

// The first line from which the lines up to `line` all fit in sight.
int RecordView::firstCardLineShowing(int line) const {
    int used = 0, first = line;
    for (int i = line; i >= 0; --i) {
        used += cardLineExtent(cardLineAt(i));
        if (used > cardLinesRoom() && i < line) break;
        first = i;
    }
    return first;
}

// A line's place across the scrolling direction, from the first line in sight; -1 when the
// line is above (or left of) it or further than the view shows.
int RecordView::cardLineOffset(int line) const {
    const int first = cardScrollBar()->value();
    if (line < first) return -1;
    if (!isGrouped()) return (line - first) * cardLineExtent(cardLineAt(first));
    int offset = 0;
    for (int i = first; i < line; ++i) {
        offset += cardLineExtent(cardLineAt(i));
        if (offset > cardLinesRoom()) return -1;
    }
    return offset;
}

QRect RecordView::cardStripRect(int offset) const {
    const QRect data = dataArea();
    if (m_verticalCards)
        return QRect(data.left() + kGap + offset, data.top() + kGap, m_lineHeight, data.height() - 2 * kGap);
    return QRect(data.left() + kGap, data.top() + kGap + offset, data.width() - 2 * kGap, m_lineHeight);
}

QRect RecordView::cardRect(int row) const {
    const int line = cardLineOfRow(row);
    const CardLine l = cardLineAt(line);
    if (l.kind != ViewLine::Record || l.first < 0) return {}; // inside a collapsed group
    const int offset = cardLineOffset(line);
    if (offset < 0) return {};
    const QRect data = dataArea();
    const int along = row - l.first;
    if (m_verticalCards)
        return QRect(data.left() + kGap + offset, data.top() + kGap + along * m_rowHeight, m_cardWidth,
                     cardHeight());
    return QRect(data.left() + kGap + along * (m_cardWidth + kGap), data.top() + kGap + offset, m_cardWidth,
                 cardHeight());
}

void RecordView::layOutCards() {
    QScrollBar* v = verticalScrollBar();
    QScrollBar* h = horizontalScrollBar();
    const bool more = m_model && m_model->canFetchMore(QModelIndex());
    m_rowHeight = cardHeight() + kGap;
    const int lines = cardLineCount();
    // As many lines as fit at the end, so that the last one can be scrolled fully into sight.
    const int fitting = isGrouped() ? lines - firstCardLineShowing(lines - 1) : visibleCardLines();
    QScrollBar* scrolling = cardScrollBar();
    (scrolling == v ? h : v)->setRange(0, 0);
    scrolling->setRange(0, qMax(0, lines - fitting + (more ? 1 : 0)));
    scrolling->setPageStep(visibleCardLines());
}

void RecordView::showCardRow(int row) {
    const int line = cardLineOfRow(row);
    if (line < 0) return;
    QScrollBar* bar = cardScrollBar();
    if (line < bar->value()) {
        bar->setValue(line);
    } else if (!isGrouped()) {
        if (line >= bar->value() + visibleCardLines()) bar->setValue(line - visibleCardLines() + 1);
    } else if (cardLineOffset(line) < 0 ||
               cardLineOffset(line) + cardLineExtent(cardLineAt(line)) > cardLinesRoom()) {
        bar->setValue(firstCardLineShowing(line));
    }
}

int RecordView::firstCardRow() const {
    if (!isGrouped()) return cardScrollBar()->value() * cardsPerLine();
    const int lines = cardLineCount();
    for (int i = cardScrollBar()->value(); i < lines; ++i)
        if (const CardLine l = cardLineAt(i); l.kind == ViewLine::Record) return l.first;
    return rowCount();
}

// --- painting ----------------------------------------------------------------------

void RecordView::paintCards(QPainter& p) {
    const QRect data = dataArea();
    const QList<GridColumn*> rows = visibleColumns();
    CellPaint shared;
    initCellOption(shared.option, firstCardRow(), nullptr, QRect());
    p.save();
    p.setClipRect(data);
    const int lines = cardLineCount();
    for (int line = cardScrollBar()->value(), offset = 0; line < lines && offset <= cardLinesRoom(); ++line) {
        const CardLine l = cardLineAt(line);
        if (l.kind != ViewLine::Record) {
            paintCardGroupStrip(p, cardStripRect(offset), l);
            offset += cardLineExtent(l);
            continue;
        }
        offset += cardLineExtent(l);
        for (int row = l.first; row < l.first + l.count; ++row) {
            const QRect card = cardRect(row);
            if (card.isNull()) continue;
            const bool selected = isRowSelected(row) || (row == m_focusedRow && m_selection.count() == 0);
            const int captionWidth = card.width() * 2 / 5;
            p.fillRect(card, palette().base());
            for (int i = 0; i < rows.size(); ++i) {
                GridColumn* c = rows[i];
                const QRect caption(card.left() + kPad, card.top() + kPad + i * m_lineHeight,
                                    captionWidth - kPad, m_lineHeight);
                QString text = c->caption();
                if (text.isEmpty()) {
                    kvdata::Field* f = fieldOf(c);
                    text = f ? f->displayLabel() : c->fieldName();
                }
                p.setPen(palette().text().color());
                p.drawText(caption.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                           p.fontMetrics().elidedText(text + QStringLiteral(":"), Qt::ElideRight,
                                                      caption.width() - 4));
                paintCell(p, laidOutCellRect(row, c), row, c, selected, shared);
            }
            const bool focused = row == m_focusedRow;
            p.setPen(focused ? palette().highlight().color() : colors::silver);
            p.drawRect(card.adjusted(0, 0, -1, -1));
            if (focused && hasFocus()) {
                p.setPen(QPen(palette().highlight().color(), 1, Qt::DotLine));
                p.drawRect(card.adjusted(-2, -2, 1, 1));
            }
        }
    }
    p.restore();
}

// A group row (its expand button, then the text) or a group footer (its summaries) across the
// cards; vertical cards turn the strip on its side, read from top to bottom.
void RecordView::paintCardGroupStrip(QPainter& p, const QRect& strip, const CardLine& line) {
    const int group = line.index;
    p.save();
    QRect r = strip;
    if (m_verticalCards) {
        p.translate(strip.right() + 1, strip.top());
        p.rotate(90);
        r = QRect(0, 0, strip.height(), strip.width());
    }
    const int indent = groupLevel(group) * kIndentStep;
    if (line.kind == ViewLine::GroupFooter) {
        p.fillRect(r.adjusted(indent, 0, 0, 0), palette().button());
        p.setPen(colors::silver);
        p.drawRect(r.adjusted(indent, 0, -1, -1));
        p.setPen(palette().buttonText().color());
        p.drawText(r.adjusted(indent + kIndentStep, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter,
                   groupFooterText(group));
        p.restore();
        return;
    }
    p.fillRect(r, colors::groupRow);
    const QRect button(r.left() + indent + 3, r.top() + (r.height() - 9) / 2, 9, 9);
    p.fillRect(button, palette().base());
    p.setPen(colors::silver.darker(130));
    p.drawRect(button);
    p.setPen(palette().text().color());
    p.drawLine(button.left() + 2, button.center().y(), button.right() - 2, button.center().y());
    if (!isGroupExpanded(group))
        p.drawLine(button.center().x(), button.top() + 2, button.center().x(), button.bottom() - 2);
    QFont bold = p.font();
    bold.setBold(true);
    p.setFont(bold);
    p.drawText(QRect(button.right() + 6, r.top(), r.right() - button.right() - 6, r.height()),
               Qt::AlignLeft | Qt::AlignVCenter, groupRowText(group));
    p.restore();
}

// --- hit test ------------------------------------------------------------------------

HitInfo RecordView::hitTestCards(const QPoint& pos) const {
    HitInfo hit;
    const QRect data = dataArea();
    if (!data.contains(pos)) return hit;
    // The line under the point, walking the lines in sight.
    const int across = (m_verticalCards ? pos.x() - data.left() : pos.y() - data.top()) - kGap;
    const int lines = cardLineCount();
    int line = cardScrollBar()->value(), offset = 0;
    if (!isGrouped()) {
        const int extent = cardLineExtent(cardLineAt(line));
        line += across < 0 ? -1 : across / extent;
        offset = (line - cardScrollBar()->value()) * extent;
    } else {
        while (line < lines && across >= offset + cardLineExtent(cardLineAt(line)))
            offset += cardLineExtent(cardLineAt(line++));
    }
    if (across < 0 || line >= lines) return hit;
    const CardLine l = cardLineAt(line);
    if (l.kind != ViewLine::Record) {
        if (!cardStripRect(offset).contains(pos)) return hit;
        hit.code = l.kind == ViewLine::GroupRow ? HitCode::GroupRow : HitCode::GroupFooter;
        hit.group = l.index;
        return hit;
    }
    const int along = m_verticalCards ? (pos.y() - data.top() - kGap) / m_rowHeight
                                      : (pos.x() - data.left() - kGap) / (m_cardWidth + kGap);
    if (along < 0 || along >= l.count) return hit;
    const int row = l.first + along;
    const QRect card = cardRect(row);
    if (card.isNull() || !card.contains(pos)) return hit;
    hit.row = row;
    const QList<GridColumn*> rows = visibleColumns();
    const int i = (pos.y() - card.top() - kPad) / m_lineHeight;
    if (i >= 0 && i < rows.size()) {
        hit.code = HitCode::Cell;
        hit.column = rows[i];
    }
    return hit;
}

bool RecordView::onCardCaption(const QPoint& pos, int row) const {
    const QRect card = cardRect(row);
    return !card.isNull() && pos.x() < card.left() + card.width() * 2 / 5;
}

// The expand button of a group strip in sight: at the strip's start, after the level's indent.
bool RecordView::onCardGroupButton(const QPoint& pos, int group) const {
    const QRect data = dataArea();
    const int along = m_verticalCards ? pos.y() - data.top() : pos.x() - data.left();
    return along < kGap + (groupLevel(group) + 1) * kIndentStep;
}

} // namespace kvgrid
