/*
 * Takes a snapshot of how a record view is arranged, puts such a snapshot back on a view, and
 * turns it into CBOR bytes and back. The usual path is capture and toCbor to store, then fromCbor
 * and apply to restore. Columns are matched by field name, bands by their place in the list.
 * fromCbor bounds many of the numbers it reads, while apply checks what depends on the view, such
 * as missing fields and bands, and reports it while carrying on. The chart part is only carried to
 * and from CBOR here. apply works in a fixed order: bands before the columns placed in them,
 * sorting next, grouping last.
 */
#include "platform/grid/ViewLayout.h"

#include "platform/grid/GridNavigator.h"
#include "platform/grid/RecordView.h"

#include <algorithm>
#include <QCborArray>
#include <QCborMap>
#include <QCborValue>

namespace kvgrid {

// Reads the view without changing it. The columns are stored in the view's order, and that order
// is the only record of their places.
ViewLayout ViewLayout::capture(const RecordView& view) {
    ViewLayout layout;
    layout.gridMode = view.isGridMode();
    layout.footer = view.showFooter();
    layout.header = view.showHeader;
    layout.indicator = view.showIndicator;
    layout.bandHeaders = view.showBandHeaders();
    layout.cardWidth = view.cardWidth();
    const QList<GridColumn*> keys = view.sortColumns();
    for (int i = 0; i < view.columnCount(); ++i) {
        const GridColumn* c = view.column(i);
        Column col;
        col.fieldName = c->fieldName();
        col.width = c->width();
        col.visible = c->isVisible();
        col.sortOrder = c->sortOrder();
        // The column's rank among the sort keys, 0 for the first; -1 when it is no key, which
        // apply later skips. The cast only serves the comparison with a list of non-const
        // pointers.
        col.sortIndex = int(keys.indexOf(const_cast<GridColumn*>(c)));
        col.summary = c->summaryKind();
        col.band = c->bandPosition();
        col.groupIndex = c->groupIndex();
        col.cellMerging = c->cellMerging();
        layout.columns.append(col);
    }
    RowParts parts;
    parts.newItemRow = view.showNewItemRow();
    parts.preview = view.isPreviewVisible();
    parts.previewField = view.previewColumn() ? view.previewColumn()->fieldName() : QString();
    parts.previewLines = view.previewLineCount();
    parts.navigator = view.showNavigator();
    // The navigator is looked at only if it was made already, so that taking a snapshot does not
    // create one; until then the default buttons stand in for its state.
    GridNavigator* navigator = view.navigatorMade() ? const_cast<RecordView&>(view).navigator() : nullptr;
    for (int b = 0; b < GridNavigator::ButtonCount; ++b) {
        const auto button = GridNavigator::Button(b);
        if (navigator ? navigator->isButtonVisible(button) : GridNavigator::isShownByDefault(button))
            parts.navigatorButtons |= 1u << b;
    }
    // Without a navigator the offset and the delete confirmation keep the defaults of RowParts.
    if (navigator) {
        parts.navigatorOffset = navigator->offset();
        parts.confirmDelete = navigator->confirmDelete;
    }
    layout.rowParts = parts;
    layout.groupByBox = view.showGroupByBox();
    layout.groupFooters = view.groupFooters();
    // Summaries are kept by field name, since the column pointer means nothing to another view or
    // a later run.
    for (const GroupSummaryItem& item : view.groupSummaries())
        layout.groupSummaries.append({item.column->fieldName(), item.kind, item.position});
    // Kept apart from the list itself, so that "not a banded view" and "a banded view without
    // bands" can be told apart when applying.
    layout.bandsStored = view.layout() == RecordView::Layout::Banded;
    if (layout.bandsStored)
        for (int i = 0; i < view.bandCount(); ++i) {
            const GridBand* b = view.band(i);
            layout.bands.append({b->caption(), b->isVisible(), b->fixedKindValue(), b->width(),
                                 b->parentBand(), b->colIndex()});
        }
    return layout;
}

// Does as much as the view allows: a part that does not fit is skipped or replaced and named in
// `problems`, and grouped fields the view lacks go to `missingGroups`. Either list may be null,
// and then nothing is reported there.
void ViewLayout::apply(RecordView& view, QStringList* missingGroups, QStringList* problems) const {
    auto problem = [problems](const QString& text) {
        if (problems) problems->append(text);
    };
    view.setGridMode(gridMode);
    view.setShowFooter(footer);
    view.showHeader = header;
    view.showIndicator = indicator;
    view.setShowBandHeaders(bandHeaders);
    view.setCardWidth(cardWidth);
    const bool banded = view.layout() == RecordView::Layout::Banded;
    if (banded) {
        // A layout without bands (version 1, or of another kind of view) leaves the view's own.
        bool said = false;
        if (bandsStored) {
            if (bands.isEmpty()) {
                problem(QStringLiteral("the banded view had no band; one band is used"));
                // Keeps the check after the band loop from reporting the same thing twice when the
                // view has no band either.
                said = true;
            }
            // Surplus bands go from the end, so the remaining ones keep their indexes. One is
            // always left: with 4 bands in the view and 2 stored, indexes 3 and 2 are removed;
            // with none stored, band 0 stays.
            while (view.bandCount() > qMax(1, int(bands.size())))
                view.removeBand(view.bandCount() - 1);
            while (view.bandCount() < bands.size())
                view.addBand();
            // The number of bands is settled before this loop, so a band can name a parent that
            // comes later in the list.
            for (int i = 0; i < bands.size(); ++i) {
                const Band& b = bands[i];
                GridBand* band = view.band(i);
                band->setCaption(b.caption);
                band->setVisible(b.visible);
                band->setFixedKindValue(b.fixedKind);
                band->setWidth(b.width);
                // A parent index past the stored list would point at nothing, so the band moves to
                // the top level. The message counts from 1: index 4 is reported as band 5.
                if (b.parentBand >= int(bands.size())) {
                    problem(QStringLiteral("band %1 is placed in band %2, which does not exist")
                                .arg(i + 1)
                                .arg(b.parentBand + 1));
                    band->setParentBand(-1);
                } else {
                    band->setParentBand(b.parentBand);
                }
                band->setColIndex(b.colIndex);
            }
        }
        // Also reached when the layout stored no bands at all; a banded view must not be left
        // without one, as columns fall back to band 0.
        if (view.bandCount() == 0) {
            if (!said) problem(QStringLiteral("the banded view had no band; one band is used"));
            view.addBand();
        }
    }
    // The old keys go first, otherwise they would remain beside the stored ones set further down.
    view.clearSorting(false);
    int place = 0;
    QList<std::pair<int, GridColumn*>> sorted;
    for (const Column& col : columns) {
        // From here on columns are handled through the view's own objects; stored settings for a
        // field the view lacks are dropped.
        GridColumn* c = view.columnByFieldName(col.fieldName);
        if (!c) {
            // A grouped one is named with the missing groups.
            if (col.groupIndex < 0)
                problem(QStringLiteral("the field \"%1\" does not exist").arg(col.fieldName));
            continue;
        }
        // Only columns that were found take a place: with A, a missing X and B stored, A goes to 0
        // and B to 1. The current index is looked up each time because earlier moves shift it.
        view.moveColumn(view.columnIndex(c), place++);
        c->setWidth(col.width);
        c->setVisible(col.visible);
        c->setSummaryKind(col.summary);
        // An unset value leaves the view's own merging as it is.
        if (col.cellMerging) c->setCellMerging(*col.cellMerging);
        // Places only make sense with the bands they name.
        if (banded && bandsStored && !bands.isEmpty()) {
            BandPosition pos = col.band;
            if (pos.bandIndex >= view.bandCount()) {
                problem(QStringLiteral("the column \"%1\" is placed in band %2, which does not exist")
                            .arg(col.fieldName)
                            .arg(pos.bandIndex + 1));
                // The first band is the fallback; it exists because of the check above. Column and
                // row within the band are kept.
                pos.bandIndex = 0;
            }
            c->setBandPosition(pos);
        }
        // Sorting is only collected here, since the columns come in display order and the keys
        // have to be set by rank.
        if (col.sortOrder != SortOrder::None && col.sortIndex >= 0) sorted.append({col.sortIndex, c});
    }
    // Ranks 2, 0, 1 are applied as 0, 1, 2, so the main key is set first.
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [index, c] : sorted) {
        // Finds the stored column again by name, ignoring case. The result is used without a test,
        // relying on every `c` having been looked up by the name of a stored column.
        const Column& col = *std::find_if(columns.begin(), columns.end(), [&](const Column& x) {
            return x.fieldName.compare(c->fieldName(), Qt::CaseInsensitive) == 0;
        });
        view.setSortOrder(c, col.sortOrder, true, false);
    }
    // A layout stored without row parts leaves the view's preview, navigator and new-item row
    // alone.
    if (rowParts) applyRowParts(view, problem);
    // Grouping last: it orders the rows by the grouped columns, then the sort keys.
    view.setShowGroupByBox(groupByBox);
    view.setGroupFooters(groupFooters);
    // Clears the view's summaries by setting their kind to None. The loop runs over a copy because
    // the calls change the list being read.
    for (const GroupSummaryItem& item : QList<GroupSummaryItem>(view.groupSummaries()))
        view.setGroupSummary(item.column, SummaryKind::None, item.position);
    for (const GroupSummary& s : groupSummaries)
        if (GridColumn* c = view.columnByFieldName(s.fieldName)) view.setGroupSummary(c, s.kind, s.position);
    QList<const Column*> grouped;
    for (const Column& col : columns)
        if (col.groupIndex >= 0) grouped.append(&col);
    // Stable, so columns that share a group index keep their display order.
    std::stable_sort(grouped.begin(), grouped.end(),
                     [](const Column* a, const Column* b) { return a->groupIndex < b->groupIndex; });
    view.ungroupAll();
    for (const Column* col : grouped) {
        GridColumn* c = view.columnByFieldName(col->fieldName);
        // The level is the number of groups made so far, not the stored index, which closes gaps:
        // if stored levels are 0, 1, 2 and the field of level 1 is missing, the last one becomes
        // level 1. This needs ungroupAll before it, so that counting starts at 0.
        if (c)
            view.setGroupIndex(c, int(view.groupColumns().size()));
        else if (missingGroups)
            missingGroups->append(col->fieldName);
    }
    view.viewport()->update();
}

