// Calendar functions beyond DATEADD/DATEDIFF/DATEPART, in us_english:
//   tsql_isdate(v)                 1 when v reads as a datetime (years 1753-9999), else 0
//   tsql_datename(part, d)         month and weekday names, other parts as numbers
//   tsql_eomonth(d [, months])     the last day of the month, as a date
//   tsql_datefromparts(y, m, d)    a date; 289 for parts that make none
//   tsql_datefirst()               the session's SET DATEFIRST
#include "platform/tsql/DateSettings.h"
#include "platform/tsql/RuntimeSupport.h"
#include "platform/tsql/ValueErrors.h"
#include <cstdio>

namespace tsql::rt {

using namespace datemath;

namespace {

// Scalar SQL functions that read their arguments, work on broken-down DateParts and write the
// answer straight into the SQLite context. A failing call leaves its error there and returns at
// once, so after dateArgOrError says false nothing more may be set. Date checks and name lookups
// depend on session settings reached through the context, and registerCalendarFunctions marks
// those functions as not deterministic. The registration at the end binds the handlers to their
// SQL names and argument counts.
void fnIsDate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (sqlite3_value_type(argv[0]) != SQLITE_TEXT) return sqlite3_result_int(ctx, 0);
    const std::string_view t = textOf(argv[0]);
    DateParts p;
    bool outOfRange = false;
    // The literal reader goes first; only text it rejects is tried in the session's date order.
    // The outOfRange answer is not used, since either kind of failure gives 0.
    const bool date = (!t.empty() && parseDateText(t.data(), int(t.size()), p)) ||
                      orderedDateOf(ctx, argv[0], p, &outOfRange);
    sqlite3_result_int(ctx, date && p.year >= 1753);
}

void fnDateName(sqlite3_context* ctx, int, sqlite3_value** argv) {
    static const char* const months[] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
    static const char* const days[] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                       "Thursday", "Friday", "Saturday"};
    const std::string_view name = textOf(argv[0]);
    const DatePart part = datePartFromName(name.data(), int(name.size()));
    // Checked before the NULL test, so an unknown part name raises an error even when the date is
    // NULL.
    if (part == DatePart::Invalid) {
        const QByteArray msg =
            QStringLiteral("'%1' is not a recognized datename option.").arg(toQString(name)).toUtf8();
        return sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
    }
    if (isNull(argv[1])) return sqlite3_result_null(ctx);
    DateParts p;
    if (!dateArgOrError(ctx, argv[1], p)) return;
    if (part == DatePart::Month) return sqlite3_result_text(ctx, months[p.month - 1], -1, SQLITE_STATIC);
    // The table starts at Sunday, so the session's first day is not passed here as it is for the
    // numeric parts; otherwise SET DATEFIRST would shift the names.
    if (part == DatePart::Weekday)
        return sqlite3_result_text(ctx, days[datePart(DatePart::Weekday, p) - 1], -1, SQLITE_STATIC);
    char buf[24];
    std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(datePart(part, p, dateFirstOf(ctx))));
    resultText(ctx, buf);
}

void fnEoMonth(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    DateParts p;
    if (!dateArgOrError(ctx, argv[0], p)) return;
    p.hour = p.minute = p.second = p.msec = 0;
    // Day 1 exists in every month, so adding months cannot run into a missing day: 31 January plus
    // 1 goes from 1 January to 1 February, then to 28 or 29.
    p.day = 1;
    if (argc > 1 && !addToDate(DatePart::Month, sqlite3_value_int64(argv[1]), p))
        return sqlite3_result_error(ctx, "Adding a value to a 'date' column caused an overflow.", -1);
    p.day = daysInMonth(p.year, p.month);
    resultDate(ctx, p);
}

void fnDateFromParts(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(3, argv)) return sqlite3_result_null(ctx);
    // Read as 64 bits so that a huge argument fails the range test instead of wrapping: 4294967297
    // cut to an int would be 1.
    const int64_t y = sqlite3_value_int64(argv[0]), m = sqlite3_value_int64(argv[1]),
                  d = sqlite3_value_int64(argv[2]);
    // The order matters: daysInMonth is reached only with a valid year and month. For 2023, 2, 29
    // it gives 28, and the call is refused.
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > daysInMonth(int(y), int(m)))
        return sqlite3_result_error(
            ctx, "Cannot construct data type date, some of the arguments have values which are not valid.",
            -1);
    DateParts p;
    p.year = int(y);
    p.month = int(m);
    p.day = int(d);
    resultDate(ctx, p);
}

void fnDateFirst(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_int(ctx, dateFirstOf(ctx));
}

} // namespace

void registerCalendarFunctions(sqlite3* db) {
    addFunction(db, "tsql_isdate", 1, fnIsDate, false); // SET DATEFORMAT decides
    addFunction(db, "tsql_datename", 2, fnDateName, false);
    addFunction(db, "tsql_eomonth", 1, fnEoMonth);
    addFunction(db, "tsql_eomonth", 2, fnEoMonth);
    addFunction(db, "tsql_datefromparts", 3, fnDateFromParts);
    addFunction(db, "tsql_datefirst", 0, fnDateFirst, false);
}

} // namespace tsql::rt
