#pragma once
// A form's commands and the main menu's entries as a user reaches them: a command is its button on
// the form's tool bar (through the bar's overflow arrow when the window is too narrow for it) or
// an entry of one of the bar's drop-down menus; a main-menu entry is reached through the menus
// above it. Each click fails the test when a user could not make it (hidden, disabled, nowhere).
#include <QString>

class QMenuBar;
class QToolButton;
class QWidget;

namespace shelltest {

// Whether the user sees AAction on AForm's tool bar: its button is offered, or its entry in a
// drop-down whose button is offered.
bool CommandShown(QWidget* AForm, const QString& AAction);
// Shown and enabled (the drop-down's button too).
bool CommandEnabled(QWidget* AForm, const QString& AAction);
// The button of AAction on AForm's tool bar; nullptr when the command is no button of its own
// (an entry of a drop-down) or not on the bar.
QToolButton* CommandButton(QWidget* AForm, const QString& AAction);
// Clicks AAction on AForm's tool bar: its button, or the drop-down's button and then the entry.
// It must be enabled, unless the click is to show that a disabled command does nothing.
enum class TClickWhen { Enabled, EvenDisabled };
void ClickCommand(QWidget* AForm, const QString& AAction, TClickWhen AWhen = TClickWhen::Enabled);
// Clicks the entry of the main window's action AAction: the menus above it, then the entry.
void ClickMainMenuEntry(QMenuBar* ABar, const QString& AAction);

} // namespace shelltest
