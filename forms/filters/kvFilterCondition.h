#pragma once
// The condition text of a saved filter: built from its rows, with every value turned into a
// literal of its column's type, so that nothing a user types can reach past the condition.
#include "platform/common/Exception.h"
#include "platform/data/FieldType.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv {
class IkvSQLFormatter;
}

namespace kv::filters {

// How a row's value is given.
enum class FilterValueKind { Constant = 0, Variable = 1, List = 2, Phrase = 3 };

// The alias under which the data layer wraps a dataset's statement.
inline const QString kFilterTableAlias = QStringLiteral("VudodIrudi");
// The longest condition text the filter table holds.
constexpr int kMaxConditionLength = 8000;

// One condition row of a filter, as stored; the value is in its stored text form.
struct FilterRow {
    QString ID; // empty until saved
    int Row = 0;
    QString ParenOpen;
    QString Column;
    QString Operator;
    QString ValueText; // empty: no value
    QString ParenClose;
    QString RowOper;
    int ValueType = 0;
    QString ListCommandID;
    QString DefaultCommandID;
    bool Ask = false;
};

// A field of the filtered dataset that rows may name.
struct FilterColumn {
    QString FieldName;
    QString Caption;
    kvdata::FieldType Type = kvdata::FieldType::String;
    QString LookupKeyField; // not empty: the column is a look-up shown over this key field
};

// A condition that cannot be built or stored; the text is meant for the user.
class FilterError : public kvp::Exception {
public:
    explicit FilterError(const QString& AMessage) : kvp::Exception(AMessage) {}
    QString text() const { return message(); }
};

// The column of AColumns named AName (without regard to case); nullptr when none.
const FilterColumn* FindFilterColumn(const QList<FilterColumn>& AColumns, const QString& AName);
// "*" and "?" as the LIKE wildcards "%" and "_".
QString WildcardsToLike(QString AText);

// True for the operators that take no value.
bool IsNullOperator(const QString& AOperator);
// The placeholder an asked row leaves in the condition text ("#Row3#").
QString AskedPlaceholder(int ARow);

// Why a phrase may not stand as the value of `AOperator` (empty when it may): a phrase must
// make the row one condition the T-SQL parser reads whole, with no statement separator, no
// comment and no AND/OR of its own outside parentheses.
QString PhraseProblem(const QString& AOperator, const QString& APhrase);

// The condition text of the rows in ascending row order. Throws FilterError for a row naming a
// column that is not among AColumns, an unknown operator or parenthesis text, a value that does
// not fit its column's type, or a phrase PhraseProblem refuses.
// With ASkipped given, a row naming a column the dataset no longer has becomes the neutral
// "1=1" (its parentheses and row operator kept) and its message is added to ASkipped.
QString BuildCondition(QList<FilterRow> ARows, const QList<FilterColumn>& AColumns,
                       IkvSQLFormatter* AFormatter, QStringList* ASkipped = nullptr);

// Date-time serial numbers (days since 30 December 1899, the fraction the time of day).
double DateTimeToSerial(const QDateTime& AValue);
QDateTime SerialToDateTime(double ASerial);

// The stored text of a value: dates as a serial number written with a point whatever the
// locale; other values as their text; an empty value as an empty text.
QString FilterValueToText(const QVariant& AValue, kvdata::FieldType AType);
// The value of a stored text: dates read from the point form and also from the form with the
// client locale's decimal separator that older clients wrote; a date that does not convert
// gives an invalid variant.
QVariant FilterValueFromText(const QString& AText, kvdata::FieldType AType);

} // namespace kv::filters
