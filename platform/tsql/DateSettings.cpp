/*
 * Checks the values of SET DATEFIRST and SET DATEFORMAT and stores them in the connection's
 * DateSettings. Without such settings a value is still checked and the option still counts as
 * handled, but nothing is stored.
 */
#include "platform/tsql/DateSettings.h"
#include "platform/tsql/EngineErrors.h"
#include <algorithm>

namespace tsql {

bool applyDateSetting(sqlite3* db, const ast::SetOptionStmt& s) {
    if (s.options.size() != 1) return false;
    const QString& option = s.options.front();
    DateSettings* settings = dateSettings(db);
    if (option == u"DATEFIRST") {
        bool ok = false;
        const int day = s.value.toInt(&ok);
        if (!ok || day < 1 || day > 7)
            throw makeError(
                err::kGeneric,
                QStringLiteral("The DATEFIRST value %1 is outside the range 1 to 7.").arg(s.value));
        if (settings) settings->dateFirst = day;
        return true;
    }
    if (option == u"DATEFORMAT") {
        const QString order = s.value.toLower();
        static const char* const orders[] = {"mdy", "dmy", "ymd", "ydm", "myd", "dym"};
        for (const char* o : orders) {
            if (order != QLatin1String(o)) continue;
            // Four characters: the three letters and the NUL that ends settings->order.
            if (settings) std::copy(o, o + 4, settings->order);
            return true;
        }
        throw makeError(err::kGeneric, QStringLiteral("'%1' is not a valid date format.").arg(s.value));
    }
    return false;
}

} // namespace tsql
