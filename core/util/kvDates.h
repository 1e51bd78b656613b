#pragma once
// Date routines (a date-time is a wall-clock QDateTime, like the database's).
#include <QDate>
#include <QDateTime>
#include <QString>

namespace kv {

// "yyyymmdd" or "yyyy-mm-dd"; False when it is no valid date.
bool TryParseDateYMD(const QString& AText, QDate& ADate);
// 0 when A and B differ by less than one unit of the precision (0 millisecond,
// 1 second, 2 minute, 3 hour), else 1 when A >= B and -1 when A < B.
int CompareDateTimePrec(int APrecision, const QDateTime& AA, const QDateTime& AB);

} // namespace kv