// Must be called only when rowParts is set, as it is dereferenced without a test.
void ViewLayout::applyRowParts(RecordView& view, const std::function<void(const QString&)>& problem) const {
    const RowParts& parts = *rowParts;
    view.setShowNewItemRow(parts.newItemRow);
    GridColumn* preview = nullptr;
    if (!parts.previewField.isEmpty()) {
        preview = view.columnByFieldName(parts.previewField);
        if (!preview)
            problem(QStringLiteral("the preview field \"%1\" does not exist").arg(parts.previewField));
    }
    // Set even when null, so a layout without a preview field, or with an unknown one, removes the
    // column the view had.
    view.setPreviewColumn(preview);
    view.setPreviewLineCount(parts.previewLines);
    view.setPreviewVisible(parts.preview);
    // The navigator is made only for a layout that shows it or keeps other buttons than usual.
    quint32 usual = 0;
    for (int b = 0; b < GridNavigator::ButtonCount; ++b)
        if (GridNavigator::isShownByDefault(GridNavigator::Button(b))) usual |= 1u << b;
    // A navigator that already exists is always updated, even to the usual state, because it may
    // hold other settings from before.
    if (parts.navigator || view.navigatorMade() || parts.navigatorButtons != usual ||
        parts.navigatorOffset != 0 || !parts.confirmDelete) {
        GridNavigator* navigator = view.navigator();
        for (int b = 0; b < GridNavigator::ButtonCount; ++b)
            navigator->setButtonVisible(GridNavigator::Button(b), parts.navigatorButtons & (1u << b));
        navigator->setOffset(parts.navigatorOffset);
        navigator->confirmDelete = parts.confirmDelete;
    }
    view.setShowNavigator(parts.navigator);
}

