#pragma once
// Reading the routines' arguments: identifiers, numbers and dates as the engine
// hands them over (QDateTime, QDate, date text in the formatter's forms, or a day
// count since 1900-01-01), and the stored date text the SQL compares with.
#include <optional>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace schema::routines {

bool isNullArg(const QVariant& v);
QString textArg(const QVariant& v); // null QString for NULL
std::optional<qint64> intArg(const QVariant& v);
std::optional<QDateTime> dateArg(const QVariant& v);

// Stored form "YYYY-MM-DD HH:MM:SS.mmm" of the first and the last instant of a day.
QString dayStart(const QDate& d);
QString dayEnd(const QDate& d);

} // namespace schema::routines
