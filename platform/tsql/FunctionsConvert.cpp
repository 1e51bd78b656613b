// tsql_convert(type, value [, style]): CONVERT/CAST by SQL Server type name, e.g.
// "bit", "int", "varchar(10)", "char(32)", "decimal(10,2)", "datetime".
// Date -> text formats only when a style is given (the translator passes 0 for a
// datetime source without style); without it the stored text passes unchanged.
// tsql_store(type, value): the same conversion for a value written into a column
// of that type; text too long for the column raises 8152 instead of being cut.
#include "platform/tsql/Decimal.h"
#include "platform/tsql/RuntimeSupport.h"
#include "platform/tsql/ValueErrors.h"
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tsql::rt {

using namespace datemath;

namespace {

// Converts one SQL value to a named SQL Server type. fnConvert parses the type name, answers NULL
// for a NULL value, then hands over to one routine per type family; a type it does not know
// returns the value unchanged. The address registered as user data selects the mode: plain
// conversion, storing into a column, or the TRY form. Conversion failures go through refuse or
// refuseDate, which turn them into NULL in TRY mode, so a new failure path should use them too.
thread_local std::string t_buf;

// The name is zero-filled and parseTarget writes at most 23 characters, so it stays terminated for
// strcmp. For decimal types, size holds the precision.
struct TargetType {
    char name[24] = {};
    int size = -2;  // -2 none given, -1 MAX
    int scale = -1; // second argument, -1 none
};

// Splits a type name into lower-case name, size and scale: "Decimal(10,2)" gives "decimal", 10 and
// 2, while "varchar(MAX)" gives size -1. Without parentheses the defaults of TargetType stay.
// Returns false only when no name is found.
bool parseTarget(std::string_view s, TargetType& t) {
    size_t i = 0, n = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    while (i < s.size() && (std::isalnum(static_cast<unsigned char>(s[i])) || s[i] == '_') &&
           n + 1 < sizeof t.name)
        t.name[n++] = asciiLower(s[i++]);
    if (n == 0) return false;
    while (i < s.size() && s[i] == ' ')
        ++i;
    if (i < s.size() && s[i] == '(') {
        const std::string_view args = s.substr(i + 1);
        if (args.size() >= 3 && asciiLower(args[0]) == 'm' && asciiLower(args[1]) == 'a' &&
            asciiLower(args[2]) == 'x') {
            t.size = -1;
        } else {
            char* end = nullptr;
            // strtol needs a terminated string, which a view into the argument does not promise.
            const std::string tmp(args);
            t.size = int(std::strtol(tmp.c_str(), &end, 10));
            if (end && *end == ',') t.scale = int(std::strtol(end + 1, nullptr, 10));
        }
    }
    return true;
}

// An exact comparison; parseTarget has lowered the name, so the literal passed in must be lower
// case.
bool is(const TargetType& t, const char* name) {
    return std::strcmp(t.name, name) == 0;
}

void error(sqlite3_context* ctx, const QString& msg) {
    const QByteArray u = msg.toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

// The modes of fnConvert, as the user data of its registrations.
int g_storeMode = 1, g_tryMode = 2;

// TRY_CONVERT and TRY_CAST answer NULL where CONVERT raises.
void refuse(sqlite3_context* ctx, const ValueFault& f) {
    // The mode is recognised by the address of the variable; the numbers stored in g_storeMode and
    // g_tryMode are never read.
    if (sqlite3_user_data(ctx) == &g_tryMode) return sqlite3_result_null(ctx);
    resultFault(ctx, f);
}

void refuseDate(sqlite3_context* ctx, sqlite3_value* v, const char* type) {
    if (sqlite3_user_data(ctx) == &g_tryMode) return sqlite3_result_null(ctx);
    conversionErrorDate(ctx, v, type);
}

void conversionFailed(sqlite3_context* ctx, std::string_view value, const char* type) {
    refuse(ctx, fault::textToNumber(value, type));
}

// The source of an overflow as the server names it.
const char* sourceName(sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return "int";
    case SQLITE_FLOAT:
        return "numeric";
    default:
        return "varchar";
    }
}

// Returns a view into the caller's text, so the result lives no longer than that text.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    return rtrimBlanks(s);
}

// The whole trimmed text must be a number: "12.5" stops at the point and fails. `out` may be
// written even when the result is false.
bool parseInteger(std::string_view s, int64_t& out) {
    s = trimmed(s);
    if (s.empty()) return false;
    const std::string tmp(s);
    char* end = nullptr;
    // strtoll reports overflow only through errno and never clears it, so an old error would
    // otherwise reject a good number.
    errno = 0;
    out = std::strtoll(tmp.c_str(), &end, 10);
    return errno == 0 && end && *end == 0;
}

bool parseDouble(std::string_view s, double& out) {
    s = trimmed(s);
    if (s.empty()) return false;
    const std::string tmp(s);
    char* end = nullptr;
    out = std::strtod(tmp.c_str(), &end);
    // strtod also reads "inf" and "nan", and gives infinity for "1e999"; isfinite turns all of
    // these away.
    return end && *end == 0 && std::isfinite(out);
}

// Dates written with an explicit style (input side: 101, 103, 104; others by the literal reader).
bool parseStyledDate(std::string_view s, int style, DateParts& p) {
    s = trimmed(s);
    if (style == 101 || style == 103 || style == 104) {
        int a = 0, b = 0, y = 0, field = 0, digits = 0;
        size_t i = 0;
        // Collects up to three digit groups and stops at the first character that does not fit,
        // which starts the time. For "31/12/2023 10:30" this gives a=31, b=12, y=2023, with i at
        // the blank. The separators are interchangeable, whatever the style.
        for (; i < s.size() && field < 3; ++i) {
            const char c = s[i];
            if (c >= '0' && c <= '9') {
                int& v = field == 0 ? a : field == 1 ? b : y;
                v = v * 10 + (c - '0');
                ++digits;
            } else if ((c == '/' || c == '.' || c == '-') && digits > 0 && field < 2) {
                ++field;
                digits = 0;
            } else {
                break;
            }
        }
        // Three groups are required and the last must have digits, so "31/12/" is refused.
        if (field != 2 || digits == 0) return false;
        // Style 101 puts the month first, 103 and 104 the day.
        const int month = style == 101 ? a : b, day = style == 101 ? b : a;
        // Month and year are tested before daysInMonth is called with them.
        if (month < 1 || month > 12 || day < 1 || y < 1 || y > 9999 || day > daysInMonth(y, month))
            return false;
        DateParts d;
        d.year = y;
        d.month = month;
        d.day = day;
        if (i < s.size()) {
            DateParts timePart;
            const std::string_view rest = trimmed(s.substr(i));
            // The rest must be a time alone. Text without a date reads as 1900-01-01, so another
            // day here means a second date was written, and the text is refused.
            if (!parseDateText(rest.data(), int(rest.size()), timePart) || timePart.year != 1900 ||
                timePart.month != 1 || timePart.day != 1)
                return false;
            d.hour = timePart.hour;
            d.minute = timePart.minute;
            d.second = timePart.second;
            d.msec = timePart.msec;
        }
        // `p` is assigned only once everything has passed, so a failure in these styles leaves the
        // caller's value as it was.
        p = d;
        return true;
    }
    return parseDateText(s.data(), int(s.size()), p);
}

// Date -> text in one of the server's styles; false for a style not supported.
bool formatStyledDate(const DateParts& p, int style, std::string& out) {
    char b[40];
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    switch (style) {
    case 0:
    case 100: {
        // Twelve-hour clock: hours 0 and 12 both show as 12, and 13 shows as 1. The blank-padded
        // fields make 5 January 2024 13:07 read "Jan  5 2024  1:07PM".
        const int h12 = p.hour % 12 == 0 ? 12 : p.hour % 12;
        std::snprintf(b, sizeof b, "%s %2d %04d %2d:%02d%s", months[p.month - 1], p.day, p.year, h12,
                      p.minute, p.hour < 12 ? "AM" : "PM");
        break;
    }
    case 101:
        std::snprintf(b, sizeof b, "%02d/%02d/%04d", p.month, p.day, p.year);
        break;
    case 103:
        std::snprintf(b, sizeof b, "%02d/%02d/%04d", p.day, p.month, p.year);
        break;
    case 104:
        std::snprintf(b, sizeof b, "%02d.%02d.%04d", p.day, p.month, p.year);
        break;
    case 108:
        std::snprintf(b, sizeof b, "%02d:%02d:%02d", p.hour, p.minute, p.second);
        break;
    case 112:
        std::snprintf(b, sizeof b, "%04d%02d%02d", p.year, p.month, p.day);
        break;
    case 23:
        std::snprintf(b, sizeof b, "%04d-%02d-%02d", p.year, p.month, p.day);
        break;
    case 20:
    case 120:
        std::snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", p.year, p.month, p.day, p.hour, p.minute,
                      p.second);
        break;
    case 21:
    case 121:
        formatStored(p, b);
        break;
    case 126:
        formatStored(p, b);
        // Index 10 is the separator right after the ten characters of a date such as 2024-01-05.
        b[10] = 'T';
        break;
    default:
        return false;
    }
    out.assign(b);
    return true;
}

