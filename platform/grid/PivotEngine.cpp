/*
 * Turns flat source rows into a pivot table: a tree of groups for the row axis, one for the column
 * axis, and summaries for pairs of nodes. BuildPivot filters the rows, finds the top values, then
 * walks each remaining row down both trees and adds its data values to the accumulators of all
 * node pairs on the two paths, so totals need no later summing. Sorting the groups needs those
 * accumulators, and laying out the lines needs the sorted groups, so the steps must keep this
 * order. Afterwards PivotResult::cell reads values for a pair of lines, and opening or closing a
 * group only lays out the lines again.
 */
#include "platform/grid/PivotEngine.h"

#include <algorithm>
#include <cmath>
#include <QCoreApplication>
#include <QLocale>
#include <QSet>

namespace kvgrid {

namespace {

// Packs the two node ids into one hash key, the row in the upper half: row 2 and column 3 give
// 0x0000000200000003. The casts to quint32 keep a sign from spreading into the other half.
quint64 CellKey(int ARow, int AColumn) {
    return (quint64(quint32(ARow)) << 32) | quint32(AColumn);
}

// Drops the time of day, so that moments of one day fall into one group.
QDate DateOf(const QVariant& AValue) {
    if (AValue.typeId() == QMetaType::QDate) return AValue.toDate();
    return AValue.toDateTime().date();
}

// A key that tells group values apart inside one parent (null apart from every text).
QString GroupKey(const QVariant& AValue) {
    // The control character keeps null from sharing a key with an empty text. The keys are made
    // without the user's locale, so filters that store them do not depend on the display language.
    if (AValue.isNull()) return QStringLiteral("\x01");
    if (AValue.typeId() == QMetaType::QDate) return AValue.toDate().toString(Qt::ISODate);
    if (AValue.typeId() == QMetaType::QDateTime) return AValue.toDateTime().toString(Qt::ISODateWithMs);
    return AValue.toString();
}

// Nulls first, then by value; values of other kinds by their text.
bool LessValue(const QVariant& A, const QVariant& B) {
    // Two nulls are not less than each other, as std::sort and std::stable_sort require of their
    // comparison.
    if (A.isNull() || B.isNull()) return A.isNull() && !B.isNull();
    const QPartialOrdering order = QVariant::compare(A, B);
    if (order == QPartialOrdering::Unordered) return A.toString() < B.toString();
    return order == QPartialOrdering::Less;
}

// Adds nodes to either axis: the caller passes the node list and index of the axis it is walking,
// so rows and columns share one way of making groups.
class Builder {
public:
    Builder(PivotResult& AResult, const PivotOptions& AOptions) : r(AResult), options(AOptions) {}

    // The node of AValue under AParent, made on first sight.
    int child(QVector<PivotNode>& ANodes, QHash<std::pair<int, QString>, int>& AIndex, int AParent,
              const QVariant& AValue, bool AOthers, const PivotFieldSpec& ASpec) {
        // The parent is part of the key, so the same month under two years makes two nodes.
        // "Others" has a key of its own, which gathers all cut values of one parent in a single
        // node.
        const std::pair<int, QString> key(AParent, AOthers ? QStringLiteral("\x02") : GroupKey(AValue));
        const auto found = AIndex.constFind(key);
        if (found != AIndex.cend()) return *found;
        PivotNode node;
        node.value = AOthers ? QVariant() : AValue;
        node.others = AOthers;
        node.text = AOthers ? QCoreApplication::translate("kvgrid::PivotEngine", "Others")
                            : PivotGroupText(AValue, ASpec.interval);
        node.parent = AParent;
        node.depth = ANodes[AParent].depth + 1;
        node.expanded = ASpec.groupExpanded;
        // A node's id is its position in the list. Nodes are only appended, never moved or
        // removed, so the ids held in paths, children lists and cell keys stay valid.
        const int id = int(ANodes.size());
        ANodes.append(node);
        ANodes[AParent].children.append(id);
        AIndex.insert(key, id);
        return id;
    }

