#include "forms/registry/kvFormsMessages.h"

#include "core/ui/kvMsgDialog.h"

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
    MsgDialog(AText, mtInformation, {mbOK});
}

TkvFormsMessageHook SetFormsMessageHook(TkvFormsMessageHook AHook) {
    TkvFormsMessageHook previous = std::move(hook());
    hook() = std::move(AHook);
    return previous;
}

} // namespace kv