// Enumerations are stored as their numbers, so the order of their values is part of the stored
// format: renumbering one would change the meaning of layouts already saved. The same goes for the
// key names, which fromCbor has to match.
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
        m[QStringLiteral("band")] = c.band.bandIndex;
        m[QStringLiteral("bandCol")] = c.band.colIndex;
        m[QStringLiteral("bandRow")] = c.band.rowIndex;
        m[QStringLiteral("lines")] = c.band.lineCount;
        // The key is left out when unset, so that reading gives back "unset" and not false.
        if (c.cellMerging) m[QStringLiteral("cellMerging")] = *c.cellMerging;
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
    map[QStringLiteral("bandHeaders")] = bandHeaders;
    map[QStringLiteral("cardWidth")] = cardWidth;
    if (rowParts) {
        QCborMap parts;
        parts[QStringLiteral("newItemRow")] = rowParts->newItemRow;
        parts[QStringLiteral("preview")] = rowParts->preview;
        parts[QStringLiteral("previewField")] = rowParts->previewField;
        parts[QStringLiteral("previewLines")] = rowParts->previewLines;
        parts[QStringLiteral("navigator")] = rowParts->navigator;
        // Widened so that a mask using the top bit is still stored as a positive number.
        parts[QStringLiteral("navigatorButtons")] = qint64(rowParts->navigatorButtons);
        parts[QStringLiteral("navigatorOffset")] = rowParts->navigatorOffset;
        parts[QStringLiteral("confirmDelete")] = rowParts->confirmDelete;
        map[QStringLiteral("rowParts")] = parts;
    }
    // Bands are written only from version 2 on and charts from version 3 on, so a layout marked as
    // older keeps the older shape. An empty list is still written, since the presence of the key
    // means bands were stored.
    if (bandsStored && version >= 2) {
        QCborArray bandList;
        for (const Band& b : bands) {
            QCborMap m;
            m[QStringLiteral("caption")] = b.caption;
            m[QStringLiteral("visible")] = b.visible;
            m[QStringLiteral("fixedKind")] = b.fixedKind;
            m[QStringLiteral("width")] = b.width;
            m[QStringLiteral("parent")] = b.parentBand;
            m[QStringLiteral("colIndex")] = b.colIndex;
            bandList.append(m);
        }
        map[QStringLiteral("bands")] = bandList;
    }
    if (chartStored && version >= 3) {
        QCborArray seriesList;
        for (const ChartSeries& c : chartSeries) {
            QCborMap m;
            m[QStringLiteral("field")] = c.valueField;
            m[QStringLiteral("caption")] = c.caption;
            m[QStringLiteral("labelField")] = c.labelField;
            m[QStringLiteral("visible")] = c.visible;
            m[QStringLiteral("sortOrder")] = c.sortOrder;
            m[QStringLiteral("valueCaptionFormat")] = c.valueCaptionFormat;
            m[QStringLiteral("line")] = c.line;
            // Widened for the same reason as the button mask: 0xFF000000 is 4278190080, which a
            // signed 32-bit number would turn negative.
            m[QStringLiteral("color")] = qint64(c.color);
            seriesList.append(m);
        }
        QCborMap options;
        for (auto it = chartOptions.cbegin(); it != chartOptions.cend(); ++it)
            options[it.key()] = it.value();
        QCborMap chart;
        chart[QStringLiteral("series")] = seriesList;
        chart[QStringLiteral("options")] = options;
        map[QStringLiteral("chart")] = chart;
    }
    return QCborValue(map).toCbor();
}

