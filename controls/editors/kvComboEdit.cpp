/*
 * Wraps two framework widgets, a combo box and a multi-line memo, as editors. Both take their
 * settings from the active properties and exchange text with the base class through InnerText and
 * SetInnerText. Changes by the user pass through UserSetValue or UserChanging, and when
 * UserChanging refuses, the former value is displayed again. m_updating marks changes made by
 * code, so that the widgets' signals are not taken for input.
 */
#include "controls/editors/kvComboEdit.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kv {

TkvCustomComboBox::TkvCustomComboBox(QWidget* AParent) : TkvCustomEdit(new TkvComboBoxProperties, AParent) {
    auto* combo = new QComboBox(this);
    combo->setEditable(true);
    // Text typed by the user must not join the list, which mirrors the Items property.
    combo->setInsertPolicy(QComboBox::NoInsert);
    SetInner(combo);
    connect(combo, &QComboBox::textActivated, this, [this](const QString& AText) {
        if (m_updating) return;
        if (m_readOnly) {
            UpdateDisplay();
            return;
        }
        // Choosing an empty item stores Null, not an empty string.
        UserSetValue(AText.isEmpty() ? QVariant::fromValue(nullptr) : QVariant(AText));
    });
}

QComboBox* TkvCustomComboBox::ComboBox() const {
    return static_cast<QComboBox*>(Inner());
}

void TkvCustomComboBox::PropertiesChangedEvent() {
    if (auto* props = qobject_cast<TkvComboBoxProperties*>(ActiveProperties())) {
        QComboBox* combo = ComboBox();
        m_updating = true;
        const bool editable = props->DropDownListStyle == TkvComboBoxProperties::lsEditList;
        // Switching modes creates or destroys the combo's line edit, which is why the filter and
        // the connection below are set up again on each change.
        if (combo->isEditable() != editable) combo->setEditable(editable);
        if (editable && combo->lineEdit()) {
            combo->lineEdit()->installEventFilter(this);
            // Without this, each change of the properties would add one more handler to the same
            // line edit.
            disconnect(combo->lineEdit(), &QLineEdit::textEdited, this, nullptr);
            connect(combo->lineEdit(), &QLineEdit::textEdited, this, [this] {
                if (!UserChanging()) UpdateDisplay();
            });
        }
        QStringList current;
        for (int i = 0; i < combo->count(); ++i)
            current << combo->itemText(i);
        // Reloading clears the current choice, so it happens only when the items differ.
        if (current != props->Items) {
            combo->clear();
            combo->addItems(props->Items);
        }
        combo->setMaxVisibleItems(props->DropDownRows);
        m_updating = false;
    }
    TkvCustomEdit::PropertiesChangedEvent();
}

QString TkvCustomComboBox::InnerText() const {
    return ComboBox()->currentText();
}

void TkvCustomComboBox::SetInnerText(const QString& AText) {
    QComboBox* combo = ComboBox();
    // The search ignores case and gives -1 for text outside the list, which leaves a fixed list
    // without a choice.
    const int index = combo->findText(AText, Qt::MatchFixedString);
    combo->setCurrentIndex(index);
    // Must follow setCurrentIndex, which writes the item's own text: for "red" with an item "Red",
    // the row is selected but the edit keeps "red".
    if (combo->isEditable()) combo->setEditText(AText);
}

void TkvCustomComboBox::SetInnerReadOnly(bool AReadOnly) {
    m_readOnly = AReadOnly;
    // A fixed list has no line edit to lock, so m_readOnly also guards the keys, the wheel and the
    // activated handler.
    if (QLineEdit* line = ComboBox()->lineEdit()) line->setReadOnly(AReadOnly);
}

bool TkvCustomComboBox::InnerKeyPress(QKeyEvent* AEvent) {
    // A read-only combo box neither opens nor steps through its list.
    if (m_readOnly &&
        (AEvent->key() == Qt::Key_Up || AEvent->key() == Qt::Key_Down || AEvent->key() == Qt::Key_PageUp ||
         AEvent->key() == Qt::Key_PageDown || AEvent->key() == Qt::Key_F4))
        return true;
    return TkvCustomEdit::InnerKeyPress(AEvent);
}

