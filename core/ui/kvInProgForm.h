#pragma once
// The window of the status handler: a label, an OK button (notice kind) or a
// progress bar (progress kind). While it exists the other top-level windows are
// disabled; destroying it enables them again and reactivates the window that was
// active when it was created.
#include <functional>
#include <QList>
#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;

namespace kv {

class TkvButton;

class TInProgFrm : public QWidget {
    Q_OBJECT

public:
    // AOnDestroyed is called from the destructor (the handler forgets the window).
    TInProgFrm(quint8 AKind, std::function<void(TInProgFrm*)> AOnDestroyed);
    ~TInProgFrm() override;

    quint8 Kind() const { return m_kind; }
    void SetFormText(const QString& AText);
    QString FormText() const;

    QLabel* Label() const { return m_label; }
    TkvButton* OkButton() const { return m_button; }
    QProgressBar* ProgressBar() const { return m_progress; }
    // The windows this one disabled and will enable again (destroyed ones drop out).
    QList<QWidget*> DisabledWindows() const;

    // Class names of windows that stay enabled while the window is open.
    static const QStringList& KeptEnabledClasses();

protected:
    void resizeEvent(QResizeEvent* AEvent) override;
    void paintEvent(QPaintEvent* AEvent) override;

private:
    void DisableOtherWindows();

    quint8 m_kind;
    std::function<void(TInProgFrm*)> m_onDestroyed;
    QLabel* m_label = nullptr;
    TkvButton* m_button = nullptr;
    QProgressBar* m_progress = nullptr;
    QPointer<QWidget> m_activeForm;
    QList<QPointer<QWidget>> m_disabled;
};

} // namespace kv
