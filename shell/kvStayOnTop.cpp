/*
 * Watches the whole application for stay-on-top windows as they are shown and remembers them in a
 * list. The list is needed because a lowered window loses the very flag it was recognized by.
 * Changes of the application state then set or clear that flag on the remembered windows, while
 * Minimized and Restored, called from outside, also hide and show them.
 */
#include "shell/kvStayOnTop.h"

#include <QApplication>
#include <QEvent>

namespace kv {

TkvStayOnTopKeeper::TkvStayOnTopKeeper(QWidget* AMain) : QObject(AMain), m_main(AMain) {
    qApp->installEventFilter(this);
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState AState) {
        // While minimized the windows are hidden and lowered, and Restored brings them back, so
        // state changes in between are ignored.
        if (m_minimized) return;
        if (AState == Qt::ApplicationActive)
            Activated();
        else if (AState == Qt::ApplicationInactive)
            Deactivated();
    });
}

QList<QWidget*> TkvStayOnTopKeeper::Windows() const {
    QList<QWidget*> windows;
    for (const QPointer<QWidget>& w : m_windows)
        if (w) windows << w;
    return windows;
}

// m_changing leaves out the show events that SetTopmost causes itself. The event is only observed
// and goes on to its receiver.
bool TkvStayOnTopKeeper::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AEvent->type() == QEvent::Show && !m_changing && AWatched->isWidgetType()) {
        auto* w = static_cast<QWidget*>(AWatched);
        if (w != m_main && w->isWindow() && (w->windowFlags() & Qt::WindowStaysOnTopHint) &&
            !m_windows.contains(w))
            m_windows << w;
    }
    return QObject::eventFilter(AWatched, AEvent);
}

void TkvStayOnTopKeeper::SetTopmost(QWidget* AWindow, bool ATopmost) {
    // The null test covers windows destroyed since they were remembered; an unchanged flag returns
    // early, which spares the window a needless re-creation.
    if (!AWindow || bool(AWindow->windowFlags() & Qt::WindowStaysOnTopHint) == ATopmost) return;
    // Changing the flag re-creates the window: shown again where it was, without taking the focus.
    const bool visible = AWindow->isVisible();
    const QRect geometry = AWindow->geometry();
    const bool noActivate = AWindow->testAttribute(Qt::WA_ShowWithoutActivating);
    m_changing = true;
    AWindow->setWindowFlag(Qt::WindowStaysOnTopHint, ATopmost);
    AWindow->setGeometry(geometry);
    if (visible) {
        AWindow->setAttribute(Qt::WA_ShowWithoutActivating, true);
        AWindow->show();
        AWindow->setAttribute(Qt::WA_ShowWithoutActivating, noActivate);
    }
    m_changing = false;
}

void TkvStayOnTopKeeper::Activated() {
    for (qsizetype i = m_windows.size() - 1; i >= 0; --i)
        SetTopmost(m_windows[i], true);
    // A modal stay-on-top window takes the focus back.
    if (!m_windows.isEmpty())
        if (QWidget* last = m_windows.last(); last && last->isModal() && last->isVisible())
            last->activateWindow();
}

void TkvStayOnTopKeeper::Deactivated() {
    for (const QPointer<QWidget>& w : m_windows)
        SetTopmost(w, false);
}

void TkvStayOnTopKeeper::Minimized() {
    if (m_minimized) return;
    m_minimized = true;
    Deactivated();
    for (qsizetype i = m_windows.size() - 1; i >= 0; --i) {
        QWidget* w = m_windows[i];
        if (w && w->isVisible()) {
            m_hidden << w;
            w->hide();
        }
    }
}

// The flags are set while the windows are still hidden, so SetTopmost does not show them;
// afterwards only those that Minimized hid are shown.
void TkvStayOnTopKeeper::Restored() {
    if (!m_minimized) return;
    m_minimized = false;
    Activated();
    for (const QPointer<QWidget>& w : m_hidden)
        if (w) w->show();
    m_hidden.clear();
}

} // namespace kv
