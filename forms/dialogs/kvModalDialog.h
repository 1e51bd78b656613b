#pragma once
// The frame the program's own dialogs share on top of the registered modal form: metadata
// translation on the first show (descendants may decline it), the font character set of the
// user's language in every case, Enter moving to the next control, and the styled controls the
// localizer names.
#include "forms/bases/kvModalForm.h"

#include <QHash>

namespace kv {

class TkvModalDialog : public TkvModalForm {
    Q_OBJECT
public:
    explicit TkvModalDialog(QWidget* AParent = nullptr);

    // The name the dialog's settings and metadata are kept under.
    virtual QString GetFormName() const { return FormName(); }
    virtual bool LocalizeOnShow() const { return true; }
    virtual bool EnterMovesFocus() const { return true; }
    virtual void Notify(const QString& AName, const QVariant& AParam) {}

    // A control the metadata gives a style: listed under its name and given the styled flag.
    void AddStyledControl(QObject* AComponent, const QString& AName);
    QObject* StyledControl(const QString& AName) const { return m_styled.value(AName.toLower()); }

    void setVisible(bool AVisible) override;

protected:
    void keyPressEvent(QKeyEvent* AEvent) override;

private:
    QHash<QString, QObject*> m_styled;
    bool m_shown = false;
};

} // namespace kv
