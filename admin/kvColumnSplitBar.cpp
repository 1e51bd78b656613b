/*
 * Overlays a thin child widget on the tree's viewport and keeps it on a column's right edge.
 * Follow() does all the positioning and runs on header, scroll and viewport size changes. A drag
 * just resizes the header section; the header's signal then brings the bar along.
 */
#include "admin/kvColumnSplitBar.h"

#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTreeView>

namespace kv {

TkvColumnSplitBar::TkvColumnSplitBar(QTreeView* ATree, int AColumn)
    : QWidget(ATree->viewport()), m_tree(ATree), m_column(AColumn) {
    setCursor(Qt::SplitHCursor);
    setAttribute(Qt::WA_NoMousePropagation);
    QHeaderView* header = ATree->header();
    connect(header, &QHeaderView::sectionResized, this, [this] { Follow(); });
    connect(header, &QHeaderView::geometriesChanged, this, [this] { Follow(); });
    connect(ATree->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { Follow(); });
    ATree->viewport()->installEventFilter(this);
    Follow();
}

void TkvColumnSplitBar::Follow() {
    if (!m_tree) return;
    QHeaderView* header = m_tree->header();
    // The section position already includes the horizontal scroll offset. A column at 50 with
    // width 100 gives edge 150, so the 4 pixel bar starts at 148.
    const int edge = header->sectionViewportPosition(m_column) + header->sectionSize(m_column);
    setGeometry(edge - kWidth / 2, 0, kWidth, m_tree->viewport()->height());
    raise();
}

bool TkvColumnSplitBar::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (m_tree && AWatched == m_tree->viewport() && AEvent->type() == QEvent::Resize) Follow();
    return QWidget::eventFilter(AWatched, AEvent);
}

void TkvColumnSplitBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect().adjusted(1, 0, -1, 0), palette().color(QPalette::Mid));
}

void TkvColumnSplitBar::mousePressEvent(QMouseEvent* AEvent) {
    if (AEvent->button() != Qt::LeftButton || !m_tree) return;
    m_dragging = true;
    // Global coordinates, because the bar moves under the mouse during the drag and a local x
    // would shift with it.
    m_pressX = int(AEvent->globalPosition().x());
    m_pressWidth = m_tree->header()->sectionSize(m_column);
}

void TkvColumnSplitBar::mouseMoveEvent(QMouseEvent* AEvent) {
    if (!m_dragging || !m_tree) return;
    // Measured from the press, not the last move: width 100 pressed at 500 and moved to 430 gives
    // 30; at 400 it would be 0 and is raised to 20.
    const int width = qMax(kMinColumnWidth, m_pressWidth + int(AEvent->globalPosition().x()) - m_pressX);
    m_tree->header()->resizeSection(m_column, width);
}

void TkvColumnSplitBar::mouseReleaseEvent(QMouseEvent* AEvent) {
    if (!m_dragging) return;
    mouseMoveEvent(AEvent);
    m_dragging = false;
}

} // namespace kv
