/*
 * Paints a picture in the middle of an MDI area, above the white background; a null picture leaves
 * the area plain.
 */
#include "shell/kvMdiClient.h"

#include "shell/kvPictures.h"

#include <QPainter>

namespace kv {

TkvMdiClient::TkvMdiClient(QWidget* AParent) : QMdiArea(AParent), m_watermark(WatermarkPicture()) {
    setBackground(Qt::white);
}

void TkvMdiClient::SetWatermark(const QPixmap& APicture) {
    m_watermark = APicture;
    viewport()->update();
}

void TkvMdiClient::paintEvent(QPaintEvent* AEvent) {
    QMdiArea::paintEvent(AEvent);
    if (m_watermark.isNull()) return;
    // A scroll area's paint event belongs to its viewport, so the painter must be opened there.
    QPainter painter(viewport());
    const QRect area = viewport()->rect();
    painter.drawPixmap(area.width() / 2 - m_watermark.width() / 2,
                       area.height() / 2 - m_watermark.height() / 2, m_watermark);
}

} // namespace kv
