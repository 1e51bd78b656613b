/*
 * Adds first-show work, Enter handling and a list of styled controls to the modal form. Showing
 * applies the font character set once and then takes the translating base or plain QDialog, as
 * LocalizeOnShow answers. Enter moves the focus except on buttons and inside grids, where the key
 * goes on to the base.
 */
#include "forms/dialogs/kvModalDialog.h"

#include "core/interfaces/kvControlAccess.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvKitIntrospect.h"

#include <QAbstractButton>
#include <QKeyEvent>

namespace kv {

namespace {

// A grid handles Enter in its cells itself.
bool IsInsideGrid(QWidget* AWidget) {
    for (QObject* o = AWidget; o; o = o->parent())
        if (auto* kit = dynamic_cast<IkvKitIntrospect*>(o))
            if (kit->KitIsOwnedByGrid() || kit->KitIsInplaceEditorOfGridSite()) return true;
    return false;
}

} // namespace

TkvModalDialog::TkvModalDialog(QWidget* AParent) : TkvModalForm(AParent) {
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

void TkvModalDialog::AddStyledControl(QObject* AComponent, const QString& AName) {
    if (!AComponent) return;
    const QString name = AName.trimmed().isEmpty() ? AComponent->objectName() : AName.trimmed();
    // Names are compared in lower case and the first control keeps a name; a later one still gets
    // the access bit.
    if (!m_styled.contains(name.toLower())) m_styled.insert(name.toLower(), AComponent);
    if (auto* access = dynamic_cast<IkvControlAccess*>(AComponent))
        access->SetAccess(access->GetAccess() | 4);
}

void TkvModalDialog::setVisible(bool AVisible) {
    if (AVisible && !m_shown) {
        m_shown = true;
        if (HasTools()) Tools()->ApplyFontCharset(this);
    }
    // The base translates on its first show; a dialog that declines it is shown plainly.
    if (LocalizeOnShow())
        TkvModalForm::setVisible(AVisible);
    else
        QDialog::setVisible(AVisible);
}

void TkvModalDialog::keyPressEvent(QKeyEvent* AEvent) {
    QWidget* focus = focusWidget();
    const bool enter = AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
    // A focused button is left out so that Enter can still press it through the dialog.
    if (enter && EnterMovesFocus() && focus && !qobject_cast<QAbstractButton*>(focus) &&
        !IsInsideGrid(focus)) {
        focusNextChild();
        AEvent->accept();
        return;
    }
    TkvModalForm::keyPressEvent(AEvent);
}

} // namespace kv
