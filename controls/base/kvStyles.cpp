/*
 * Stores colours and boldness with a mark for each value that was set, picks the layer an editor
 * shows, and builds the default styles. Each TkvStyle setter marks its value and signals;
 * TkvEditStyle passes on the signals of its two inner styles, so one connection covers both. The
 * tables below hold the defaults, which the repository's constructor turns into named styles
 * through Fill once the sheets exist. Those styles belong to the repository, and the sheets only
 * point to them.
 */
#include "controls/base/kvStyles.h"

#include "controls/base/kvComponents.h"

namespace kv {

// White and black are mere starting values: m_assigned is still 0, so neither takes part in Assign
// or in an editor's look.
TkvStyle::TkvStyle(QObject* AParent) : QObject(AParent), m_color(Qt::white), m_textColor(Qt::black) {}

// Changed is emitted even for an equal colour, because setting white on a new style still marks it
// assigned and can alter what is shown.
void TkvStyle::SetColor(const QColor& AValue) {
    m_color = AValue;
    m_assigned |= svColor;
    emit Changed();
}

void TkvStyle::SetTextColor(const QColor& AValue) {
    m_textColor = AValue;
    m_assigned |= svTextColor;
    emit Changed();
}

// False is an assigned value too: it overrides inherited boldness.
void TkvStyle::SetBold(bool AValue) {
    m_bold = AValue;
    m_assigned |= svBold;
    emit Changed();
}

// From an edit style only its own values are taken, not the overlay or the two switches. A null
// ASource fails both casts and changes nothing.
void TkvStyle::Assign(const QObject* ASource) {
    const TkvStyle* source = qobject_cast<const TkvStyle*>(ASource);
    if (const TkvEditStyle* edit = qobject_cast<const TkvEditStyle*>(ASource)) source = &edit->Own();
    if (source && source != this) source->AssignTo(*this);
}

// Going through the setters marks the values in ATarget as well and emits its Changed once per
// copied value, so up to three times. What this style has not assigned keeps its state there.
void TkvStyle::AssignTo(TkvStyle& ATarget) const {
    if (m_assigned & svColor) ATarget.SetColor(m_color);
    if (m_assigned & svTextColor) ATarget.SetTextColor(m_textColor);
    if (m_assigned & svBold) ATarget.SetBold(m_bold);
}

TkvEditStyle::TkvEditStyle(QObject* AParent) : QObject(AParent) {
    // Overlay changes are passed on even while Styled is off, when they do not alter the look.
    connect(&m_own, &TkvStyle::Changed, this, &TkvEditStyle::Changed);
    connect(&m_overlay, &TkvStyle::Changed, this, &TkvEditStyle::Changed);
}

void TkvEditStyle::SetStyled(bool AValue) {
    if (m_styled == AValue) return;
    m_styled = AValue;
    emit Changed();
}

void TkvEditStyle::SetReadOnlyLook(bool AValue) {
    if (m_readOnlyLook == AValue) return;
    m_readOnlyLook = AValue;
    emit Changed();
}

QColor TkvEditStyle::EffectiveColor(const QColor& AInherited) const {
    if (m_own.IsAssigned(TkvStyle::svColor)) return m_own.Color();
    // This look has a fixed colour and needs no assignment, so while it is on neither the overlay
    // nor AInherited is reached.
    if (m_readOnlyLook) return ColorFromBGR(ReadOnlyColor);
    if (m_styled && m_overlay.IsAssigned(TkvStyle::svColor)) return m_overlay.Color();
    return AInherited;
}

// Decided apart from the background: an editor with only its own Color set still gets the
// read-only text colour.
QColor TkvEditStyle::EffectiveTextColor(const QColor& AInherited) const {
    if (m_own.IsAssigned(TkvStyle::svTextColor)) return m_own.TextColor();
    if (m_readOnlyLook) return ColorFromBGR(ReadOnlyTextColor);
    if (m_styled && m_overlay.IsAssigned(TkvStyle::svTextColor)) return m_overlay.TextColor();
    return AInherited;
}

// Boldness has no read-only value, so a styled overlay's boldness stays in force under the
// read-only look.
bool TkvEditStyle::EffectiveBold(bool AInherited) const {
    if (m_own.IsAssigned(TkvStyle::svBold)) return m_own.Bold();
    if (m_styled && m_overlay.IsAssigned(TkvStyle::svBold)) return m_overlay.Bold();
    return AInherited;
}

// ---------------------------------------------------------------------------------------------
namespace {

using E = TkvStyleSheet::TkvStyleElement;

struct StyleRow {
    E Element;
    const char* Name; // element part of the style's name
    quint32 Color;    // $BBGGRR
    quint32 TextColor;
    bool Bold;
};

// Blue is the high byte: Navy 0x800000 is red 0, green 0, blue 128, and Yellow 0x00FFFF is red
// 255, green 255, blue 0.
constexpr quint32 White = 0xFFFFFF, Black = 0x000000, Navy = 0x800000, Yellow = 0x00FFFF, Silver = 0xC0C0C0;

// An element without a row gets no style in that sheet, and Style() then returns nullptr, as for
// seBandContent in all seven sheets.
const StyleRow GridRows[] = {
    {E::seBackground, "BackGround", White, Black, false},
    {E::seContent, "Content", White, Black, false},
    {E::seContentEven, "ContentEven", 0xF7EAD9, Black, false},
    {E::seContentOdd, "ContentOdd", White, Black, false},
    {E::seGroup, "Group", 0xE2EFF1, Black, false},
    {E::seGroupByBox, "GroupByBox", 0xEAC797, Black, false},
    {E::seInactive, "Inactive", 0xEAC797, Black, false},
    {E::seFilterBox, "FilterBox", 0xE1FFFF, Black, false},
    {E::seFooter, "Footer", 0xE1FFFF, Navy, true},
    {E::sePreview, "Preview", 0xE1FFFF, Navy, true},
    {E::seIncSearch, "IncSearch", 0x47D5FE, Black, false},
    {E::seSelection, "Selection", 0x541F0E, White, false},
    {E::seHeader, "Header", White, Black, true},
    {E::seIndicator, "Indicator", White, Black, false},
};
// Added to the banded sheet on top of GridRows; the two tables share no element, so neither
// replaces a style of the other.
const StyleRow BandRows[] = {
    {E::seBandHeader, "BandHeader", 0xC56A31, White, true},
    {E::seBandBackground, "BandBackground", 0xEBC4A4, Black, false},
};
const StyleRow TreeRows[] = {
    {E::seBackground, "BackGround", White, Black, false},
    {E::seContent, "Content", White, Black, false},
    {E::seContentEven, "ContentEven", 0xF7EAD9, Black, false},
    {E::seContentOdd, "ContentOdd", White, Black, false},
    {E::seIncSearch, "IncSearch", 0x47D5FE, Black, false},
    {E::seSelection, "Selection", 0x541F0E, White, false},
    {E::seInactive, "Inactive", 0xEAC797, Black, false},
    {E::seColumnHeader, "ColumnHeader", White, Black, true},
    {E::seIndicator, "Indicator", White, Black, false},
    {E::seFooter, "Footer", 0xC56A31, White, true},
    {E::sePreview, "Preview", 0xFEFDFC, Silver, false},
};
// Serves both print sheets. The name part need not follow the element: seFilterBox is named
// "FilterBar" here, so StyleByName needs "ReportFilterBar".
const StyleRow ReportRows[] = {
    {E::seCaption, "Caption", 0xC56A31, Yellow, true},
    {E::seHeader, "Header", 0xEBC4A4, Black, true},
    {E::seFooter, "Footer", 0xEBC4A4, Black, true},
    {E::seContent, "Content", White, Black, false},
    {E::seContentEven, "ContentEven", 0xF7EAD9, Black, false},
    {E::seFilterBox, "FilterBar", 0xE1FFFF, Black, false},
    {E::sePreview, "Preview", 0xE1FFFF, Navy, true},
};
const StyleRow CardRows[] = {
    {E::seBackground, "BackGround", 0xEBC4A4, Black, false},
    {E::seContent, "Content", White, Black, false},
    {E::seCardBorder, "CardBorder", 0xC56A31, White, false},
    {E::seSelection, "Selection", 0xC56A31, White, false},
    {E::seRowCaption, "RowCaption", 0xFF953D, White, false},
    {E::seIncSearch, "IncSearch", 0x47D5FE, Black, false},
};
const StyleRow PivotRows[] = {
    {E::seBackground, "BackGround", 0xF7EAD9, Black, false},
    {E::seContent, "Content", 0xF7EAD9, Black, false},
    {E::seColumnHeader, "ColumnHeader", 0xC56A31, White, true},
    {E::seRowHeader, "RowHeader", 0xC56A31, White, true},
    {E::seColumnHeaderBackground, "HeaderBackground", 0xEBC4A4, Black, false},
    {E::seInactive, "Inactive", 0xEBC4A4, Black, false},
    {E::seSelection, "Selection", 0x541F0E, White, false},
};

template <size_t N>
void Fill(TkvStyleRepository* ARepo, TkvStyleSheet* ASheet, const QString& APrefix,
          const StyleRow (&ARows)[N]) {
    for (const StyleRow& row : ARows) {
        auto* style = new TkvStyle(ARepo);
        style->setObjectName(APrefix + QLatin1String(row.Name));
        // All three setters run, so a default style has every value assigned, and assigning it to
        // another style overwrites that one completely.
        style->SetColor(ColorFromBGR(row.Color));
        style->SetTextColor(ColorFromBGR(row.TextColor));
        style->SetBold(row.Bold);
        ASheet->SetStyle(row.Element, style);
    }
}

} // namespace

TkvStyleRepository::TkvStyleRepository(QObject* AParent) : QObject(AParent) {
    m_font = QFont(QStringLiteral("Calibri"));
    m_font.setPixelSize(13);
    const char* names[] = {"GridTableView",
                           "GridBandedTableView",
                           "TreeList",
                           "GridReportLinkStyleSheet",
                           "TreeListReportLinkStyleSheet",
                           "GridCardView",
                           "PivotGridStyleSheet"};
    // A name's position becomes its sheet's index, which the Fill calls below and callers of
    // Sheet() depend on.
    for (const char* name : names) {
        auto* sheet = new TkvStyleSheet(this);
        sheet->setObjectName(QLatin1String(name));
        sheet->Caption = QStringLiteral("Veltrano Default");
        m_sheets.append(sheet);
    }
    Fill(this, m_sheets[0], QStringLiteral("Grid"), GridRows);
    // The same rows under another prefix make separate styles: "Content" is "GridContent" in sheet
    // 0 and "BGridContent" here, so changing one leaves the other alone.
    Fill(this, m_sheets[1], QStringLiteral("BGrid"), GridRows);
    Fill(this, m_sheets[1], QStringLiteral("BGrid"), BandRows);
    Fill(this, m_sheets[2], QStringLiteral("Tree"), TreeRows);
    Fill(this, m_sheets[3], QStringLiteral("Report"), ReportRows);
    Fill(this, m_sheets[4], QStringLiteral("TreeReport"), ReportRows);
    Fill(this, m_sheets[5], QStringLiteral("GridCardView"), CardRows);
    Fill(this, m_sheets[6], QStringLiteral("PivotGrid"), PivotRows);
}

// Sheets are children of the repository too, so a sheet's name such as "TreeList" finds the sheet,
// and the cast turns it into nullptr.
TkvStyle* TkvStyleRepository::StyleByName(const QString& AName) const {
    return qobject_cast<TkvStyle*>(findComponent(this, AName));
}

} // namespace kv
