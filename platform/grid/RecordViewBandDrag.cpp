// Band headers dragged by the mouse: a band moves among the bands of its parent on the same
// fixed side, before or after the band it is dropped on; a drop anywhere else leaves it where
// it was. The columns go with their band.
#include "platform/grid/RecordView.h"
#include "platform/grid/RecordViewGeometry.h"

#include <algorithm>
#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

namespace kvgrid {

QList<int> RecordView::siblingBands(int band) const {
    QList<int> siblings;
    GridBand* b = m_bands.value(band);
    if (!b) return siblings;
    for (int i = 0; i < m_bands.size(); ++i)
        if (m_bands[i]->parentBand() == b->parentBand() &&
            (b->parentBand() >= 0 || m_bands[i]->fixedKind() == b->fixedKind()))
            siblings.append(i);
    std::stable_sort(siblings.begin(), siblings.end(),
                     [this](int x, int y) { return m_bands[x]->colIndex() < m_bands[y]->colIndex(); });
    return siblings;
}

bool RecordView::moveBand(int band, int place) {
    QList<int> siblings = siblingBands(band);
    const int from = int(siblings.indexOf(band));
    if (from < 0) return false;
    place = qBound(0, place, int(siblings.size()) - 1);
    const bool moved = place != from;
    siblings.move(from, place);
    // The places are numbered again, so that gaps or equal places left by a layout go too.
    for (int i = 0; i < siblings.size(); ++i) {
        const QSignalBlocker quiet(m_bands[siblings[i]]);
        m_bands[siblings[i]]->setColIndex(i);
    }
    if (!moved) return false;
    updateGeometries();
    viewport()->update();
    emit columnsChanged();
    return true;
}

bool RecordView::bandMousePress(QMouseEvent* event, const HitInfo& hit) {
    m_pressedBand = -1;
    if (event->button() != Qt::LeftButton || hit.code != HitCode::BandHeader || !allowBandMoving)
        return false;
    m_pressedBand = hit.band;
    m_pressPos = event->position().toPoint();
    return true;
}

bool RecordView::bandMouseMove(QMouseEvent* event) {
    if (m_pressedBand < 0) return false;
    const QPoint pos = event->position().toPoint();
    if (!m_draggingBand && (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        m_draggingBand = true;
    m_dragPos = pos;
    if (m_draggingBand) viewport()->update();
    return true;
}

bool RecordView::bandMouseRelease(QMouseEvent* event) {
    if (m_pressedBand < 0) return false;
    const int band = std::exchange(m_pressedBand, -1);
    const bool dragged = std::exchange(m_draggingBand, false);
    viewport()->update();
    if (!dragged) return true;
    // Dropped on a sibling's header: before it in its left half, after it in its right half.
    const QPoint pos = event->position().toPoint();
    const HitInfo target = hitTest(pos);
    const QList<int> siblings = siblingBands(band);
    if (target.code != HitCode::BandHeader || target.band == band || !siblings.contains(target.band))
        return true;
    int place = int(siblings.indexOf(target.band));
    for (const BandedGeometry::BandBox& box : m_banded->bands)
        if (box.band == m_bands[target.band] &&
            pos.x() >= bandedScreenX(box.area, box.rect.x()) + box.rect.width() / 2)
            ++place;
    if (place > siblings.indexOf(band)) --place; // the band leaves its own place first
    moveBand(band, place);
    return true;
}

void RecordView::paintBandDragGhost(QPainter& p) {
    if (!m_draggingBand || !m_bands.value(m_pressedBand)) return;
    const QString caption = m_bands[m_pressedBand]->caption();
    const QRect r(m_dragPos.x() - 40, m_dragPos.y() - m_headerHeight / 2,
                  qMax(80, p.fontMetrics().horizontalAdvance(caption) + 16), m_headerHeight);
    p.fillRect(r, palette().button());
    p.setPen(colors::groupByBox);
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(palette().buttonText().color());
    p.drawText(r, Qt::AlignCenter, caption);
}

} // namespace kvgrid
