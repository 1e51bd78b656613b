#pragma once
// The base of the registered modal dialogs: localized on its first show, with the mandatory
// controls the metadata names; Esc cancels.
#include <QDialog>
#include <QList>
#include <QPointer>

namespace kv {

class TkvModalForm : public QDialog {
    Q_OBJECT
public:
    Q_INVOKABLE explicit TkvModalForm(QWidget* AParent = nullptr);

    // A control that must be filled before OK, with the caption named in the message.
    void AddMandatoryControl(QWidget* AControl, const QString& ACaption);
    int MandatoryCount() const { return int(m_mandatory.size()); }
    // The registered name the dialog is localized with (its component name when empty).
    void SetFormName(const QString& AName) { m_formName = AName; }
    QString FormName() const { return m_formName.isEmpty() ? objectName() : m_formName; }

    // OK: refused with "Item '%s' must be filled!" while a mandatory control is empty.
    void accept() override;

    // Localized once, before the first show lays the dialog out.
    void setVisible(bool AVisible) override;

protected:
    // Ctrl+Alt+F12: the metadata import of the dialog.
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    struct Mandatory {
        QPointer<QWidget> Control;
        QString Caption;
    };
    QList<Mandatory> m_mandatory;
    QString m_formName;
    bool m_localized = false;
};

} // namespace kv
