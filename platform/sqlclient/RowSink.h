#pragma once
// A row handed over value by value, in column order, without a QVariant per value:
// a cursor that can read its values this way saves a client that keeps rows in a
// form of its own (packed bytes) the making and dropping of a QVariant, a QString
// and a QDateTime per value. The values are those the cursor's fetch gives, in the
// forms written here; sendValue maps a fetched QVariant onto them.
#include <QtGlobal>

class QVariant;

namespace sqlclient {

class RowSink {
public:
    virtual ~RowSink() = default;
    virtual void null() = 0;
    virtual void boolean(bool v) = 0;
    virtual void int32(qint32 v) = 0;
    virtual void int64(qint64 v) = 0;
    virtual void real(double v) = 0;
    // UTF-8 bytes, valid only during the call; a null pointer with length 0 is a
    // null string, any other pointer with length 0 an empty one.
    virtual void text(const char* utf8, qsizetype size) = 0;
    // A local date and time by its wall-clock parts: the Julian day and the
    // milliseconds since midnight. It stands for QDateTime(QDate::fromJulianDay(day),
    // QTime::fromMSecsSinceStartOfDay(msecs)) and reads as Null when that is not a
    // valid local time (a time skipped by a daylight-saving change).
    virtual void dateTime(qint64 julianDay, int msecsOfDay) = 0;
    // Bytes valid only during the call; a null pointer is a null byte array.
    virtual void bytes(const char* data, qsizetype size) = 0;
};

// Sends `v` (a value a cursor's fetch gives: Null, bool, an integer, a double, a
// QString, a local QDateTime, a QByteArray) to `sink`; false for anything else,
// which the sink has not been given.
bool sendValue(const QVariant& v, RowSink& sink);

} // namespace sqlclient
