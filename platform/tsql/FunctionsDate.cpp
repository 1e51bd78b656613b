// Date functions over the stored text form, computed on broken-down parts.
#include "platform/tsql/DateSettings.h"
#include "platform/tsql/RuntimeSupport.h"
#include "platform/tsql/ValueErrors.h"
#include <cmath>
#include <ctime>

namespace tsql::rt {

using namespace datemath;

namespace {

// Handlers behind GETDATE, DATEADD, DATEDIFF, DATEPART and their relatives. Each one turns its
// arguments into DateParts, calls the calendar arithmetic and returns a number or a date through
// resultDate. partArg and dateArgOrError put the error into the context themselves, so a caller
// that gets false must simply return. The functions that take a part name check it before looking
// for NULL, so a bad name is an error even with NULL arguments.
bool partArg(sqlite3_context* ctx, sqlite3_value* v, const char* fn, DatePart& part) {
    const std::string_view name = textOf(v);
    part = datePartFromName(name.data(), int(name.size()));
    if (part != DatePart::Invalid) return true;
    const QByteArray msg = QStringLiteral("'%1' is not a recognized %2 option.")
                               .arg(toQString(name), QLatin1String(fn))
                               .toUtf8();
    sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
    return false;
}

void fnGetDate(sqlite3_context* ctx, int, sqlite3_value**) {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    std::tm tm{};
    // localtime_r fills the local tm, where localtime would use a buffer shared between threads.
    localtime_r(&ts.tv_sec, &tm);
    // tm counts years from 1900 and months from 0. A leap second of 60 is held at 59, and the
    // division cuts nanoseconds, so 999999999 gives 999 and never 1000.
    const DateParts p{tm.tm_year + 1900,
                      tm.tm_mon + 1,
                      tm.tm_mday,
                      tm.tm_hour,
                      tm.tm_min,
                      tm.tm_sec > 59 ? 59 : tm.tm_sec,
                      int(ts.tv_nsec / 1000000)};
    resultDate(ctx, p);
}

void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DatePart part;
    if (!partArg(ctx, argv[0], "dateadd", part)) return;
    if (isNull(argv[1]) || isNull(argv[2])) return sqlite3_result_null(ctx);
    // A fractional count is truncated, as the server does.
    const int64_t n = sqlite3_value_numeric_type(argv[1]) == SQLITE_FLOAT
                          ? int64_t(std::trunc(sqlite3_value_double(argv[1])))
                          : sqlite3_value_int64(argv[1]);
    DateParts p;
    if (!dateArgOrError(ctx, argv[2], p)) return;
    if (!addToDate(part, n, p))
        return sqlite3_result_error(ctx, "Adding a value to a 'datetime' column caused an overflow.", -1);
    resultDate(ctx, p);
}

void fnDateDiff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DatePart part;
    if (!partArg(ctx, argv[0], "datediff", part)) return;
    if (isNull(argv[1]) || isNull(argv[2])) return sqlite3_result_null(ctx);
    DateParts a, b;
    // The second date is not read once the first has failed, so the first error is the one
    // reported.
    if (!dateArgOrError(ctx, argv[1], a) || !dateArgOrError(ctx, argv[2], b)) return;
    sqlite3_result_int64(ctx, dateDiff(part, a, b));
}

void fnDatePart(sqlite3_context* ctx, int, sqlite3_value** argv) {
    DatePart part;
    if (!partArg(ctx, argv[0], "datepart", part)) return;
    if (isNull(argv[1])) return sqlite3_result_null(ctx);
    DateParts p;
    if (dateArgOrError(ctx, argv[1], p)) sqlite3_result_int64(ctx, datePart(part, p, dateFirstOf(ctx)));
}

// The part is a template argument, so there is no name to parse or reject at run time, and each
// instantiation registers as its own SQL function.
template <DatePart Part> void fnPartOf(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    DateParts p;
    if (dateArgOrError(ctx, argv[0], p)) sqlite3_result_int64(ctx, datePart(Part, p));
}

// Reads the date and writes it back through resultDate, which brings differently written inputs to
// one form.
void fnDateTime(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    DateParts p;
    if (dateArgOrError(ctx, argv[0], p)) resultDate(ctx, p);
}

void fnDateToFloat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
    // Tests the value's own type, so text such as '42' is not taken as a number here but goes to
    // the date reader. Integers come back as doubles.
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    DateParts p;
    if (dateArgOrError(ctx, argv[0], p)) sqlite3_result_double(ctx, toDays(p));
}

} // namespace

void registerDateFunctions(sqlite3* db) {
    // Deterministic on purpose: SQLite then computes it once per execution of a
    // statement, as the server evaluates GETDATE() once per query.
    addFunction(db, "tsql_getdate", 0, fnGetDate, true);
    addFunction(db, "tsql_dateadd", 3, fnDateAdd);
    addFunction(db, "tsql_datediff", 3, fnDateDiff);
    addFunction(db, "tsql_datepart", 2, fnDatePart);
    // These three take only the date; the part is fixed by the template argument.
    addFunction(db, "tsql_year", 1, fnPartOf<DatePart::Year>);
    addFunction(db, "tsql_month", 1, fnPartOf<DatePart::Month>);
    addFunction(db, "tsql_day", 1, fnPartOf<DatePart::Day>);
    addFunction(db, "tsql_datetime", 1, fnDateTime);
    addFunction(db, "tsql_date_to_float", 1, fnDateToFloat);
}

} // namespace tsql::rt
