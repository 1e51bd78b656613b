#pragma once
// The value rules of clauses, after the Variant rules of the script language the clauses were
// written for:
//  - texts that hold numbers take part in arithmetic and comparisons with numbers ("5" > 3),
//    with "." or the system's decimal separator; two texts are joined by "+" and compared as
//    texts (case-sensitive);
//  - Null in arithmetic gives Null; Null equals only Null and orders before every other value;
//  - Unassigned reads as 0, the empty text or False;
//  - dates take part as day numbers: a date plus a number is a date, a date minus a date a
//    number of days; a text compared with a date is read as a date;
//  - integer arithmetic that overflows continues in floating point; "/" always gives a float.
// Every rule that cannot apply raises EvalFailure with the reason.
#include "platform/expr/ExprNode.h"
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kvexpr {

struct EvalFailure {
    QString message;
};

enum class Kind { Unassigned, Null, Boolean, Integer, Float, Text, Date, DateTime };

QVariant nullValue();
// The kind of a value; other value types (lists, byte arrays ...) raise EvalFailure.
Kind kindOf(const QVariant& v);
// Integers as qint64, floats as double, characters as text; other kinds unchanged.
QVariant normalized(const QVariant& v);

QString toText(const QVariant& v);
// An Integer or a Float (texts are read as numbers).
QVariant toNumber(const QVariant& v);
double toDouble(const QVariant& v);
// Floats are rounded half to even.
qint64 toInteger(const QVariant& v);
bool toBoolean(const QVariant& v);
// Texts in ISO form, the system's short date format or "d.M.yyyy" (with an optional time).
QDateTime toDateTime(const QVariant& v);
// The text as a date, or nullopt.
std::optional<QDateTime> parseDateTime(const QString& s);
// Delphi-style number text: up to 15 significant digits, "." as separator.
QString floatText(double d);

// Arithmetic (Add .. Modulo, Negate), bitwise/logical (And, Or, Xor, Not) and comparisons.
QVariant unary(Op op, const QVariant& a);
QVariant binary(Op op, const QVariant& a, const QVariant& b);

} // namespace kvexpr
