#pragma once
// The common base of the program's windows (MDI forms and containers): its settings section,
// the per-user placement in the settings file, the notification entry, the hook run once after
// the first show, the program's child-window icon and the help button (and F1), which open the
// control help dialog for the control under the mouse.
#include "core/interfaces/kvCore_Interfaces.h"

#include <QWidget>

namespace kv {

class TkvAdvancedForm : public QWidget, public IkvActionNotify {
    Q_OBJECT
public:
    explicit TkvAdvancedForm(QWidget* AParent = nullptr);

    // The section of the window's settings: the component name without an instance ending
    // ("_n") or the docked ending ("_IF").
    virtual QString GetSettingsSection() const;
    // Left, Top, Width, Height of the section in the user's settings file.
    virtual void LoadPlacement();
    virtual void SavePlacement();
    // The window that frames the form: its MDI sub-window, else the form itself.
    QWidget* FrameWindow() const;

    // Notifications: descendants override; the base emits notified().
    void Notify(const QString& AEvent, QObject* AParam) override;
    bool FirstShowPending() const { return m_firstShowPending; }
    // The first show found a stored placement and applied it.
    bool PlacementLoaded() const { return m_placementLoaded; }

signals:
    void notified(const QString& AEvent);

protected:
    // Runs once, after the first show has been handled.
    virtual void AfterFirstShow() {}
    // False keeps the window open.
    virtual bool CloseQuery() { return true; }
    bool event(QEvent* AEvent) override;
    void showEvent(QShowEvent* AEvent) override;
    void closeEvent(QCloseEvent* AEvent) override;

private:
    bool m_firstShowPending = true;
    bool m_placementLoaded = false;
};

// Shows a new form as a child of the registry's MDI area (a top-level window without one), freed
// when it closes; the main window's painting waits meanwhile.
void ShowAsMdiChild(QWidget* AForm);

// The component name of a new instance of AName: AName, else AName_1, AName_2 ... while another
// open form carries the name; when the plant reuses open forms and the opening asked for a new
// instance, the first instance is numbered too. ACounter receives the number (0 for the plain name).
QString InstanceName(const QString& AName, const QWidget* ASelf, int& ACounter, bool ANewInstance);

// The settings section of a component name: without "_IF", then without "_" + digits.
QString SettingsSectionOfName(const QString& AName);

} // namespace kv