// Gives a default layout and sets `ok` to false when the bytes do not parse, are not a map or have
// an unknown version. Inside a good map a missing key or a value of the wrong type is no error;
// the default given at each read takes its place.
ViewLayout ViewLayout::fromCbor(const QByteArray& data, bool* ok) {
    ViewLayout layout;
    QCborParserError error;
    const QCborValue value = QCborValue::fromCbor(data, &error);
    const QCborMap map = value.toMap();
    // A missing version reads as -1 and so fails the range check below.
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
        // Bounded before the cast, so the enumeration gets a value from 0 to 2: a stored 7 becomes
        // 2, a stored -3 becomes 0.
        c.sortOrder = SortOrder(qBound(0, int(m.value(QStringLiteral("sortOrder")).toInteger(0)), 2));
        c.sortIndex = int(m.value(QStringLiteral("sortIndex")).toInteger(-1));
        c.summary = SummaryKind(qBound(0, int(m.value(QStringLiteral("summary")).toInteger(0)), 5));
        // Any negative number becomes -1, which means not grouped.
        c.groupIndex = int(qMax(-1, int(m.value(QStringLiteral("groupIndex")).toInteger(-1))));
        c.band.bandIndex = qMax(0, int(m.value(QStringLiteral("band")).toInteger(0)));
        c.band.colIndex = qMax(0, int(m.value(QStringLiteral("bandCol")).toInteger(0)));
        c.band.rowIndex = qMax(0, int(m.value(QStringLiteral("bandRow")).toInteger(0)));
        c.band.lineCount = qMax(1, int(m.value(QStringLiteral("lines")).toInteger(1)));
        if (m.contains(QStringLiteral("cellMerging")))
            c.cellMerging = m.value(QStringLiteral("cellMerging")).toBool();
        // A column without a field name could not be matched to anything in a view, so it is
        // dropped.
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
        // A summary of kind None would show nothing, and without a field it has no column; neither
        // is kept.
        if (!g.fieldName.isEmpty() && g.kind != SummaryKind::None) layout.groupSummaries.append(g);
    }
    layout.bandHeaders = map.value(QStringLiteral("bandHeaders")).toBool(true);
    layout.cardWidth = int(map.value(QStringLiteral("cardWidth")).toInteger(200));
    // Without this key rowParts stays unset, which tells apply to leave those parts of the view
    // alone.
    if (map.contains(QStringLiteral("rowParts"))) {
        const QCborMap m = map.value(QStringLiteral("rowParts")).toMap();
        RowParts parts;
        parts.newItemRow = m.value(QStringLiteral("newItemRow")).toBool(false);
        parts.preview = m.value(QStringLiteral("preview")).toBool(false);
        parts.previewField = m.value(QStringLiteral("previewField")).toString();
        // A stored 0 becomes 1 line and a stored 50 becomes 20.
        parts.previewLines = qBound(1, int(m.value(QStringLiteral("previewLines")).toInteger(3)), 20);
        parts.navigator = m.value(QStringLiteral("navigator")).toBool(false);
        // Drops bits that belong to no button: if there were 4 buttons, the mask would be 16 - 1 =
        // 15. The shift needs fewer than 32 buttons.
        parts.navigatorButtons = quint32(m.value(QStringLiteral("navigatorButtons")).toInteger(0)) &
                                 ((1u << GridNavigator::ButtonCount) - 1);
        parts.navigatorOffset = qMax(0, int(m.value(QStringLiteral("navigatorOffset")).toInteger(0)));
        parts.confirmDelete = m.value(QStringLiteral("confirmDelete")).toBool(true);
        layout.rowParts = parts;
    }
    // Goes by the key and not by the list's length, so an empty stored list still counts as stored
    // bands.
    layout.bandsStored = map.contains(QStringLiteral("bands"));
    for (const QCborValue& v : map.value(QStringLiteral("bands")).toArray()) {
        const QCborMap m = v.toMap();
        Band b;
        b.caption = m.value(QStringLiteral("caption")).toString();
        b.visible = m.value(QStringLiteral("visible")).toBool(true);
        b.fixedKind = qBound(0, int(m.value(QStringLiteral("fixedKind")).toInteger(0)), 2);
        b.width = int(m.value(QStringLiteral("width")).toInteger(100));
        // Only the lower end is bounded here; apply checks whether the parent exists, once the
        // number of bands is known.
        b.parentBand = qMax(-1, int(m.value(QStringLiteral("parent")).toInteger(-1)));
        b.colIndex = qMax(0, int(m.value(QStringLiteral("colIndex")).toInteger(0)));
        layout.bands.append(b);
    }
    // Without a chart this is an empty map, so the series and options below stay empty and need no
    // test of their own.
    const QCborMap chart = map.value(QStringLiteral("chart")).toMap();
    layout.chartStored = map.contains(QStringLiteral("chart"));
    for (const QCborValue& v : chart.value(QStringLiteral("series")).toArray()) {
        const QCborMap m = v.toMap();
        ChartSeries c;
        c.valueField = m.value(QStringLiteral("field")).toString();
        c.caption = m.value(QStringLiteral("caption")).toString();
        c.labelField = m.value(QStringLiteral("labelField")).toString();
        c.visible = m.value(QStringLiteral("visible")).toBool(true);
        c.sortOrder = qBound(0, int(m.value(QStringLiteral("sortOrder")).toInteger(0)), 2);
        c.valueCaptionFormat = m.value(QStringLiteral("valueCaptionFormat")).toString();
        c.line = m.value(QStringLiteral("line")).toBool(false);
        c.color = quint32(m.value(QStringLiteral("color")).toInteger(0));
        layout.chartSeries.append(c);
    }
    const QCborMap options = chart.value(QStringLiteral("options")).toMap();
    for (auto it = options.cbegin(); it != options.cend(); ++it)
        layout.chartOptions.insert(it.key().toString(), it.value().toString());
    return layout;
}

} // namespace kvgrid
