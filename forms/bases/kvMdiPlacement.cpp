/*
 * Computes and applies positions for MDI child windows: a cascade place for a new window, a
 * cascade of those shown, and tiles in rows or columns. CascadeRect holds the arithmetic for both
 * cascades, so a new window follows the same diagonal as a full cascade. Sizes come from the
 * area's viewport, and hidden and minimized windows take no place. Cascade and tile note the
 * active window first and activate it again at the end.
 */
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

} // namespace

// With an area of 1000x700, a window of 800x600 and a step of 30, usable is 400x300 and steps is
// min(600/30, 400/30) = 13. Index 13 stands at 390,390, cut to 610x310; index 14 gives 14 % 14 =
// 0, the corner again.
QRect CascadeRect(QSize AArea, QSize ASize, int AStep, int AIndex) {
    // A step is taken while the window keeps a usable size below and right of it.
    const QSize usable = ASize.boundedTo(QSize(400, 300)).boundedTo(AArea);
    // A step of zero or less would divide by zero; it leaves the corner as the one place.
    const int steps = AStep <= 0 ? 0
                                 : qMax(0, qMin((AArea.width() - usable.width()) / AStep,
                                                (AArea.height() - usable.height()) / AStep));
    const int at = AIndex <= 0 ? 0 : (AIndex % (steps + 1)) * AStep;
    return {QPoint(at, at), ASize.boundedTo(AArea - QSize(at, at))};
}

void PlaceNewSubWindow(QMdiArea* AArea, QMdiSubWindow* AWindow, bool AStored) {
    if (!AArea || !AWindow || AWindow->isMaximized() || AWindow->isMinimized()) return;
    const QSize area = AArea->viewport()->size();
    // A stored placement that reaches outside the area is cascaded like a new one, keeping its
    // size as far as it fits.
    if (AStored && QRect(QPoint(0, 0), area).contains(AWindow->geometry())) return;
    int others = 0;
    for (QMdiSubWindow* w : AArea->subWindowList())
        if (w != AWindow && w->isVisible() && !w->isMinimized()) ++others;
    AWindow->setGeometry(CascadeRect(area, AWindow->size(), CascadeStep(AWindow), others));
}

void CascadeSubWindows(QMdiArea* AArea) {
    if (!AArea) return;
    const QSize area = AArea->viewport()->size();
    QMdiSubWindow* active = AArea->activeSubWindow();
    int index = 0;
    for (QMdiSubWindow* w : AArea->subWindowList(QMdiArea::StackingOrder)) {
        if (!w->isVisible() || w->isMinimized()) continue;
        // Restored before w->size() is read, so that the normal size is cascaded and not the
        // maximized one.
        if (w->isMaximized()) w->showNormal();
        w->setGeometry(CascadeRect(area, w->size(), CascadeStep(w), index++));
        // The list runs from bottom to top, so raising in turn puts later windows over earlier
        // ones.
        w->raise();
    }
    if (active) AArea->setActiveSubWindow(active);
}

void TileSubWindows(QMdiArea* AArea, Qt::Orientation AOrientation) {
    if (!AArea) return;
    QList<QMdiSubWindow*> windows;
    for (QMdiSubWindow* w : AArea->subWindowList(QMdiArea::CreationOrder))
        if (w->isVisible() && !w->isMinimized()) windows << w;
    if (windows.isEmpty()) return;
    const QSize area = AArea->viewport()->size();
    const int count = int(windows.size());
    QMdiSubWindow* active = AArea->activeSubWindow();
    for (int i = 0; i < count; ++i) {
        QMdiSubWindow* w = windows[i];
        if (w->isMaximized()) w->showNormal();
        // Each window's share ends where the next one's begins, so the last one fills the rest.
        if (AOrientation == Qt::Horizontal) {
            // Multiplying before dividing spreads the rounding: a height of 100 for three windows
            // gives 0-33, 33-66 and 66-100, without gaps.
            const int top = area.height() * i / count, bottom = area.height() * (i + 1) / count;
            w->setGeometry(0, top, area.width(), bottom - top);
        } else {
            const int left = area.width() * i / count, right = area.width() * (i + 1) / count;
            w->setGeometry(left, 0, right - left, area.height());
        }
    }
    if (active) AArea->setActiveSubWindow(active);
}

} // namespace kv
