#pragma once
// The busy cursor. The application's override cursor is kept as a stack (callers pair a push
// with a pop); TkvWaitCursor pushes on construction and pops on destruction, so the cursor comes
// back however the work ends. Only the GUI thread shows one: work on another thread, or without
// a GUI application, goes without.
#include <Qt>

namespace kv {

void PushCursor(Qt::CursorShape ACursor = Qt::WaitCursor);
void PopCursor();

class TkvWaitCursor {
public:
    explicit TkvWaitCursor(Qt::CursorShape ACursor = Qt::WaitCursor);
    ~TkvWaitCursor();
    TkvWaitCursor(const TkvWaitCursor&) = delete;
    TkvWaitCursor& operator=(const TkvWaitCursor&) = delete;

private:
    bool m_shown;
};

} // namespace kv
