#include "platform/data/SqlLiteral.h"
#include "platform/common/Variants.h"

#include "platform/data/Value.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

namespace kvdata {

QString defaultSqlLiteral(const QVariant& value, const Field&) {
    if (isNullValue(value)) return QStringLiteral("NULL");
    if (kvp::isIntegerType(value.typeId())) return value.toString();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        return QLocale::c().toString(value.toDouble(), 'g', 15);
    case QMetaType::QDateTime:
        return QLatin1Char('\'') + value.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) +
               QLatin1Char('\'');
    case QMetaType::QDate:
        return QLatin1Char('\'') + value.toDate().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char('\'');
    case QMetaType::QTime:
        return QLatin1Char('\'') + value.toTime().toString(QStringLiteral("HH:mm:ss.zzz")) +
               QLatin1Char('\'');
    case QMetaType::QByteArray:
        return QStringLiteral("0x") + QString::fromLatin1(value.toByteArray().toHex());
    default: {
        QString text = value.toString();
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

QString quoteSqlIdentifier(const QString& name) {
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_@#][A-Za-z0-9_@#$]*$"));
    QStringList parts = name.split(QLatin1Char('.'));
    for (QString& p : parts) {
        if (plain.match(p).hasMatch()) continue;
        if (p.startsWith(QLatin1Char('[')) && p.endsWith(QLatin1Char(']'))) continue;
        p = QLatin1Char('[') + QString(p).replace(QLatin1Char(']'), QLatin1String("]]")) + QLatin1Char(']');
    }
    return parts.join(QLatin1Char('.'));
}

} // namespace kvdata
