// The busy cursor over the application's override cursor.
#include "core/util/kvWaitCursor.h"

#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QList>
#include <QThread>

namespace kv {

namespace {

QList<Qt::CursorShape>& cursorStack() {
    static QList<Qt::CursorShape> stack;
    return stack;
}

// Only the GUI thread of a GUI application shows a cursor.
bool CanShowCursor() {
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app && QThread::currentThread() == app->thread();
}

} // namespace

void PushCursor(Qt::CursorShape ACursor) {
    cursorStack().append(ACursor);
    QGuiApplication::setOverrideCursor(QCursor(ACursor));
}

void PopCursor() {
    // An unpaired pop is ignored rather than removing someone else's override cursor.
    if (cursorStack().isEmpty()) return;
    cursorStack().removeLast();
    QGuiApplication::restoreOverrideCursor();
}

TkvWaitCursor::TkvWaitCursor(Qt::CursorShape ACursor) : m_shown(CanShowCursor()) {
    if (m_shown) PushCursor(ACursor);
}

TkvWaitCursor::~TkvWaitCursor() {
    if (m_shown) PopCursor();
}

} // namespace kv
