#include "platform/grid/ItemDelegate.h"

#include <optional>
#include <QApplication>
#include <QBrush>
#include <QFont>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>

namespace kvgrid {

namespace {

// The styles whose view items are painted by the common style's code, which this file
// follows. Any other (a style sheet's, a platform's, a proxy) paints them as it likes.
bool paintsItemsCommonly(const QStyle* style) {
    return qstrcmp(style->metaObject()->className(), "QFusionStyle") == 0;
}

// Text that the item painting lays out as one line: no line or paragraph breaks, tabs or
// other control characters, and no separator of length variants.
bool isSingleLine(const QString& text) {
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x2028 || u == 0x2029) return false;
    }
    return true;
}

// One line over the whole width, as the item painting lays its text out. The shaped glyphs
// are kept for drawing (the layout would otherwise shape the text again to draw it).
void layOutLine(QTextLayout& layout, int width) {
    layout.setCacheEnabled(true);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
}

} // namespace

bool paintPlainItem(QPainter* painter, const QStyleOptionViewItem& option) {
    constexpr QStyleOptionViewItem::ViewItemFeatures more = QStyleOptionViewItem::WrapText |
                                                            QStyleOptionViewItem::HasCheckIndicator |
                                                            QStyleOptionViewItem::HasDecoration;
    // The text takes the whole cell only with the decoration at a side and shown selected.
    if ((option.features & more) || (option.state & (QStyle::State_HasFocus | QStyle::State_Editing)) ||
        !option.showDecorationSelected ||
        (option.decorationPosition != QStyleOptionViewItem::Left &&
         option.decorationPosition != QStyleOptionViewItem::Right) ||
        !isSingleLine(option.text))
        return false;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    if (!paintsItemsCommonly(style)) return false;

    // The text: a margin at both ends, cut off at the right width, vertically placed by the
    // height of the whole text's line.
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    const QRect textRect = option.rect.adjusted(margin, 0, -margin, 0);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::ManualWrap);
    textOption.setTextDirection(option.direction);
    textOption.setAlignment(QStyle::visualAlignment(option.direction, option.displayAlignment));
    QTextLayout layout(option.text, option.font);
    layout.setTextOption(textOption);
    QPointF position;
    std::optional<QTextLayout> elided;
    bool drawText = !option.text.isEmpty();
    if (drawText) {
        layOutLine(layout, textRect.width());
        if (layout.lineCount() != 1) return false;
        const QTextLine line = layout.lineAt(0);
        const QRect layoutRect = QStyle::alignedRect(Qt::LayoutDirectionAuto, option.displayAlignment,
                                                     layout.boundingRect().size().toSize(), textRect);
        position = QPointF(textRect.x(), layoutRect.top());
        const qreal height = line.height();
        drawText = height + layoutRect.top() > textRect.top(); // else above the cell: nothing shows
        if (line.naturalTextWidth() > textRect.width()) {
            const QString cut =
                QFontMetrics(option.font).elidedText(option.text, option.textElideMode, textRect.width());
            if (cut != option.text) {
                elided.emplace(cut, option.font);
                elided->setTextOption(textOption);
                layOutLine(*elided, textRect.width());
            }
        }
    }

    painter->save();
    painter->setClipRect(option.rect);
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &option, painter, widget);
    if (drawText) {
        QPalette::ColorGroup group =
            option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(option.state & QStyle::State_Active)) group = QPalette::Inactive;
        painter->setPen(option.palette.color(
            group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        (elided ? *elided : layout).draw(painter, position);
    }
    painter->restore();
    return true;
}

bool ItemDelegate::initStyleOptionBesidesText(QStyleOptionViewItem* option, const QModelIndex& index) const {
    QModelRoleData roles[] = {QModelRoleData(Qt::FontRole),       QModelRoleData(Qt::TextAlignmentRole),
                              QModelRoleData(Qt::ForegroundRole), QModelRoleData(Qt::CheckStateRole),
                              QModelRoleData(Qt::DecorationRole), QModelRoleData(Qt::BackgroundRole)};
    index.multiData(roles);
    auto given = [](const QModelRoleData& role) { return role.data().isValid() && !role.data().isNull(); };
    if (given(roles[4])) return false;
    option->index = index;
    if (given(roles[0])) {
        option->font = qvariant_cast<QFont>(roles[0].data()).resolve(option->font);
        option->fontMetrics = QFontMetrics(option->font);
    }
    if (given(roles[1])) option->displayAlignment = Qt::Alignment(roles[1].data().toInt());
    if (roles[2].data().canConvert<QBrush>())
        option->palette.setBrush(QPalette::Text, qvariant_cast<QBrush>(roles[2].data()));
    if (given(roles[3])) {
        option->features |= QStyleOptionViewItem::HasCheckIndicator;
        option->checkState = Qt::CheckState(roles[3].data().toInt());
    }
    option->backgroundBrush = qvariant_cast<QBrush>(roles[5].data());
    option->styleObject = nullptr; // no style animations inside item views
    return true;
}

void ItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    if (paintPlainItem(painter, item)) return;
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
}

} // namespace kvgrid
