#pragma once
// The process-wide date and time format settings: month and day names, date and
// time formats and the date separator. They start as those of the user's default
// locale; switching the session language replaces the names (kvLanguage).
// Format strings use Qt's date-time pattern letters.
#include <QChar>
#include <QLocale>
#include <QObject>
#include <QStringList>

namespace kv {

class TkvLocaleFormats : public QObject {
    Q_OBJECT

public:
    QStringList ShortMonthNames; // 12, January first
    QStringList LongMonthNames;
    QStringList ShortDayNames; // 7, Sunday first
    QStringList LongDayNames;
    QString ShortDateFormat;
    QString LongDateFormat;
    QChar DateSeparator;
    QString ShortTimeFormat;
    QString LongTimeFormat;

    // Every setting from ALocale.
    void LoadFromLocale(const QLocale& ALocale);
    // Only the month and day names from ALocale.
    void CopyNamesFrom(const QLocale& ALocale);
    // Tells the date editors to reload their formats.
    void NotifyChanged() { emit Changed(); }

signals:
    void Changed();
};

// The one instance, loaded from the system locale on first use.
TkvLocaleFormats* LocaleFormats();

} // namespace kv
