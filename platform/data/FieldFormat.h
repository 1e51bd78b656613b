#pragma once
// Text conversions shared by the field kinds: the serial date view (days since
// 1899-12-30, the fraction is the time of day), the texts dates and numbers are
// written as, and the display-format hooks. The system replaces the hooks with
// its own format routines; the defaults cover the patterns fields use
// ("#,##0.00", "0.###", "hh:nn", "dd.mm.yyyy", "t", "c").
#include <functional>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace kvdata {

// 0.0 is 1899-12-30 00:00, the value of an empty date.
QDateTime serialToDateTime(double serial);
double dateTimeToSerial(const QDateTime& dt);
QDateTime zeroDateTime();
// True for QDateTime, QDate and QTime values.
bool isDateTimeValue(const QVariant& v);
// A date, time or date-time value as a date-time (a time lies on the zero
// date); other values are read as serial numbers.
QDateTime valueToDateTime(const QVariant& v);

struct FieldTextFormats {
    QLocale locale;                                    // decimal separator of numbers as text
    QString dateFormat = QStringLiteral("yyyy-MM-dd"); // Qt patterns, used both ways
    QString timeFormat = QStringLiteral("HH:mm:ss");
    // Formats a number with a display format (Delphi FormatFloat patterns).
    std::function<QString(double value, const QString& format)> formatFloat;
    // Formats a date-time with a display format (Delphi FormatDateTime patterns).
    std::function<QString(const QDateTime& value, const QString& format)> formatDateTime;
};

// The process-wide settings; the application sets them once at start-up.
FieldTextFormats& fieldTextFormats();

QString defaultFormatFloat(double value, const QString& format);
QString defaultFormatDateTime(const QDateTime& value, const QString& format);

// Number and date text in the current formats; the parsers return false on text
// that does not convert.
QString floatToText(double value);
bool textToFloat(const QString& text, double& out);
QString dateToText(const QDate& d);
QString timeToText(const QTime& t);
QString dateTimeToText(const QDateTime& dt); // the time part is left out at midnight
bool textToDateTime(const QString& text, QDateTime& out);

} // namespace kvdata
