/*
 * Turns values and names into SQL text. The literal's form is chosen by the value's type alone,
 * the field being ignored, and a type without a form of its own becomes quoted text. A dotted name
 * is split and each part bracketed only if it needs it. Neither function keeps state.
 */
#include "platform/data/SqlLiteral.h"
#include "platform/common/Variants.h"

#include "platform/data/Value.h"

#include <QDateTime>
#include <QLocale>

namespace kvdata {

QString defaultSqlLiteral(const QVariant& value, const Field&) {
    if (isNullValue(value)) return QStringLiteral("NULL");
    if (kvp::isIntegerType(value.typeId())) return value.toString();
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case QMetaType::Double:
    case QMetaType::Float:
        // The C locale keeps the decimal separator a point whatever the user's settings. Fifteen
        // digits hide binary noise: 0.1 + 0.2 is written 0.3.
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
        // Doubling keeps a quote from ending the literal: it's becomes 'it''s'.
        text.replace(QLatin1Char('\''), QLatin1String("''"));
        return QLatin1Char('\'') + text + QLatin1Char('\'');
    }
    }
}

namespace {

// A plain identifier: a letter, '_', '@' or '#' first, then letters, digits, '_', '@', '#', '$'
// (ASCII only). Checked by hand: a post quotes every column of every statement it writes.
bool isPlainIdentifier(QStringView p) {
    if (p.isEmpty()) return false;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const char16_t c = p[i].unicode();
        const bool letter =
            (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'@' || c == u'#';
        // A digit or '$' counts only after the first character: A1 is plain, 1A is not.
        if (!letter && (i == 0 || !((c >= u'0' && c <= u'9') || c == u'$'))) return false;
    }
    return true;
}

QString quotedPart(QStringView p) {
    // A part already in brackets is kept as it stands. Otherwise a closing bracket inside is
    // doubled: a]b becomes [a]]b].
    if (isPlainIdentifier(p) || (p.startsWith(u'[') && p.endsWith(u']'))) return p.toString();
    return QLatin1Char('[') + p.toString().replace(QLatin1Char(']'), QLatin1String("]]")) + QLatin1Char(']');
}

} // namespace

QString quoteSqlIdentifier(const QString& name) {
    if (!name.contains(u'.')) return quotedPart(name);
    QString out;
    bool first = true;
    for (QStringView p : QStringView(name).split(u'.')) {
        if (!first) out += u'.';
        out += quotedPart(p);
        first = false;
    }
    return out;
}

} // namespace kvdata
