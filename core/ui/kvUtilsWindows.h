#pragma once
// Dialog and window routines of the framework.
#include <QPoint>
#include <QRect>
#include <QString>

#include <algorithm>

class QMenu;
class QWidget;

namespace kv {

// Open or save dialog; Filter in the "Text|*.txt|All|*.*" form. False when cancelled.
bool PromptFileName(QString& AFileName, bool ASave, const QString& AFilter, const QString& ATitle = QString(),
                    const QString& AInitialDir = QString());
// Control fills Sheet (a tab page), which takes no other docked control.
void DockIntoTabSheet(QWidget* AControl, QWidget* ASheet);
// Inserts into a window's menu, at Position (clamped), an action with data ID and
// Caption; "-" makes a separator.
void InsertSysMenuItem(QMenu* AMenu, int APosition, int AId, const QString& ACaption);
// Focuses Control when it exists, can take the focus and does not have it.
void TrySetFocus(QWidget* AControl);

inline int EnsureInRange(int AValue, int ALow, int AHigh) {
    return std::max(std::min(AValue, AHigh), ALow);
}
// Edges included; the right and bottom edges are left + width and top + height.
bool PointInRect(const QPoint& APoint, const QRect& ARect);
// A tag above 0xFFFF holds an object reference rather than a small number.
inline bool IsPointerValue(qint64 AValue) {
    return AValue > 0xFFFF;
}

} // namespace kv
