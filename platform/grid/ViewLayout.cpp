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
        layout.columns.append(col);
    }
    return layout;
}

void ViewLayout::apply(RecordView& view) const {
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
        cols.append(m);
    }
    QCborMap map;
    map[QStringLiteral("version")] = version;
    map[QStringLiteral("gridMode")] = gridMode;
    map[QStringLiteral("footer")] = footer;
    map[QStringLiteral("header")] = header;
    map[QStringLiteral("indicator")] = indicator;
    map[QStringLiteral("columns")] = cols;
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
        if (!c.fieldName.isEmpty()) layout.columns.append(c);
    }
    return layout;
}

} // namespace kvgrid
