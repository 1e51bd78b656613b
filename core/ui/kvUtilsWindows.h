#pragma once
// Dialog and window routines of the framework.
#include <QString>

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

} // namespace kv
