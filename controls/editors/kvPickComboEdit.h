#pragma once
// The base of the editors whose value is picked from a list they fill themselves into a combo box
// (pictures, colours): the box has no frame of its own, and a read-only editor keeps its value
// against the keyboard and the mouse.
#include "controls/editors/kvEdit.h"

class QComboBox;
class QPainter;
class QRect;
class QStyleOptionViewItem;

namespace kv {

class TkvCustomPickComboBox : public TkvCustomEdit {
    Q_OBJECT
public:
    QComboBox* ComboBox() const;

protected:
    using TkvCustomEdit::TkvCustomEdit;
    // Makes ACombo (a child of this editor) the inner control.
    void SetComboBox(QComboBox* ACombo);
    bool ReadDisplay(QVariant& AValue, QString& AError) override;
    void SetInnerReadOnly(bool AReadOnly) override;
    // Read-only, the box neither opens nor steps through its list, nor takes typed text.
    bool InnerKeyPress(QKeyEvent* AEvent) override;
    // Read-only, the box takes no wheel turns and no clicks.
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    QString m_signature; // what the list was last filled from
    bool m_readOnly = false;
};

// Paints AText into ARect of a cell in the cell's font and text colour, elided to fit.
void PaintPickCellText(QPainter* APainter, const QStyleOptionViewItem& AOption, const QRect& ARect,
                       const QString& AText);

} // namespace kv
