/*
 * Turns date, time and time-stamp values into text for the default locale, choosing by the value's
 * type; other types and invalid values give an empty text.
 */
#include "controls/editors/kvDateTimeText.h"

#include <QDateTime>
#include <QLocale>

namespace kv {

QString ShortDatePattern() {
    QString pattern = QLocale().dateFormat(QLocale::ShortFormat);
    // M/d/yy becomes M/d/yyyy. The test keeps a pattern that already has yyyy from having both of
    // its halves doubled.
    if (!pattern.contains(QLatin1String("yyyy"))) pattern.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return pattern;
}

bool IsDateTimeVariant(const QVariant& AValue) {
    const int type = AValue.typeId();
    return type == QMetaType::QDate || type == QMetaType::QTime || type == QMetaType::QDateTime;
}

QString DateTimeDisplayText(const QVariant& AValue) {
    const QLocale locale;
    switch (AValue.typeId()) {
    case QMetaType::QDate: {
        const QDate date = AValue.toDate();
        return date.isValid() ? locale.toString(date, ShortDatePattern()) : QString();
    }
    case QMetaType::QTime: {
        const QTime time = AValue.toTime();
        return time.isValid() ? locale.toString(time, QLocale::ShortFormat) : QString();
    }
    case QMetaType::QDateTime: {
        const QDateTime dt = AValue.toDateTime();
        if (!dt.isValid()) return QString();
        // Joined from two parts because the locale's own short date-time format could bring back
        // the two-digit year.
        return locale.toString(dt.date(), ShortDatePattern()) + u' ' +
               locale.toString(dt.time(), QLocale::ShortFormat);
    }
    default:
        return QString();
    }
}

} // namespace kv
