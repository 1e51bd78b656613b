/*
 * Routes exceptions to a single process-wide handler slot and falls back to the prompter while
 * that slot is empty.
 */
#include "core/services/kvAppException.h"

#include "core/services/kvPrompter.h"
#include "core/util/kvTypes.h"

namespace kv {

namespace {
TkvExceptionHandler& Handler() {
    static TkvExceptionHandler handler;
    return handler;
}
} // namespace

QString ExceptionMessage(const std::exception& E) {
    if (const auto* e = dynamic_cast<const Exception*>(&E)) return e->message();
    return QString::fromUtf8(E.what());
}

void HandleApplicationException(const std::exception& E) {
    if (dynamic_cast<const kvp::Abort*>(&E)) return;
    if (Handler())
        Handler()(E);
    else
        Prompt(ExceptionMessage(E), mtError, {mbOK});
}

TkvExceptionHandler SetApplicationExceptionHandler(TkvExceptionHandler AHandler) {
    // Handing back the old handler lets nested replacements be undone in reverse order, as
    // TkvExceptionHandlerScope does.
    return std::exchange(Handler(), std::move(AHandler));
}

} // namespace kv
