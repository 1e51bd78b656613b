/*
 * Runs the part of a lookup box that does not depend on its list: keys, button and wheel over the
 * closed box, keys in the open list, picking and closing. A derived DropDown creates m_popup,
 * calls WatchPopup and sets m_open. Hiding the pop-up comes back through its signal to Closed(),
 * which drops the list and fires the close events. A pick closes the list first and changes the
 * value afterwards.
 */
#include "controls/editors/kvLookupComboBase.h"

#include "controls/editors/kvDropDown.h"
#include "controls/editors/kvLookupKeys.h"
#include "core/util/kvTypes.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QWheelEvent>

namespace kv {

TkvCustomLookupComboBase::TkvCustomLookupComboBase(TkvCustomEditProperties* AProperties, QWidget* AParent)
    : TkvCustomEdit(AProperties, AParent) {
    auto* line = new QLineEdit(this);
    line->setReadOnly(true); // typing searches in the list, it never edits the text
    SetInner(line);
}

TkvCustomLookupComboBase::~TkvCustomLookupComboBase() {
    // Cut off first, so that a pop-up going away with the box cannot call Closed() on a
    // half-destroyed object.
    if (m_popup) disconnect(m_popup, nullptr, this, nullptr);
}

QLineEdit* TkvCustomLookupComboBase::LineEdit() const {
    return static_cast<QLineEdit*>(Inner());
}

kvdata::Field* TkvCustomLookupComboBase::ValueField() const {
    return LookupValueField(Field());
}

// Calls the handler of the box's own properties, then that of the repository item. When both are
// the same object the second call is left out, or one handler would run twice.
void TkvCustomLookupComboBase::FirePopupEvent(
    std::function<void(QObject*)> TkvCustomEditProperties::*AEvent) {
    if (auto& handler = Properties()->*AEvent) handler(this);
    if (RepositoryItem() && RepositoryItem() != Properties())
        if (auto& handler = RepositoryItem()->*AEvent) handler(this);
}

void TkvCustomLookupComboBase::FireCannotOpen() {
    FirePopupEvent(&TkvCustomEditProperties::OnClosePopup);
    FirePopupEvent(&TkvCustomEditProperties::OnCloseUp);
}

void TkvCustomLookupComboBase::WatchPopup() {
    connect(m_popup, &TkvDropDown::Closed, this, &TkvCustomLookupComboBase::Closed);
}

void TkvCustomLookupComboBase::CloseUp() {
    // Only hides; the rest happens in Closed(), so a close that starts in the pop-up takes the
    // same path.
    if (m_popup && m_open) m_popup->hide();
}

void TkvCustomLookupComboBase::Closed() {
    if (!m_open) return;
    // Cleared first, so a repeated signal or a CloseUp() from a handler does nothing.
    m_open = false;
    // Must come before m_popup is let go, since a derived box may still read from it.
    ListClosed();
    // Deleted later because this runs inside the pop-up's own signal.
    m_popup->deleteLater();
    m_popup = nullptr;
    FirePopupEvent(&TkvCustomEditProperties::OnClosePopup);
    FirePopupEvent(&TkvCustomEditProperties::OnCloseUp);
    if (Inner()) Inner()->setFocus();
}

bool TkvCustomLookupComboBase::PickValue(const QVariant& AKey) {
    CloseUp();
    const bool changed = UserSetValue(VarIsEmpty(AKey) ? Null() : AKey);
    if (changed && IsInplace()) emit EditingFinished();
    return changed;
}

bool TkvCustomLookupComboBase::ListKeyPress(QKeyEvent* AEvent) {
    return RunOpenLookupKey(
        AEvent, m_search, [this] { PickCurrent(); }, [this] { CloseUp(); },
        [this](const QString& AText) { Search(AText); });
}

bool TkvCustomLookupComboBase::InnerKeyPress(QKeyEvent* AEvent) {
    switch (ClosedLookupKey(AEvent, ClearKey())) {
    case TkvClosedLookupKey::Clear:
        UserClear();
        return true;
    case TkvClosedLookupKey::Open:
        DropDown(); // the key itself only opens the list (and is dropped when it cannot)
        return true;
    case TkvClosedLookupKey::Type:
        // The list must be open before Search can select in it; the typed character becomes the
        // first of the search text.
        if (ImmediateDropDown() && !m_open && DropDown()) Search(AEvent->text());
        // Without a list the character is dropped (a lookup's text never edits the value).
        return true;
    default:
        return TkvCustomEdit::InnerKeyPress(AEvent);
    }
}

bool TkvCustomLookupComboBase::ReadDisplay(QVariant& AValue, QString&) {
    // The line shows a looked-up text, which cannot be turned back into a key, so the value itself
    // is returned.
    AValue = m_value;
    return true;
}

void TkvCustomLookupComboBase::ButtonClicked(int AIndex) {
    if (AIndex == 0) {
        if (m_open)
            CloseUp();
        else
            DropDown();
        return;
    }
    FireButtonClick(AIndex); // the drop-down button never raises OnButtonClick
}

bool TkvCustomLookupComboBase::eventFilter(QObject* AWatched, QEvent* AEvent) {
    QWidget* list = OpenList();
    if (list && AWatched == list && AEvent->type() == QEvent::KeyPress)
        return ListKeyPress(static_cast<QKeyEvent*>(AEvent));
    // Over a closed editor the wheel changes nothing.
    if (AWatched == Inner() && AEvent->type() == QEvent::Wheel) return true;
    return TkvCustomEdit::eventFilter(AWatched, AEvent);
}

void TkvCustomLookupComboBase::wheelEvent(QWheelEvent* AEvent) {
    // An accepted wheel event does not go on to the parent, so nothing behind the box scrolls.
    AEvent->accept();
}

} // namespace kv
