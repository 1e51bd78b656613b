#pragma once
// The base of every dialog of the program: stays on top, is translated from the metadata on its
// first show (descendants may decline it) and takes the font character set of the user's
// language in every case; Enter moves to the next control (except on buttons and in grids);
// the controls the metadata styles are listed by name; a mandatory control must be filled
// before OK; Ctrl+Alt+F12 imports the dialog's metadata. It names itself and takes module
// notifications like the program's other forms.
#include "core/interfaces/kvCore_Interfaces.h"

#include <QDialog>
#include <QHash>
#include <QList>
#include <QPointer>

namespace kv {

class TkvModalForm : public QDialog, public IkvActionNotify {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TkvModalForm(QWidget* AParent = nullptr);

    // The name the dialog's settings and metadata are kept under: the registered name, else the
    // component name.
    virtual QString GetFormName() const { return FormName(); }
    virtual bool LocalizeOnShow() const { return true; }
    virtual bool EnterMovesFocus() const { return true; }
    // Module notifications: nothing here; descendants answer the ones they know.
    void Notify(const QString& AEvent, QObject* AParam) override {}

    // A control that must be filled before OK, with the caption named in the message.
    void AddMandatoryControl(QWidget* AControl, const QString& ACaption);
    int MandatoryCount() const { return int(m_mandatory.size()); }
    // A control the metadata gives a style: listed under its name (AName, else its own) and
    // given the styled flag.
    void AddStyledControl(QObject* AComponent, const QString& AName);
    QObject* StyledControl(const QString& AName) const { return m_styled.value(AName.toLower()); }
    // The registered name the dialog is localized with (its component name when empty).
    void SetFormName(const QString& AName) { m_formName = AName; }
    QString FormName() const { return m_formName.isEmpty() ? objectName() : m_formName; }

    // OK: refused with "Item '%s' must be filled!" while a mandatory control is empty.
    void accept() override;

    // Localized once, before the first show lays the dialog out.
    void setVisible(bool AVisible) override;

protected:
    // Enter moves on; Ctrl+Alt+F12 imports the dialog's metadata.
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    struct Mandatory {
        QPointer<QWidget> Control;
        QString Caption;
    };
    QList<Mandatory> m_mandatory;
    QHash<QString, QPointer<QObject>> m_styled;
    QString m_formName;
    bool m_shown = false;
};

} // namespace kv