bool TkvCustomComboBox::eventFilter(QObject* AWatched, QEvent* AEvent) {
    // The wheel would step through the items even in a read-only box.
    if (AWatched == Inner() && AEvent->type() == QEvent::Wheel && m_readOnly) return true;
    if (ComboBox()->lineEdit() && AWatched == ComboBox()->lineEdit()) {
        // An editable combo receives its keys in the line edit, so they are routed to the same
        // handler as those of the combo.
        if (AEvent->type() == QEvent::KeyPress) return InnerKeyPress(static_cast<QKeyEvent*>(AEvent));
        if (AEvent->type() == QEvent::FocusIn || AEvent->type() == QEvent::FocusOut)
            return TkvCustomEdit::eventFilter(Inner(), AEvent); // the line edit's focus is the editor's
    }
    return TkvCustomEdit::eventFilter(AWatched, AEvent);
}

// ---------------------------------------------------------------------------------------------

QString TkvMemoProperties::DisplayText(const QVariant& AValue, bool AFocused) const {
    const QString text = TkvCustomEditProperties::DisplayText(AValue, AFocused);
    // Outside editing only the first line shows: "a\nb" gives "a".
    return AFocused ? text : text.section(u'\n', 0, 0);
}

TkvCustomMemo::TkvCustomMemo(QWidget* AParent) : TkvCustomEdit(new TkvMemoProperties, AParent) {
    auto* memo = new QPlainTextEdit(this);
    memo->setFrameShape(QFrame::NoFrame);
    SetInner(memo);
    connect(memo, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also fires when code sets the text, hence the test of m_updating first.
        if (!m_updating && !UserChanging()) UpdateDisplay();
    });
}

QPlainTextEdit* TkvCustomMemo::Memo() const {
    return static_cast<QPlainTextEdit*>(Inner());
}

void TkvCustomMemo::PropertiesChangedEvent() {
    if (auto* props = qobject_cast<TkvMemoProperties*>(ActiveProperties())) {
        Memo()->setLineWrapMode(props->WordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        const bool h = props->ScrollBars == TkvMemoProperties::ssHorizontal ||
                       props->ScrollBars == TkvMemoProperties::ssBoth;
        const bool v = props->ScrollBars == TkvMemoProperties::ssVertical ||
                       props->ScrollBars == TkvMemoProperties::ssBoth;
        Memo()->setHorizontalScrollBarPolicy(h ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
        Memo()->setVerticalScrollBarPolicy(v ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    }
    TkvCustomEdit::PropertiesChangedEvent();
}

void TkvCustomMemo::UpdateDisplay() {
    m_updating = true;
    SetInnerText(ActiveProperties()->DisplayText(m_value, true)); // a memo always shows all lines
    m_updating = false;
}

QString TkvCustomMemo::InnerText() const {
    return Memo()->toPlainText();
}

void TkvCustomMemo::SetInnerText(const QString& AText) {
    // Setting the text again would move the cursor to the start and drop the undo history, so
    // equal text is left alone.
    if (Memo()->toPlainText() != AText) Memo()->setPlainText(AText);
}

void TkvCustomMemo::SetInnerReadOnly(bool AReadOnly) {
    Memo()->setReadOnly(AReadOnly);
}

bool TkvCustomMemo::InnerKeyPress(QKeyEvent* AEvent) {
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        // Plain Enter belongs to the text, so an in-place memo is finished with Ctrl+Enter. If
        // validation fails, the key is still consumed and editing goes on.
        if (IsInplace() && (AEvent->modifiers() & Qt::ControlModifier)) {
            if (ValidateEdit()) emit EditingFinished();
            return true;
        }
        return false; // Enter makes a new line
    }
    return TkvCustomEdit::InnerKeyPress(AEvent); // cut and paste by the memo's own rules
}

void TkvCustomMemo::CutToClipboard() {
    // When the text may not be changed, cutting still copies the selection.
    if (CanModify() && !Memo()->isReadOnly())
        Memo()->cut();
    else
        Memo()->copy();
}

void TkvCustomMemo::CopyToClipboard() {
    Memo()->copy();
}

void TkvCustomMemo::PasteFromClipboard() {
    if (CanModify()) Memo()->paste();
}

} // namespace kv
