/*
 * Finds a command on a form's tool bars or in the main menu and works it with mouse clicks, as a
 * user would. Find turns a form and an action name into a TPlace, which the functions for shown,
 * enabled, button and click all start from. ClickCommand then either clicks the command's own
 * button or goes through a drop-down with ClickThroughMenu, including the bar's overflow menu when
 * the window is too narrow. Main menu entries take another way: MenuPathTo works out the object
 * names and ClickMenuPath does the clicking. Lookups are repeated on each call, so no place is
 * kept while bars change.
 */
#include "shell_UserCommands.h"

#include "shell_TestSupport.h"

#include "forms/bases/kvMDIForm.h"
#include "forms/toolbar/kvToolBarProxy.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace shelltest {

namespace {

// Where a command stands on a bar: the bar's item (the command's own button, or the drop-down
// that holds it) and the menu entries from that drop-down down to the command.
struct TPlace {
    QToolBar* Bar = nullptr;
    QAction* BarItem = nullptr;
    // Empty when the command has its own button on the bar; otherwise ordered from the drop-down's
    // first level to the command.
    QList<QAction*> Entries;
};

// Bar items carry the action's name behind "tb_", so actEdit is matched by tb_actEdit, in upper or
// lower case.
bool Names(const QAction* AItem, const QString& AAction) {
    return AItem->objectName().compare(QStringLiteral("tb_") + AAction, Qt::CaseInsensitive) == 0;
}

// The menu can hang on the action or on the button the bar made for it, so both are asked. Null
// means the item has no drop-down.
QMenu* DropDownOf(QToolBar* ABar, QAction* AItem) {
    if (AItem->menu()) return AItem->menu();
    auto* button = qobject_cast<QToolButton*>(ABar->widgetForAction(AItem));
    return button ? button->menu() : nullptr;
}

// Searches depth first and builds the path on the way back: a command X inside submenu S gives {S,
// X}. An empty list means not found.
QList<QAction*> PathIn(QMenu* AMenu, const QString& AAction) {
    for (QAction* entry : AMenu->actions()) {
        if (Names(entry, AAction)) return {entry};
        if (QMenu* sub = entry->menu())
            if (const QList<QAction*> below = PathIn(sub, AAction); !below.isEmpty())
                return QList<QAction*>{entry} + below;
    }
    return {};
}

// Leaves APlace untouched when nothing matches, so Find can pass the same object to one bar after
// another.
bool FindOn(kv::TkvToolBarProxy* AProxy, const QString& AAction, TPlace& APlace) {
    QToolBar* bar = AProxy->Bar();
    for (QAction* item : bar->actions()) {
        if (Names(item, AAction)) {
            APlace = {bar, item, {}};
            return true;
        }
        if (QMenu* menu = DropDownOf(bar, item))
            if (const QList<QAction*> path = PathIn(menu, AAction); !path.isEmpty()) {
                APlace = {bar, item, path};
                return true;
            }
    }
    return false;
}

// Gives the nearest form around the bar, which tells a form's own bar from one belonging to a form
// nested inside it.
QWidget* FormOfBar(QWidget* ABar) {
    for (QWidget* w = ABar->parentWidget(); w; w = w->parentWidget())
        if (qobject_cast<kv::TkvMDIForm*>(w)) return w;
    return nullptr;
}

// The form's own bar first; then any bar inside it; then the bars around it (a container's).
TPlace Find(QWidget* AForm, const QString& AAction) {
    TPlace place;
    if (!AForm) return place;
    const QList<kv::TkvToolBarProxy*> inside = AForm->findChildren<kv::TkvToolBarProxy*>();
    for (kv::TkvToolBarProxy* bar : inside)
        if (FormOfBar(bar) == AForm && FindOn(bar, AAction, place)) return place;
    for (kv::TkvToolBarProxy* bar : inside)
        if (FindOn(bar, AAction, place)) return place;
    for (QWidget* w = AForm->parentWidget(); w; w = w->parentWidget())
        for (kv::TkvToolBarProxy* bar : w->findChildren<kv::TkvToolBarProxy*>())
            if (FindOn(bar, AAction, place)) return place;
    return place;
}

QString Text(const QString& AAction, const char* AWhat) {
    return AAction + QLatin1Char(' ') + QLatin1String(AWhat);
}

// Opens the drop-down of AOpener and clicks APath in it (a submenu for each entry but the last).
// A drop-down may run a loop of its own while it is open: the entries are clicked once it shows.
void ClickThroughMenu(QToolButton* AOpener, const QList<QAction*>& APath, const QString& AAction) {
    QMenu* menu = AOpener->menu();
    if (!menu && AOpener->defaultAction()) menu = AOpener->defaultAction()->menu();
    ASSERT_NE(menu, nullptr) << Text(AAction, "- no drop-down holds it").toStdString();
    bool clicked = false;
    QString failure;
    QElapsedTimer clock;
    clock.start();
    QTimer timer;
    timer.setInterval(10);
    // The timer is started before the click on the opener, because that click may not return until
    // the menu closes. The lambda works on local variables by reference, which holds since the
    // timer ends with this function.
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!menu->isVisible()) {
            // Shorter than the 4000 ms wait below, so a menu that stays shut is reported with its
            // own message.
            if (clock.elapsed() > 3000) {
                timer.stop();
                failure = Text(AAction, "- its drop-down did not open");
            }
            return;
        }
        // Stopped before any entry is clicked: waiting for a submenu runs the event loop, and
        // another tick would start the path again.
        timer.stop();
        QMenu* current = menu;
        for (qsizetype i = 0; i < APath.size(); ++i) {
            QAction* entry = APath[i];
            if (!current->actions().contains(entry)) {
                failure = Text(AAction, "- an entry on the way is missing");
                break;
            }
            QTest::mouseClick(current, Qt::LeftButton, {}, current->actionGeometry(entry).center());
            if (i + 1 == APath.size()) break;
            QMenu* sub = entry->menu();
            if (!sub || !QTest::qWaitFor([sub] { return sub->isVisible(); }, 2000)) {
                failure = Text(AAction, "- a submenu on the way did not open");
                break;
            }
            current = sub;
        }
        // A disabled entry keeps the drop-down open, as it does for a user.
        for (QMenu* open : {current, menu})
            if (open->isVisible()) open->close();
        // True means that the whole path was clicked, not that the command ran; a disabled entry
        // counts as clicked too.
        clicked = failure.isEmpty();
    });
    timer.start();
    QTest::mouseClick(AOpener, Qt::LeftButton);
    (void)QTest::qWaitFor([&] { return clicked || !failure.isEmpty(); }, 4000);
    timer.stop();
    ASSERT_TRUE(clicked) << failure.toStdString();
}

} // namespace

