/*
 * Drives a child action directly through Execute and through a delivered shortcut event, and
 * counts how often it emits triggered. Both the Locked flag of the owning list and the action's
 * own visibility can block it.
 */
#include "core/ui/kvChildAction.h"

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QShortcutEvent>

using namespace kv;

namespace {

struct Case {
    const char* name;
    bool locked;
    bool visible;
    bool runs;
};

TEST(kvChildAction, RunsOnlyWhenVisibleAndItsListIsUnlocked) {
    const Case cases[] = {
        {"visible, unlocked", false, true, true},
        {"hidden", false, false, false},
        {"locked", true, true, false},
        {"hidden and locked", true, false, false},
    };
    for (const Case& c : cases) {
        TkvChildActionList list;
        list.Locked = c.locked;
        auto* action = new TkvChildAction("Save", &list);
        action->setVisible(c.visible);
        int runs = 0;
        QObject::connect(action, &QAction::triggered, [&] { ++runs; });

        EXPECT_EQ(action->Execute(), c.runs) << c.name;
        // A pressed shortcut takes the same way.
        QShortcutEvent shortcut(QKeySequence("Ctrl+S"), 1);
        // sendEvent delivers before it returns, so the count is already final on the next line.
        QCoreApplication::sendEvent(action, &shortcut);
        // Execute and the shortcut each add one, so an allowed action ends at 2 and a blocked one
        // at 0.
        EXPECT_EQ(runs, c.runs ? 2 : 0) << c.name;
        EXPECT_EQ(action->ActionList(), &list);
    }
}

TEST(kvChildAction, ActionOutsideAChildListIsNeverLocked) {
    QObject owner;
    TkvChildAction action(nullptr);
    EXPECT_EQ(action.ActionList(), nullptr);
    // Nothing is connected to triggered here, so the result does not depend on a handler.
    EXPECT_TRUE(action.Execute());
}

} // namespace
