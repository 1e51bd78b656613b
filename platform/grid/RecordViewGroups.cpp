// The record view's grouping: grouped columns by level, the groups found in the rows ordered by
// them, the lines that expanded groups make (group rows, records, group footers), the default
// group summaries, the group-by box and the dragging of column headers to and from it.
#include "platform/data/DataSet.h"
#include "platform/data/DataSetModel.h"
#include "platform/grid/RecordView.h"
#include "platform/grid/RecordViewLines.h"

#include <algorithm>
#include <functional>
#include <QApplication>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>

namespace kvgrid {

namespace {

// Pixels of one indent step. Group levels, the details strip, group rows, footers and the click
// test in groupMousePress are laid out in this step; hitTest finds the expand button of a record
// with a 16 of its own, so the two values have to change together.
constexpr int kIndentStep = 16;

// Decides where one group ends and the next begins. Two nulls are equal, a null and a value are
// not, so null rows form a group of their own and do not mix with 0. Two strings are compared
// without case: "Paris" and "PARIS" stay in one group. Other types go by QVariant's own
// comparison.
bool sameGroupValue(const QVariant& a, const QVariant& b) {
    const bool nullA = a.isNull() || !a.isValid(), nullB = b.isNull() || !b.isValid();
    if (nullA || nullB) return nullA == nullB;
    if (a.metaType().id() == QMetaType::QString && b.metaType().id() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0;
    return a == b;
}

// Text of one value inside a group's path, the key under which expansion is remembered. It is
// case-folded to agree with sameGroupValue, so a group stays open when its first row changes from
// "Paris" to "PARIS". Null gets a control character, which keeps it apart from a value whose text
// is empty.
QString pathPart(const QVariant& v) {
    return v.isNull() || !v.isValid() ? QStringLiteral("\x1e") : v.toString().toCaseFolded();
}

QString summaryName(SummaryKind kind) {
    switch (kind) {
    case SummaryKind::Sum:
        return QCoreApplication::translate("kvgrid::RecordView", "Sum");
    case SummaryKind::Min:
        return QCoreApplication::translate("kvgrid::RecordView", "Min");
    case SummaryKind::Max:
        return QCoreApplication::translate("kvgrid::RecordView", "Max");
    case SummaryKind::Count:
        return QCoreApplication::translate("kvgrid::RecordView", "Count");
    case SummaryKind::Average:
        return QCoreApplication::translate("kvgrid::RecordView", "Average");
    case SummaryKind::None:
        break;
    }
    return {};
}

} // namespace

// --- grouped columns -------------------------------------------------------------

QList<GridColumn*> RecordView::groupColumns() const {
    // The result is ordered by level, and setGroupIndex numbers the levels from 0 without holes,
    // so a column's position in this list is its level. Callers rely on that when they look up a
    // group's column by level or take the list's size as the number of levels.
    QList<GridColumn*> grouped;
    for (GridColumn* c : m_columns)
        if (c->m_groupIndex >= 0) grouped.append(c);
    std::stable_sort(grouped.begin(), grouped.end(), [](const GridColumn* a, const GridColumn* b) {
        return a->m_groupIndex < b->m_groupIndex;
    });
    return grouped;
}

bool RecordView::isGrouped() const {
    return std::any_of(m_columns.begin(), m_columns.end(),
                       [](const GridColumn* c) { return c->m_groupIndex >= 0; });
}

// Groups by the column at the given level, moves it there, or ungroups it when index is negative.
// The level counts in the list without the column itself, and too large a level means the end:
// with A, B, C grouped, moving A to 2 first leaves B, C and then inserts at 2, giving B, C, A.
void RecordView::setGroupIndex(GridColumn* column, int index) {
    if (!m_columns.contains(column)) return;
    QList<GridColumn*> grouped = groupColumns();
    const bool wasGrouped = !grouped.isEmpty();
    const int old = int(grouped.indexOf(column));
    if (old == index || (old < 0 && index < 0)) return;
    grouped.removeAll(column);
    if (index >= 0) grouped.insert(qMin(index, int(grouped.size())), column);
    // Clearing the indexes before renumbering is what ungroups a column that was taken out of the
    // list, and it closes the hole that the column left in the levels.
    for (GridColumn* c : m_columns)
        c->m_groupIndex = -1;
    for (int i = 0; i < grouped.size(); ++i)
        grouped[i]->m_groupIndex = i;
    // The editor knows its record by row number. Its text has to be stored before the sort below
    // moves other records to that number.
    closeEditor(true);
    // The hook runs on the step from no grouping to the first grouped column, before the rows are
    // read. Adding a second level or reordering levels does not call it.
    if (!wasGrouped && !grouped.isEmpty() && onBeforeGrouping) onBeforeGrouping();
    sortLocally(); // grouping reads every row and orders them by the grouped columns first
    updateGeometries();
    viewport()->update();
    emit groupingChanged();
}

// Works on a copy of the list, because setGroupIndex renumbers the columns while the loop runs.
// Starting with the innermost level leaves the levels of the remaining columns unchanged. Each
// step sorts and emits groupingChanged by itself, so three grouped columns mean three signals.
void RecordView::ungroupAll() {
    const QList<GridColumn*> grouped = groupColumns();
    for (auto it = grouped.rbegin(); it != grouped.rend(); ++it)
        setGroupIndex(*it, -1);
}

// Grouping needs the rows ordered here whoever does the sorting, since groups are runs of
// neighbouring rows. Without grouping, sort keys count unless the view is in grid mode and
// onSortingChanged is set, which leaves the order to that hook.
bool RecordView::needsLocalOrder() const {
    return isGrouped() || (!m_sortKeys.isEmpty() && !(m_gridMode && onSortingChanged));
}

// The grouped columns by level, then the sort keys, unless the server sorts: then its order
// stays inside each group (the local sort is stable).
QList<QPair<GridColumn*, SortOrder>> RecordView::localOrderKeys() const {
    QList<QPair<GridColumn*, SortOrder>> keys;
    // A grouped column without a sort order of its own counts as ascending: the level needs some
    // order, or equal values would not lie next to each other.
    for (GridColumn* c : groupColumns())
        keys.append(
            {c, c->sortOrder() == SortOrder::Descending ? SortOrder::Descending : SortOrder::Ascending});
    if (m_gridMode && onSortingChanged) return keys;
    // Grouped columns already stand in front as keys and are skipped here. With City grouped and
    // the sort keys Name, City, the result is City, Name.
    for (GridColumn* c : m_sortKeys)
        if (c->m_groupIndex < 0) keys.append({c, c->sortOrder()});
    return keys;
}

// --- options -----------------------------------------------------------------------

void RecordView::setShowGroupByBox(bool show) {
    if (m_showGroupByBox == show) return;
    m_showGroupByBox = show;
    updateGeometries();
    viewport()->update();
}

void RecordView::setGroupFooters(GroupFooterMode mode) {
    if (m_groupFooters == mode) return;
    m_groupFooters = mode;
    // Footers add or remove lines but leave the groups as they are, so the lines are rebuilt and
    // the grouped values are not read again.
    expansionChanged();
    updateGeometries();
    viewport()->update();
}

void RecordView::setGroupSummary(GridColumn* column, SummaryKind kind, GroupSummaryPosition position) {
    if (!m_columns.contains(column)) return;
    // An item is identified by column and position together. A column can therefore have one
    // summary in the group row and another in the footer, and setting one leaves the other alone;
    // SummaryKind::None removes the matching item.
    auto same = [&](const GroupSummaryItem& i) { return i.column == column && i.position == position; };
    auto it = std::find_if(m_groupSummaries.begin(), m_groupSummaries.end(), same);
    if (kind == SummaryKind::None) {
        m_groupSummaries.removeIf(same);
    } else if (it != m_groupSummaries.end()) {
        it->kind = kind;
    } else {
        m_groupSummaries.append({column, kind, position});
    }
    // The cached values are keyed by an item's place in m_groupSummaries. Removing an item shifts
    // those behind it, and a changed kind makes the old value wrong, so the whole cache goes.
    // Summaries add no lines, hence a repaint is enough.
    m_lines->summaries.clear();
    viewport()->update();
}

SummaryKind RecordView::groupSummaryKind(const GridColumn* column) const {
    SummaryKind kind = SummaryKind::None;
    for (const GroupSummaryItem& i : m_groupSummaries)
        if (i.column == column) kind = i.kind; // the last one counts
    return kind;
}

// --- groups and lines ----------------------------------------------------------------

void RecordView::linesChanged() {
    // Called when the rows or their order have changed. It just marks things stale; the work waits
    // for the next ensureLines, so several changes in a row cost one build. The set of expanded
    // paths is left alone, which is how groups stay open over a refresh or a new sort.
    if (!m_lines) return;
    m_lines->groupValues.clear();
    m_lines->groupsDirty = true;
    m_lines->linesDirty = true;
    m_lines->summaries.clear();
}

void RecordView::expansionChanged() {
    if (m_lines) m_lines->linesDirty = true;
}

// Every reader of groups or lines passes through here first. Groups come before lines because
// buildGroups marks the lines stale itself. Both builders clear their flag at the start, so a call
// that came back here during a build would not start it again.
void RecordView::ensureLines() const {
    if (m_lines->groupsDirty) buildGroups();
    if (m_lines->linesDirty) buildLines();
}

// Groups: runs of equal values in the ordered rows, level by level, each group before its
// subgroups.
void RecordView::buildGroups() const {
    // The rows must already be in the order of localOrderKeys. Equal values that are not
    // neighbours would become separate groups with the same path, and these would share one
    // expanded state in the set.
    GroupLines& g = *m_lines;
    g.groupsDirty = false;
    g.linesDirty = true;
    g.groups.clear();
    g.summaries.clear();
    kvdata::DataSet* ds = dataSet();
    const int rows = rowCount();
    const QList<GridColumn*> grouped = groupColumns();
    // With no grouped column, no active dataset or no rows the group list stays empty. The
    // recursion below reads its first row unconditionally and depends on this check.
    if (grouped.isEmpty() || !ds || !ds->isActive() || rows == 0) return;
    QList<kvdata::Field*> fields;
    for (GridColumn* c : grouped)
        fields.append(fieldOf(c));
    std::function<void(int, int, int, int, const QString&)> build = [&](int level, int first, int last,
                                                                        int parent, const QString& path) {
        kvdata::Field* f = fields.at(level);
        // Values kept for this level are used when there is one for each row; otherwise the
        // dataset is asked. Both are addressed by the model's row, while first, last and r count
        // rows in view order, hence the modelRow call.
        const bool kept = level < g.groupValues.size() && g.groupValues[level].size() == rows;
        auto valueAt = [&](int row) {
            if (kept) return g.groupValues[level].at(modelRow(row));
            return f ? ds->valueAt(modelRow(row), *f) : QVariant();
        };
        int start = first;
        QVariant value = valueAt(first);
        // The loop goes one past the last row so that the final run is closed by the same code as
        // the others. With the values A, A, B, B, B in rows 0 to 4, r = 2 closes the group of rows
        // 0 to 1, and r = 5 closes the one of rows 2 to 4.
        for (int r = first + 1; r <= last + 1; ++r) {
            QVariant next;
            if (r <= last) {
                next = valueAt(r);
                if (sameGroupValue(next, value)) continue;
            }
            GroupLines::Group group;
            group.level = level;
            group.parent = parent;
            group.first = start;
            group.last = r - 1;
            group.value = value;
            group.path = path + QChar(0x1f) + pathPart(value);
            group.expanded = g.expanded.contains(group.path);
            g.groups.append(group);
            const int index = int(g.groups.size()) - 1;
            if (level + 1 < fields.size()) build(level + 1, start, r - 1, index, g.groups[index].path);
            start = r;
            value = next;
        }
    };
    build(0, 0, rows - 1, -1, QString());
}

void RecordView::buildLines() const {
    GroupLines& g = *m_lines;
    g.linesDirty = false;
    g.cardLinesDirty = true;
    g.lines.clear();
    g.rowLines.clear();
    kvdata::DataSet* ds = dataSet();
    // The lines above set detailRow aside until the bookmark is looked up again: a sort or refresh
    // may have moved the expanded record.
    const int rows = rowCount();
    // The expanded record's row as the rows stand now.
    g.detailRow = -1;
    if (g.detailOpen && ds) {
        const int row = viewRow(ds->rowOfBookmark(g.detailMark));
        if (row >= 0) g.detailRow = row;
    }
    // Without groups the line list stays empty, and lineCount, lineAt and lineOfRow calculate
    // instead of keeping an entry for each row. They need detailRow for that, which is why it is
    // settled before this return.
    if (g.groups.isEmpty()) return;

    // Lines: each group row, its records or subgroups while expanded, then its footer.
    g.rowLines.fill(-1, rows);
    const int innermost = int(groupColumns().size()) - 1;
    QVector<QVector<int>> children(g.groups.size());
    QVector<int> roots;
    // Groups were appended in row order, so the roots and each list of children come out in the
    // order in which they are to be shown.
    for (int i = 0; i < g.groups.size(); ++i)
        (g.groups[i].parent < 0 ? roots : children[g.groups[i].parent]).append(i);
    std::function<void(int)> emitGroup = [&](int index) {
        const GroupLines::Group& group = g.groups.at(index);
        const int line = int(g.lines.size());
        g.lines.append({ViewLine::GroupRow, index});
        // At first the group's rows all point to its group row. An expanded innermost group then
        // gives them lines of their own, and a subgroup points them to its row. A hidden record
        // thus ends up at the line of the group that hides it.
        for (int r = group.first; r <= group.last; ++r)
            g.rowLines[r] = line;
        if (group.expanded) {
            if (group.level == innermost) {
                for (int r = group.first; r <= group.last; ++r) {
                    g.rowLines[r] = int(g.lines.size());
                    g.lines.append({ViewLine::Record, r});
                    if (r == g.detailRow)
                        for (int d = 0; d < m_detailLines; ++d)
                            g.lines.append({ViewLine::Detail, r});
                }
            } else {
                for (int child : children.at(index))
                    emitGroup(child);
            }
        }
        if (m_groupFooters == GroupFooterMode::AlwaysVisible ||
            (m_groupFooters == GroupFooterMode::VisibleWhenExpanded && group.expanded))
            g.lines.append({ViewLine::GroupFooter, index});
    };
    for (int root : roots)
        emitGroup(root);
}

int RecordView::lineCount() const {
    ensureLines();
    // A grouped view without rows has an empty list too and must answer 0, so the list's size is
    // taken whenever the view is grouped.
    if (!m_lines->lines.isEmpty() || isGrouped()) return int(m_lines->lines.size());
    return rowCount() + (m_lines->detailRow >= 0 ? m_detailLines : 0);
}

ViewLine RecordView::lineAt(int line) const {
    ensureLines();
    const GroupLines& g = *m_lines;
    if (isGrouped()) return g.lines.value(line, ViewLine{ViewLine::Record, -1});
    if (line < 0 || line >= lineCount()) return {ViewLine::Record, -1};
    if (g.detailRow < 0 || line <= g.detailRow) return {ViewLine::Record, line};
    if (line <= g.detailRow + m_detailLines) return {ViewLine::Detail, g.detailRow};
    return {ViewLine::Record, line - m_detailLines};
}

int RecordView::lineOfRow(int row) const {
    ensureLines();
    const GroupLines& g = *m_lines;
    if (row < 0 || row >= rowCount()) return -1;
    if (isGrouped()) return g.rowLines.value(row, -1);
    return g.detailRow >= 0 && row > g.detailRow ? row + m_detailLines : row;
}

// Ungrouped, this is plain addition and the caller has to check the bounds. Grouped, it walks over
// the lines and passes group rows, footers and details until it meets a record; if none follows,
// the row stays as it was. From a hidden record the walk starts at its group's row. A delta of 0
// must not be passed, since the walk would not advance.
int RecordView::stepRow(int row, int delta) const {
    if (!isGrouped()) return row + delta;
    const int count = lineCount();
    for (int line = lineOfRow(row) + delta; line >= 0 && line < count; line += delta) {
        const ViewLine l = lineAt(line);
        if (l.kind == ViewLine::Record) return l.index;
    }
    return row;
}

// Group numbers are positions in the list of the last build. They count groups of all levels,
// collapsed ones included, and may mean other groups after a rebuild, so they should not be kept
// across a change of rows.
int RecordView::groupCount() const {
    ensureLines();
    return int(m_lines->groups.size());
}

int RecordView::groupLevel(int group) const {
    ensureLines();
    return group >= 0 && group < m_lines->groups.size() ? m_lines->groups[group].level : -1;
}

int RecordView::groupParent(int group) const {
    ensureLines();
    return group >= 0 && group < m_lines->groups.size() ? m_lines->groups[group].parent : -1;
}

QVariant RecordView::groupValue(int group) const {
    ensureLines();
    return group >= 0 && group < m_lines->groups.size() ? m_lines->groups[group].value : QVariant();
}

// First and last are row numbers in view order, both inside the group, and subgroups lie within
// the range of their parent.
int RecordView::groupFirstRow(int group) const {
    ensureLines();
    return group >= 0 && group < m_lines->groups.size() ? m_lines->groups[group].first : -1;
}

int RecordView::groupLastRow(int group) const {
    ensureLines();
    return group >= 0 && group < m_lines->groups.size() ? m_lines->groups[group].last : -1;
}

bool RecordView::isGroupExpanded(int group) const {
    ensureLines();
    return group >= 0 && group < m_lines->groups.size() && m_lines->groups[group].expanded;
}

void RecordView::setGroupExpanded(int group, bool expanded) {
    ensureLines();
    if (group < 0 || group >= m_lines->groups.size() || m_lines->groups[group].expanded == expanded) return;
    // The state is stored twice: under the path, for later builds of the groups, and in the group
    // itself, so that the lines alone need rebuilding now.
    const QString path = m_lines->groups[group].path;
    if (expanded)
        m_lines->expanded.insert(path);
    else
        m_lines->expanded.remove(path);
    m_lines->groups[group].expanded = expanded;
    const int topGroupLine = lineOfRow(m_lines->groups[group].first);
    expansionChanged();
    ensureLines();
    updateGeometries();
    // An expanded group shows as much of itself as fits below its row.
    if (expanded && topGroupLine >= 0) {
        QScrollBar* v = verticalScrollBar();
        const int groupLine = [&] {
            for (int l = qMax(0, topGroupLine - 1); l < lineCount(); ++l)
                if (lineAt(l).kind == ViewLine::GroupRow && lineAt(l).index == group) return l;
            return -1;
        }();
        if (groupLine >= 0 && groupLine < v->value()) v->setValue(groupLine);
    }
    viewport()->update();
}

void RecordView::expandAllGroups(bool expanded) {
    ensureLines();
    // Collapsing empties the set, including paths of groups that are not among the present rows.
    // Expanding adds the paths of the present groups and keeps the others.
    if (!expanded) m_lines->expanded.clear();
    for (GroupLines::Group& group : m_lines->groups) {
        if (expanded) m_lines->expanded.insert(group.path);
        group.expanded = expanded;
    }
    expansionChanged();
    updateGeometries();
    // The lines above the focused record have appeared or vanished, so the old scroll position no
    // longer shows it.
    if (m_focusedRow >= 0) makeRowVisible(m_focusedRow);
    viewport()->update();
}

QVariant RecordView::groupSummaryValue(int group, const GroupSummaryItem& item) const {
    ensureLines();
    if (group < 0 || group >= m_lines->groups.size()) return {};
    // The cache key holds the group number above the low 16 bits and the item's place in
    // m_groupSummaries within them: group 3 with item 1 gives 3 * 65536 + 1 = 196609. The item
    // therefore has to be one of that list. The cache is cleared whenever groups are rebuilt or
    // the list changes.
    const qint64 key = (qint64(group) << 16) | qint64(m_groupSummaries.indexOf(item) & 0xffff);
    auto it = m_lines->summaries.constFind(key);
    if (it != m_lines->summaries.constEnd()) return *it;
    const GroupLines::Group& g = m_lines->groups[group];
    const QVariant value = summarize(item.kind, fieldOf(item.column), g.first, g.last);
    m_lines->summaries.insert(key, value);
    return value;
}

QString RecordView::groupRowText(int group) const {
    ensureLines();
    if (group < 0 || group >= m_lines->groups.size()) return {};
    const GroupLines::Group& g = m_lines->groups[group];
    GridColumn* column = groupColumns().value(g.level);
    if (!column) return {};
    QString caption = column->caption();
    if (caption.isEmpty()) {
        kvdata::Field* f = fieldOf(column);
        caption = f ? f->displayLabel() : column->fieldName();
    }
    // The value is shown as the cell text of the group's first row, with the column's own
    // formatting. Where spellings differ in case, the first row's spelling stands for the group.
    QString text = caption + QStringLiteral(" : ") + cellText(g.first, column);
    QStringList parts;
    for (const GroupSummaryItem& item : m_groupSummaries) {
        if (item.position != GroupSummaryPosition::GroupRow) continue;
        QString name = item.column->caption();
        if (name.isEmpty()) {
            kvdata::Field* f = fieldOf(item.column);
            name = f ? f->displayLabel() : item.column->fieldName();
        }
        // One part per group row summary, so that a complete text reads like "City : Paris (Sum
        // Amount = 120, Count Name = 3)". Without such summaries the brackets are left out.
        parts << summaryName(item.kind) + u' ' + name + QStringLiteral(" = ") +
                     footerText({item.column, item.kind, groupSummaryValue(group, item)});
    }
    if (!parts.isEmpty()) text += QStringLiteral(" (") + parts.join(QStringLiteral(", ")) + u')';
    return text;
}

QString RecordView::groupFooterText(int group) const {
    QStringList parts;
    for (const GroupSummaryItem& item : m_groupSummaries) {
        if (item.position != GroupSummaryPosition::Footer) continue;
        QString name = item.column->caption();
        if (name.isEmpty()) {
            kvdata::Field* f = fieldOf(item.column);
            name = f ? f->displayLabel() : item.column->fieldName();
        }
        parts << summaryName(item.kind) + u' ' + name + QStringLiteral(" = ") +
                     footerText({item.column, item.kind, groupSummaryValue(group, item)});
    }
    return parts.join(QStringLiteral("    "));
}

// --- geometry and painting -----------------------------------------------------------

int RecordView::indentWidth() const {
    // Two grouped columns and details make (2 + 1) * 16 = 48 pixels. The step for the details
    // comes last, next to the cells, as paintIndent draws it and hitTest expects it.
    return (int(groupColumns().size()) + (hasDetails() ? 1 : 0)) * kIndentStep;
}

int RecordView::groupBoxHeight() const {
    // Buttons start at 5 or 9 pixels from the top, so 14 more than their height leaves 5 below the
    // lower ones. A hidden box has height 0, which makes the tests "above the box's bottom" in
    // hitTest and groupMouseRelease fail without a check of their own.
    return m_showGroupByBox ? m_headerHeight + 14 : 0;
}

int RecordView::lineY(int line) const {
    return dataArea().top() + (line - topRow()) * m_rowHeight;
}

// A button's place depends on the widths of those before it, so the list is walked from the start.
// A caption 20 pixels wide gets the minimum of 60 and one of 50 gets 78; the second button after a
// 60 wide one starts at 6 + 60 + 8 = 74. Odd levels sit 4 pixels lower. A level without a column
// gives an empty rectangle.
QRect RecordView::groupButtonRect(int level) const {
    const QFontMetrics fm(font());
    int x = 6;
    const QList<GridColumn*> grouped = groupColumns();
    for (int i = 0; i < grouped.size(); ++i) {
        QString caption = grouped[i]->caption();
        if (caption.isEmpty()) {
            kvdata::Field* f = fieldOf(grouped[i]);
            caption = f ? f->displayLabel() : grouped[i]->fieldName();
        }
        const int w = qMax(60, fm.horizontalAdvance(caption) + 28);
        const QRect r(x, 5 + (i % 2) * 4, w, m_headerHeight);
        if (i == level) return r;
        x += w + 8;
    }
    return {};
}

QString RecordView::groupByBoxHint() {
    return QCoreApplication::translate("kvgrid::RecordView",
                                       "Drag a column header here to group by that column");
}

void RecordView::paintGroupByBox(QPainter& p) {
    const QRect box(0, 0, viewport()->width(), groupBoxHeight());
    p.fillRect(box, colors::groupByBox);
    const QList<GridColumn*> grouped = groupColumns();
    if (grouped.isEmpty()) {
        p.setPen(QColor(0xE8, 0xE8, 0xE8));
        p.drawText(box.adjusted(8, 0, -8, 0), Qt::AlignLeft | Qt::AlignVCenter, groupByBoxHint());
        return;
    }
    for (int i = 0; i < grouped.size(); ++i) {
        const QRect r = groupButtonRect(i);
        if (i > 0) {
            // The link from the level above.
            const QRect prior = groupButtonRect(i - 1);
            p.setPen(Qt::black);
            p.drawLine(prior.right() - 6, prior.bottom(), prior.right() - 6, r.center().y());
            p.drawLine(prior.right() - 6, r.center().y(), r.left(), r.center().y());
        }
        p.fillRect(r, palette().button());
        p.setPen(colors::silver);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        p.setPen(palette().buttonText().color());
        QString caption = grouped[i]->caption();
        if (caption.isEmpty()) {
            kvdata::Field* f = fieldOf(grouped[i]);
            caption = f ? f->displayLabel() : grouped[i]->fieldName();
        }
        p.drawText(r.adjusted(6, 0, -18, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
        const int cx = r.right() - 9, cy = r.center().y();
        // A column without a sort order gets the upward arrow, since localOrderKeys orders it
        // ascending.
        const bool down = grouped[i]->sortOrder() == SortOrder::Descending;
        QPolygon arrow;
        if (down)
            arrow << QPoint(cx - 4, cy - 2) << QPoint(cx + 4, cy - 2) << QPoint(cx, cy + 3);
        else
            arrow << QPoint(cx - 4, cy + 2) << QPoint(cx + 4, cy + 2) << QPoint(cx, cy - 3);
        p.setBrush(colors::silver);
        p.setPen(colors::silver.darker(130));
        p.drawPolygon(arrow);
        p.setBrush(Qt::NoBrush);
    }
}

// The strip left of a record's cells: one step per group level, and the expand button of a
// record with details.
void RecordView::paintIndent(QPainter& p, int y, int level, bool masterRow, int row) {
    const int left = showIndicator ? m_indicatorWidth : 0;
    const int groups = int(groupColumns().size());
    // The level is the number of steps to fill, so a group footer passes its own level plus one.
    // The details strip follows behind the steps of all grouped columns; with a row of -1 it is
    // filled but gets no button.
    if (level > 0) p.fillRect(QRect(left, y, level * kIndentStep, m_rowHeight), colors::groupRow);
    if (!masterRow) return;
    const QRect strip(left + groups * kIndentStep, y, kIndentStep, m_rowHeight);
    p.fillRect(strip, palette().base());
    if (row < 0) return;
    const QRect box(strip.center().x() - 4, strip.center().y() - 4, 9, 9);
    p.setPen(colors::silver.darker(130));
    p.drawRect(box);
    p.setPen(palette().text().color());
    p.drawLine(box.left() + 2, box.center().y(), box.right() - 2, box.center().y());
    // The horizontal stroke alone is a minus; the vertical one added here makes a plus for a
    // record whose details are closed.
    if (expandedMasterRow() != row)
        p.drawLine(box.center().x(), box.top() + 2, box.center().x(), box.bottom() - 2);
}

void RecordView::paintGroupRow(QPainter& p, int y, int group) {
    const int left = showIndicator ? m_indicatorWidth : 0;
    const int level = groupLevel(group);
    const QRect row(left, y, viewport()->width() - left, m_rowHeight);
    p.fillRect(row, colors::groupRow);
    const QRect button(left + level * kIndentStep + 3, y + (m_rowHeight - 9) / 2, 9, 9);
    p.fillRect(button, palette().base());
    p.setPen(colors::silver.darker(130));
    p.drawRect(button);
    p.setPen(palette().text().color());
    p.drawLine(button.left() + 2, button.center().y(), button.right() - 2, button.center().y());
    if (!isGroupExpanded(group))
        p.drawLine(button.center().x(), button.top() + 2, button.center().x(), button.bottom() - 2);
    QFont bold = p.font();
    bold.setBold(true);
    p.save();
    p.setFont(bold);
    p.drawText(QRect(button.right() + 6, y, row.right() - button.right() - 6, m_rowHeight),
               Qt::AlignLeft | Qt::AlignVCenter, groupRowText(group));
    p.restore();
    p.fillRect(QRect(row.left(), row.bottom(), row.width(), 1), colors::silver);
    if (showIndicator) paintIndicator(p, QRect(0, y, m_indicatorWidth, m_rowHeight), -1);
}

void RecordView::paintGroupFooter(QPainter& p, int y, int group) {
    const QRect area = dataArea();
    // A footer is indented one step deeper than its group's row, in line with what the group
    // contains.
    const int level = groupLevel(group) + 1;
    if (showIndicator) paintIndicator(p, QRect(0, y, m_indicatorWidth, m_rowHeight), -1);
    paintIndent(p, y, level, false, -1);
    const int left = (showIndicator ? m_indicatorWidth : 0) + level * kIndentStep;
    p.fillRect(QRect(left, y, viewport()->width() - left, m_rowHeight), palette().button());
    if (m_layout == Layout::Banded) {
        // The summaries in the record's shape, each where its column's cells are.
        QList<SummaryItem> items;
        for (const GroupSummaryItem& item : std::as_const(m_groupSummaries))
            if (item.position == GroupSummaryPosition::Footer)
                items.append({item.column, item.kind, groupSummaryValue(group, item)});
        paintBandedSummaries(p, y, m_rowHeight, true, items);
        p.fillRect(QRect(left, y + m_rowHeight - 1, viewport()->width() - left, 1), colors::silver);
        return;
    }
    p.save();
    // The columns are drawn shifted by the horizontal scroll position. Without the clip, a
    // scrolled column would be drawn over the indent and the indicator on the left.
    p.setClipRect(QRect(area.left(), y, area.width(), m_rowHeight));
    int x = area.left() - horizontalScrollBar()->value();
    for (GridColumn* c : m_columns) {
        if (!c->isVisible()) continue;
        const QRect r(x, y, c->width(), m_rowHeight);
        x += c->width();
        for (const GroupSummaryItem& item : std::as_const(m_groupSummaries)) {
            if (item.column != c || item.position != GroupSummaryPosition::Footer) continue;
            const QRect cell = r.adjusted(2, 2, -2, -2);
            p.setPen(colors::silver);
            p.drawRect(cell);
            p.setPen(palette().buttonText().color());
            p.drawText(cell.adjusted(3, 0, -3, 0), int(c->footerAlignment),
                       footerText({c, item.kind, groupSummaryValue(group, item)}));
        }
    }
    p.restore();
    p.fillRect(QRect(left, y + m_rowHeight - 1, viewport()->width() - left, 1), colors::silver);
}

void RecordView::paintDragGhost(QPainter& p) {
    if (!m_dragColumn) return;
    QString caption = m_dragColumn->caption();
    if (caption.isEmpty()) {
        kvdata::Field* f = fieldOf(m_dragColumn);
        caption = f ? f->displayLabel() : m_dragColumn->fieldName();
    }
    const QRect r(m_dragPos.x() - 10, m_dragPos.y() - m_headerHeight / 2, qMax(60, m_dragColumn->width()),
                  m_headerHeight);
    p.setOpacity(0.8);
    p.fillRect(r, palette().button());
    p.setPen(palette().highlight().color());
    p.drawRect(r.adjusted(0, 0, -1, -1));
    p.setPen(palette().buttonText().color());
    p.drawText(r.adjusted(4, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
    // The painter is used on after this call, and without the reset whatever it draws next would
    // be translucent too.
    p.setOpacity(1);
}

// --- mouse: group rows, the group-by box and dragging headers ---------------------------

bool RecordView::groupMousePress(QMouseEvent* event, const HitInfo& hit) {
    // Position and pressed button are set before the button check, so that a right click also
    // clears what an earlier press left behind. groupMouseMove measures the drag distance from
    // this position.
    m_pressPos = event->position().toPoint();
    m_pressedGroupButton = nullptr;
    if (event->button() != Qt::LeftButton) return false;
    if (hit.code == HitCode::GroupRow) {
        // The expand button toggles the group.
        const int left = (showIndicator ? m_indicatorWidth : 0) + groupLevel(hit.group) * kIndentStep;
        const bool onButton = m_layout == Layout::Cards ? onCardGroupButton(m_pressPos, hit.group)
                                                        : m_pressPos.x() < left + kIndentStep;
        if (onButton) setGroupExpanded(hit.group, !isGroupExpanded(hit.group));
        // A press on a group row ends here even beside the expand button, so it does not move the
        // focus or change the selection.
        return true;
    }
    if (hit.code == HitCode::GroupByBox) {
        m_pressedGroupButton = hit.column;
        return true;
    }
    return false;
}

bool RecordView::groupMouseMove(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // A drag can start at a header or at a button in the box. It begins once the mouse has gone
    // the system's drag distance, so a slightly shaky click stays a click; from then on the moves
    // are taken here and just carry the ghost along.
    GridColumn* source = m_pressedHeader ? m_pressedHeader : m_pressedGroupButton;
    if (!m_dragColumn && source && source->allowGrouping &&
        (pos - m_pressPos).manhattanLength() >= QApplication::startDragDistance())
        m_dragColumn = source;
    if (!m_dragColumn) return false;
    m_dragPos = pos;
    viewport()->update();
    return true;
}

bool RecordView::groupMouseRelease(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // Both fields are cleared before anything else happens, so that the sorting, regrouping and
    // signals below run with no drag in progress.
    GridColumn* dragged = std::exchange(m_dragColumn, nullptr);
    GridColumn* button = std::exchange(m_pressedGroupButton, nullptr);
    if (!dragged) {
        // A click on a grouped column's button turns its order around.
        if (button && hitTest(pos).column == button && allowSorting && button->allowSorting) {
            // A column without an order turns to descending, because as a grouped column it has
            // been shown ascending so far. Releasing the mouse away from the pressed button
            // changes nothing.
            setSortOrder(button,
                         button->sortOrder() == SortOrder::Descending ? SortOrder::Ascending
                                                                      : SortOrder::Descending,
                         true, false);
            sortLocally();
            emit sortingChanged();
        }
        return button != nullptr;
    }
    m_pressedHeader = nullptr;
    viewport()->update();
    if (pos.y() >= 0 && pos.y() < groupBoxHeight()) {
        // Dropped on the box: grouped at the level whose button lies under the point.
        int level = int(groupColumns().size());
        for (int i = 0; i < groupColumns().size(); ++i)
            if (pos.x() < groupButtonRect(i).center().x()) {
                level = i;
                break;
            }
        // setGroupIndex counts levels without the moved column, so a target behind its old place
        // is one less. With A, B, C grouped, dropping A behind C finds level 3 and passes 2, which
        // gives B, C, A.
        if (dragged->groupIndex() >= 0 && level > dragged->groupIndex()) --level;
        setGroupIndex(dragged, level);
    } else if (dragged == button) {
        // A grouped column dragged out of the box is ungrouped.
        setGroupIndex(dragged, -1);
    }
    return true;
}

} // namespace kvgrid