bool CommandShown(QWidget* AForm, const QString& AAction) {
    const TPlace place = Find(AForm, AAction);
    // Asks the action and not its button, so a command pushed into the overflow menu of a narrow
    // window still counts as shown.
    if (!place.Bar || !place.Bar->isVisible() || !place.BarItem->isVisible()) return false;
    for (const QAction* entry : place.Entries)
        if (!entry->isVisible()) return false;
    return true;
}

bool CommandEnabled(QWidget* AForm, const QString& AAction) {
    if (!CommandShown(AForm, AAction)) return false;
    const TPlace place = Find(AForm, AAction);
    // A command is enabled only if the bar, its item and each menu entry on the way are, since one
    // disabled step keeps a user from reaching it.
    if (!place.Bar->isEnabled() || !place.BarItem->isEnabled()) return false;
    for (const QAction* entry : place.Entries)
        if (!entry->isEnabled()) return false;
    return true;
}

// Returns null for a command inside a drop-down, because the button there belongs to the drop-down
// and not to the command.
QToolButton* CommandButton(QWidget* AForm, const QString& AAction) {
    const TPlace place = Find(AForm, AAction);
    if (!place.Bar || !place.Entries.isEmpty()) return nullptr;
    return qobject_cast<QToolButton*>(place.Bar->widgetForAction(place.BarItem));
}

void ClickCommand(QWidget* AForm, const QString& AAction, TClickWhen AWhen) {
    const TPlace place = Find(AForm, AAction);
    ASSERT_NE(place.Bar, nullptr) << Text(AAction, "is not on the tool bar").toStdString();
    ASSERT_TRUE(CommandShown(AForm, AAction)) << Text(AAction, "is not shown").toStdString();
    // With another value of AWhen the click goes ahead on a disabled command, so a test can show
    // that nothing happens.
    if (AWhen == TClickWhen::Enabled) {
        ASSERT_TRUE(CommandEnabled(AForm, AAction)) << Text(AAction, "is disabled").toStdString();
    }
    auto* button = qobject_cast<QToolButton*>(place.Bar->widgetForAction(place.BarItem));
    ASSERT_NE(button, nullptr);
    if (button->isVisible() && place.Entries.isEmpty()) {
        QTest::mouseClick(button, Qt::LeftButton);
        QApplication::processEvents();
        return;
    }
    QToolButton* opener = button;
    QList<QAction*> path = place.Entries;
    if (!button->isVisible()) {
        // The window is narrower than its bar: the bar's arrow lists the rest in a menu.
        opener = place.Bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"));
        ASSERT_TRUE(opener && opener->isVisible()) << Text(AAction, "cannot be reached").toStdString();
        // The overflow menu lists bar items, so the item becomes the first step: X in drop-down D
        // goes from {X} to {D, X}, and a plain button from {} to {D}.
        path.prepend(place.BarItem);
    }
    ClickThroughMenu(opener, path, AAction);
    QApplication::processEvents();
}

namespace {

QStringList MenuPathTo(const QList<QAction*>& AItems, const QString& AAction) {
    for (QAction* item : AItems) {
        // Compares without the "tb_" prefix that bar items have. It returns the entry's own
        // spelling, because ClickMenuPath compares names exactly.
        if (item->objectName().compare(AAction, Qt::CaseInsensitive) == 0) return {item->objectName()};
        if (QMenu* menu = item->menu())
            if (const QStringList below = MenuPathTo(menu->actions(), AAction); !below.isEmpty())
                return QStringList{item->objectName()} + below;
    }
    return {};
}

} // namespace

void ClickMainMenuEntry(QMenuBar* ABar, const QString& AAction) {
    ASSERT_NE(ABar, nullptr);
    const QStringList path = MenuPathTo(ABar->actions(), AAction);
    // A path of one name would be a title on the menu bar, not an entry; 0 means that the name was
    // not found.
    ASSERT_GE(path.size(), 2) << Text(AAction, "has no entry in the main menu").toStdString();
    ClickMenuPath(ABar, path);
}

} // namespace shelltest
