// The card layout: every record a card of "caption: value" rows (one per visible column),
// cards of one width flowing left to right and then down (or, vertical, top to bottom and then
// right). The view scrolls by lines of cards: down, or sideways when vertical.
#include "platform/grid/RecordView.h"
#include "platform/grid/RecordViewGeometry.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"

#include <QPainter>
#include <QScrollBar>
#include <utility>

namespace kvgrid {

namespace {
const int kGap = 6; // between cards and around them
const int kPad = 3; // inside a card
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

QRect RecordView::cardRect(int row) const {
    const int index = row - topRow();
    if (row < 0 || row >= rowCount() || index < 0) return {};
    const int perLine = cardsPerLine();
    const QRect data = dataArea();
    // Along a line of cards, and the line's place across them.
    const int along = index % perLine, line = index / perLine;
    if (m_verticalCards)
        return QRect(data.left() + kGap + line * (m_cardWidth + kGap),
                     data.top() + kGap + along * m_rowHeight, m_cardWidth, cardHeight());
    return QRect(data.left() + kGap + along * (m_cardWidth + kGap), data.top() + kGap + line * m_rowHeight,
                 m_cardWidth, cardHeight());
}

void RecordView::paintCards(QPainter& p) {
    const QRect data = dataArea();
    const QList<GridColumn*> rows = visibleColumns();
    const int first = topRow();
    const int perLine = cardsPerLine();
    // The lines in sight, the last perhaps in part.
    const int lines = visibleCardLines() + 1;
    const int last = qMin(rowCount() - 1, first + lines * perLine - 1);
    CellPaint shared;
    initCellOption(shared.option, first, nullptr, QRect());
    p.setClipRect(data);
    for (int row = first; row <= last; ++row) {
        const QRect card = cardRect(row);
        const bool selected = isRowSelected(row) || (row == m_focusedRow && m_selection.count() == 0);
        const int captionWidth = card.width() * 2 / 5;
        p.fillRect(card, palette().base());
        for (int i = 0; i < rows.size(); ++i) {
            GridColumn* c = rows[i];
            const QRect caption(card.left() + kPad, card.top() + kPad + i * m_lineHeight, captionWidth - kPad,
                                m_lineHeight);
            QString text = c->caption();
            if (text.isEmpty()) {
                kvdata::Field* f = fieldOf(c);
                text = f ? f->displayLabel() : c->fieldName();
            }
            p.setPen(palette().text().color());
            p.drawText(
                caption.adjusted(2, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter,
                p.fontMetrics().elidedText(text + QStringLiteral(":"), Qt::ElideRight, caption.width() - 4));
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

HitInfo RecordView::hitTestCards(const QPoint& pos) const {
    HitInfo hit;
    const QRect data = dataArea();
    if (!data.contains(pos)) return hit;
    const int perLine = cardsPerLine();
    int column = (pos.x() - data.left() - kGap) / (m_cardWidth + kGap);
    int line = (pos.y() - data.top() - kGap) / m_rowHeight;
    if (m_verticalCards) std::swap(column, line); // columns of cards are the lines then
    if (column < 0 || column >= perLine || line < 0) return hit;
    const int row = topRow() + line * perLine + column;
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

} // namespace kvgrid
