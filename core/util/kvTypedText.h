#pragma once
// Typed value text: single values passed between running instances, with the compact
// date-time it writes dates in.
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace kv {

// "(n)" Null/Unassigned, "(i)"+integer, "(f)"+number with a decimal comma,
// "(d)"+compact date, "(b)"+"1"/"0", texts as they are.
QString VarToTypedText(const QVariant& AValue);
// The reverse; a text without one of the five prefixes is a text value. "(i)" gives
// an int, or a qint64 beyond 32 bits. Raises the conversion error for a bad number
// or date.
QVariant TypedTextToVar(const QString& AText);

// "yyyymmddhhnnss".
QString FormatDateTimeCompact(const QDateTime& AValue);
// The reverse; a text shorter than 14 characters has a two-digit year (20yy).
QDateTime ParseDateTimeCompact(const QString& AText);

} // namespace kv
