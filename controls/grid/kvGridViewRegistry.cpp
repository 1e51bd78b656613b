#include "controls/grid/kvGridViewRegistry.h"

#include "controls/grid/kvGridTableView.h"

namespace kv {

const QList<TkvGridViewKind>& RegisteredGridViews() {
    static const QList<TkvGridViewKind> kinds = {
        {QStringLiteral("Table"), QStringLiteral("TkvGridTableView"),
         [](QWidget* p) -> TkvCustomGridTableView* { return new TkvGridTableView(p); }},
        {QStringLiteral("Banded Table"), QStringLiteral("TkvGridBandedTableView"), {}},
        {QStringLiteral("Card View"), QStringLiteral("TkvGridCardView"), {}},
        {QStringLiteral("Chart View"), QStringLiteral("TkvGridChartView"), {}},
        {QStringLiteral("DB Table"), QStringLiteral("TkvGridDBTableView"),
         [](QWidget* p) -> TkvCustomGridTableView* { return new TkvGridDBTableView(p); }},
        {QStringLiteral("DB Banded Table"), QStringLiteral("TkvGridDBBandedTableView"), {}},
        {QStringLiteral("DB Card View"), QStringLiteral("TkvGridDBCardView"), {}},
        {QStringLiteral("DB Chart View"), QStringLiteral("TkvGridDBChartView"), {}},
    };
    return kinds;
}

TkvCustomGridTableView* CreateGridView(const QString& AKind, QWidget* AParent) {
    for (const TkvGridViewKind& kind : RegisteredGridViews())
        if (kind.DisplayName.compare(AKind, Qt::CaseInsensitive) == 0 ||
            kind.ClassName.compare(AKind, Qt::CaseInsensitive) == 0)
            return kind.Create ? kind.Create(AParent) : nullptr;
    return nullptr;
}

} // namespace kv