// A number as text: integers in full, reals with up to 15 significant digits.
void numberText(sqlite3_value* v, std::string& out) {
    char b[64];
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        std::snprintf(b, sizeof b, "%lld", static_cast<long long>(sqlite3_value_int64(v)));
    else
        std::snprintf(b, sizeof b, "%.15g", sqlite3_value_double(v));
    out.assign(b);
}

// Builds the full text in t_buf first and applies the length afterwards, so numbers, dates and
// plain text share the same length rules. The style matters only for text that reads as a date;
// numbers ignore it.
void toText(sqlite3_context* ctx, const TargetType& t, sqlite3_value* v, int style, bool store) {
    const int type = sqlite3_value_type(v);
    if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
        numberText(v, t_buf);
    } else {
        const std::string_view s = textOf(v);
        DateParts p;
        if (style >= 0 && parseDateText(s.data(), int(s.size()), p)) {
            // An unsupported style goes to error() and not to refuse(), so the TRY form raises it
            // as well.
            if (!formatStyledDate(p, style, t_buf))
                return error(
                    ctx,
                    QStringLiteral(
                        "%1 is not a valid style number when converting from datetime to a character string.")
                        .arg(style));
        } else {
            t_buf.assign(s);
        }
    }
    // Length: the declared one, 30 when none is given, unlimited for MAX.
    const int size = t.size == -2 ? 30 : t.size;
    if (store) { // a column keeps its text whole or refuses it; blanks beyond the length go
        // Tested before the cut below, which would otherwise lose characters silently. This branch
        // returns before the padding, so a stored char value is not filled up with blanks.
        if (!fitsLength(t_buf, size)) return refuse(ctx, fault::truncated());
        if (size >= 0) t_buf.resize(utf8Offset(t_buf, size));
        return resultText(ctx, t_buf);
    }
    if (size >= 0) {
        // The size counts characters while the string counts bytes, hence the translation: cutting
        // "naïve" to 3 characters keeps 4 bytes.
        const size_t cut = utf8Offset(t_buf, size);
        t_buf.resize(cut);
        if (is(t, "char") || is(t, "nchar")) {
            // Padding also counts characters: "ab" as char(4) gets two blanks.
            const int have = utf8Length(t_buf);
            if (have < size) t_buf.append(size_t(size - have), ' ');
        }
    }
    resultText(ctx, t_buf);
}

