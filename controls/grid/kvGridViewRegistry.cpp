/*
 * Builds grid views by name from one fixed table, in which each entry pairs a display name and a
 * class name with a factory lambda. CreateGridView walks the table that RegisteredGridViews holds,
 * so a new kind needs just one more entry there.
 */
#include "controls/grid/kvGridViewRegistry.h"

#include "controls/chart/kvGridChartView.h"
#include "controls/grid/kvGridBandedViews.h"

namespace kv {

const QList<TkvGridViewKind>& RegisteredGridViews() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // good. The braces {} in "Chart View" make an empty std::function.
    static const QList<TkvGridViewKind> kinds = {
        {QStringLiteral("Table"), QStringLiteral("TkvGridTableView"),
         [](QWidget* p) -> TkvCustomGridTableView* { return new TkvGridTableView(p); }},
        {QStringLiteral("Banded Table"), QStringLiteral("TkvGridBandedTableView"),
         [](QWidget* p) -> TkvCustomGridTableView* { return new TkvGridBandedTableView(p); }},
        {QStringLiteral("Card View"), QStringLiteral("TkvGridCardView"),
         [](QWidget* p) -> TkvCustomGridTableView* { return new TkvGridCardView(p); }},
        {QStringLiteral("Chart View"), QStringLiteral("TkvGridChartView"), {}},
        {QStringLiteral("DB Table"), QStringLiteral("TkvGridDBTableView"),
         [](QWidget* p) -> TkvCustomGridTableView* { return new TkvGridDBTableView(p); }},
        {QStringLiteral("DB Banded Table"), QStringLiteral("TkvGridDBBandedTableView"),
         [](QWidget* p) -> TkvCustomGridTableView* { return new TkvGridDBBandedTableView(p); }},
        {QStringLiteral("DB Card View"), QStringLiteral("TkvGridDBCardView"),
         [](QWidget* p) -> TkvCustomGridTableView* { return new TkvGridDBCardView(p); }},
        {QStringLiteral("DB Chart View"), QStringLiteral("TkvGridDBChartView"),
         [](QWidget* p) -> TkvCustomGridTableView* { return new TkvGridDBChartView(p); }},
    };
    return kinds;
}

TkvCustomGridTableView* CreateGridView(const QString& AKind, QWidget* AParent) {
    // The first match in registration order wins: "db table" matches by display name,
    // "tkvgriddbtableview" by class name. Calling an empty Create would throw, hence the test
    // before the call.
    for (const TkvGridViewKind& kind : RegisteredGridViews())
        if (kind.DisplayName.compare(AKind, Qt::CaseInsensitive) == 0 ||
            kind.ClassName.compare(AKind, Qt::CaseInsensitive) == 0)
            return kind.Create ? kind.Create(AParent) : nullptr;
    return nullptr;
}

} // namespace kv
