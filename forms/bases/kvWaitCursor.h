#pragma once
// The hourglass for the lifetime of a scope.
#include <QApplication>

namespace kv {

struct TkvWaitCursor {
    TkvWaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TkvWaitCursor() { QApplication::restoreOverrideCursor(); }
    TkvWaitCursor(const TkvWaitCursor&) = delete;
    TkvWaitCursor& operator=(const TkvWaitCursor&) = delete;
};

} // namespace kv
