// Date and time format settings from Qt's locale data.
#include "core/util/kvLocaleFormats.h"

namespace kv {

namespace {
// The first character of a date pattern that is no pattern letter.
QChar SeparatorOf(const QString& AFormat) {
    for (QChar c : AFormat)
        if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace()) return c;
    return QLatin1Char(' ');
}
} // namespace

void TkvLocaleFormats::CopyNamesFrom(const QLocale& ALocale) {
    // The nominative forms, as the system's locale settings give them.
    ShortMonthNames.clear();
    LongMonthNames.clear();
    for (int m = 1; m <= 12; ++m) {
        ShortMonthNames << ALocale.standaloneMonthName(m, QLocale::ShortFormat);
        LongMonthNames << ALocale.standaloneMonthName(m, QLocale::LongFormat);
    }
    ShortDayNames.clear();
    LongDayNames.clear();
    // Qt counts Monday as 1 and Sunday as 7; the names start with Sunday.
    for (int i = 0; i < 7; ++i) {
        const int day = i == 0 ? 7 : i;
        ShortDayNames << ALocale.standaloneDayName(day, QLocale::ShortFormat);
        LongDayNames << ALocale.standaloneDayName(day, QLocale::LongFormat);
    }
}

void TkvLocaleFormats::LoadFromLocale(const QLocale& ALocale) {
    CopyNamesFrom(ALocale);
    ShortDateFormat = ALocale.dateFormat(QLocale::ShortFormat);
    LongDateFormat = ALocale.dateFormat(QLocale::LongFormat);
    DateSeparator = SeparatorOf(ShortDateFormat);
    ShortTimeFormat = ALocale.timeFormat(QLocale::ShortFormat);
    LongTimeFormat = ALocale.timeFormat(QLocale::LongFormat);
}

TkvLocaleFormats* LocaleFormats() {
    static TkvLocaleFormats formats;
    static const bool loaded = (formats.LoadFromLocale(QLocale::system()), true);
    Q_UNUSED(loaded);
    return &formats;
}

} // namespace kv
