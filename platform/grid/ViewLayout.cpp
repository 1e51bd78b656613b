#include "platform/grid/ViewLayout.h"

#include "platform/grid/RecordView.h"

#include <algorithm>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

namespace kvgrid {

ViewLayout ViewLayout::capture(const RecordView& view) {
    ViewLayout layout;
    layout.gridMode = view.isGridMode();
    layout.footer = view.showFooter();
    layout.header = view.showHeader;
    layout.indicator = view.showIndicator;
    const QList<GridColumn*> keys = view.sortColumns();
    for (int i = 0; i < view.columnCount(); ++i) {
        const GridColumn* c = view.column(i);
        Column col;
        col.fieldName = c->fieldName();
        col.width = c->width();
        col.visible = c->isVisible();
        col.sortOrder = c->sortOrder();
        col.sortIndex = int(keys.indexOf(const_cast<GridColumn*>(c)));
        col.summary = c->summaryKind();
        col.groupIndex = c->groupIndex();
        layout.columns.append(col);
    }
    layout.groupByBox = view.showGroupByBox();
    layout.groupFooters = view.groupFooters();
    for (const GroupSummaryItem& item : view.groupSummaries())
        layout.groupSummaries.append({item.column->fieldName(), item.kind, item.position});
    return layout;
}

void ViewLayout::apply(RecordView& view, QStringList* missingGroups) const {
    view.setGridMode(gridMode);
    view.setShowFooter(footer);
    view.showHeader = header;
    view.showIndicator = indicator;
    view.clearSorting(false);
    int place = 0;
    QList<std::pair<int, GridColumn*>> sorted;
    for (const Column& col : columns) {
        GridColumn* c = view.columnByFieldName(col.fieldName);
        if (!c) continue;
        view.moveColumn(view.columnIndex(c), place++);
        c->setWidth(col.width);
        c->setVisible(col.visible);
        c->setSummaryKind(col.summary);
        if (col.sortOrder != SortOrder::None && col.sortIndex >= 0) sorted.append({col.sortIndex, c});
    }
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, c] : sorted) {
        const Column& col = *std::find_if(columns.begin(), columns.end(), [&](const Column& x) {
            return x.fieldName.compare(c->fieldName(), Qt::CaseInsensitive) == 0;
        });
        view.setSortOrder(c, col.sortOrder, true, false);
    }
    // Grouping last: it orders the rows by the grouped columns, then the sort keys.
    view.setShowGroupByBox(groupByBox);
    view.setGroupFooters(groupFooters);
    for (const GroupSummaryItem& item : QList<GroupSummaryItem>(view.groupSummaries()))
        view.setGroupSummary(item.column, SummaryKind::None, item.position);
    for (const GroupSummary& s : groupSummaries)
        if (GridColumn* c = view.columnByFieldName(s.fieldName)) view.setGroupSummary(c, s.kind, s.position);
    QList<const Column*> grouped;
    for (const Column& col : columns)
        if (col.groupIndex >= 0) grouped.append(&col);
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](const Column* a, const Column* b) { return a->groupIndex < b->groupIndex; });
    view.ungroupAll();
    for (const Column* col : grouped) {
        GridColumn* c = view.columnByFieldName(col->fieldName);
        if (c)
            view.setGroupIndex(c, int(view.groupColumns().size()));
        else if (missingGroups)
            missingGroups->append(col->fieldName);
    }
    view.viewport()->update();
}

QByteArray ViewLayout::toCbor() const {
    QCborArray cols;
    for (const Column& c : columns) {
        QCborMap m;
        m[QStringLiteral("field")] = c.fieldName;
        m[QStringLiteral("width")] = c.width;
        m[QStringLiteral("visible")] = c.visible;
        m[QStringLiteral("sortOrder")] = int(c.sortOrder);
        m[QStringLiteral("sortIndex")] = c.sortIndex;
        m[QStringLiteral("summary")] = int(c.summary);
        m[QStringLiteral("groupIndex")] = c.groupIndex;
        cols.append(m);
    }
    QCborMap map;
    map[QStringLiteral("version")] = version;
    map[QStringLiteral("gridMode")] = gridMode;
    map[QStringLiteral("footer")] = footer;
    map[QStringLiteral("header")] = header;
    map[QStringLiteral("indicator")] = indicator;
    map[QStringLiteral("columns")] = cols;
    map[QStringLiteral("groupByBox")] = groupByBox;
    map[QStringLiteral("groupFooters")] = int(groupFooters);
    QCborArray summaries;
    for (const GroupSummary& g : groupSummaries) {
        QCborMap m;
        m[QStringLiteral("field")] = g.fieldName;
        m[QStringLiteral("kind")] = int(g.kind);
        m[QStringLiteral("position")] = int(g.position);
        summaries.append(m);
    }
    map[QStringLiteral("groupSummaries")] = summaries;
    return QCborValue(map).toCbor();
}

ViewLayout ViewLayout::fromCbor(const QByteArray& data, bool* ok) {
    ViewLayout layout;
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(data, &error);
    const QCborMap map = value.toMap();
    const qint64 version = map.value(QStringLiteral("version")).toInteger(-1);
    const bool good =
        error.error == QCborError::NoError && value.isMap() && version >= 1 && version <= kVersion;
    if (ok) *ok = good;
    if (!good) return layout;
    layout.version = int(version);
    layout.gridMode = map.value(QStringLiteral("gridMode")).toBool(true);
    layout.footer = map.value(QStringLiteral("footer")).toBool(false);
    layout.header = map.value(QStringLiteral("header")).toBool(true);
    layout.indicator = map.value(QStringLiteral("indicator")).toBool(true);
    for (const QCborValue& v : map.value(QStringLiteral("columns")).toArray()) {
        const QCborMap m = v.toMap();
        Column c;
        c.fieldName = m.value(QStringLiteral("field")).toString();
        c.width = int(m.value(QStringLiteral("width")).toInteger(100));
        c.visible = m.value(QStringLiteral("visible")).toBool(true);
        c.sortOrder = SortOrder(qBound(0, int(m.value(QStringLiteral("sortOrder")).toInteger(0)), 2));
        c.sortIndex = int(m.value(QStringLiteral("sortIndex")).toInteger(-1));
        c.summary = SummaryKind(qBound(0, int(m.value(QStringLiteral("summary")).toInteger(0)), 5));
        c.groupIndex = int(qMax(-1, int(m.value(QStringLiteral("groupIndex")).toInteger(-1))));
        if (!c.fieldName.isEmpty()) layout.columns.append(c);
    }
    layout.groupByBox = map.value(QStringLiteral("groupByBox")).toBool(false);
    layout.groupFooters =
        GroupFooterMode(qBound(0, int(map.value(QStringLiteral("groupFooters")).toInteger(0)), 2));
    for (const QCborValue& v : map.value(QStringLiteral("groupSummaries")).toArray()) {
        const QCborMap m = v.toMap();
        GroupSummary g;
        g.fieldName = m.value(QStringLiteral("field")).toString();
        g.kind = SummaryKind(qBound(0, int(m.value(QStringLiteral("kind")).toInteger(0)), 5));
        g.position =
            GroupSummaryPosition(qBound(0, int(m.value(QStringLiteral("position")).toInteger(1)), 1));
        if (!g.fieldName.isEmpty() && g.kind != SummaryKind::None) layout.groupSummaries.append(g);
    }
    return layout;
}

} // namespace kvgrid
