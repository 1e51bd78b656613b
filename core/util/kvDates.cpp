// Date routines.
#include "core/util/kvDates.h"

#include <cstdlib>

namespace kv {

namespace {

// A wall-clock date-time as milliseconds, ignoring time zones and DST as the
// program's date arithmetic always has (an invalid value is day 0, 1899-12-30).
qint64 wallClockMsecs(const QDateTime& ADt) {
    static const qint64 day0 = QDate(1899, 12, 30).toJulianDay();
    if (!ADt.isValid()) return day0 * 86400000LL;
    return ADt.date().toJulianDay() * 86400000LL + ADt.time().msecsSinceStartOfDay();
}

} // namespace

bool TryParseDateYMD(const QString& AText, QDate& ADate) {
    QString s = AText;
    s.remove(QLatin1Char('-'));
    bool okY = false;
    bool okM = false;
    bool okD = false;
    const int year = s.mid(0, 4).toInt(&okY);
    const int month = s.mid(4, 2).toInt(&okM);
    const int day = s.mid(6, 2).toInt(&okD);
    if (!okY || !okM || !okD || year < 1 || year > 9999 || !QDate::isValid(year, month, day)) return false;
    ADate = QDate(year, month, day);
    return true;
}

int CompareDateTimePrec(int APrecision, const QDateTime& AA, const QDateTime& AB) {
    static constexpr qint64 unitMsecs[] = {1, 1000, 60000, 3600000};
    const qint64 diff = wallClockMsecs(AA) - wallClockMsecs(AB);
    if (APrecision >= 0 && APrecision <= 3 && std::abs(diff) < unitMsecs[APrecision]) return 0;
    return diff >= 0 ? 1 : -1;
}

} // namespace kv
