/*
 * Paints a frame whose top edge is interrupted by the caption, and reserves margins so that a
 * layout inside stays clear of both.
 */
#include "controls/containers/kvGroupBox.h"

#include "controls/containers/kvPC.h"

#include <QPainter>

namespace kv {

TkvGroupBox::TkvGroupBox(QWidget* AParent) : QWidget(AParent) {
    setContentsMargins(6, fontMetrics().height() + 4, 6, 6);
}

void TkvGroupBox::SetCaption(const QString& ACaption) {
    m_caption = ACaption;
    update();
}

void TkvGroupBox::SetCaptionBkColor(const QColor& AColor) {
    m_captionBk = AColor;
    update();
}

void TkvGroupBox::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const int textHeight = fontMetrics().height();
    // The top line runs through the middle of the caption's height; the -1 keeps the right and
    // bottom lines inside the widget.
    const QRect frame = rect().adjusted(0, textHeight / 2, -1, -1);
    p.setPen(QColor::fromRgb(TkvPageControl::LineColor));
    p.drawRect(frame);
    if (m_caption.isEmpty()) return;
    const int width = fontMetrics().horizontalAdvance(m_caption) + 8;
    int x = 8;
    if (CaptionAlignment & Qt::AlignHCenter)
        x = (this->width() - width) / 2;
    else if (CaptionAlignment & Qt::AlignRight)
        x = this->width() - width - 8;
    const QRect caption(x, 0, width, textHeight);
    // Covers the frame line behind the text, in the window colour when no valid colour was set.
    p.fillRect(caption, m_captionBk.isValid() ? m_captionBk : palette().color(QPalette::Window));
    p.setPen(palette().color(QPalette::WindowText));
    p.drawText(caption, Qt::AlignCenter, m_caption);
}

} // namespace kv
