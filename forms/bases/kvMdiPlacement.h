#pragma once
// Where MDI windows stand in their area: a new window takes its stored or designed size, made
// to fit the visible area, and cascades from the top-left corner; "Cascade" lines the windows
// up the same way and keeps each one's size (QMdiArea's own cascade shrinks them to their
// size hints).
#include <QRect>
#include <QSize>

class QMdiArea;
class QMdiSubWindow;

namespace kv {

// The place of the cascade's step AIndex for a window of ASize in AArea: one title bar down and
// right per step, back to the corner when the window would have less than a usable size left;
// the size is cut to what the area has below and right of that corner.
QRect CascadeRect(QSize AArea, QSize ASize, int AStep, int AIndex);
// Places a window just added to AArea: its size fits the area, it stands one step below and
// right of the windows already shown. A stored placement (AStored) that lies inside the area
// is kept as it is.
void PlaceNewSubWindow(QMdiArea* AArea, QMdiSubWindow* AWindow, bool AStored = false);
// Cascades the visible, not minimized windows of AArea in their stacking order, each keeping
// its size as far as the area allows; a maximized window is restored first.
void CascadeSubWindows(QMdiArea* AArea);
// Tiles the visible, not minimized windows of AArea in their creation order: Qt::Horizontal
// stacks them one above another, each as wide as the area; Qt::Vertical sets them side by side,
// each as high as the area. A maximized window is restored first.
void TileSubWindows(QMdiArea* AArea, Qt::Orientation AOrientation);

} // namespace kv
