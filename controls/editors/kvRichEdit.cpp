/*
 * Wraps a QTextEdit as an editor whose value is HTML, or plain text when PlainText is set. A value
 * goes in through UpdateDisplay and SetInnerText and comes back through ReadDisplay and InnerText.
 * User changes arrive by textChanged in UserEdited, which may refuse them or undo them. While the
 * code itself writes to the document m_updating is true, so such writes are not taken for typing.
 * RunCommand toggles against what CommandChecked reports.
 */
#include "controls/editors/kvRichEdit.h"

#include "core/util/kvTypes.h"

#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextList>

namespace kv {

namespace {
// Text that does not look like markup is returned untouched: read as HTML, its line breaks would
// fold into spaces.
QString PlainOf(const QString& AText) {
    if (!Qt::mightBeRichText(AText)) return AText;
    QTextDocument document;
    document.setHtml(AText);
    return document.toPlainText();
}
} // namespace

// With focus the stored text is returned whole, markup included. Without it, two HTML paragraphs
// One and Two become two lines, of which section keeps One.
QString TkvRichEditProperties::DisplayText(const QVariant& AValue, bool AFocused) const {
    const QString text = VarIsClear(AValue) ? QString() : AValue.toString();
    return AFocused ? text : PlainOf(text).section(u'\n', 0, 0);
}

TkvCustomRichEdit::TkvCustomRichEdit(QWidget* AParent) : TkvCustomEdit(new TkvRichEditProperties, AParent) {
    auto* edit = new QTextEdit(this);
    edit->setFrameShape(QFrame::NoFrame);
    edit->setAcceptRichText(true);
    SetInner(edit);
    connect(edit, &QTextEdit::textChanged, this, [this] {
        if (!m_updating) UserEdited();
    });
    // Both signals are needed: moving between paragraphs of equal character format but different
    // alignment or bullets changes only the cursor position.
    connect(edit, &QTextEdit::currentCharFormatChanged, this, &TkvCustomRichEdit::FormatChanged);
    connect(edit, &QTextEdit::cursorPositionChanged, this, &TkvCustomRichEdit::FormatChanged);
}

// The static_cast of the fallback relies on the constructor having passed a TkvRichEditProperties
// to the base.
TkvRichEditProperties* TkvCustomRichEdit::RichProperties() const {
    auto* props = qobject_cast<TkvRichEditProperties*>(ActiveProperties());
    return props ? props : static_cast<TkvRichEditProperties*>(Properties());
}

QTextEdit* TkvCustomRichEdit::TextEdit() const {
    return static_cast<QTextEdit*>(Inner());
}

// Walks up the parents, AWidget included. The window itself is still tested, but the search does
// not go on into the window that owns it; a null AWidget gives nullptr.
TkvCustomRichEdit* TkvCustomRichEdit::FromFocus(QWidget* AWidget) {
    for (QWidget* w = AWidget; w; w = w->parentWidget()) {
        if (auto* edit = qobject_cast<TkvCustomRichEdit*>(w)) return edit;
        if (w->isWindow()) break;
    }
    return nullptr;
}

void TkvCustomRichEdit::UserEdited() {
    if (!UserChanging()) {
        UpdateDisplay(); // refused: the value shows again
        return;
    }
    const int max = RichProperties()->MaxLength;
    // characterCount includes the paragraph separator that ends even an empty document, hence the
    // 1 taken off. With MaxLength 5, six typed letters count as 7, and 6 > 5 undoes the edit; 0
    // means no limit.
    if (max > 0 && TextEdit()->document()->characterCount() - 1 > max) {
        // Over the limit: the typing that went past it is taken back.
        m_updating = true;
        TextEdit()->undo();
        m_updating = false;
    }
}

// The base part runs even when there is no inner widget to set up.
void TkvCustomRichEdit::PropertiesChangedEvent() {
    if (Inner()) {
        const TkvRichEditProperties* props = RichProperties();
        TextEdit()->setLineWrapMode(props->WordWrap ? QTextEdit::WidgetWidth : QTextEdit::NoWrap);
        TextEdit()->setAcceptRichText(!props->PlainText);
    }
    TkvCustomEdit::PropertiesChangedEvent();
}

void TkvCustomRichEdit::UpdateDisplay() {
    m_updating = true;
    SetInnerText(VarIsClear(m_value) ? QString() : m_value.toString()); // always the whole document
    m_updating = false;
}

QString TkvCustomRichEdit::DisplayTextNow() const {
    return TextEdit()->toPlainText();
}

QString TkvCustomRichEdit::InnerText() const {
    return RichProperties()->PlainText ? TextEdit()->toPlainText() : TextEdit()->toHtml();
}

void TkvCustomRichEdit::SetInnerText(const QString& AText) {
    // Setting the document again would lose the cursor position and the undo history, so nothing
    // is done when the text is already there. The second test catches edits made since m_shown was
    // stored.
    if (AText == m_shown && InnerText() == m_shown) return;
    // The earlier state is put back at the end, so a call from within UpdateDisplay does not lift
    // its guard early.
    const bool updating = m_updating;
    m_updating = true;
    if (RichProperties()->PlainText || !Qt::mightBeRichText(AText))
        TextEdit()->setPlainText(RichProperties()->PlainText ? PlainOf(AText) : AText);
    else
        TextEdit()->setHtml(AText);
    // Read back rather than copied from AText, because toHtml writes the document in Qt's own
    // form, which differs from the HTML that was set.
    m_shown = InnerText();
    m_updating = updating;
}

// An empty document is tested for directly: its toHtml is still a page of markup and would never
// read as an empty value.
bool TkvCustomRichEdit::ReadDisplay(QVariant& AValue, QString&) {
    AValue = TextEdit()->document()->isEmpty() ? Null() : QVariant(InnerText());
    return true;
}

void TkvCustomRichEdit::SetInnerReadOnly(bool AReadOnly) {
    TextEdit()->setReadOnly(AReadOnly);
}

// True means the key is used up. In place, Ctrl+Enter ends editing if the text validates, and is
// used up even if it does not.
bool TkvCustomRichEdit::InnerKeyPress(QKeyEvent* AEvent) {
    if (AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) {
        if (IsInplace() && (AEvent->modifiers() & Qt::ControlModifier)) {
            if (ValidateEdit()) emit EditingFinished();
            return true;
        }
        return false; // Enter makes a new paragraph
    }
    return TkvCustomEdit::InnerKeyPress(AEvent);
}

void TkvCustomRichEdit::CutToClipboard() {
    if (CanModify())
        TextEdit()->cut();
    else
        TextEdit()->copy();
}

void TkvCustomRichEdit::CopyToClipboard() {
    TextEdit()->copy();
}

void TkvCustomRichEdit::PasteFromClipboard() {
    if (CanModify()) TextEdit()->paste();
}

bool TkvCustomRichEdit::CommandChecked(TkvRichCommand ACommand) const {
    const QTextCursor cursor = TextEdit()->textCursor();
    // With a selection, its first character tells (the cursor's own format is the one before it).
    QTextCursor first = cursor;
    // With characters 3 to 6 selected, the copy goes to position 3, then 4, where charFormat
    // describes character 3.
    if (cursor.hasSelection()) {
        first.setPosition(cursor.selectionStart());
        first.movePosition(QTextCursor::NextCharacter);
    }
    const QTextCharFormat format = first.charFormat();
    switch (ACommand) {
    case TkvRichCommand::Bold:
        return format.fontWeight() >= QFont::Bold;
    case TkvRichCommand::Italic:
        return format.fontItalic();
    case TkvRichCommand::Underline:
        return format.fontUnderline();
    case TkvRichCommand::StrikeOut:
        return format.fontStrikeOut();
    case TkvRichCommand::Bullets:
        return cursor.currentList() != nullptr;
    case TkvRichCommand::AlignLeft:
        return TextEdit()->alignment() & Qt::AlignLeft;
    case TkvRichCommand::AlignCenter:
        return TextEdit()->alignment() & Qt::AlignHCenter;
    case TkvRichCommand::AlignRight:
        return TextEdit()->alignment() & Qt::AlignRight;
    }
    return false;
}

bool TkvCustomRichEdit::RunCommand(TkvRichCommand ACommand) {
    if (!CanModify() || RichProperties()->PlainText) return false;
    QTextEdit* edit = TextEdit();
    // Computed before anything changes. The alignment commands ignore it: choosing one again
    // leaves it set.
    const bool on = !CommandChecked(ACommand);
    QTextCharFormat format;
    switch (ACommand) {
    case TkvRichCommand::Bold:
        format.setFontWeight(on ? QFont::Bold : QFont::Normal);
        break;
    case TkvRichCommand::Italic:
        format.setFontItalic(on);
        break;
    case TkvRichCommand::Underline:
        format.setFontUnderline(on);
        break;
    case TkvRichCommand::StrikeOut:
        format.setFontStrikeOut(on);
        break;
    case TkvRichCommand::Bullets: {
        QTextCursor cursor = edit->textCursor();
        // The edit block makes leaving the list and resetting the indent one undo step.
        cursor.beginEditBlock();
        if (QTextList* list = cursor.currentList()) {
            // Taking the paragraph out of its list.
            list->remove(cursor.block());
            // Read after the removal, so the format no longer carries the list membership; remove
            // also adds the list's indent to the paragraph, which is set to 0 here.
            QTextBlockFormat block = cursor.blockFormat();
            block.setIndent(0);
            cursor.setBlockFormat(block);
        } else {
            cursor.createList(QTextListFormat::ListDisc);
        }
        cursor.endEditBlock();
        emit FormatChanged();
        return true;
    }
    case TkvRichCommand::AlignLeft:
        // AlignAbsolute keeps left on the left in right-to-left text, where plain AlignLeft would
        // be mirrored.
        edit->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute);
        emit FormatChanged();
        return true;
    case TkvRichCommand::AlignCenter:
        edit->setAlignment(Qt::AlignHCenter);
        emit FormatChanged();
        return true;
    case TkvRichCommand::AlignRight:
        edit->setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
        emit FormatChanged();
        return true;
    }
    // The selection, or the typing format when nothing is selected.
    QTextCursor cursor = edit->textCursor();
    // Merging changes just the property set above, so making italic text bold leaves it italic.
    cursor.mergeCharFormat(format);
    edit->mergeCurrentCharFormat(format);
    emit FormatChanged();
    return true;
}

} // namespace kv
