// Date routines.
#include "core/util/kvDates.h"

#include <cstdlib>

namespace kv {

namespace {

// A wall-clock date-time as milliseconds, ignoring time zones and DST as the
// program's date arithmetic always has (an invalid value is day 0, 1899-12-30).
qint64 wallClockMsecs(const QDateTime& dt) {
    static const qint64 day0 = QDate(1899, 12, 30).toJulianDay();
    if (!dt.isValid()) return day0 * 86400000LL;
    return dt.date().toJulianDay() * 86400000LL + dt.time().msecsSinceStartOfDay();
}

} // namespace

bool TryParseDateYMD(const QString& text, QDate& date) {
    QString s = text;
    s.remove(QLatin1Char('-'));
    bool okY = false;
    bool okM = false;
    bool okD = false;
    const int year = s.mid(0, 4).toInt(&okY);
    const int month = s.mid(4, 2).toInt(&okM);
    const int day = s.mid(6, 2).toInt(&okD);
    if (!okY || !okM || !okD || year < 1 || year > 9999 || !QDate::isValid(year, month, day)) return false;
    date = QDate(year, month, day);
    return true;
}

int CompareDateTimePrec(int precision, const QDateTime& a, const QDateTime& b) {
    static constexpr qint64 unitMsecs[] = {1, 1000, 60000, 3600000};
    const qint64 diff = wallClockMsecs(a) - wallClockMsecs(b);
    if (precision >= 0 && precision <= 3 && std::abs(diff) < unitMsecs[precision]) return 0;
    return diff >= 0 ? 1 : -1;
}

} // namespace kv
