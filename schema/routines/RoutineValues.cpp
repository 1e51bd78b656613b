#include "schema/routines/RoutineValues.h"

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
    const double d = v.toDouble(&ok);
    return ok ? std::optional<qint64>(qint64(d)) : std::nullopt;
}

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
        return QDateTime(QDate(1900, 1, 1), QTime(0, 0))
            .addMSecs(qint64(days * 86400000.0 + (days >= 0 ? 0.5 : -0.5)));
    }
    default:
        break;
    }
    const QString s = v.toString().trimmed().replace(u'T', u' ');
    for (const char* format : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd H:m:s",
                               "yyyy-MM-dd HH:mm", "yyyy-MM-dd"}) {
        const QDateTime dt = QDateTime::fromString(s, QLatin1String(format));
        if (dt.isValid()) return dt;
    }
    return std::nullopt;
}

QString dayStart(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 00:00:00.000");
}

QString dayEnd(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59.999");
}

} // namespace schema::routines
