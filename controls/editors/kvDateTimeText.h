#pragma once
// The text a date, time or date-time value is shown in outside editing, shared by the date
// editor and the text editors: the locale's short date with a four-digit year, followed by the
// locale's short time when the value is a time stamp.
#include <QString>
#include <QVariant>

namespace kv {

// The locale's short date pattern with the year in four digits (dates of plant records reach
// back and forth over decades).
QString ShortDatePattern();
// True for QDate, QTime and QDateTime values.
bool IsDateTimeVariant(const QVariant& AValue);
// The shown text of a date (date only), a time (time only) or a date-time (date and time);
// an invalid value shows as empty.
QString DateTimeDisplayText(const QVariant& AValue);

} // namespace kv
