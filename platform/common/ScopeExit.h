#pragma once
// The program's try/finally: a clean-up that runs when the scope is left, however it is left.
//
//     kvp::ScopeExit unlock([&] { LockEvents(false); });   // runs on return and on an error
//
//     kvp::ScopeExit rollback([&] { RollbackTransaction(); });
//     ...
//     rollback.release();                                  // from here on nothing to undo
//     CommitTransaction();
//
// It is std::experimental::scope_exit (not in our standard library yet) with one difference, so
// that it behaves as the hand-written finally did: when the scope is left normally, an error of
// the clean-up goes on to the caller; while another error is already on its way out, that error
// goes on and the clean-up's own is dropped (two cannot travel at once; the first one says what
// went wrong).
#include <exception>
#include <utility>

namespace kvp {

template <class F> class [[nodiscard]] ScopeExit {
public:
    explicit ScopeExit(F cleanup)
        : m_cleanup(std::move(cleanup)), m_errorsBefore(std::uncaught_exceptions()) {}
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

    ~ScopeExit() noexcept(false) {
        if (!m_active) return;
        if (std::uncaught_exceptions() > m_errorsBefore) {
            try {
                m_cleanup();
            } catch (...) { // the error already on its way out is the one to report
            }
        } else {
            m_cleanup();
        }
    }

    // Gives the clean-up up: it will not run.
    void release() noexcept { m_active = false; }

private:
    F m_cleanup;
    int m_errorsBefore;
    bool m_active = true;
};

} // namespace kvp
