#pragma once
// Prints a graphics view (a chart) on one page: the view's picture scaled to fit the page body,
// keeping its proportions, under the link's frame (page header, title, page footer). The view is
// asked for each time the page is painted, so a link made for a control follows what it shows.
#include "platform/print/ReportLink.h"

#include <functional>

class QGraphicsView;

namespace kvprint {

class SceneReportLink : public ReportLink {
    Q_OBJECT
public:
    explicit SceneReportLink(std::function<QGraphicsView*()> viewOf, QObject* parent = nullptr);

protected:
    void prepareBody(double width) override {}
    int paginateBody(double firstHeight, double otherHeight) override { return 1; }
    void paintBody(QPainter& painter, int page, const QRectF& body) override;

private:
    std::function<QGraphicsView*()> m_viewOf;
};

} // namespace kvprint
