/*
 * Keeps the picked value in the editor itself, with the combo box only as its inner control.
 * SetComboBox has to run before ComboBox() is of use. After that, keys come through InnerKeyPress
 * and mouse events through eventFilter, and both consult the flag that SetInnerReadOnly stores.
 * PaintPickCellText stands apart and needs no editor.
 */
#include "controls/editors/kvPickComboEdit.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleOptionViewItem>

namespace kv {

QComboBox* TkvCustomPickComboBox::ComboBox() const {
    return static_cast<QComboBox*>(Inner());
}

void TkvCustomPickComboBox::SetComboBox(QComboBox* ACombo) {
    ACombo->setFrame(false);
    ACombo->installEventFilter(this);
    SetInner(ACombo);
}

bool TkvCustomPickComboBox::ReadDisplay(QVariant& AValue, QString&) {
    AValue = m_value;
    return true;
}

// A QComboBox has no read-only state of its own, so the flag is only noted here and enforced where
// input arrives.
void TkvCustomPickComboBox::SetInnerReadOnly(bool AReadOnly) {
    m_readOnly = AReadOnly;
}

bool TkvCustomPickComboBox::InnerKeyPress(QKeyEvent* AEvent) {
    // Tab carries text too, so it is exempted by its key to let the focus leave a read-only
    // editor.
    if (m_readOnly &&
        (AEvent->key() == Qt::Key_Up || AEvent->key() == Qt::Key_Down || AEvent->key() == Qt::Key_PageUp ||
         AEvent->key() == Qt::Key_PageDown || AEvent->key() == Qt::Key_Home || AEvent->key() == Qt::Key_End ||
         AEvent->key() == Qt::Key_F4 || AEvent->key() == Qt::Key_Space ||
         (!AEvent->text().isEmpty() && AEvent->key() != Qt::Key_Tab)))
        return true;
    return TkvCustomEdit::InnerKeyPress(AEvent);
}

bool TkvCustomPickComboBox::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == Inner() && m_readOnly &&
        (AEvent->type() == QEvent::Wheel || AEvent->type() == QEvent::MouseButtonPress ||
         AEvent->type() == QEvent::MouseButtonDblClick))
        return true;
    return TkvCustomEdit::eventFilter(AWatched, AEvent);
}

void PaintPickCellText(QPainter* APainter, const QStyleOptionViewItem& AOption, const QRect& ARect,
                       const QString& AText) {
    // Pen and font are restored at the end, so they do not carry over into whatever the painter
    // draws next.
    APainter->save();
    APainter->setPen(AOption.palette.color(AOption.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
    APainter->setFont(AOption.font);
    APainter->drawText(ARect, Qt::AlignLeft | Qt::AlignVCenter,
                       AOption.fontMetrics.elidedText(AText, Qt::ElideRight, ARect.width()));
    APainter->restore();
}

} // namespace kv
