/*
 * Paints tree headers flat by replacing two drawing steps of the current style, the section
 * background and the sort arrow, and passing all other elements on to QProxyStyle.
 * SetModernHeaderStyle attaches one such style to each header.
 */
#include "forms/gridtools/kvHeaderPainters.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOptionHeader>

namespace kv {

namespace {
const QColor kSilver(0xC0, 0xC0, 0xC0);
} // namespace

TkvModernTreeHeaderStyle::TkvModernTreeHeaderStyle() = default;

void TkvModernTreeHeaderStyle::drawControl(ControlElement AElement, const QStyleOption* AOption,
                                           QPainter* APainter, const QWidget* AWidget) const {
    // Only the section's background and edges are replaced; the label is a separate element and is
    // still drawn by the base style.
    if (AElement != CE_HeaderSection) {
        QProxyStyle::drawControl(AElement, AOption, APainter, AWidget);
        return;
    }
    const QRect r = AOption->rect;
    APainter->save();
    APainter->fillRect(r, AOption->palette.button());
    APainter->setPen(Qt::white);
    APainter->drawLine(r.topLeft(), r.bottomLeft());
    APainter->drawLine(r.topLeft(), r.topRight());
    // Silver comes after white, so it wins the two corners both share, top right and bottom left.
    APainter->setPen(kSilver);
    APainter->drawLine(r.topRight(), r.bottomRight());
    APainter->drawLine(r.bottomLeft(), r.bottomRight());
    APainter->restore();
}

void TkvModernTreeHeaderStyle::drawPrimitive(PrimitiveElement AElement, const QStyleOption* AOption,
                                             QPainter* APainter, const QWidget* AWidget) const {
    if (AElement != PE_IndicatorHeaderArrow) {
        QProxyStyle::drawPrimitive(AElement, AOption, APainter, AWidget);
        return;
    }
    const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(AOption);
    const QRect r = AOption->rect;
    const int cx = r.center().x(), cy = r.center().y();
    QPolygon arrow;
    // Qt's "sort down" marks ascending order in item views.
    if (header && header->sortIndicator == QStyleOptionHeader::SortDown)
        arrow << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 3);
    else
        arrow << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
    // Pen, brush and render hint are put back by restore(), as the caller goes on using the same
    // painter.
    APainter->save();
    APainter->setRenderHint(QPainter::Antialiasing, false);
    APainter->setPen(kSilver.darker(130));
    APainter->setBrush(kSilver);
    APainter->drawPolygon(arrow);
    APainter->restore();
}

void SetModernHeaderStyle(QHeaderView* AHeader) {
    // The property marks a header already done, so repeated calls do not create further styles.
    if (!AHeader || AHeader->property("kvModernHeader").toBool()) return;
    AHeader->setProperty("kvModernHeader", true);
    auto* style = new TkvModernTreeHeaderStyle;
    // setStyle does not take ownership, so the parent is what deletes the style along with the
    // header.
    style->setParent(AHeader);
    AHeader->setStyle(style);
}

} // namespace kv
