#pragma once
// Where MDI windows stand in their area: a new window takes its stored or designed size, made
// to fit the visible area, and cascades from the top-left corner; "Cascade" lines the windows
// up the same way and keeps each one's size (QMdiArea's own cascade shrinks them to their
// size hints).
#include <QPoint>
#include <QSize>

class QMdiArea;
class QMdiSubWindow;

namespace kv {

// The top-left corner of the cascade's step AIndex for a window of ASize in AArea (back to the
// corner when the step would push the window out of sight).
QPoint CascadePosition(QSize AArea, QSize ASize, int AStep, int AIndex);
// Places a window just added to AArea: its size fits the area, it stands one step below and
// right of the windows already shown.
void PlaceNewSubWindow(QMdiArea* AArea, QMdiSubWindow* AWindow);
// Cascades the visible, not minimized windows of AArea in their stacking order, each keeping
// its size as far as the area allows; a maximized window is restored first.
void CascadeSubWindows(QMdiArea* AArea);

} // namespace kv
