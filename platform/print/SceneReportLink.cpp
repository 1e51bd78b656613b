#include "platform/print/SceneReportLink.h"

#include <QGraphicsView>
#include <QPainter>

namespace kvprint {

SceneReportLink::SceneReportLink(std::function<QGraphicsView*()> viewOf, QObject* parent)
    : ReportLink(parent), m_viewOf(std::move(viewOf)) {}

void SceneReportLink::paintBody(QPainter& painter, int page, const QRectF& body) {
    QGraphicsView* view = m_viewOf ? m_viewOf() : nullptr;
    if (!view || page != 0 || body.isEmpty()) return;
    const QRect source = view->viewport()->rect();
    if (source.isEmpty()) return;
    // The picture at the page's width (or height), its proportions kept, from the body's top.
    QSizeF size = QSizeF(source.size()).scaled(body.size(), Qt::KeepAspectRatio);
    const QRectF target(body.topLeft(), size);
    painter.save();
    view->render(&painter, target, source, Qt::KeepAspectRatio);
    painter.restore();
}

} // namespace kvprint
