/*
 * Gives the grid's configuration switches small value types: each enum names the options of one
 * area, such as columns or the navigator, and an alias wraps it in TkvOptionSet, which packs a
 * choice of its members into 32 bits. Code builds a set from a member list, a raw mask or a last
 * member, then tests single options with Has. The enumerators are unscoped and share namespace kv,
 * so a name must be unique across the enums here.
 */
#pragma once
// The option sets of the grid configuration dialog: which pages and which fields a caller lets
// the user touch. Each set is a bit set of its members, member order = bit order from bit 0.
#include <initializer_list>
#include <QtGlobal>

namespace kv {

// E's values serve directly as shift counts, so they must lie between 0 and 31. Sets over
// different enums are different types, so a band set can't be assigned to or compared with a
// column set.
template <typename E> class TkvOptionSet {
public:
    constexpr TkvOptionSet() = default;
    // Members are OR-ed in, so order and repeats make no difference: {gcobVisible, gcobCaption}
    // gives 1 | 4 = 5.
    constexpr TkvOptionSet(std::initializer_list<E> AMembers) {
        for (E e : AMembers)
            m_bits |= quint32(1) << int(e);
    }
    // Takes the mask as it is: bits past E's last member are kept and count in IsEmpty and ==.
    static constexpr TkvOptionSet FromBits(quint32 ABits) {
        TkvOptionSet s;
        s.m_bits = ABits;
        return s;
    }
    // Every member up to and including ALast.
    static constexpr TkvOptionSet AllUpTo(E ALast) { return FromBits((quint32(1) << (int(ALast) + 1)) - 1); }
    constexpr bool Has(E AMember) const { return m_bits & (quint32(1) << int(AMember)); }
    constexpr bool IsEmpty() const { return m_bits == 0; }
    // The mask depends on the order of the enum; inserting a member in the middle changes what a
    // kept mask means.
    constexpr quint32 Bits() const { return m_bits; }
    constexpr bool operator==(const TkvOptionSet&) const = default;

private:
    quint32 m_bits = 0;
};

enum TkvGridConfigBandOption { gcobVisible, gcobBandIndex, gcobCaption, gcobFixedKind };
// AllUpTo(gcocCellMerging) gives (1 << 15) - 1 = 32767, all fifteen members. A member appended
// later is not covered by a call that still names the old last one.
enum TkvGridConfigColumnOption {
    gcocCaption,
    gcocVisible,
    gcocWidth,
    gcocMinWidth,
    gcocBandIndex,
    gcocLineCount,
    gcocRowIndex,
    gcocColIndex,
    gcocGrouping,
    gcocSort,
    gcocAlignment,
    gcocAlignmentVert,
    gcocPreview,
    gcocSummary,
    gcocCellMerging
};
enum TkvGridConfigSeriesOption { gcosCaption, gcosSort, gcosValCapFormat, gcosVisible };
enum TkvGridConfigOtherOption {
    gcooGroupBox,
    gcooFooter,
    gcooGroupFooter,
    gcooNewItem,
    gcooPreview,
    gcooCardWidth,
    gcooHeader,
    gcooBandHeader,
    gcooCellAutoHeight,
    gcooCellTextMaxLineCount,
    gcooCellEndEllipse,
    gcooColumnAutoWidth,
    gcooMultiSelect,
    gcooIndicator
};
enum TkvGridConfigDataOption {
    gcodGridMode,
    gcodFilterCaseInsensitive,
    gcodSmartRefresh,
    gcodAnsiSort,
    gcodSortCaseInsensitive,
    gcodSummaryNullIgnore,
    gcodSummarySelectedRecordsOnly
};
// The longest list here, ending at bit 17. AllUpTo shifts by one more than the member's position,
// so 30 is the highest position it can take.
enum TkvGridConfigNavigatorOption {
    gconVisible,
    gconNavigatorOffset,
    gconConfirmDelete,
    gconCancelVisible,
    gconDeleteVisible,
    gconEditVisible,
    gconFilterVisible,
    gconFirstVisible,
    gconGotoBookmarkVisible,
    gconInsertVisible,
    gconLastVisible,
    gconNextVisible,
    gconNextPageVisible,
    gconPostVisible,
    gconPriorVisible,
    gconPriorPageVisible,
    gconRefreshVisible,
    gconSaveBookmarkVisible
};
enum TkvGridConfigBehaviorOption {
    gcovAlwaysShowEditor,
    gcovBestFitMaxRecordCount,
    gcovCellHints,
    gcovExpandMasterRowOnDblClick,
    gcovFocusCellOnCycle,
    gcovFocusCellOnTab,
    gcovFocusFirstCellOnNewRecord,
    gcovGotoNextCellOnEnter,
    gcovImmediateEditor,
    gcovIncSearch,
    gcovNavigatorHints,
    gcovPullFocusing
};
enum TkvGridConfigChartOption {
    gcotCategory,
    gcotDiagramAxisCategory,
    gcotDiagramAxisValues,
    gcotDiagramLegend,
    gcotDiagramValues,
    gcotLegend,
    gcotTittle
};

using TkvGridConfigBandOptions = TkvOptionSet<TkvGridConfigBandOption>;
using TkvGridConfigColumnOptions = TkvOptionSet<TkvGridConfigColumnOption>;
using TkvGridConfigSeriesOptions = TkvOptionSet<TkvGridConfigSeriesOption>;
using TkvGridConfigOtherOptions = TkvOptionSet<TkvGridConfigOtherOption>;
using TkvGridConfigDataOptions = TkvOptionSet<TkvGridConfigDataOption>;
using TkvGridConfigNavigatorOptions = TkvOptionSet<TkvGridConfigNavigatorOption>;
using TkvGridConfigBehaviorOptions = TkvOptionSet<TkvGridConfigBehaviorOption>;
using TkvGridConfigChartOptions = TkvOptionSet<TkvGridConfigChartOption>;

} // namespace kv
