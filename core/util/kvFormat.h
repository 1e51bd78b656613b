#pragma once
// Delphi-style Format: every SQL and message template of the program is written
// for it, so it follows Delphi's syntax and results exactly:
//   "%" [index ":"] ["-"] [width] ["." precision] type
// type: d u x e f g n m s (upper or lower case), "%%" writes one "%".
// index, width and precision may be "*" (taken from the next argument, an integer).
// An indexed specifier sets the argument pointer, later plain specifiers go on
// from index + 1. A bad specifier, a missing argument or an argument of the wrong
// kind raises kvp::Exception "Format '<fmt>' invalid or incompatible with argument".
//
// Numbers are written with the given settings; the default settings are the
// invariant ones ("." decimal separator, "," thousands), so SQL templates such as
// "%.2f" give SQL numbers whatever the user's locale. Pass FormatSettings::fromLocale
// for text shown to the user.
#include <initializer_list>
#include <QChar>
#include <QLocale>
#include <QString>
#include <QVariant>

namespace kv {

struct FormatSettings {
    QChar decimalSeparator = QLatin1Char('.');
    QChar thousandSeparator = QLatin1Char(',');
    QString currencyString = QStringLiteral("\u00A4");
    int currencyFormat = 0; // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $"
    int negCurrFormat = 0;  // Delphi's sixteen negative currency patterns, 0 "($1)"
    int currencyDecimals = 2;

    static FormatSettings invariant() { return {}; }
    static FormatSettings fromLocale(const QLocale& locale);
};

QString Format(const QString& fmt, const QVariantList& args);
QString Format(const QString& fmt, std::initializer_list<QVariant> args);
QString Format(const QString& fmt, const QVariantList& args, const FormatSettings& settings);

// The text of a value as %s writes it: strings as they are, Null and Unassigned
// empty, Booleans "True"/"False", numbers with the settings' decimal separator,
// dates as "yyyy-MM-dd" and date-times as "yyyy-MM-dd HH:mm:ss".
QString VarToText(const QVariant& value, const FormatSettings& settings = FormatSettings());

// Delphi's FloatToText formats, shared with the routines that write numbers.
enum class FloatFormat { General, Exponent, Fixed, Number, Currency };
QString FloatToText(double value, FloatFormat format, int precision, int digits,
                    const FormatSettings& settings = FormatSettings());

} // namespace kv
