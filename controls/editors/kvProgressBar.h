#pragma once
// Progress-bar cells: a bar from Min to Max in the begin colour with the value's percentage on
// it. The bar is shown, never edited. A column may hand a cell other properties for its value
// (CellProperties), such as a longer scale for a value above the usual maximum.
#include "controls/editors/kvEditProperties.h"

#include <functional>
#include <QColor>

class QPainter;
class QStyleOptionViewItem;

namespace kv {

class TkvProgressBarProperties : public TkvCustomEditProperties {
    Q_OBJECT
    Q_PROPERTY(double Min MEMBER Min NOTIFY PropertiesChanged)
    Q_PROPERTY(double Max MEMBER Max NOTIFY PropertiesChanged)
    Q_PROPERTY(QColor BeginColor MEMBER BeginColor NOTIFY PropertiesChanged)
    Q_PROPERTY(bool ShowText MEMBER ShowText NOTIFY PropertiesChanged)
public:
    Q_INVOKABLE explicit TkvProgressBarProperties(QObject* AParent = nullptr)
        : TkvCustomEditProperties(AParent) {}
    bool HasFlags() const override { return false; }
    // A copy of the bar's look (scale, colour, text), owned by AParent.
    TkvProgressBarProperties* Clone(QObject* AParent) const;

    double Min = 0;
    double Max = 100;
    QColor BeginColor = QColor(0x33, 0x66, 0xCC);
    bool ShowText = true;
    // The properties a cell of this value is painted with; empty or nullptr: these.
    std::function<const TkvProgressBarProperties*(const QVariant& AValue)> CellProperties;
};

// Paints one progress-bar cell of AValue into AOption's rectangle.
void PaintProgressBarCell(QPainter* APainter, const QStyleOptionViewItem& AOption, const QVariant& AValue,
                          const TkvCustomEditProperties& AProperties);

} // namespace kv
