// The stored text form of dates and the reading of the program's date literals.
#include "platform/tsql/DateMath.h"
#include "platform/tsql/Runtime.h"

namespace tsql {

using namespace datemath;

// Takes the clock fields as they stand, without converting the time zone; an invalid date-time
// gives a null string.
QString toStoredDate(const QDateTime& dt) {
    if (!dt.isValid()) return QString();
    const QDate d = dt.date();
    const QTime t = dt.time();
    DateParts p{d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec()};
    char buf[24];
    // formatStored fills buf while the arguments are evaluated, before fromLatin1 reads it.
    return QString::fromLatin1(buf, formatStored(p, buf));
}

QString normalizeDateText(const QString& text) {
    const QByteArray latin = text.toLatin1();
    DateParts p;
    if (!parseDateText(latin.constData(), int(latin.size()), p)) return QString();
    char buf[24];
    return QString::fromLatin1(buf, formatStored(p, buf));
}

// Accepts every form parseDateText reads, not just the stored one; unreadable text gives an
// invalid QDateTime.
QDateTime fromStoredDate(const QString& text) {
    const QByteArray latin = text.toLatin1();
    DateParts p;
    if (!parseDateText(latin.constData(), int(latin.size()), p)) return QDateTime();
    return QDateTime(QDate(p.year, p.month, p.day), QTime(p.hour, p.minute, p.second, p.msec));
}

} // namespace tsql
