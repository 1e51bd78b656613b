/*
 * Keeps three program-wide slots, for the prompter, the notifier and the file-name prompter, each
 * empty until something is installed. The Set functions swap a slot's content and hand back the
 * old one, which the caller can put back later. The asking functions call what the slot holds;
 * with an empty slot they write a warning to the log and, where an answer is due, give a cancel.
 */
#include "core/services/kvPrompter.h"

#include <QDebug>
#include <utility>

namespace kv {

namespace {
// A static inside the function is built on the first call, so code that runs during static
// initialization can already install or ask.
TkvPrompter& Installed() {
    static TkvPrompter prompter;
    return prompter;
}
TkvNotifier& InstalledNotifier() {
    static TkvNotifier notifier;
    return notifier;
}
TkvFileNamePrompter& InstalledFileNamePrompter() {
    static TkvFileNamePrompter prompter;
    return prompter;
}

} // namespace

TkvPrompter SetPrompter(TkvPrompter APrompter) {
    return std::exchange(Installed(), std::move(APrompter));
}

int Prompt(const TkvPrompt& APrompt) {
    if (Installed()) return Installed()(APrompt);
    qWarning().noquote() << "No prompter installed; answered Cancel to:" << APrompt.Text;
    return mrCancel;
}

int Prompt(const QString& AText, TMsgDlgType AType, TMsgDlgButtons AButtons,
           std::optional<TMsgDlgBtn> AFocusButton) {
    TkvPrompt prompt;
    prompt.Text = AText;
    prompt.Type = AType;
    prompt.Buttons = AButtons;
    prompt.FocusButton = AFocusButton;
    return Prompt(prompt);
}

// The answer is dropped, since OK is the only button.
void ShowError(const QString& AText) {
    Prompt(AText, mtError, {mbOK});
}

TkvNotifier SetNotifier(TkvNotifier ANotifier) {
    return std::exchange(InstalledNotifier(), std::move(ANotifier));
}

void Notify(const QString& AText) {
    if (InstalledNotifier())
        InstalledNotifier()(AText);
    else
        qWarning().noquote() << "No notifier installed:" << AText;
}

TkvFileNamePrompter SetFileNamePrompter(TkvFileNamePrompter APrompter) {
    return std::exchange(InstalledFileNamePrompter(), std::move(APrompter));
}

bool AskFileName(QString& AFileName, bool ASave, const QString& AFilter) {
    if (InstalledFileNamePrompter()) return InstalledFileNamePrompter()(AFileName, ASave, AFilter);
    qWarning() << "No file-name prompter installed; answered Cancel";
    // The name passed in may be a suggestion; it is cleared so that a caller cannot take it for a
    // chosen file.
    AFileName.clear();
    return false;
}

} // namespace kv
