/*
 * Hands a fetched value to the one sink call that fits its exact type id, with no conversion
 * between types, and answers false before touching the sink when none fits.
 */
#include "platform/sqlclient/RowSink.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVariant>

namespace sqlclient {

bool sendValue(const QVariant& v, RowSink& sink) {
    switch (v.typeId()) {
    case QMetaType::Nullptr:
        sink.null();
        return true;
    case QMetaType::Bool:
        sink.boolean(v.toBool());
        return true;
    case QMetaType::Int:
        sink.int32(v.toInt());
        return true;
    case QMetaType::LongLong:
        sink.int64(v.toLongLong());
        return true;
    case QMetaType::Double:
        sink.real(v.toDouble());
        return true;
    case QMetaType::QString: {
        const QString& s = *static_cast<const QString*>(v.constData());
        // Checked before the conversion, because constData() is not null even for a null array and
        // a null string would arrive as an empty one.
        if (s.isNull()) {
            sink.text(nullptr, 0);
        } else {
            const QByteArray utf8 = s.toUtf8();
            sink.text(utf8.constData(), utf8.size());
        }
        return true;
    }
    case QMetaType::QDateTime: {
        const QDateTime& d = *static_cast<const QDateTime*>(v.constData());
        // Comes before the validity check: a default QDateTime counts as local time and goes on as
        // Null, an invalid UTC one is refused.
        if (d.timeSpec() != Qt::LocalTime) return false;
        if (!d.isValid())
            sink.null();
        else
            sink.dateTime(d.date().toJulianDay(), d.time().msecsSinceStartOfDay());
        return true;
    }
    case QMetaType::QByteArray: {
        const QByteArray& b = *static_cast<const QByteArray*>(v.constData());
        sink.bytes(b.isNull() ? nullptr : b.constData(), b.size());
        return true;
    }
    default:
        return false;
    }
}

} // namespace sqlclient
