#include "core/services/kvPrompter.h"

#include <QDebug>
#include <utility>

namespace kv {

namespace {
TkvPrompter& Installed() {
    static TkvPrompter prompter;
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

void ShowError(const QString& AText) {
    Prompt(AText, mtError, {mbOK});
}

} // namespace kv
