#pragma once
// The flat look of tree-list headers: white lines along the left and top edges, silver lines
// along the right and bottom edges, and a silver sorting arrow. (Grid views paint theirs so.)
#include <QProxyStyle>

class QHeaderView;

namespace kv {

class TkvModernTreeHeaderStyle : public QProxyStyle {
public:
    TkvModernTreeHeaderStyle();
    void drawControl(ControlElement AElement, const QStyleOption* AOption, QPainter* APainter,
                     const QWidget* AWidget = nullptr) const override;
    void drawPrimitive(PrimitiveElement AElement, const QStyleOption* AOption, QPainter* APainter,
                       const QWidget* AWidget = nullptr) const override;
};

// Gives AHeader the flat look (once; the style lives with the header).
void SetModernHeaderStyle(QHeaderView* AHeader);

} // namespace kv
