#pragma once
// What the painters share: the cells' item option and palettes of one paint, and the banded
// record layout as last computed: where each band header and each column sits,
// in content coordinates of its area (fixed left, scrolling, fixed right). Private to the
// record view's sources.
#include "platform/grid/RecordView.h"

#include <QList>
#include <QPalette>
#include <QRect>
#include <QStyleOptionViewItem>
#include <QVarLengthArray>

namespace kvgrid {

struct RecordView::BandedGeometry {
    struct Box {
        int area = 0; // 0 fixed left, 1 scrolling, 2 fixed right
        QRect rect;   // band header: in the header strip; column: inside one record
    };
    struct BandBox : Box {
        GridBand* band = nullptr; // nullptr: the stand-in band of a view without bands
    };
    struct ColumnBox : Box {
        GridColumn* column = nullptr;
    };
    QList<BandBox> bands;
    QList<ColumnBox> columns; // visible columns in paint order
    int areaWidth[3] = {0, 0, 0};
    int bandRows = 0;    // header lines taken by the band strip
    int recordLines = 1; // lines of one record
    const ColumnBox* find(const GridColumn* column) const {
        for (const ColumnBox& box : columns)
            if (box.column == column) return &box;
        return nullptr;
    }
};

// What the cells of one paint share: the item option filled from the view once, and the
// palettes by text colour (a colour set on a palette copies it: a few per paint, not two per cell).
struct RecordView::CellPaint {
    QStyleOptionViewItem option;
    QVarLengthArray<std::pair<QColor, QPalette>, 4> palettes;
    const QPalette& paletteFor(const QColor& text) {
        for (const auto& entry : palettes)
            if (entry.first == text) return entry.second;
        QPalette palette = option.palette;
        palette.setColor(QPalette::Text, text);
        palette.setColor(QPalette::HighlightedText, text);
        palettes.append({text, palette});
        return palettes.back().second;
    }
};

} // namespace kvgrid
