/*
 * Paints a value as its share of the Min to Max scale inside a cell. The properties passed in may
 * first be swapped for those their CellProperties returns for the value; scale, colour and text
 * then follow that choice.
 */
#include "controls/editors/kvProgressBar.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace kv {

// CellProperties is not copied, so the copy paints by its own scale.
TkvProgressBarProperties* TkvProgressBarProperties::Clone(QObject* AParent) const {
    auto* copy = new TkvProgressBarProperties(AParent);
    copy->Min = Min;
    copy->Max = Max;
    copy->BeginColor = BeginColor;
    copy->ShowText = ShowText;
    copy->Alignment = Alignment;
    return copy;
}

void PaintProgressBarCell(QPainter* APainter, const QStyleOptionViewItem& AOption, const QVariant& AValue,
                          const TkvCustomEditProperties& AProperties) {
    // The cast is unchecked: callers must pass progress-bar properties.
    const auto* props = static_cast<const TkvProgressBarProperties*>(&AProperties);
    if (props->CellProperties)
        if (const TkvProgressBarProperties* cell = props->CellProperties(AValue)) props = cell;
    const double value = AValue.isNull() ? 0 : AValue.toDouble();
    const double span = props->Max - props->Min;
    // Held to 0..1: on a scale of 0 to 100, 150 fills the bar and -5 leaves it empty; a scale
    // without extent gives 0.
    const double share = span > 0 ? qBound(0.0, (value - props->Min) / span, 1.0) : 0.0;
    const QRect frame = AOption.rect.adjusted(2, 2, -3, -3);
    if (frame.width() <= 0 || frame.height() <= 0) return;
    APainter->save();
    APainter->setPen(QColor(0xA0, 0xA0, 0xA0));
    APainter->setBrush(Qt::white);
    APainter->drawRect(frame);
    QRect bar = frame.adjusted(1, 1, 0, 0);
    bar.setWidth(int(bar.width() * share));
    APainter->fillRect(bar, props->BeginColor);
    if (props->ShowText) {
        // Not held to the scale as the bar is: 150 on a scale of 0 to 100 reads 150%.
        const int percent = span > 0 ? qRound((value - props->Min) * 100 / span) : 0;
        // The bar has its own white ground: dark text, also in a selected row.
        APainter->setPen(Qt::black);
        APainter->drawText(frame, Qt::AlignCenter, QStringLiteral("%1%").arg(percent));
    }
    APainter->restore();
}

} // namespace kv
