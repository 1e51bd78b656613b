/*
 * Lends a control of the form to a pop-up and takes it back. DropDown notes the control's parent,
 * geometry and visibility before handing it over; CloseUp, called directly or through the pop-up's
 * Closed signal, hides the pop-up and has GiveBack restore what was noted. m_lent marks a running
 * loan, and m_closing keeps the two ways of closing from overlapping. The button, Alt+Down, F4, a
 * typed character and the first focus in a cell lead to DropDown.
 */
#include "controls/editors/kvPopupEdit.h"

#include "controls/editors/kvDropDown.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace kv {

TkvPopupEditProperties::TkvPopupEditProperties(QObject* AParent) : TkvCustomEditProperties(AParent) {
    Buttons().Add(TkvEditButton::bkDown);
}

void TkvPopupEditProperties::SetPopupControl(QWidget* AValue) {
    if (m_popupControl == AValue) return;
    m_popupControl = AValue;
    emit PropertiesChanged();
}

TkvCustomPopupEdit::TkvCustomPopupEdit(QWidget* AParent)
    : TkvCustomEdit(new TkvPopupEditProperties, AParent) {
    SetInner(new QLineEdit(this));
}

TkvCustomPopupEdit::~TkvCustomPopupEdit() {
    GiveBack(); // the form's control outlives the editor
}

TkvPopupEditProperties* TkvCustomPopupEdit::PopupProperties() const {
    auto* props = qobject_cast<TkvPopupEditProperties*>(ActiveProperties());
    return props ? props : static_cast<TkvPopupEditProperties*>(Properties());
}

QLineEdit* TkvCustomPopupEdit::LineEdit() const {
    return static_cast<QLineEdit*>(Inner());
}

bool TkvCustomPopupEdit::IsDroppedDown() const {
    return m_popup && m_popup->isVisible();
}

// Without a popup control nothing is shown, yet OnInitPopup and OnCloseUp still run.
void TkvCustomPopupEdit::DropDown() {
    if (IsDroppedDown()) return;
    TkvPopupEditProperties* props = PopupProperties();
    QWidget* control = props->PopupControl();
    if (auto& handler = props->OnInitPopup) handler(this);
    if (!control) {
        if (auto& handler = props->OnCloseUp) handler(this);
        return;
    }
    if (!m_popup) {
        m_popup = new TkvDropDown(this);
        connect(m_popup, &TkvDropDown::Closed, this, [this] {
            if (!m_closing) CloseUp();
        });
    }
    m_popup->SetSizeable(props->PopupSizeable);
    // Noted before SetContent, since GiveBack needs the state the control had on the form.
    m_lent = control;
    m_lentParent = control->parentWidget();
    m_lentGeometry = control->geometry();
    m_lentVisible = control->isVisible();
    const QSize size = props->PopupAutoSize
                           ? control->size().expandedTo(control->minimumSizeHint()) + QSize(2, 2)
                           : QSize(props->PopupWidth, props->PopupHeight);
    m_popup->SetContent(control);
    control->show();
    // Never narrower than the editor: a PopupWidth of 250 under an editor 300 wide gives 300.
    m_popup->Popup(QSize(qMax(size.width(), width()), size.height()));
    control->setFocus(Qt::PopupFocusReason);
    if (auto& handler = props->OnPopup) handler(this);
}

void TkvCustomPopupEdit::GiveBack() {
    if (!m_lent) return;
    QWidget* control = m_lent;
    m_lent = nullptr;
    control->setParent(m_lentParent);
    control->setGeometry(m_lentGeometry);
    // setParent hides a widget, so visibility comes last; without a parent the control stays
    // hidden instead of appearing as a window of its own.
    control->setVisible(m_lentParent && m_lentVisible);
}

void TkvCustomPopupEdit::CloseUp() {
    if (!m_popup || m_closing || !m_lent) return;
    m_closing = true;
    TkvPopupEditProperties* props = PopupProperties();
    // OnClosePopup runs with the control still in the pop-up, OnCloseUp only after it went back to
    // its parent.
    if (auto& handler = props->OnClosePopup) handler(this);
    m_popup->hide();
    GiveBack();
    m_closing = false;
    LineEdit()->setFocus();
    if (auto& handler = props->OnCloseUp) handler(this);
}

void TkvCustomPopupEdit::ButtonClicked(int AIndex) {
    if (AIndex == 0)
        DropDown();
    else
        FireButtonClick(AIndex);
}

bool TkvCustomPopupEdit::InnerKeyPress(QKeyEvent* AEvent) {
    if ((AEvent->key() == Qt::Key_Down && (AEvent->modifiers() & Qt::AltModifier)) ||
        AEvent->key() == Qt::Key_F4) {
        DropDown();
        return true;
    }
    // A typed character opens the pop-up instead of going into the text.
    if (PopupProperties()->ImmediateDropDown && !AEvent->text().isEmpty() && AEvent->text()[0].isPrint() &&
        !(AEvent->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        DropDown();
        // False when there was no control to show, so the key is not reported as handled.
        return IsDroppedDown();
    }
    return TkvCustomEdit::InnerKeyPress(AEvent);
}

bool TkvCustomPopupEdit::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == Inner() && AEvent->type() == QEvent::FocusIn && IsInplace() && !m_activated &&
        PopupProperties()->ImmediatePopup) {
        // Once per editor, and deferred to the event loop so that the current focus change
        // finishes before the pop-up moves the focus again.
        m_activated = true;
        QTimer::singleShot(0, this, [this] { DropDown(); });
    }
    return TkvCustomEdit::eventFilter(AWatched, AEvent);
}

} // namespace kv
