#pragma once
// Small value types shared by the record view and the tree list: hit-test
// results, summary and sort kinds, and the style a hook may put on a cell.
#include <optional>
#include <QColor>

namespace kvgrid {

class GridColumn;

// What lies under a point of a record view. The numbers are stable: menus and
// forms compare them.
enum class HitCode : int {
    Nothing = 0,
    Cell = 107,             // a record's cell
    ColumnHeader = 202,     // a column's header
    ColumnHeaderEdge = 203, // the sizing edge at a header's right end
    Footer = 205,           // the footer outside any column
    FooterCell = 206,       // a column's footer cell
    GroupFooter = 207,      // a group footer outside any column
    GroupFooterCell = 208,  // a column's cell in a group footer
    RowIndicator = 213,     // the indicator cell of a record
    Indicator = 215,        // the indicator cell of the header row
    // Our own codes, outside the numbers above.
    GroupRow = 1001,       // a group row (its expand button included)
    GroupByBox = 1002,     // the group-by box (a grouped column's button: the column is set)
    MasterExpander = 1003, // the expand button of a record with details
    DetailArea = 1004,     // the details shown inside an expanded record
    NewItemRow = 1005,     // the new-item row under the header (the column under the point is set)
    Preview = 1006,        // a record's preview under its cells
    BandHeader = 1007,     // a band's header (the band is set)
};

struct HitInfo {
    HitCode code = HitCode::Nothing;
    GridColumn* column = nullptr;
    int row = -1;   // view row of a cell or row indicator
    int group = -1; // the group of a group row or group footer
    int band = -1;  // the band of a band header
};

// Where a default group summary shows: on the group row, or in the group footer.
enum class GroupSummaryPosition : int { GroupRow = 0, Footer = 1 };

// When group footers show: never, under expanded groups, or under every group.
enum class GroupFooterMode : int { Invisible = 0, VisibleWhenExpanded = 1, AlwaysVisible = 2 };

// Footer summary kinds (numbers as stored in layouts).
enum class SummaryKind : int { None = 0, Sum = 1, Min = 2, Max = 3, Count = 4, Average = 5 };

enum class SortOrder : int { None = 0, Ascending = 1, Descending = 2 };

// A style overlay: each part applies only when assigned.
struct CellStyle {
    std::optional<QColor> color;
    std::optional<QColor> textColor;
    std::optional<bool> bold;
    bool isEmpty() const { return !color && !textColor && !bold; }
    // Assigned parts of `other` win.
    void overlay(const CellStyle& other) {
        if (other.color) color = other.color;
        if (other.textColor) textColor = other.textColor;
        if (other.bold) bold = other.bold;
    }
};

// The look's fixed colours.
namespace colors {
inline const QColor gridLine{0xF0, 0xF0, 0xF0};
inline const QColor silver{0xC0, 0xC0, 0xC0};
inline const QColor selection{0x0E, 0x1F, 0x54};
inline const QColor incSearch{0xFE, 0xD5, 0x47};
inline const QColor evenRow{0xD9, 0xEA, 0xF7};
inline const QColor groupRow{0xEC, 0xEC, 0xEC};
inline const QColor groupByBox{0x90, 0x90, 0x90};
inline const QColor preview{0x00, 0x00, 0x80};
} // namespace colors

} // namespace kvgrid
