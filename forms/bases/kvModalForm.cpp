#include "forms/bases/kvModalForm.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "forms/registry/kvFormsMessages.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace kv {

namespace {
bool IsEmptyControl(QWidget* AControl) {
    if (auto* edit = qobject_cast<QLineEdit*>(AControl)) return edit->text().trimmed().isEmpty();
    if (auto* combo = qobject_cast<QComboBox*>(AControl)) return combo->currentText().trimmed().isEmpty();
    if (auto* text = qobject_cast<QPlainTextEdit*>(AControl)) return text->toPlainText().trimmed().isEmpty();
    if (auto* rich = qobject_cast<QTextEdit*>(AControl)) return rich->toPlainText().trimmed().isEmpty();
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(AControl)) return spin->text().trimmed().isEmpty();
    const QVariant value = AControl->property("text");
    return value.isValid() && value.toString().trimmed().isEmpty();
}
} // namespace

TkvModalForm::TkvModalForm(QWidget* AParent) : QDialog(AParent) {}

void TkvModalForm::keyPressEvent(QKeyEvent* AEvent) {
    // The main window's hot key does not reach a modal dialog: the dialog answers it itself.
    if (AEvent->key() == Qt::Key_F12 && AEvent->modifiers() == (Qt::ControlModifier | Qt::AltModifier)) {
        if (IkvFormsSys* forms = Forms() ? FormsSys() : nullptr) forms->ImportActiveFormMetadata();
        return;
    }
    QDialog::keyPressEvent(AEvent);
}

void TkvModalForm::AddMandatoryControl(QWidget* AControl, const QString& ACaption) {
    for (const Mandatory& m : m_mandatory)
        if (m.Control == AControl) return;
    m_mandatory << Mandatory{AControl, ACaption};
}

void TkvModalForm::accept() {
    for (const Mandatory& m : m_mandatory) {
        if (m.Control && !m.Control->isHidden() && IsEmptyControl(m.Control)) {
            ShowFormsMessage(QStringLiteral("Item '%1' must be filled!").arg(m.Caption));
            m.Control->setFocus();
            return;
        }
    }
    QDialog::accept();
}

void TkvModalForm::setVisible(bool AVisible) {
    if (AVisible && !m_localized) {
        m_localized = true;
        if (IkvForms* forms = Forms()) forms->LocalizeForm(this, FormName(), 0, QString());
    }
    QDialog::setVisible(AVisible);
}

} // namespace kv