void toInteger(sqlite3_context* ctx, const TargetType& t, sqlite3_value* v) {
    // The range of int, which "int" and "integer" keep; the other names replace it.
    int64_t lo = INT32_MIN, hi = INT32_MAX;
    if (is(t, "tinyint"))
        lo = 0, hi = 255;
    else if (is(t, "smallint"))
        lo = -32768, hi = 32767;
    else if (is(t, "bigint"))
        lo = INT64_MIN, hi = INT64_MAX;
    int64_t r = 0;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        r = sqlite3_value_int64(v);
        break;
    case SQLITE_FLOAT: {
        // Fractions are dropped towards zero: 2.9 gives 2 and -2.9 gives -2.
        const double d = std::trunc(sqlite3_value_double(v));
        // Casting a double outside the int64 range is undefined, so the test comes first. The
        // bound lies a little inside the true limit of about 9.223e18, so values between the two
        // are refused even for bigint.
        if (d < -9.2e18 || d > 9.2e18) return refuse(ctx, fault::overflow("expression", t.name));
        r = int64_t(d);
        break;
    }
    default: {
        const std::string_view s = textOf(v);
        DateParts p;
        if (parseInteger(s, r)) break;
        // Only text in the stored date form counts as a date here, which is narrower than what
        // parseDateText accepts alone.
        if (isStoredForm(trimmed(s).data(), int(trimmed(s).size())) &&
            parseDateText(s.data(), int(s.size()), p)) {
            r = int64_t(std::floor(toDays(p) + 0.5)); // a date converts to the nearest day
            break;
        }
        return conversionFailed(ctx, s, t.name);
    }
    }
    // One range test for all sources: 300 as tinyint is refused here whether it came as integer,
    // real or text.
    if (r < lo || r > hi) return refuse(ctx, fault::overflow(sourceName(v), t.name));
    sqlite3_result_int64(ctx, r);
}

