#include "forms/bases/kvMdiPlacement.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QStyle>

namespace kv {

namespace {

// One step of the cascade: a title bar's height, so that every caption stays readable.
int CascadeStep(const QMdiSubWindow* AWindow) {
    return qMax(16, AWindow->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, AWindow));
}

QSize FitSize(QSize ASize, QSize AArea, QSize AMinimum) {
    return ASize.boundedTo(AArea).expandedTo(AMinimum.boundedTo(AArea));
}

} // namespace

QPoint CascadePosition(QSize AArea, QSize ASize, int AStep, int AIndex) {
    if (AStep <= 0 || AIndex <= 0) return {0, 0};
    // The steps that keep the whole window inside the area, at least one (the corner).
    const int across = (AArea.width() - ASize.width()) / AStep + 1;
    const int down = (AArea.height() - ASize.height()) / AStep + 1;
    const int steps = qMax(1, qMin(across, down));
    const int at = AIndex % steps;
    return {at * AStep, at * AStep};
}

void PlaceNewSubWindow(QMdiArea* AArea, QMdiSubWindow* AWindow) {
    if (!AArea || !AWindow || AWindow->isMaximized() || AWindow->isMinimized()) return;
    const QSize area = AArea->viewport()->size();
    int others = 0;
    for (QMdiSubWindow* w : AArea->subWindowList())
        if (w != AWindow && w->isVisible() && !w->isMinimized()) ++others;
    const QSize size = FitSize(AWindow->size(), area, AWindow->minimumSizeHint());
    AWindow->setGeometry(QRect(CascadePosition(area, size, CascadeStep(AWindow), others), size));
}

void CascadeSubWindows(QMdiArea* AArea) {
    if (!AArea) return;
    const QSize area = AArea->viewport()->size();
    QMdiSubWindow* active = AArea->activeSubWindow();
    int index = 0;
    for (QMdiSubWindow* w : AArea->subWindowList(QMdiArea::StackingOrder)) {
        if (!w->isVisible() || w->isMinimized()) continue;
        if (w->isMaximized()) w->showNormal();
        const QSize size = FitSize(w->size(), area, w->minimumSizeHint());
        w->setGeometry(QRect(CascadePosition(area, size, CascadeStep(w), index++), size));
        w->raise();
    }
    if (active) AArea->setActiveSubWindow(active);
}

} // namespace kv
