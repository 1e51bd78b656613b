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
bool PromptFileName(QString& fileName, bool save, const QString& filter, const QString& title = QString(),
                    const QString& initialDir = QString());
// Control fills Sheet (a tab page), which takes no other docked control.
void DockIntoTabSheet(QWidget* control, QWidget* sheet);
// Inserts into a window's menu, at Position (clamped), an action with data ID and
// Caption; "-" makes a separator.
void InsertSysMenuItem(QMenu* menu, int position, int id, const QString& caption);
// Focuses Control when it exists, can take the focus and does not have it.
void TrySetFocus(QWidget* control);

inline int EnsureInRange(int value, int low, int high) {
    return std::max(std::min(value, high), low);
}
// Edges included; the right and bottom edges are left + width and top + height.
bool PointInRect(const QPoint& point, const QRect& rect);
// A tag above 0xFFFF holds an object reference rather than a small number.
inline bool IsPointerValue(qint64 value) {
    return value > 0xFFFF;
}

} // namespace kv
