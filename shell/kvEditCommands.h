#pragma once
// The Edit menu's commands on the focused widget, as in any Qt program: text fields and text
// areas undo, cut, copy, paste and select all; a grid copies its selected rows (or the focused
// cell) and selects all its rows. A command the focused widget cannot run is disabled.
class QWidget;

namespace kv {

enum class TkvEditCommand { Undo, Cut, Copy, Paste, SelectAll };

// Whether AWidget (normally the focused widget) can run the command now.
bool CanRunEditCommand(QWidget* AWidget, TkvEditCommand ACommand);
// Runs the command on AWidget; false when it cannot.
bool RunEditCommand(QWidget* AWidget, TkvEditCommand ACommand);

} // namespace kv
