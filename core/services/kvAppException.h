#pragma once
// The application's handler of exceptions that reach the event loop or that the framework
// routes to it (errors in the creation handlers of forms and data modules). The event loop's
// catcher and such routines call HandleApplicationException; the module start swaps the handler
// to collect the errors instead of showing them.
#include <exception>
#include <functional>
#include <QString>

namespace kv {

using TkvExceptionHandler = std::function<void(const std::exception& E)>;

// A silent abort is dropped. Otherwise the installed handler gets the exception; without one,
// the prompter shows its message as an error with an OK button.
void HandleApplicationException(const std::exception& E);

// Installs AHandler (empty: the prompter) and returns the handler installed before.
TkvExceptionHandler SetApplicationExceptionHandler(TkvExceptionHandler AHandler);

// The message of an exception as the user sees it.
QString ExceptionMessage(const std::exception& E);

// Installs a handler for its lifetime and puts the previous one back on destruction.
class TkvExceptionHandlerScope {
public:
    explicit TkvExceptionHandlerScope(TkvExceptionHandler AHandler)
        : m_previous(SetApplicationExceptionHandler(std::move(AHandler))) {}
    ~TkvExceptionHandlerScope() { SetApplicationExceptionHandler(std::move(m_previous)); }
    TkvExceptionHandlerScope(const TkvExceptionHandlerScope&) = delete;
    TkvExceptionHandlerScope& operator=(const TkvExceptionHandlerScope&) = delete;

private:
    TkvExceptionHandler m_previous;
};

} // namespace kv
