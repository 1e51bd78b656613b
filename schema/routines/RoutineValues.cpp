/*
 * Turns the loosely typed arguments of the routines into text, numbers and dates, and builds the
 * day bounds that SQL compares with stored dates. NULL and unreadable numbers or dates come back
 * as an empty optional, so callers test one thing. Dates in the stored form take a quick path by
 * character position; other text falls back to trying formats.
 */
#include "schema/routines/RoutineValues.h"
#include <cstdio>

namespace schema::routines {

bool isNullArg(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

QString textArg(const QVariant& v) {
    return isNullArg(v) ? QString() : v.toString();
}

std::optional<qint64> intArg(const QVariant& v) {
    if (isNullArg(v)) return std::nullopt;
    bool ok = false;
    const qint64 n = v.toLongLong(&ok);
    if (ok) return n;
    // Text such as "12.7" is no whole number for Qt, so it is read as a double and cut to 12.
    const double d = v.toDouble(&ok);
    return ok ? std::optional<qint64>(qint64(d)) : std::nullopt;
}

namespace {

// Gives -1 at the first character that is no digit. The caller must have checked that at + count
// stays within the text.
int digitsAt(QStringView s, int at, int count) {
    int v = 0;
    for (int i = at; i < at + count; ++i) {
        const char16_t c = s[i].unicode();
        if (c < u'0' || c > u'9') return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// The stored form "YYYY-MM-DD HH:MM:SS.mmm" (also with 'T' and without the
// milliseconds) and the bare day, read without trying formats; nullopt for any other text.
std::optional<QDateTime> storedFormDate(QStringView s) {
    // The length check comes first because the fixed positions read below rely on it.
    if (s.size() != 10 && s.size() != 19 && s.size() != 23) return std::nullopt;
    if (s[4] != u'-' || s[7] != u'-') return std::nullopt;
    const int y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    int h = 0, mi = 0, sec = 0, ms = 0;
    if (s.size() > 10) {
        if ((s[10] != u' ' && s[10] != u'T') || s[13] != u':' || s[16] != u':') return std::nullopt;
        h = digitsAt(s, 11, 2), mi = digitsAt(s, 14, 2), sec = digitsAt(s, 17, 2);
        if (s.size() == 23) ms = s[19] == u'.' ? digitsAt(s, 20, 3) : -1;
    }
    if (y < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || sec < 0 || ms < 0) return std::nullopt;
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec, ms);
    if (!date.isValid() || !time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

} // namespace

std::optional<QDateTime> dateArg(const QVariant& v) {
    if (isNullArg(v)) return std::nullopt;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime();
    case QMetaType::QDate:
        return v.toDate().startOfDay();
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::LongLong: { // days since 1900-01-01 with the time as fraction
        const double days = v.toDouble();
        // The cast cuts towards zero, so half a millisecond is added away from zero to round. A
        // value of 1.5 becomes 129600000 ms, which is 1900-01-02 12:00.
        return QDateTime(QDate(1900, 1, 1), QTime(0, 0))
            .addMSecs(qint64(days * 86400000.0 + (days >= 0 ? 0.5 : -0.5)));
    }
    default:
        break;
    }
    if (v.typeId() == QMetaType::QString) {
        if (auto stored = storedFormDate(*static_cast<const QString*>(v.constData()))) return stored;
    }
    const QString s = v.toString().trimmed().replace(u'T', u' ');
    for (const char* format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:m:s",
                               "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(format));
        if (dt.isValid()) return dt;
    }
    return std::nullopt;
}

namespace {
// "YYYY-MM-DD " written directly: the routines build these per call.
QString dayPrefix(const QDate& d) {
    // Eleven characters and the terminator for a four-digit year; the fixed width with leading
    // zeros makes text order equal date order.
    char text[16];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d ", d.year(), d.month(), d.day());
    return QString::fromLatin1(text);
}
} // namespace

QString dayStart(const QDate& d) {
    return dayPrefix(d) + QLatin1String("00:00:00.000");
}

QString dayEnd(const QDate& d) {
    return dayPrefix(d) + QLatin1String("23:59:59.999");
}

} // namespace schema::routines
