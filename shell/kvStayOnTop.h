#pragma once
// Keeps the program's stay-on-top windows in order: above other programs only while this program
// is the active one, hidden while the main window is minimized and shown again on restore (a
// window the user had hidden stays hidden).
#include <QList>
#include <QObject>
#include <QPointer>
#include <QWidget>

namespace kv {

class TkvStayOnTopKeeper : public QObject {
    Q_OBJECT
public:
    // AMain: the main window (never kept itself).
    explicit TkvStayOnTopKeeper(QWidget* AMain);

    void Activated();
    void Deactivated();
    void Minimized();
    void Restored();
    // The kept windows (those destroyed are gone from the list).
    QList<QWidget*> Windows() const;

protected:
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

private:
    void SetTopmost(QWidget* AWindow, bool ATopmost);

    QWidget* m_main;
    QList<QPointer<QWidget>> m_windows;
    QList<QPointer<QWidget>> m_hidden;
    bool m_minimized = false;
    bool m_changing = false;
};

} // namespace kv
