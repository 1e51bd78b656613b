// The clean-up guard behaves as a hand-written try/finally: it runs however the scope is left,
// a released one stays quiet, and of two errors the first one reaches the caller. The silent
// abort passes through the handlers that take every other error.
#include "platform/common/Exception.h"
#include "platform/common/ScopeExit.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

struct Failure {
    QString text;
};

// Runs AWork under a guard that counts its runs (and fails when ACleanupFails); the text of the
// error that left, empty when none.
QString RunGuarded(int& ARuns, bool ARelease, bool AWorkFails, bool ACleanupFails) {
    try {
        kvp::ScopeExit guard([&] {
            ++ARuns;
            if (ACleanupFails) throw Failure{QStringLiteral("clean-up")};
        });
        if (AWorkFails) throw Failure{QStringLiteral("work")};
        if (ARelease) guard.release();
    } catch (const Failure& e) {
        return e.text;
    }
    return QString();
}

} // namespace

TEST(ScopeExit, RunsAsAFinallyBlockAndKeepsTheFirstError) {
    struct Case {
        const char* name;
        bool release, workFails, cleanupFails;
        int runs;
        const char* error;
    } cases[] = {
        {"left normally", false, false, false, 1, ""},
        {"left by an error", false, true, false, 1, "work"},
        {"released on the way out", true, false, false, 0, ""},
        {"released is never reached when the work fails", true, true, false, 1, "work"},
        {"a failing clean-up after normal work reports itself", false, false, true, 1, "clean-up"},
        {"a failing clean-up behind an error leaves that error", false, true, true, 1, "work"},
    };
    for (const Case& c : cases) {
        int runs = 0;
        EXPECT_EQ(QString::fromLatin1(c.error), RunGuarded(runs, c.release, c.workFails, c.cleanupFails))
            << c.name;
        EXPECT_EQ(c.runs, runs) << c.name;
    }
}

TEST(ScopeExit, AGuardInsideAHandlerOfAnotherErrorStillReportsItsOwn) {
    // Errors already being handled (not on their way out) do not count as travelling ones.
    try {
        throw Failure{QStringLiteral("outer")};
    } catch (const Failure&) {
        try {
            kvp::ScopeExit guard([] { throw Failure{QStringLiteral("clean-up")}; });
        } catch (const Failure& e) {
            EXPECT_EQ(QStringLiteral("clean-up"), e.text);
            return;
        }
    }
    ADD_FAILURE() << "the clean-up's error was dropped";
}

TEST(RethrowIfAbort, LetsOnlyTheSilentAbortPass) {
    auto handled = [](auto AError) {
        try {
            try {
                throw AError;
            } catch (const std::exception& e) {
                kvp::RethrowIfAbort(e);
                return QStringLiteral("handled");
            }
        } catch (const kvp::Abort&) {
            return QStringLiteral("passed on");
        }
    };
    EXPECT_EQ(QStringLiteral("passed on"), handled(kvp::Abort()));
    EXPECT_EQ(QStringLiteral("handled"), handled(kvp::Exception(QStringLiteral("a real error"))));
    EXPECT_EQ(QStringLiteral("handled"), handled(std::runtime_error("a library's error")));
}
