// The style repository of the domain grids: two sets of row styles (the order lists and trees of
// alternative structures take set 1, the report lists set 2) and the shared header, selection and
// search styles, gathered into the three style sheets the domain forms ask for.
#include "controls/base/kvStyles.h"
#include "shell/kvDatMod.h"

namespace kv {

namespace {

// One row of the style table. Colours keep blue in the high byte: 0xD77538 is blue D7, green 75,
// red 38, so ColorFromBGR has to turn them round before Qt sees them.
struct StyleDef {
    const char* Name;
    quint32 Color;     // $BBGGRR
    quint32 TextColor; // $BBGGRR; 0xFFFFFFFF: none
    // False leaves the style's bold setting untouched instead of switching it off.
    bool Bold;
};

// Lies above the 24 bits of a $BBGGRR value, so it cannot be mistaken for a colour, not even white
// (0xFFFFFF).
constexpr quint32 kNone = 0xFFFFFFFF;

// The names are the keys the assignments use and must stay unique, since a second row of the same
// name would replace the first in the lookup. A numbered style used by kServPlan needs a row
// ending in 1 and one ending in 2.
const StyleDef kStyles[] = {
    {"Background1", 0xFFFFFF, kNone, false},  {"Header1", 0xE6DCD2, 0x000000, true},
    {"Content1", 0xFFFFFF, 0x000000, false},  {"ContentOdd1", 0xFFFFFF, kNone, false},
    {"Footer1", 0xEBEBEB, 0x000000, false},   {"Group1", 0xE6E6E6, 0x000000, true},
    {"GroupByBox1", 0xC8C8C8, kNone, false},  {"ContentEven1", 0xFAF5F0, kNone, false},
    {"IncSearch", 0x80FFFF, 0x000000, false}, {"Indicator1", 0xE6DCD2, kNone, false},
    {"Preview1", 0xFFFFFF, 0x800000, false},  {"Inactive1", 0xD7D7D7, 0x000000, false},
    {"Selection", 0xD77538, 0xFFFFFF, false}, {"Background2", 0xFFFFFF, kNone, false},
    {"Content2", 0xFFFFFF, 0x000000, false},  {"ContentEven2", 0xF0FAF0, kNone, false},
    {"ContentOdd2", 0xFFFFFF, kNone, false},  {"Footer2", 0xE6EBE6, 0x000000, false},
    {"Group2", 0xDCE6DC, 0x000000, true},     {"GroupByBox2", 0xC8D2C8, kNone, false},
    {"Header2", 0xD2E1D2, 0x000000, true},    {"Inactive2", 0xD2DCD2, 0x000000, false},
    {"Indicator2", 0xD2E1D2, kNone, false},   {"Preview2", 0xFFFFFF, 0x006400, false},
    {"Header", 0xE6DCD2, 0x000000, true},
};

using E = TkvStyleSheet::TkvStyleElement;

// Links a grid element to a style by name. The compiler cannot check the name: one without a row
// in kStyles reaches SetStyle as a null pointer.
struct Assignment {
    E Element;
    const char* Style;
};

// The banded views of the order list; the report list swaps the numbered styles for set 2.
const Assignment kServPlan[] = {
    {E::seBackground, "Background1"}, {E::seBandBackground, "Background1"},
    {E::seContent, "Content1"},       {E::seContentEven, "ContentEven1"},
    {E::seContentOdd, "ContentOdd1"}, {E::seInactive, "Inactive1"},
    {E::seIncSearch, "IncSearch"},    {E::seSelection, "Selection"},
    {E::seFooter, "Footer1"},         {E::seGroup, "Group1"},
    {E::seGroupByBox, "GroupByBox1"}, {E::seHeader, "Header"},
    {E::seBandHeader, "Header"},      {E::seIndicator, "Indicator1"},
    {E::sePreview, "Preview1"},
};

// Serves set 1 only. Unlike kServPlan it covers band content and column headers and footers, and
// has no group elements.
const Assignment kAlternatTree[] = {
    {E::seBackground, "Background1"}, {E::seBandBackground, "Background1"}, {E::seBandContent, "Background1"},
    {E::seContent, "Content1"},       {E::seInactive, "Inactive1"},         {E::seSelection, "Selection"},
    {E::seBandHeader, "Header1"},     {E::seColumnHeader, "Header1"},       {E::seColumnFooter, "Footer1"},
    {E::seFooter, "Footer1"},         {E::seContentEven, "ContentEven1"},   {E::seContentOdd, "ContentOdd1"},
    {E::seIncSearch, "IncSearch"},    {E::seIndicator, "Indicator1"},       {E::sePreview, "Preview1"},
};

} // namespace

// Styles come first because the sheets look them up by name. Everything is a child of the
// repository, itself a child of the module, so the member pointers stay valid until the module
// goes.
void TdmoGlobal::CreateStyleSheets() {
    auto* repository = new QObject(this);
    repository->setObjectName(QStringLiteral("StyleRepository"));
    QHash<QString, TkvStyle*> styles;
    for (const StyleDef& def : kStyles) {
        auto* style = new TkvStyle(repository);
        style->setObjectName(QString::fromLatin1(def.Name));
        style->SetColor(ColorFromBGR(def.Color));
        // Without a text colour the setter is not called, so the style keeps its unset state.
        if (def.TextColor != kNone) style->SetTextColor(ColorFromBGR(def.TextColor));
        if (def.Bold) style->SetBold(true);
        styles.insert(style->objectName(), style);
    }
    const auto sheet = [&](const char* AName, const auto& AAssignments, bool ASecondSet) {
        auto* result = new TkvStyleSheet(repository);
        result->setObjectName(QString::fromLatin1(AName));
        result->Caption = result->objectName();
        for (const Assignment& a : AAssignments) {
            QString name = QString::fromLatin1(a.Style);
            // Turns "Content1" into "Content2" for the report lists, while "Header", "IncSearch"
            // and "Selection" have no digit and stay shared by both sets.
            if (ASecondSet && name.endsWith(QLatin1Char('1'))) name.back() = QLatin1Char('2');
            result->SetStyle(a.Element, styles.value(name));
        }
        return result;
    };
    m_gridServPlan = sheet("GridServPlan", kServPlan, false);
    m_gridServReport = sheet("GridServReport", kServPlan, true);
    m_alternatTreeList = sheet("AlternatTreeList", kAlternatTree, false);
    // The hash is local, but the style belongs to the repository and outlives it.
    m_header1 = styles.value(QStringLiteral("Header1"));
}

} // namespace kv
