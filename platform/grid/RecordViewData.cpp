// The record view's work over its rows: sorting (the server's in grid mode,
// local otherwise), footer summaries, best fit, clipboard texts.
#include "platform/grid/ColumnChooser.h"
#include "platform/grid/LocalSort.h"
#include "platform/grid/RecordView.h"
#include "platform/grid/RecordViewLines.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/data/FieldFormat.h"

#include <algorithm>
#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollBar>

namespace kvgrid {

// --- sorting -------------------------------------------------------------------

void RecordView::setSortOrder(GridColumn* column, SortOrder order, bool append, bool notify) {
    // A column the view doesn't hold is turned away before anything changes, so no signal goes out
    // for it.
    if (!m_columns.contains(column)) return;
    // SortOrder::None skips this clearing even without append: with keys A and B, None on A leaves
    // B sorting alone.
    if (!append && order != SortOrder::None) {
        // The marks on the columns go before the list shrinks, because afterwards the dropped
        // columns could no longer be reached from it.
        for (GridColumn* c : m_sortKeys)
            if (c != column) c->m_sortOrder = SortOrder::None;
        m_sortKeys.removeIf([column](GridColumn* c) { return c != column; });
    }
    // A column that is already a key keeps its place and changes only its direction. With keys A,
    // B, setting A to descending with append still sorts by A first.
    column->m_sortOrder = order;
    if (order == SortOrder::None)
        m_sortKeys.removeAll(column);
    else if (!m_sortKeys.contains(column))
        m_sortKeys.append(column);
    viewport()->update();
    // Without notify only the keys and marks change: the rows keep their order until a sort is
    // run.
    if (!notify) return;
    emit sortingChanged();
    if (m_gridMode && onSortingChanged) {
        // The server sorts: the handler re-composes the statement and reopens.
        onSortingChanged();
        return;
    }
    sortLocally();
}

void RecordView::clearSorting(bool notify) {
    // The loop needs the list, so the marks are reset while it still names the columns.
    for (GridColumn* c : m_sortKeys)
        c->m_sortOrder = SortOrder::None;
    m_sortKeys.clear();
    viewport()->update();
    if (!notify) return;
    emit sortingChanged();
    // Grid mode without a handler sorts locally too, just as setSortOrder does.
    if (m_gridMode && onSortingChanged)
        onSortingChanged();
    else
        sortLocally();
}

void RecordView::readListEnd(bool AToEnd) {
    kvdata::DataSet* ds = dataSet();
    if (!ds || !ds->isActive()) return;
    try {
        // The handler returns true when it has done the reading itself. Otherwise only the move to
        // the end has a fallback, and one to the start does nothing more.
        if (m_gridMode && onReadListEnd && onReadListEnd(AToEnd)) return;
        if (AToEnd) ds->fetchAll();
    } catch (const std::exception& e) {
        reportError(e);
    }
}

int RecordView::readEarlierRows() {
    kvdata::DataSet* ds = dataSet();
    // A local order rules this out: the shift below counts on the new rows all standing before the
    // old ones, while a local sort would scatter them.
    if (!m_gridMode || !onReadEarlierRows || !ds || !ds->isActive() || needsLocalOrder()) return 0;
    // Focus and scroll position are taken before the handler runs, since they refer to the rows as
    // they were.
    const int focused = m_focusedRow;
    const int top = verticalScrollBar()->value();
    int added = 0;
    try {
        added = onReadEarlierRows();
    } catch (const std::exception& e) {
        reportError(e);
        return 0;
    }
    if (added <= 0) return 0;
    // The same records stay focused and in sight, now further down the rows.
    ds->ensureFetched(focused + added + 1);
    // With row 5 focused and 100 rows added, the record is now row 105, so 106 rows had to be
    // fetched first.
    moveFocus(focused + added, SelectMode::Replace);
    verticalScrollBar()->setValue(top + added);
    return added;
}

void RecordView::resort() {
    if (needsLocalOrder()) sortLocally();
}

void RecordView::sortLocally() {
    kvdata::DataSet* ds = dataSet();
    const int rows = rowCount();
    // The focused record is remembered by its place in the data set, which the sort leaves alone.
    // It has to be looked up before the old order is cleared.
    const int focusedModel = modelRow(m_focusedRow);
    // Both lists stay empty when there is nothing to sort by, no row or no active data set.
    m_order.clear();
    m_position.clear();
    linesChanged();
    const QList<QPair<GridColumn*, SortOrder>> orderKeys = localOrderKeys();
    if (ds && ds->isActive() && !orderKeys.isEmpty() && rows > 0) {
        if (!ds->isFullyLoaded()) {
            // A local sort needs every row (fetching them drops the kept orders).
            try {
                // A failed fetch is reported and the sort goes on with the rows that did arrive.
                ds->fetchAll();
            } catch (const std::exception& e) {
                reportError(e);
            }
        }
        // Counted again, because the fetch may have added rows since the first count.
        const int count = rowCount();
        QList<QPair<const GridColumn*, SortOrder>> keys;
        for (const auto& [c, order] : orderKeys)
            keys.append({c, order});
        // A kept order fits only with the same columns in the same sequence and directions, and
        // under the same locale, as text may sort differently in another one.
        const auto kept = std::find_if(m_sortCache.begin(), m_sortCache.end(), [&](const CachedOrder& o) {
            return o.keys == keys && o.collation == QLocale();
        });
        if (kept != m_sortCache.end()) {
            // Both lists are copied before the move, which shifts the entries so that the iterator
            // no longer points at this one. Moving it to the front leaves the longest unused order
            // last, where it is dropped first.
            m_order = kept->order;
            m_position = kept->position;
            m_sortCache.move(kept - m_sortCache.begin(), 0);
        } else {
            // The keys' values once per row, then a stable sort of positions.
            QList<LocalSortKey> sortKeys;
            for (const auto& [c, order] : orderKeys) {
                kvdata::Field* f = fieldOf(c);
                // A key whose column has no field keeps an invalid value for every row.
                LocalSortKey key;
                key.values.resize(count);
                key.descending = order == SortOrder::Descending;
                if (f)
                    for (int r = 0; r < count; ++r)
                        key.values[r] = ds->valueAt(r, *f);
                sortKeys.append(std::move(key));
            }
            // Grouped columns alone (the server sorts the rest, or there is none): their few
            // distinct values are ranked instead of compared row by row.
            const int grouped = int(groupColumns().size());
            // The grouped columns must lead the keys. With two grouped columns and one sorted, the
            // three keys are compared row by row, and the values of the first two are kept for the
            // groups.
            m_order = grouped == sortKeys.size() ? rankedSortOrder(sortKeys, count)
                                                 : localSortOrder(sortKeys, count);
            // The grouped columns' values serve finding the groups.
            for (int k = 0; k < grouped; ++k)
                m_lines->groupValues.append(sortKeys[k].values);
            // m_position is the inverse of m_order: order 2, 0, 1 gives positions 1, 2, 0, so data
            // set row 2 is found at view row 0.
            m_position.resize(count);
            for (int v = 0; v < count; ++v)
                m_position[m_order[v]] = v;
            // A few orders are kept: switching back to an earlier sort costs nothing.
            constexpr int keptOrders = 4;
            m_sortCache.prepend({keys, QLocale(), m_order, m_position});
            while (m_sortCache.size() > keptOrders)
                m_sortCache.removeLast();
        }
    }
    // Without a remembered record the data set's current row takes the focus, or none when the
    // data set is closed.
    m_focusedRow = viewRow(focusedModel >= 0 ? focusedModel : (ds && ds->isActive() ? ds->currentRow() : -1));
    m_anchor = m_focusedRow;
    // The scroll ranges have to fit the new lines before the focused row can be scrolled into
    // sight.
    updateGeometries();
    if (m_focusedRow >= 0) makeRowVisible(m_focusedRow);
    viewport()->update();
}

// --- summaries -------------------------------------------------------------------

const QList<SummaryItem>& RecordView::summaries() {
    if (m_summariesDirty) recalculateSummaries();
    return m_summaries;
}

void RecordView::setFooterValue(int summaryIndex, const QVariant& value) {
    if (summaryIndex < 0 || summaryIndex >= m_summaries.size()) return;
    // The value lasts until the next recalculation, which builds the list anew.
    m_summaries[summaryIndex].value = value;
    viewport()->update();
}

// Over the rows the view holds (all rows in loaded mode). Nulls are ignored, as
// SQL's aggregates ignore them; Count counts the non-null values.
void RecordView::recalculateSummaries() {
    // Cleared first, so that a handler calling summaries() gets the list instead of starting the
    // calculation again.
    m_summariesDirty = false;
    m_summaries.clear();
    for (GridColumn* c : m_columns) {
        if (c->summaryKind() == SummaryKind::None) continue;
        // With no rows the last index is -1 and the loop never runs, giving 0 for Count and Sum.
        m_summaries.append({c, c->summaryKind(), summarize(c->summaryKind(), fieldOf(c), 0, rowCount() - 1)});
    }
    // The handler may replace values (server totals) through the list.
    if (onAfterSummary) onAfterSummary(m_summaries);
}

QVariant RecordView::summarize(SummaryKind kind, kvdata::Field* f, int first, int last) const {
    kvdata::DataSet* ds = dataSet();
    if (!ds || !ds->isActive() || !f || kind == SummaryKind::None) return {};
    qint64 count = 0;
    double sum = 0;
    QVariant best;
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    for (int r = first; r <= last; ++r) {
        const QVariant v = ds->valueAt(modelRow(r), *f);
        // For 10, null and 20, Count is 2, Sum 30 and Average 15.
        if (v.isNull() || !v.isValid()) continue;
        ++count;
        if (kind == SummaryKind::Sum || kind == SummaryKind::Average) sum += v.toDouble();
        // The strict comparison keeps the first of several equal values, here and for Max.
        if (kind == SummaryKind::Min && (!best.isValid() || compareSortValues(v, best, collator) < 0))
            best = v;
        if (kind == SummaryKind::Max && (!best.isValid() || compareSortValues(v, best, collator) > 0))
            best = v;
    }
    switch (kind) {
    case SummaryKind::Sum:
        return sum;
    case SummaryKind::Count:
        return count;
    case SummaryKind::Average:
        // Without a non-null value, Average, Min and Max are invalid and footerText shows nothing,
        // while Sum gives 0.
        return count ? QVariant(sum / double(count)) : QVariant();
    case SummaryKind::Min:
    case SummaryKind::Max:
        return best;
    case SummaryKind::None:
        break;
    }
    return {};
}

QString formatSummaryNumber(double value, const QString& pattern) {
    // The number part: placeholders with their separators; the text around it stays, without
    // the quotes a pattern may put around literal text.
    static const QRegularExpression numberPart(QStringLiteral("[#0,.]*[#0][#0,.]*"));
    const QRegularExpressionMatch m = numberPart.match(pattern);
    // A pattern without # or 0 comes back unchanged and the value isn't shown.
    if (!m.hasMatch()) return pattern;
    auto literal = [](QString text) { return text.remove(QLatin1Char('"')).remove(QLatin1Char('\'')); };
    // In "Sum "#,##0.00 kg the number part is #,##0.00. The quotes are dropped from the text
    // before it, and kg follows the formatted number.
    return literal(pattern.left(m.capturedStart())) +
           kvdata::fieldTextFormats().formatFloat(value, m.captured()) +
           literal(pattern.mid(m.capturedEnd()));
}

QString RecordView::footerText(const SummaryItem& item) const {
    if (!item.value.isValid() || item.value.isNull()) return {};
    QString text;
    const int type = item.value.metaType().id();
    const bool number = type == QMetaType::Double || type == QMetaType::Float || type == QMetaType::Int ||
                        type == QMetaType::LongLong || type == QMetaType::UInt ||
                        type == QMetaType::ULongLong;
    // Count is tested first, so that a column's number pattern is never applied to a count of
    // rows.
    if (item.kind == SummaryKind::Count)
        text = QLocale().toString(item.value.toLongLong());
    else if (number && item.column && !item.column->summaryDisplayFormat.isEmpty())
        text = formatSummaryNumber(item.value.toDouble(), item.column->summaryDisplayFormat);
    else if (type == QMetaType::Double || type == QMetaType::Float)
        text = QLocale().toString(item.value.toDouble(), 'f', 2);
    else if (type == QMetaType::QDateTime || type == QMetaType::QDate)
        text = QLocale().toString(item.value.toDateTime(), QLocale::ShortFormat);
    else
        text = item.value.toString();
    // The finished text goes into the column's summaryFormat: Sum: %1 with 12.50 becomes Sum:
    // 12.50.
    return item.column && !item.column->summaryFormat.isEmpty() ? item.column->summaryFormat.arg(text) : text;
}

// --- best fit ------------------------------------------------------------------

void RecordView::bestFit(GridColumn* column) {
    if (!column) return;
    const QFontMetrics fm(font());
    QString caption = column->caption();
    if (caption.isEmpty()) {
        kvdata::Field* f = fieldOf(column);
        caption = f ? f->displayLabel() : column->fieldName();
    }
    // A caption 50 pixels wide asks for 58, or 70 when the column is sorted. Longer cell texts can
    // only widen that.
    int width = fm.horizontalAdvance(caption) + 8 + (column->sortOrder() != SortOrder::None ? 12 : 0);
    // Only rows the view holds, up to the limit: best fit never reads the table.
    const int rows = qMin(rowCount(), bestFitMaxRecordCount);
    for (int r = 0; r < rows; ++r)
        width = qMax(width, fm.horizontalAdvance(cellText(r, column)) + 10);
    column->setWidth(width);
}

void RecordView::bestFitAll() {
    for (GridColumn* c : visibleColumns())
        bestFit(c);
}

// --- clipboard -----------------------------------------------------------------

QString RecordView::focusedCellText() const {
    return cellText(m_focusedRow, focusedColumn());
}

QString RecordView::selectionText() const {
    QStringList lines;
    const QList<GridColumn*> columns = visibleColumns();
    QList<int> rows = selectedRowsInRowOrder();
    // Without a selection the focused row stands in; without either the text is empty.
    if (rows.isEmpty() && m_focusedRow >= 0) rows.append(m_focusedRow);
    for (int r : rows) {
        QStringList cells;
        for (GridColumn* c : columns)
            cells << cellText(r, c);
        lines << cells.join(QLatin1Char('\t'));
    }
    return lines.join(QLatin1Char('\n'));
}

void RecordView::copyToClipboard() {
    // Whole rows are copied only when two or more are selected; otherwise it is the focused cell
    // alone.
    QApplication::clipboard()->setText(m_selection.count() > 1 ? selectionText() : focusedCellText());
}

void RecordView::showColumnChooser() {
    // The chooser is looked up among the view's children, so a later call shows the same one
    // again. It is reloaded each time, as the columns may have changed since.
    auto* chooser = findChild<ColumnChooser*>();
    if (!chooser) chooser = new ColumnChooser(this);
    chooser->reload();
    chooser->show();
    chooser->raise();
}

} // namespace kvgrid
