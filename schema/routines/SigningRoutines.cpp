/*
 * Reads an XML signing list in one forward pass and turns each item element into a row of six
 * values. Attributes go through two small readers that give NULL for a missing attribute, and the
 * row passes that NULL on. No database is involved, so the result depends on the argument alone.
 */
#include "schema/routines/SigningRoutines.h"
#include "schema/routines/RoutineValues.h"
#include <QDateTime>
#include <QXmlStreamReader>

namespace schema::routines {
namespace {

QVariant attribute(const QXmlStreamAttributes& attrs, const char* name) {
    const QLatin1String key(name);
    return attrs.hasAttribute(key) ? QVariant(attrs.value(key).toString()) : QVariant();
}

QVariant flag(const QXmlStreamAttributes& attrs, const char* name) {
    const QVariant v = attribute(attrs, name);
    return v.isValid() ? QVariant(v.toString().trimmed() != QLatin1String("0")) : QVariant();
}

} // namespace

Rows extractSigningIds(const Args& a) {
    const QVariant arg = a.value(0);
    if (isNullArg(arg)) return {};
    const QString xml =
        arg.typeId() == QMetaType::QByteArray ? QString::fromUtf8(arg.toByteArray()) : arg.toString();
    Rows rows;
    QXmlStreamReader r(xml);
    while (r.readNextStartElement()) {
        if (r.name() == QLatin1String("signing")) continue; // descend into the root
        if (r.name() != QLatin1String("item")) {
            r.skipCurrentElement();
            continue;
        }
        const QXmlStreamAttributes attrs = r.attributes();
        const QVariant group = attribute(attrs, "group");
        const QVariant when = attribute(attrs, "when");
        // A time that dateArg cannot read gives NULL in the row, just as a missing one does; the
        // item itself is still listed.
        const auto signedAt = when.isValid() ? dateArg(when) : std::nullopt;
        rows.push_back({attribute(attrs, "id"), group.isValid() ? QVariant(group.toInt()) : QVariant(),
                        flag(attrs, "main"), flag(attrs, "groupsigned"), attribute(attrs, "by"),
                        signedAt ? QVariant(*signedAt) : QVariant()});
        // Moves past the item's end tag: readNextStartElement answers false at an end tag, so
        // without this the loop would stop after the first item.
        r.skipCurrentElement();
    }
    // Rows read before a syntax error are kept: a list that breaks off after its second item still
    // gives two rows.
    return r.hasError() && rows.isEmpty() ? Rows() : rows;
}

} // namespace schema::routines