    PivotResult& r;
    const PivotOptions& options;
};

// The group values a field keeps under its top-value count: ranked by the summary it sorts
// by, else by the group values themselves in its sort order.
QSet<QString> TopValues(const PivotFieldSpec& ASpec, const QVector<PivotFieldSpec>& ASpecs,
                        const PivotOptions& AOptions, int ARowCount, const PivotSourceValue& AValue,
                        const QVector<bool>& AKept) {
    // Both maps go by group key; ranks is filled only when the field sorts by a summary. That
    // summary field is read straight from the source, so it need not be shown in the data area.
    QHash<QString, PivotAccumulator> ranks;
    QHash<QString, QVariant> values;
    const PivotFieldSpec* by = ASpec.sortBySummaryField >= 0 && ASpec.sortBySummaryField < ASpecs.size()
                                   ? &ASpecs[ASpec.sortBySummaryField]
                                   : nullptr;
    // All kept rows are ranked together, not per parent group, so a field has the same top values
    // under each parent.
    for (int row = 0; row < ARowCount; ++row) {
        if (!AKept.isEmpty() && !AKept[row]) continue;
        const QVariant group =
            PivotGroupValue(AValue(row, ASpec.column), ASpec.interval, ASpec.intervalRange, AOptions.today);
        const QString key = GroupKey(group);
        values.insert(key, group);
        if (by) ranks[key].add(AValue(row, by->column));
    }
    QStringList keys = values.keys();
    const bool descending = ASpec.sortOrder == PivotSort::Descending;
    if (by) {
        // The largest summaries are the top values.
        std::sort(keys.begin(), keys.end(), [&](const QString& A, const QString& B) {
            const double a = ranks[A].value(ASpec.sortBySummaryType).toDouble();
            const double b = ranks[B].value(ASpec.sortBySummaryType).toDouble();
            // Equal summaries are ordered by key, so the cut does not depend on the hash's order.
            return a != b ? a > b : A < B;
        });
    } else {
        // Here the sort order decides which values survive: with a count of 2 and values 1, 2, 3,
        // ascending keeps 1 and 2, descending keeps 3 and 2.
        std::sort(keys.begin(), keys.end(), [&](const QString& A, const QString& B) {
            return descending ? LessValue(values[B], values[A]) : LessValue(values[A], values[B]);
        });
    }
    // With fewer groups than the count, all of them stay.
    keys = keys.mid(0, ASpec.topValueCount);
    return QSet<QString>(keys.begin(), keys.end());
}

} // namespace

// Null values are skipped altogether: they raise no count and so do not pull an average down.
void PivotAccumulator::add(const QVariant& AValue) {
    if (AValue.isNull()) return;
    bool ok = false;
    double v = AValue.toDouble(&ok);
    if (!ok) v = 0; // texts count but add nothing
    // The first value sets both ends, so the test must come before the count is raised. Until then
    // min and max mean nothing, and value() gives null for them.
    if (count == 0) {
        min = max = v;
    } else {
        min = std::min(min, v);
        max = std::max(max, v);
    }
    ++count;
    sum += v;
    sumSq += v * v;
}

// Derives each kind of summary from the running count, sum, sum of squares, min and max, so no
// source value has to be kept.
QVariant PivotAccumulator::value(PivotSummary AKind) const {
    // Stands before the empty check so that an empty accumulator counts 0 while the other kinds
    // give null.
    if (AKind == PivotSummary::Count) return count;
    if (count == 0) return QVariant();
    const double n = double(count);
    const double mean = sum / n;
    // The sum of squared distances from the mean. For 2, 4 and 6 it is 56 - 3 * 16 = 8, so
    // Variance is 8 / 2 = 4 and VarianceP 8 / 3. Rounding can take the difference slightly below
    // zero, which would make the square root NaN; hence the lower bound.
    const double squares = std::max(0.0, sumSq - n * mean * mean);
    switch (AKind) {
    case PivotSummary::Sum:
        return sum;
    case PivotSummary::Min:
        return min;
    case PivotSummary::Max:
        return max;
    case PivotSummary::Average:
        return mean;
    case PivotSummary::Variance:
        // The sample kinds divide by n - 1 and so need two values; with one they give null, where
        // the population kinds give 0.
        return count > 1 ? QVariant(squares / (n - 1)) : QVariant();
    case PivotSummary::VarianceP:
        return squares / n;
    case PivotSummary::StdDev:
        return count > 1 ? QVariant(std::sqrt(squares / (n - 1))) : QVariant();
    case PivotSummary::StdDevP:
        return std::sqrt(squares / n);
    default:
        return QVariant(); // a custom summary has no handler here
    }
}

// Maps a source value to the value of its group. Filtering, top values, the tree walk and the list
// of field values all go through here with the same interval, range and day, which is what makes
// their group keys match.
QVariant PivotGroupValue(const QVariant& AValue, PivotInterval AInterval, int ARange, const QDate& AToday) {
    if (AValue.isNull()) return AValue;
    // A range of 0 or less acts as 1, so the divisions below never divide by zero.
    const int range = std::max(1, ARange);
    switch (AInterval) {
    case PivotInterval::Date:
        return DateOf(AValue);
    case PivotInterval::DateDay:
        return DateOf(AValue).day();
    case PivotInterval::DateDayOfWeek:
        return DateOf(AValue).dayOfWeek();
    case PivotInterval::DateDayOfYear:
        return DateOf(AValue).dayOfYear();
    case PivotInterval::DateWeekOfMonth: {
        const QDate d = DateOf(AValue);
        // Weeks start on Monday, and the first may be short. In a month that begins on a Wednesday
        // (3), Sunday the 5th gives (4 + 2) / 7 + 1 = 1 and Monday the 6th gives (5 + 2) / 7 + 1 =
        // 2.
        return (d.day() - 1 + QDate(d.year(), d.month(), 1).dayOfWeek() - 1) / 7 + 1;
    }
    case PivotInterval::DateWeekOfYear:
        return DateOf(AValue).weekNumber();
    case PivotInterval::DateMonth:
        return DateOf(AValue).month();
    case PivotInterval::DateQuarter:
        // May gives (5 - 1) / 3 + 1 = 2.
        return (DateOf(AValue).month() - 1) / 3 + 1;
    case PivotInterval::DateYear:
        return DateOf(AValue).year();
    case PivotInterval::YearAge: {
        const QDate d = DateOf(AValue);
        int years = AToday.year() - d.year();
        // Takes a year off while this year's birthday is still ahead: 15 June 1990 seen on 1 March
        // 2024 gives 34, then 33. A day of at most 28 exists in each month, so the date built here
        // is valid for 29 February too.
        if (QDate(AToday.year(), d.month(), std::min(d.day(), 28)) > AToday) --years;
        // The group is the number of the band, not its first year: age 47 with a range of 10 gives
        // 4.
        return years / range;
    }
    case PivotInterval::MonthAge: {
        const QDate d = DateOf(AValue);
        int months = (AToday.year() - d.year()) * 12 + AToday.month() - d.month();
        // An unfinished month does not count: from 20 November 2023 to 10 February 2024 is 12 + 2
        // - 11 = 3, then 2.
        if (d.day() > AToday.day()) --months;
        return months / range;
    }
    case PivotInterval::WeekAge:
        return int(DateOf(AValue).daysTo(AToday) / 7) / range;
    case PivotInterval::DayAge:
        return int(DateOf(AValue).daysTo(AToday)) / range;
    case PivotInterval::Alphabetical:
        // "apple" and "Avocado" both fall under "A"; an empty text keeps an empty group.
        return AValue.toString().left(1).toUpper();
    case PivotInterval::Numeric:
        // The group is the lower bound of its band. Rounding down rather than towards zero keeps
        // the bands equally wide below zero: with a range of 10, 27 gives 20 and -3 gives -10.
        return std::floor(AValue.toDouble() / range) * range;
    default:
        return AValue;
    }
}

// Gives the text shown for a value from PivotGroupValue, so it must be called with the same
// interval. Numbers standing for weekdays, months and quarters get their names here; intervals
// without a case of their own are shown by the value's type.
QString PivotGroupText(const QVariant& AGroupValue, PivotInterval AInterval) {
    if (AGroupValue.isNull()) return QString();
    const QLocale locale;
    switch (AInterval) {
    case PivotInterval::Date:
        return locale.toString(AGroupValue.toDate(), QLocale::ShortFormat);
    case PivotInterval::DateDayOfWeek:
        return locale.dayName(AGroupValue.toInt());
    case PivotInterval::DateMonth:
        return locale.standaloneMonthName(AGroupValue.toInt());
    case PivotInterval::DateQuarter:
        return QCoreApplication::translate("kvgrid::PivotEngine", "Qtr %1").arg(AGroupValue.toInt());
    default:
        break;
    }
    if (AGroupValue.typeId() == QMetaType::QDateTime) {
        const QDateTime t = AGroupValue.toDateTime();
        // A moment at midnight shows as a plain date.
        return t.time() == QTime(0, 0) ? locale.toString(t.date(), QLocale::ShortFormat)
                                       : locale.toString(t, QLocale::ShortFormat);
    }
    if (AGroupValue.typeId() == QMetaType::QDate)
        return locale.toString(AGroupValue.toDate(), QLocale::ShortFormat);
    // Fifteen significant digits hide the noise of binary fractions: 0.1 + 0.2 shows as 0.3.
    if (AGroupValue.typeId() == QMetaType::Double) return locale.toString(AGroupValue.toDouble(), 'g', 15);
    return AGroupValue.toString();
}

QString PivotSummaryName(PivotSummary AKind) {
    // Indexed by the number of the PivotSummary value, so the order here must follow that enum,
    // and a new kind needs an entry. The macro only marks the texts for translation; the lookup
    // happens in the return line.
    static const char* const names[] = {QT_TRANSLATE_NOOP("kvgrid::PivotEngine", "Count"),
                                        QT_TRANSLATE_NOOP("kvgrid::PivotEngine", "Sum"),
                                        QT_TRANSLATE_NOOP("kvgrid::PivotEngine", "Min"),
                                        QT_TRANSLATE_NOOP("kvgrid::PivotEngine", "Max"),
                                        QT_TRANSLATE_NOOP("kvgrid::PivotEngine", "Average"),
                                        QT_TRANSLATE_NOOP("kvgrid::PivotEngine", "StdDev"),
                                        QT_TRANSLATE_NOOP("kvgrid::PivotEngine", "StdDevP"),
                                        QT_TRANSLATE_NOOP("kvgrid::PivotEngine", "Var"),
                                        QT_TRANSLATE_NOOP("kvgrid::PivotEngine", "VarP"),
                                        QT_TRANSLATE_NOOP("kvgrid::PivotEngine", "Custom")};
    return QCoreApplication::translate("kvgrid::PivotEngine", names[int(AKind)]);
}

PivotResult BuildPivot(const QVector<PivotFieldSpec>& ASpecs, const PivotOptions& AOptions, int ARowCount,
                       const PivotSourceValue& AValue) {
    PivotResult r;
    r.specs = ASpecs;
    // Collects the visible fields of one area as indexes into the specs. Fields with the same
    // areaIndex keep their order in the specs, thanks to the stable sort.
    auto fieldsOf = [&](PivotArea AArea) {
        QVector<int> fields;
        for (int i = 0; i < ASpecs.size(); ++i)
            if (ASpecs[i].visible && ASpecs[i].area == AArea) fields.append(i);
        std::stable_sort(fields.begin(), fields.end(),
                         [&](int A, int B) { return ASpecs[A].areaIndex < ASpecs[B].areaIndex; });
        return fields;
    };
    r.rowFields = fieldsOf(PivotArea::Row);
    r.columnFields = fieldsOf(PivotArea::Column);
    r.dataFields = fieldsOf(PivotArea::Data);
    // Node 0 of each axis is the root. It stands for the whole axis, so the cell of both roots
    // holds the grand total.
    r.rowNodes.append(PivotNode());
    r.columnNodes.append(PivotNode());

    // Rows the fields' filters leave out count nowhere, top values included.
    QVector<bool> kept;
    // Fields are checked whether or not they are visible, so a hidden field's filter still
    // applies.
    QVector<int> filtered;
    for (int i = 0; i < ASpecs.size(); ++i)
        if (!ASpecs[i].hiddenValues.isEmpty()) filtered.append(i);
    if (!filtered.isEmpty()) {
        // Without filters the list stays empty, which its readers take as "keep all rows"; they
        // must test for that before indexing.
        kept.fill(true, ARowCount);
        for (int row = 0; row < ARowCount; ++row)
            for (int f : filtered) {
                const PivotFieldSpec& spec = ASpecs[f];
                const QVariant group = PivotGroupValue(AValue(row, spec.column), spec.interval,
                                                       spec.intervalRange, AOptions.today);
                if (spec.hiddenValues.contains(GroupKey(group))) {
                    kept[row] = false;
                    break;
                }
            }
    }

    // Only fields with a top-value count get an entry; a field without one is not cut. The sets
    // must be complete before the walk below, since a value's rank depends on all kept rows.
    QHash<int, QSet<QString>> tops;
    for (const QVector<int>* axis : {&r.rowFields, &r.columnFields})
        for (int f : *axis)
            if (ASpecs[f].topValueCount > 0)
                tops.insert(f, TopValues(ASpecs[f], ASpecs, AOptions, ARowCount, AValue, kept));

    Builder builder(r, AOptions);
    QHash<std::pair<int, QString>, int> rowIndex, columnIndex;
    const int nData = int(r.dataFields.size());
    // One slot per level plus the root. The paths are reused from row to row, and a successful
    // walk overwrites each slot.
    QVector<int> rowPath(r.rowFields.size() + 1), columnPath(r.columnFields.size() + 1);
    QVector<QVariant> data(nData);
    // Walks one axis for a source row; false when a top-value cut drops the row.
    auto walk = [&](const QVector<int>& AFields, QVector<PivotNode>& ANodes,
                    QHash<std::pair<int, QString>, int>& AIndex, QVector<int>& APath, int ARow) {
        APath[0] = 0;
        for (int level = 0; level < AFields.size(); ++level) {
            const PivotFieldSpec& spec = ASpecs[AFields[level]];
            const QVariant group =
                PivotGroupValue(AValue(ARow, spec.column), spec.interval, spec.intervalRange, AOptions.today);
            bool others = false;
            const auto top = tops.constFind(AFields[level]);
            if (top != tops.cend() && !top->contains(GroupKey(group))) {
                if (!spec.topValueShowOthers) return false;
                others = true;
            }
            // The node found at this level becomes the parent for the next, so slot n holds the
            // group of the n-th field.
            APath[level + 1] = builder.child(ANodes, AIndex, APath[level], group, others, spec);
        }
        return true;
    };
    for (int row = 0; row < ARowCount; ++row) {
        if (!kept.isEmpty() && !kept[row]) continue;
        if (!walk(r.rowFields, r.rowNodes, rowIndex, rowPath, row)) continue;
        if (!walk(r.columnFields, r.columnNodes, columnIndex, columnPath, row)) continue;
        // Each value is read from the source once per row, although it goes into several cells.
        for (int d = 0; d < nData; ++d)
            data[d] = AValue(row, ASpecs[r.dataFields[d]].column);
        // Adds the row to each pair of a row node and a column node on its paths. With two row
        // fields and one column field that is 3 * 2 = 6 cells: the detail, the subtotals and the
        // grand total.
        for (int rowNode : rowPath)
            for (int columnNode : columnPath) {
                QVector<PivotAccumulator>& cell = r.cells[CellKey(rowNode, columnNode)];
                // A pair's cell is made on first use, with one accumulator per data field; pairs
                // that no row reaches take no space.
                if (cell.isEmpty()) cell.resize(nData);
                for (int d = 0; d < nData; ++d)
                    cell[d].add(data[d]);
            }
    }

    // Groups in their fields' order: by a summary, by value, "Others" last.
    auto order = [&](QVector<PivotNode>& ANodes, const QVector<int>& AFields, bool ARowAxis) {
        for (PivotNode& node : ANodes) {
            // A node's depth is also the position of the field its children belong to. Nodes at
            // the deepest level have none, and the test keeps the lookup below in range.
            if (node.depth >= AFields.size() || node.children.isEmpty()) continue;
            const PivotFieldSpec& spec = ASpecs[AFields[node.depth]];
            // This is -1 when the field names no summary or one outside the data area; the groups
            // then sort by value.
            const int byData = r.dataFields.indexOf(spec.sortBySummaryField);
            const bool descending = spec.sortOrder == PivotSort::Descending;
            auto summary = [&](int AChild) {
                // Ranks a group by its total over the whole other axis, whose root is node 0.
                const PivotAccumulator* a =
                    ARowAxis ? r.accumulator(AChild, 0, byData) : r.accumulator(0, AChild, byData);
                return a ? a->value(spec.sortBySummaryType).toDouble() : 0.0;
            };
            std::stable_sort(node.children.begin(), node.children.end(), [&](int A, int B) {
                const PivotNode &a = ANodes[A], &b = ANodes[B];
                // Tested before the direction is looked at, so "Others" stays last in a descending
                // sort too.
                if (a.others != b.others) return b.others;
                if (byData >= 0) {
                    const double x = summary(A), y = summary(B);
                    if (x != y) return descending ? x > y : x < y;
                }
                return descending ? LessValue(b.value, a.value) : LessValue(a.value, b.value);
            });
        }
    };
    // Sorting rearranges only the children lists; the node ids, and with them the cell keys, do
    // not change.
    order(r.rowNodes, r.rowFields, true);
    order(r.columnNodes, r.columnFields, false);
    r.layoutLines(AOptions);
    return r;
}

// Looks the pair up without creating it; null means that no source row reached the pair or that
// the data index is out of range. The pointer is into the cells and lasts only until they change.
const PivotAccumulator* PivotResult::accumulator(int ARowNode, int AColumnNode, int ADataIndex) const {
    if (ADataIndex < 0) return nullptr;
    const auto found = cells.constFind(CellKey(ARowNode, AColumnNode));
    if (found == cells.cend() || ADataIndex >= found->size()) return nullptr;
    return &found->at(ADataIndex);
}

QVariant PivotResult::summaryOf(int ARowNode, int AColumnNode, int ADataIndex, PivotSummary AKind) const {
    const PivotAccumulator* a = accumulator(ARowNode, AColumnNode, ADataIndex);
    // A pair without a cell gives null even for Count, so it shows empty rather than 0.
    return a ? a->value(AKind) : QVariant();
}

QVariant PivotResult::cell(const PivotLine& ARow, const PivotLine& AColumn) const {
    if (dataFields.isEmpty()) return QVariant();
    // Relies on layoutLines having given the column line an index within the data fields.
    const int dataIndex = AColumn.dataIndex;
    const PivotFieldSpec& data = specs[dataFields[dataIndex]];
    // A custom total line asks for its own summary kind.
    PivotSummary kind = data.summary;
    auto customKind = [&](const PivotLine& ALine, const QVector<PivotNode>& ANodes,
                          const QVector<int>& AFields) {
        if (ALine.customTotal < 0) return;
        // A node at depth n is a group of field n - 1. An index beyond that field's custom totals
        // leaves the kind as it was.
        const PivotNode& node = ANodes[ALine.node];
        if (node.depth >= 1 && node.depth <= AFields.size())
            kind = specs[AFields[node.depth - 1]].customTotals.value(ALine.customTotal, kind);
    };
    // An open group's own line heads its groups and holds no values.
    if (ARow.kind == PivotLine::Value && ARow.node != 0 && rowNodes[ARow.node].expanded &&
        rowNodes[ARow.node].depth < rowFields.size())
        return QVariant();
    customKind(ARow, rowNodes, rowFields);
    // Runs after the row's call, so where two custom totals cross, the column's kind wins.
    customKind(AColumn, columnNodes, columnFields);
    const QVariant value = summaryOf(ARow.node, AColumn.node, dataIndex, kind);
    if (data.variation == PivotVariation::None || ARow.kind != PivotLine::Value ||
        AColumn.kind != PivotLine::Value)
        return value;
    // A variation compares with the group before along the columns (along the rows without
    // column fields); the first group has nothing to compare with.
    const bool alongColumns = !columnFields.isEmpty();
    const QVector<PivotNode>& nodes = alongColumns ? columnNodes : rowNodes;
    const int node = alongColumns ? AColumn.node : ARow.node;
    if (node == 0) return QVariant();
    // The siblings are in sorted order, so which group comes before follows from the field's
    // sorting. The first group under each parent has none, even when another parent stands before
    // it.
    const QVector<int>& siblings = nodes[nodes[node].parent].children;
    const int at = int(siblings.indexOf(node));
    if (at <= 0) return QVariant();
    const QVariant before = alongColumns ? summaryOf(ARow.node, siblings[at - 1], dataIndex, kind)
                                         : summaryOf(siblings[at - 1], AColumn.node, dataIndex, kind);
    if (value.isNull() || before.isNull()) return QVariant();
    const double difference = value.toDouble() - before.toDouble();
    if (data.variation == PivotVariation::Absolute) return difference;
    if (before.toDouble() == 0) return QVariant();
    // Dividing by the absolute value keeps a rise positive when the base is negative: from 80 to
    // 100 gives 25, from -50 to -25 gives 50.
    return difference / std::fabs(before.toDouble()) * 100.0;
}

void PivotResult::layoutLines(const PivotOptions& AOptions) {
    // AHeads: an open group has a line of its own above its groups (the row axis, where a
    // click on it closes the group).
    auto build = [&](const QVector<PivotNode>& ANodes, const QVector<int>& AFields, bool ATotals,
                     bool AGrandTotals, bool AHeads) {
        QVector<PivotLine> lines;
        // Walks the tree depth first. An open row group A with A1 and A2 and automatic totals
        // gives the lines A, A1, A2 and A Total; a closed one gives the single line A, which holds
        // its whole sum.
        std::function<void(int)> visit = [&](int AId) {
            const PivotNode& node = ANodes[AId];
            const bool leaf = node.depth == AFields.size();
            if (AId != 0 && (leaf || !node.expanded || AHeads))
                lines.append({AId, PivotLine::Value, 0, -1, node.text});
            if (AId != 0 && (leaf || !node.expanded)) return;
            for (int child : node.children)
                visit(child);
            if (AId == 0) return;
            const PivotFieldSpec& spec = specs[AFields[node.depth - 1]];
            // Custom totals appear whatever the option for totals says; only automatic ones obey
            // it.
            if (spec.totals == PivotTotals::Custom) {
                for (int i = 0; i < spec.customTotals.size(); ++i)
                    lines.append({AId, PivotLine::Total, 0, i,
                                  node.text + u' ' + PivotSummaryName(spec.customTotals[i])});
            } else if (spec.totals == PivotTotals::Automatic && ATotals) {
                lines.append({AId, PivotLine::Total, 0, -1,
                              node.text + QCoreApplication::translate("kvgrid::PivotEngine", " Total")});
            }
        };
        // An axis without fields still needs one line to carry the values, so this line comes even
        // when grand totals are switched off.
        if (AFields.isEmpty()) {
            lines.append({0, PivotLine::GrandTotal, 0, -1,
                          QCoreApplication::translate("kvgrid::PivotEngine", "Grand Total")});
            return lines;
        }
        visit(0);
        if (AGrandTotals)
            lines.append({0, PivotLine::GrandTotal, 0, -1,
                          QCoreApplication::translate("kvgrid::PivotEngine", "Grand Total")});
        return lines;
    };
    rowLines = build(rowNodes, rowFields, AOptions.rowTotals, AOptions.rowGrandTotals, true);
    const QVector<PivotLine> columns =
        build(columnNodes, columnFields, AOptions.columnTotals, AOptions.columnGrandTotals, false);
    columnLines.clear();
    // Each column line is repeated per data field. Without data fields one copy remains, so the
    // columns still show while cell() gives null.
    const int nData = std::max<int>(1, int(dataFields.size()));
    for (const PivotLine& line : columns)
        for (int d = 0; d < nData; ++d) {
            PivotLine copy = line;
            copy.dataIndex = d;
            // The caption is added only when several data fields would otherwise give columns with
            // the same text.
            if (dataFields.size() > 1) {
                const PivotFieldSpec& data = specs[dataFields[d]];
                copy.text += (copy.text.isEmpty() ? QString() : QStringLiteral(" | ")) + data.caption;
            }
            columnLines.append(copy);
        }
}

void PivotResult::toggleRowNode(int ANode, const PivotOptions& AOptions) {
    // The root and groups of the deepest level have nothing to open, and ids out of range are
    // ignored.
    if (ANode <= 0 || ANode >= rowNodes.size() || rowNodes[ANode].depth >= rowFields.size()) return;
    rowNodes[ANode].expanded = !rowNodes[ANode].expanded;
    // Both lists of lines are made anew, so positions in the old ones no longer hold; the nodes
    // and cells stay as they are.
    layoutLines(AOptions);
}

// Gives callers the key that BuildPivot looks for in a field's hiddenValues.
QString PivotValueKey(const QVariant& AGroupValue) {
    return GroupKey(AGroupValue);
}

// Lists the distinct group values of one field with their texts and keys, sorted by value. No
// filter is applied, so values that are currently hidden are listed as well.
QVector<PivotFieldValue> PivotFieldValues(const PivotFieldSpec& ASpec, const PivotOptions& AOptions,
                                          int ARowCount, const PivotSourceValue& AValue) {
    QHash<QString, QVariant> values;
    for (int row = 0; row < ARowCount; ++row) {
        const QVariant group =
            PivotGroupValue(AValue(row, ASpec.column), ASpec.interval, ASpec.intervalRange, AOptions.today);
        values.insert(GroupKey(group), group);
    }
    QVector<PivotFieldValue> list;
    list.reserve(values.size());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        list.append({it.value(), PivotGroupText(it.value(), ASpec.interval), it.key()});
    std::sort(list.begin(), list.end(),
              [](const PivotFieldValue& A, const PivotFieldValue& B) { return LessValue(A.value, B.value); });
    return list;
}

} // namespace kvgrid