void toBit(sqlite3_context* ctx, sqlite3_value* v) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return sqlite3_result_int(ctx, sqlite3_value_int64(v) != 0);
    case SQLITE_FLOAT:
        // No truncation first, so 0.4 gives 1.
        return sqlite3_result_int(ctx, sqlite3_value_double(v) != 0.0);
    default: {
        const std::string_view s = trimmed(textOf(v));
        if (compareCiUtf8(s, "true") == 0) return sqlite3_result_int(ctx, 1);
        if (compareCiUtf8(s, "false") == 0) return sqlite3_result_int(ctx, 0);
        double d;
        // Any other number follows the zero rule: "0.0" gives 0, "2" gives 1.
        if (parseDouble(s, d)) return sqlite3_result_int(ctx, d != 0.0);
        return conversionFailed(ctx, s, "bit");
    }
    }
}

void toReal(sqlite3_context* ctx, const TargetType& t, sqlite3_value* v) {
    double d = 0;
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        d = sqlite3_value_double(v);
        break;
    default: {
        const std::string_view s = textOf(v);
        DateParts p;
        // Numbers are tried before dates, so text that reads as both is taken as a number.
        if (parseDouble(s, d)) break;
        if (parseDateText(s.data(), int(s.size()), p)) {
            d = toDays(p);
            break;
        }
        return refuse(ctx, fault::textToNumber(s, t.name));
    }
    }
    if (is(t, "decimal") || is(t, "numeric") || is(t, "money") || is(t, "smallmoney")) {
        const bool money = is(t, "money") || is(t, "smallmoney");
        // money has four decimals; a decimal without a scale has none.
        const int scale = money ? 4 : (t.scale < 0 ? 0 : t.scale);
        // Rounded before the range test, because rounding can add a digit: 99.996 as decimal(4,2)
        // becomes 100.00, reaches the limit of 10^2 and is refused.
        d = dec::round(d, scale);
        // The integer digits the type leaves: decimal(p,s) p - s (18 by default); money's range.
        const int precision = t.size > 0 ? t.size : 18;
        const double limit = is(t, "money")        ? 922337203685477.5807
                             : is(t, "smallmoney") ? 214748.3647
                                                   : std::pow(10.0, precision - scale);
        // money's limit is itself a legal value, while the power of ten for decimal is the first
        // value that no longer fits, hence > against >=.
        if (money ? std::fabs(d) > limit : std::fabs(d) >= limit)
            return refuse(ctx, fault::overflow(sourceName(v), money ? t.name : "numeric"));
        // Whole results go back as integers, as long as the cast is defined; larger ones stay
        // doubles.
        if (scale == 0 && std::fabs(d) < 9.2e18) return sqlite3_result_int64(ctx, int64_t(d));
    }
    sqlite3_result_double(ctx, d);
}

