#pragma once
// The format tool bar's commands on the focused rich text editor: bold, italic, underline,
// strike-out and bullets toggle, the three alignments set. Without a focused rich editor that
// may be changed they are disabled; each shows as pressed while the text at the cursor has its
// format.
#include <optional>

class QAction;
class QString;
class QWidget;

namespace kv {

// The command of a format action's key ("actricheditbold"); none for other actions.
std::optional<int> RichEditCommandOf(const QString& AKey);
// Runs command ACommand on the rich editor holding AFocused; false when there is none.
bool RunRichEditCommand(QWidget* AFocused, int ACommand);
// Enables, and for the toggles checks, AAction by the rich editor holding AFocused.
void UpdateRichEditAction(QAction* AAction, QWidget* AFocused, int ACommand);

} // namespace kv
