#pragma once
// The grids' item delegate. A plain text cell (no check box, icon, focus frame or word wrap)
// is painted with one text layout, where the style's view-item painting lays the same text
// out four or five times (three times to size it, then to cut it off, then to draw it). The
// result is the same, pixel for pixel: the same background panel, the same cut-off text at
// the same position. Other cells, and cells under a style that paints view items its own way
// (a style sheet, a platform style), go to the style.
#include <QStyledItemDelegate>

namespace kvgrid {

// Paints an item's background panel and text as the common style does; false, with nothing
// drawn, when the item needs more than that or the style is not the common one.
bool paintPlainItem(QPainter* painter, const QStyleOptionViewItem& option);

class ItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

protected:
    // Fills the option from the item's roles as the styled delegate does, all but the display
    // role: for a subclass that makes the cell's text itself and need not have the model make
    // one too. False, with the option untouched, for an item with a decoration.
    bool initStyleOptionBesidesText(QStyleOptionViewItem* option, const QModelIndex& index) const;
};

} // namespace kvgrid