void toDate(sqlite3_context* ctx, const TargetType& t, sqlite3_value* v, int style) {
    DateParts p;
    if (sqlite3_value_type(v) == SQLITE_TEXT && !trimmed(textOf(v)).empty()) {
        bool outOfRange = false;
        // With an explicit style, text that does not match it fails at once. Only without a style
        // (-1) is the session's date order tried as well.
        if (!parseStyledDate(textOf(v), style, p) && (style >= 0 || !orderedDateOf(ctx, v, p, &outOfRange))) {
            if (outOfRange && (is(t, "datetime") || is(t, "smalldatetime")))
                return refuse(ctx, fault::dateOutOfRange(t.name));
            return refuseDate(ctx, v, t.name);
        }
    } else if (!dateOfValue(v, p)) {
        return refuseDate(ctx, v, t.name);
    }
    // datetime starts in 1753, smalldatetime covers 1900-01-01 to 2079-06-06.
    if ((is(t, "datetime") && p.year < 1753) ||
        (is(t, "smalldatetime") && (p.year < 1900 || dayNumber(p.year, p.month, p.day) > 65535)))
        return refuse(ctx, fault::dateOutOfRange(t.name));
    if (is(t, "time")) { // the time of day alone, on the base date
        p.year = 1900;
        p.month = p.day = 1;
    } else if (is(t, "date")) {
        p.hour = p.minute = p.second = p.msec = 0;
    } else if (is(t, "smalldatetime")) {
        // Rounded to the minute (30 seconds and more round up).
        const int64_t ms = toMsec(p);
        // Done on the millisecond count so that the carry reaches hours and days: 12:00:29.999
        // falls back to 12:00, and 23:59:30 becomes midnight of the next day.
        p = fromMsec((ms + 30000) / 60000 * 60000);
    }
    resultDate(ctx, p);
}

void fnConvert(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const bool store = sqlite3_user_data(ctx) == &g_storeMode;
    TargetType t;
    if (!parseTarget(textOf(argv[0]), t))
        return sqlite3_result_error(ctx, "tsql_convert: missing type name", -1);
    sqlite3_value* v = argv[1];
    if (isNull(v)) return sqlite3_result_null(ctx);
    // A NULL style counts as none given.
    const int style = argc > 2 && !isNull(argv[2]) ? sqlite3_value_int(argv[2]) : -1;
    if (is(t, "bit")) return toBit(ctx, v);
    if (is(t, "int") || is(t, "integer") || is(t, "smallint") || is(t, "tinyint") || is(t, "bigint"))
        return toInteger(ctx, t, v);
    if (is(t, "float") || is(t, "real") || is(t, "decimal") || is(t, "numeric") || is(t, "money") ||
        is(t, "smallmoney"))
        return toReal(ctx, t, v);
    if (is(t, "datetime") || is(t, "smalldatetime") || is(t, "date") || is(t, "datetime2") || is(t, "time"))
        return toDate(ctx, t, v, style);
    if (is(t, "varchar") || is(t, "char") || is(t, "nvarchar") || is(t, "nchar") || is(t, "text") ||
        is(t, "ntext") || is(t, "sysname")) {
        // Works on a copy with the implied length set; left at -2, a text value would be cut at 30
        // characters.
        TargetType text = t;
        if (is(t, "text") || is(t, "ntext"))
            text.size = -1;
        else if (is(t, "sysname"))
            text.size = 128;
        return toText(ctx, text, v, style, store);
    }
    if (is(t, "uniqueidentifier")) {
        if (sqlite3_value_type(v) != SQLITE_TEXT || !isUniqueIdentifierText(textOf(v)))
            return refuse(ctx, fault::notUniqueIdentifier());
        const std::string_view s = textOf(v);
        // Returns the 36 characters without the opening brace, or the first 36 when there is none;
        // anything after them is dropped.
        return resultText(ctx, s.front() == '{' ? s.substr(1, 36) : s.substr(0, 36));
    }
    sqlite3_result_value(ctx, v); // binary, xml, ...: the value as it is
}

} // namespace

void registerConvertFunctions(sqlite3* db) {
    addFunction(db, "tsql_convert", 2, fnConvert);
    addFunction(db, "tsql_convert", 3, fnConvert);
    // Registered without a style argument, so style stays -1 and date text is stored as it came,
    // not reformatted.
    addFunction(db, "tsql_store", 2, fnConvert, true, &g_storeMode);
    addFunction(db, "tsql_try_convert", 2, fnConvert, true, &g_tryMode);
    addFunction(db, "tsql_try_convert", 3, fnConvert, true, &g_tryMode);
}

} // namespace tsql::rt
