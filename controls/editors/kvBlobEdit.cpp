/*
 * Keeps the whole blob in m_value and shows a one-line summary of it; editing goes through a
 * pop-up that DropDown builds and CloseUp reads back. IsPicture decides both the summary and the
 * pop-up's content, a scaled picture or a memo. The memo's keys, caught in eventFilter, and the
 * pop-up's Closed signal both end in CloseUp. Changed text goes through UserSetValue first, then
 * to PostEditValue in a bound editor or to EditingFinished in an unbound in-place one.
 */
#include "controls/editors/kvBlobEdit.h"

#include "controls/editors/kvDropDown.h"
#include "controls/editors/kvImageEdit.h"
#include "core/util/kvTypes.h"

#include <QBuffer>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace kv {

namespace {
// Detects the image format from the bytes themselves, without decoding the whole picture. Values
// of other types, strings included, count as text.
bool LooksLikePicture(const QVariant& AValue) {
    if (AValue.typeId() != QMetaType::QByteArray) return false;
    QByteArray bytes = AValue.toByteArray();
    QBuffer buffer(&bytes);
    return !QImageReader::imageFormat(&buffer).isEmpty();
}

QString TextOf(const QVariant& AValue) {
    if (VarIsClear(AValue)) return QString();
    if (AValue.typeId() == QMetaType::QByteArray) return QString::fromUtf8(AValue.toByteArray());
    return AValue.toString();
}
} // namespace

TkvBlobEditProperties::TkvBlobEditProperties(QObject* AParent) : TkvCustomEditProperties(AParent) {
    Buttons().Add(TkvEditButton::bkDown);
}

bool TkvBlobEditProperties::IsPicture(const QVariant& AValue) const {
    return BlobEditKind == bekPict || (BlobEditKind == bekAuto && LooksLikePicture(AValue));
}

QString TkvBlobEditProperties::DisplayText(const QVariant& AValue, bool) const {
    if (VarIsClear(AValue)) return QString();
    if (IsPicture(AValue)) return tr("(picture)");
    return TextOf(AValue).section(u'\n', 0, 0);
}

TkvCustomBlobEdit::TkvCustomBlobEdit(QWidget* AParent) : TkvCustomEdit(new TkvBlobEditProperties, AParent) {
    auto* line = new QLineEdit(this);
    line->setReadOnly(true); // typing happens in the pop-up
    SetInner(line);
}

// Left empty so that the line stays read-only even when the editor may be modified: it holds one
// line of the blob, not the blob.
void TkvCustomBlobEdit::SetInnerReadOnly(bool) {}

// Hands back the stored value, because reading the line would cut the text to its first line or
// turn a picture into its mark.
bool TkvCustomBlobEdit::ReadDisplay(QVariant& AValue, QString&) {
    AValue = m_value;
    return true;
}

bool TkvCustomBlobEdit::IsDroppedDown() const {
    return m_popup && m_popup->isVisible();
}

void TkvCustomBlobEdit::DropDown() {
    auto* props = qobject_cast<TkvBlobEditProperties*>(ActiveProperties());
    if (!props || IsDroppedDown()) return;
    // The pop-up is rebuilt at each opening, since the value may have changed between text and
    // picture. The memo is its child and goes with it, so m_memo must be cleared too.
    delete m_popup;
    m_memo = nullptr;
    m_popup = new TkvDropDown(this);
    m_popup->SetSizeable(true);
    if (props->IsPicture(m_value)) {
        auto* picture = new QLabel(m_popup);
        picture->setAlignment(Qt::AlignCenter);
        QImage image = QImage::fromData(m_value.toByteArray());
        picture->setPixmap(
            QPixmap::fromImage(image.scaled(props->PopupWidth, props->PopupHeight, Qt::KeepAspectRatio)));
        m_popup->SetContent(picture);
    } else {
        m_memo = new QPlainTextEdit(m_popup);
        m_memo->setPlainText(TextOf(m_value));
        m_memo->setReadOnly(!CanModify());
        m_memo->setLineWrapMode(props->MemoWordWrap ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
        m_memo->installEventFilter(this);
        m_popup->SetContent(m_memo);
    }
    // m_accepting is set while CloseUp hides the pop-up, so a Closed signal raised by that does
    // not start a second CloseUp.
    connect(m_popup, &TkvDropDown::Closed, this, [this] {
        if (!m_accepting) CloseUp(true); // clicking outside keeps what was typed
    });
    m_popup->Popup(QSize(qMax(width(), props->PopupWidth), props->PopupHeight));
    if (m_memo) m_memo->setFocus();
}

void TkvCustomBlobEdit::CloseUp(bool AAccept) {
    if (!m_popup) return;
    m_accepting = true;
    // Unchanged text is not written back: a byte array that was merely looked at keeps its type
    // instead of becoming a string, and the editor is not marked as changed.
    if (AAccept && m_memo && m_memo->toPlainText() != TextOf(m_value) && CanModify()) {
        const QString text = m_memo->toPlainText();
        // A memo emptied by the user stores null, not an empty string.
        UserSetValue(text.isEmpty() ? Null() : QVariant(text));
        if (IsBound())
            PostEditValue();
        else if (IsInplace())
            emit EditingFinished();
    }
    m_popup->hide();
    m_accepting = false;
    if (Inner()) Inner()->setFocus();
}

void TkvCustomBlobEdit::ButtonClicked(int AIndex) {
    if (AIndex == 0)
        DropDown();
    else
        FireButtonClick(AIndex);
}

bool TkvCustomBlobEdit::InnerKeyPress(QKeyEvent* AEvent) {
    if ((AEvent->key() == Qt::Key_Down && (AEvent->modifiers() & Qt::AltModifier)) ||
        AEvent->key() == Qt::Key_F4 ||
        ((AEvent->key() == Qt::Key_Return || AEvent->key() == Qt::Key_Enter) &&
         (AEvent->modifiers() & Qt::ControlModifier))) {
        DropDown();
        return true;
    }
    return TkvCustomEdit::InnerKeyPress(AEvent);
}

bool TkvCustomBlobEdit::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == m_memo && AEvent->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(AEvent);
        if (key->key() == Qt::Key_Escape) {
            CloseUp(false);
            return true;
        }
        // Plain Enter has to stay a line break in the memo, so accepting takes Ctrl+Enter.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & Qt::ControlModifier)) {
            CloseUp(true);
            return true;
        }
    }
    return TkvCustomEdit::eventFilter(AWatched, AEvent);
}

} // namespace kv
