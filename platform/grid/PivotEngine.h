#pragma once
// The pivot grid's aggregation: rows of a source are grouped by the row and column fields
// (through their group intervals and top values) into two axis trees, and every pair of axis
// nodes (totals included: a node stands for all rows below it) keeps one accumulator per data
// field, so any summary kind of any line is read without another pass over the rows.
#include <functional>
#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVector>

namespace kvgrid {

enum class PivotArea { Column = 0, Data = 1, Filter = 2, Row = 3 };
enum class PivotSummary { Count, Sum, Min, Max, Average, StdDev, StdDevP, Variance, VarianceP, Custom };
enum class PivotVariation { None, Absolute, Percent };
enum class PivotTotals { Automatic, Custom, None };
enum class PivotSort { None, Ascending, Descending };
enum class PivotInterval {
    Default,
    Date,
    DateDay,
    DateDayOfWeek,
    DateDayOfYear,
    DateWeekOfMonth,
    DateWeekOfYear,
    DateMonth,
    DateQuarter,
    DateYear,
    YearAge,
    MonthAge,
    WeekAge,
    DayAge,
    Alphabetical,
    Numeric,
    Custom
};

struct PivotFieldSpec {
    int column = 0; // the source column the field reads
    QString caption;
    PivotArea area = PivotArea::Filter;
    int areaIndex = 0;
    bool visible = true;
    PivotSummary summary = PivotSummary::Sum;
    PivotVariation variation = PivotVariation::None;
    PivotTotals totals = PivotTotals::Automatic;
    QVector<PivotSummary> customTotals;
    PivotSort sortOrder = PivotSort::None;
    int sortBySummaryField = -1; // index of a data field spec whose summary orders the groups
    PivotSummary sortBySummaryType = PivotSummary::Sum;
    PivotInterval interval = PivotInterval::Default;
    int intervalRange = 1;
    int topValueCount = 0;
    bool topValueShowOthers = false;
    bool groupExpanded = true;
    // The group values (their PivotValueKey) the field's filter leaves out, in any area.
    QSet<QString> hiddenValues;
};

struct PivotOptions {
    bool rowTotals = true;
    bool columnTotals = true;
    bool rowGrandTotals = true;
    bool columnGrandTotals = true;
    bool summaryNullIgnore = false;
    QDate today = QDate::currentDate(); // the age intervals count from it
};

// Count, sum, sum of squares, minimum and maximum of the values added: every summary kind.
struct PivotAccumulator {
    qint64 count = 0;
    double sum = 0, sumSq = 0, min = 0, max = 0;
    void add(const QVariant& AValue);
    QVariant value(PivotSummary AKind) const;
};

struct PivotNode {
    QVariant value; // the group value (after the interval)
    QString text;
    int parent = -1;
    int depth = 0; // 0: the grand total node
    bool others = false;
    bool expanded = true;
    QVector<int> children;
};

// One line of an axis: a group value, a group total (one per custom total kind), or the grand
// total; on the column axis each line is repeated per data field.
struct PivotLine {
    enum Kind { Value, Total, GrandTotal };
    int node = 0;
    Kind kind = Value;
    int dataIndex = 0;    // column axis: which data field
    int customTotal = -1; // index into the node's field custom totals, -1: automatic
    QString text;         // the header text
};

class PivotResult {
public:
    QVector<PivotNode> rowNodes, columnNodes;
    QVector<int> rowFields, columnFields, dataFields; // indexes into the specs, in area order
    QVector<PivotLine> rowLines, columnLines;
    QVector<PivotFieldSpec> specs;

    // The value shown where the two lines cross.
    QVariant cell(const PivotLine& ARow, const PivotLine& AColumn) const;
    // The accumulator of two axis nodes for one data field (nullptr: no rows there).
    const PivotAccumulator* accumulator(int ARowNode, int AColumnNode, int ADataIndex) const;
    // Builds the visible lines again after a group was expanded or collapsed.
    void layoutLines(const PivotOptions& AOptions);
    void toggleRowNode(int ANode, const PivotOptions& AOptions);

    QHash<quint64, QVector<PivotAccumulator>> cells;

private:
    QVariant summaryOf(int ARowNode, int AColumnNode, int ADataIndex, PivotSummary AKind) const;
};

// The group value of AValue under an interval (AToday for the age intervals).
QVariant PivotGroupValue(const QVariant& AValue, PivotInterval AInterval, int ARange, const QDate& AToday);
QString PivotGroupText(const QVariant& AGroupValue, PivotInterval AInterval);

using PivotSourceValue = std::function<QVariant(int ARow, int AColumn)>;
PivotResult BuildPivot(const QVector<PivotFieldSpec>& ASpecs, const PivotOptions& AOptions, int ARowCount,
                       const PivotSourceValue& AValue);

QString PivotSummaryName(PivotSummary AKind);

// The key that tells a field's group values apart (null apart from every text).
QString PivotValueKey(const QVariant& AGroupValue);

// One value a field's filter offers: its group value, as shown, and its key.
struct PivotFieldValue {
    QVariant value;
    QString text, key;
};
// The distinct group values of a field over the rows, in value order (null first).
QVector<PivotFieldValue> PivotFieldValues(const PivotFieldSpec& ASpec, const PivotOptions& AOptions,
                                          int ARowCount, const PivotSourceValue& AValue);

} // namespace kvgrid
