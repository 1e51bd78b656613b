#pragma once
// How the form framework tells the user about a refused or failed opening: one information box
// with an OK button. Tests and the shell may route the boxes elsewhere through the hook.
#include <functional>
#include <QString>

namespace kv {

using TkvFormsMessageHook = std::function<void(const QString& AText)>;

// Shows AText (information, OK) through the installed hook, else the program's prompter.
void ShowFormsMessage(const QString& AText);
// Installs a hook (an empty one restores the prompter); returns the previous one.
TkvFormsMessageHook SetFormsMessageHook(TkvFormsMessageHook AHook);

} // namespace kv
