/*
 * Runs an action only while its list is unlocked and the action is visible, and sends its
 * shortcuts through that same check.
 */
#include "core/ui/kvChildAction.h"

#include <QShortcutEvent>

namespace kv {

TkvChildAction::TkvChildAction(TkvChildActionList* AList) : QAction(AList) {}

TkvChildAction::TkvChildAction(const QString& AText, TkvChildActionList* AList) : QAction(AText, AList) {}

TkvChildActionList* TkvChildAction::ActionList() const {
    return dynamic_cast<TkvChildActionList*>(parent());
}

bool TkvChildAction::Execute() {
    const TkvChildActionList* list = ActionList();
    if ((list && list->Locked) || !isVisible()) return false;
    activate(QAction::Trigger);
    return true;
}

bool TkvChildAction::event(QEvent* AEvent) {
    // A shortcut that Execute refuses still counts as handled; an ambiguous one goes to QAction.
    if (AEvent->type() == QEvent::Shortcut && !static_cast<QShortcutEvent*>(AEvent)->isAmbiguous()) {
        Execute();
        return true;
    }
    return QAction::event(AEvent);
}

} // namespace kv
