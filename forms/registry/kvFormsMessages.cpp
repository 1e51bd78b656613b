#include "forms/registry/kvFormsMessages.h"

#include "core/services/kvPrompter.h"

namespace kv {

namespace {
TkvFormsMessageHook& hook() {
    static TkvFormsMessageHook h;
    return h;
}
} // namespace

void ShowFormsMessage(const QString& AText) {
    if (hook()) {
        hook()(AText);
        return;
    }
    // The program's prompter: the message box, or whatever answers the prompts.
    Prompt(AText, mtInformation, {mbOK});
}

TkvFormsMessageHook SetFormsMessageHook(TkvFormsMessageHook AHook) {
    TkvFormsMessageHook previous = std::move(hook());
    hook() = std::move(AHook);
    return previous;
}

} // namespace kv
