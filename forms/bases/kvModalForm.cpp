/*
 * Implements the common behaviour of modal dialogs around three moments: show, key press and OK.
 * Descendants register mandatory and styled controls beforehand; accept then walks the mandatory
 * list and setVisible prepares texts and fonts on the first show. The registry and tools services
 * may be absent, and the steps that need them are then left out.
 */
#include "forms/bases/kvModalForm.h"

#include "controls/base/kvComponents.h"
#include "core/interfaces/kvControlAccess.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvKitIntrospect.h"
#include "forms/registry/kvFormsMessages.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kv {

namespace {
// Text of spaces counts as empty. Other widgets are judged by their "text" property; one without
// it gives an invalid QVariant and counts as filled, so it does not hold back OK.
bool IsEmptyControl(QWidget* AControl) {
    if (auto* edit = qobject_cast<QLineEdit*>(AControl)) return edit->text().trimmed().isEmpty();
    if (auto* combo = qobject_cast<QComboBox*>(AControl)) return combo->currentText().trimmed().isEmpty();
    if (auto* text = qobject_cast<QPlainTextEdit*>(AControl)) return text->toPlainText().trimmed().isEmpty();
    if (auto* rich = qobject_cast<QTextEdit*>(AControl)) return rich->toPlainText().trimmed().isEmpty();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(AControl)) return spin->text().trimmed().isEmpty();
    const QVariant value = AControl->property("text");
    return value.isValid() && value.toString().trimmed().isEmpty();
}

// A grid handles Enter in its cells itself.
bool IsInsideGrid(QWidget* AWidget) {
    // Walks up the parents because the focus may sit in an inner editor whose grid link is known
    // to a widget further up.
    for (QObject* o = AWidget; o; o = o->parent())
        if (auto* kit = dynamic_cast<IkvKitIntrospect*>(o))
            if (kit->KitIsOwnedByGrid() || kit->KitIsInplaceEditorOfGridSite()) return true;
    return false;
}
} // namespace

TkvModalForm::TkvModalForm(QWidget* AParent) : QDialog(AParent) {
    SetComponentOwner(this);
    setWindowFlag(Qt::WindowStaysOnTopHint);
}

void TkvModalForm::keyPressEvent(QKeyEvent* AEvent) {
    // The main window's hot key does not reach a modal dialog: the dialog answers it itself.
    if (AEvent->key() == Qt::Key_F12 && AEvent->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
        // The key is consumed even without a forms registry.
        if (IkvFormsSys* forms = Forms() ? FormsSys() : nullptr) forms->ImportActiveFormMetadata();
        return;
    }
    QWidget* focus = focusWidget();
    const bool enter = AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter;
    // Handled before QDialog sees the key, since QDialog would press the default button on Enter.
    // A focused button is left to that standard handling.
    if (enter && AEvent->modifiers() == Qt::NoModifier && EnterMovesFocus() && focus &&
        !qobject_cast<QAbstractButton*>(focus) && !IsInsideGrid(focus)) {
        focusNextChild();
        AEvent->accept();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

void TkvModalForm::AddStyledControl(QObject* AComponent, const QString& AName) {
    if (!AComponent) return;
    const QString name = AName.trimmed().isEmpty() ? AComponent->objectName() : AName.trimmed();
    // The first component under a name keeps it; a later one with the same name is not listed but
    // still gets the styled flag. Keys are lower case, as StyledControl looks them up.
    if (!m_styled.contains(name.toLower())) m_styled.insert(name.toLower(), AComponent);
    if (auto* access = dynamic_cast<IkvControlAccess*>(AComponent))
        access->SetAccess(access->GetAccess() | afStyled);
}

void TkvModalForm::AddMandatoryControl(QWidget* AControl, const QString& ACaption) {
    for (const Mandatory& m : m_mandatory)
        if (m.Control == AControl) return;
    m_mandatory << Mandatory{AControl, ACaption};
}

void TkvModalForm::accept() {
    for (const Mandatory& m : m_mandatory) {
        // A destroyed control leaves a null pointer and is skipped. isHidden tests the control's
        // own flag, so one on a tab page not in front is still checked. The first empty one in
        // order of registration stops OK.
        if (m.Control && !m.Control->isHidden() && IsEmptyControl(m.Control)) {
            ShowFormsMessage(QStringLiteral("Item '%1' must be filled!").arg(m.Caption));
            m.Control->setFocus();
            return;
        }
    }
    QDialog::accept();
}

void TkvModalForm::setVisible(bool AVisible) {
    if (AVisible && !m_shown) {
        // Set before the work below, so a nested show during localization does not start it again.
        m_shown = true;
        if (LocalizeOnShow())
            if (IkvForms* forms = Forms()) forms->LocalizeForm(this, GetFormName(), 0, QString());
        if (HasTools()) Tools()->ApplyFontCharset(this);
    }
    QDialog::setVisible(AVisible);
}

} // namespace kv
