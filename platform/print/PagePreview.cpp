/*
 * Shows one page of a source as a scrollable widget. The state is a page index plus either a fixed
 * factor or a fit mode; zoom() turns that into the effective factor, and the pixel size, scroll
 * ranges and painting all derive from it. Changes to page or zoom therefore update the scroll bars
 * where sizes change, request a repaint and emit a signal. The source must have been laid out
 * before its page count or pages are used, which relayout() takes care of.
 */
#include "platform/print/PagePreview.h"

#include "platform/print/PageSource.h"
#include "platform/print/PrintJob.h"

#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace kvprint {

namespace {
constexpr int kDesk = 12;           // grey around the page, in pixels
constexpr double kScreenDpi = 96.0; // zoom 1.0: the paper's real size on a usual screen
} // namespace

PagePreview::PagePreview(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    viewport()->setAutoFillBackground(false);
    setBackgroundRole(QPalette::Dark);
}

void PagePreview::setSource(PageSource* source) {
    m_source = source;
    m_page = 0;
    relayout();
}

void PagePreview::relayout() {
    // Layout comes first because it may change the page count; the index is then clamped to the
    // new count, or to 0 without pages.
    if (m_source) m_source->layoutPages();
    m_page = qBound(0, m_page, qMax(0, pageCount() - 1));
    updateScrollBars();
    viewport()->update();
    // Emitted even when the index stays the same, so that listeners also pick up a changed page
    // count.
    emit pageChanged(m_page);
}

int PagePreview::pageCount() const {
    return m_source ? m_source->pageCount() : 0;
}

void PagePreview::setCurrentPage(int index) {
    index = qBound(0, index, qMax(0, pageCount() - 1));
    // Leaving early keeps the scroll position and sends no signal when the page is already shown.
    if (index == m_page) return;
    m_page = index;
    verticalScrollBar()->setValue(0);
    viewport()->update();
    emit pageChanged(m_page);
}

QSizeF PagePreview::pageSizePoints() const {
    return m_source ? m_source->pageLayout().fullRectPoints().size() : QSizeF(595, 842);
}

double PagePreview::zoom() const {
    const QSizeF page = pageSizePoints() * (kScreenDpi / 72.0);
    // The desk margin is taken off both sides before fitting. For a page 595 points wide (793
    // pixels at 96 dpi) in an 817-pixel viewport, 793 pixels remain, so PageWidth gives about 1.0.
    const QSize room = viewport()->size() - QSize(2 * kDesk, 2 * kDesk);
    switch (m_mode) {
    case ZoomMode::PageWidth:
        return qMax(0.05, room.width() / page.width());
    case ZoomMode::WholePage:
        return qMax(0.05, qMin(room.width() / page.width(), room.height() / page.height()));
    case ZoomMode::Factor:
        break;
    }
    return m_factor;
}

void PagePreview::setZoom(double factor) {
    m_factor = qBound(0.1, factor, 8.0);
    m_mode = ZoomMode::Factor;
    updateScrollBars();
    viewport()->update();
    emit zoomChanged(zoom());
}

void PagePreview::setZoomMode(ZoomMode mode) {
    // Freezes the fitted zoom as the factor while the old mode still applies, so the page keeps
    // its size on leaving a fit mode.
    if (mode == ZoomMode::Factor) m_factor = zoom();
    m_mode = mode;
    updateScrollBars();
    viewport()->update();
    emit zoomChanged(zoom());
}

QSize PagePreview::pageSizePixels() const {
    return (pageSizePoints() * (kScreenDpi / 72.0 * zoom())).toSize();
}

void PagePreview::updateScrollBars() {
    const QSize page = pageSizePixels() + QSize(2 * kDesk, 2 * kDesk);
    const QSize room = viewport()->size();
    // The range is only what exceeds the viewport: 1024 pixels of page and desk in a 600-pixel
    // viewport scroll from 0 to 424.
    horizontalScrollBar()->setRange(0, qMax(0, page.width() - room.width()));
    horizontalScrollBar()->setPageStep(room.width());
    verticalScrollBar()->setRange(0, qMax(0, page.height() - room.height()));
    verticalScrollBar()->setPageStep(room.height());
    verticalScrollBar()->setSingleStep(20);
}

void PagePreview::paintEvent(QPaintEvent*) {
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Dark));
    if (!m_source || pageCount() == 0) return;
    const QSize size = pageSizePixels();
    const int x = qMax(kDesk, (viewport()->width() - size.width()) / 2) - horizontalScrollBar()->value();
    const int y = kDesk - verticalScrollBar()->value();
    const QRect page(QPoint(x, y), size);
    p.fillRect(page.translated(3, 3), QColor(0, 0, 0, 60)); // shadow
    p.fillRect(page, Qt::white);
    p.setClipRect(page);
    // The source paints from the paper's corner, so the origin moves there before scaling.
    p.translate(page.topLeft());
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintPageScaled(*m_source, p, m_page, kScreenDpi * zoom());
}

void PagePreview::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
    // In the fit modes the zoom follows the viewport's size; a fixed factor is unaffected.
    if (m_mode != ZoomMode::Factor) emit zoomChanged(zoom());
}

void PagePreview::keyPressEvent(QKeyEvent* event) {
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageDown:
        setCurrentPage(m_page + 1);
        return;
    case Qt::Key_PageUp:
        setCurrentPage(m_page - 1);
        return;
    case Qt::Key_Home:
        if (ctrl) {
            setCurrentPage(0);
            return;
        }
        break;
    case Qt::Key_End:
        if (ctrl) {
            setCurrentPage(pageCount() - 1);
            return;
        }
        break;
    default:
        break;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void PagePreview::wheelEvent(QWheelEvent* event) {
    // At the end of a page the wheel goes on to the next one, as paper would.
    QScrollBar* bar = verticalScrollBar();
    const int delta = event->angleDelta().y();
    // A page that fits entirely has minimum equal to maximum, so each wheel step turns the page.
    if (delta < 0 && bar->value() == bar->maximum() && m_page + 1 < pageCount()) {
        setCurrentPage(m_page + 1);
        return;
    }
    if (delta > 0 && bar->value() == bar->minimum() && m_page > 0) {
        setCurrentPage(m_page - 1);
        // Must follow setCurrentPage, which scrolls to the top; going back enters the previous
        // page at its bottom.
        bar->setValue(bar->maximum());
        return;
    }
    QAbstractScrollArea::wheelEvent(event);
}

} // namespace kvprint
