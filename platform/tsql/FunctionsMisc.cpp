// NEWID, the untyped '+', ROUND/FLOOR/CEILING and the catalogue built-ins.
#include "platform/tsql/Catalog.h"
#include "platform/tsql/RuntimeSupport.h"
#include <cmath>
#include <cstdio>
#include <string>

namespace tsql::rt {

using namespace datemath;

namespace {

// Answers functions whose result depends on the runtime type of the arguments or on the catalogue
// attached to the connection. The '+' operator classifies both operands as date text, number or
// plain text, then adds days, adds numbers or joins text in this per-thread buffer, reused to
// avoid an allocation per call. Rounding has separate integer and floating paths. The catalogue
// functions look up the Catalog of the calling connection and answer NULL, or a default name, when
// there is none.
thread_local std::string t_buf;

void fnNewId(sqlite3_context* ctx, int, sqlite3_value**) {
    unsigned char b[16];
    sqlite3_randomness(16, b);
    b[6] = (b[6] & 0x0F) | 0x40; // version 4
    b[8] = (b[8] & 0x3F) | 0x80; // RFC 4122 variant
    static const char hex[] = "0123456789ABCDEF";
    char out[36];
    int k = 0;
    for (int i = 0; i < 16; ++i) {
        // The dashes fall before bytes 4, 6, 8 and 10, giving 32 digits and 4 dashes, exactly the
        // 36 characters of out.
        if (i == 4 || i == 6 || i == 8 || i == 10) out[k++] = '-';
        out[k++] = hex[b[i] >> 4];
        out[k++] = hex[b[i] & 15];
    }
    // out has no terminator, hence the explicit length, and lives on the stack, hence
    // SQLITE_TRANSIENT, which makes SQLite take its own copy.
    sqlite3_result_text(ctx, out, 36, SQLITE_TRANSIENT);
}

bool isNumber(int type) {
    return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
}

// Dates travel as ordinary SQLite text, so only their form tells them from other strings.
bool isDateText(sqlite3_value* v) {
    if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
    const std::string_view s = textOf(v);
    return isStoredForm(s.data(), int(s.size()));
}

// Gives an operand as a count of days: a number is taken as it is, a date text is parsed. fnAdd
// calls it only once both operands are known to be one or the other, since a parse failure is not
// reported from here.
double daysOf(sqlite3_value* v) {
    if (isNumber(sqlite3_value_type(v))) return sqlite3_value_double(v);
    DateParts p;
    const std::string_view s = textOf(v);
    parseDateText(s.data(), int(s.size()), p);
    return toDays(p);
}

// Also takes text that reads as a number: '5' and 3 add as integers to 8, '2.5' and 3 as reals to
// 5.5. Integer sums stay exact and raise an error on 64-bit overflow instead of wrapping.
void addNumbers(sqlite3_context* ctx, sqlite3_value* a, sqlite3_value* b) {
    if (sqlite3_value_numeric_type(a) == SQLITE_INTEGER && sqlite3_value_numeric_type(b) == SQLITE_INTEGER) {
        long long r;
        if (!__builtin_add_overflow(sqlite3_value_int64(a), sqlite3_value_int64(b), &r))
            return sqlite3_result_int64(ctx, r);
        return sqlite3_result_error(ctx, "Arithmetic overflow error converting expression to data type int.",
                                    -1);
    }
    sqlite3_result_double(ctx, sqlite3_value_double(a) + sqlite3_value_double(b));
}

// '+' on operands whose types the translator could not tell.
void fnAdd(sqlite3_context* ctx, int, sqlite3_value** argv) {
    sqlite3_value *a = argv[0], *b = argv[1];
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    // The types are read before any conversion, because sqlite3_value_numeric_type may change the
    // value it inspects.
    const int ta = sqlite3_value_type(a), tb = sqlite3_value_type(b);
    const bool da = isDateText(a), db = isDateText(b);
    // Dates are tested before the text rules, as they are text themselves. A date and a number, or
    // two dates, are added as days; a date with other text falls through and is joined as text.
    if (da || db) {
        if ((da || isNumber(ta)) && (db || isNumber(tb)))
            return resultDate(ctx, fromDays(daysOf(a) + daysOf(b)));
    }
    if (isNumber(ta) && isNumber(tb)) return addNumbers(ctx, a, b);
    if (isNumber(ta) || isNumber(tb)) {
        // Text meets a number: the text converts to a number, as int outranks varchar.
        sqlite3_value* text = isNumber(ta) ? b : a;
        // The type stays TEXT only when the whole string does not read as a number, so 'abc' + 1
        // fails here while '12' + 1 goes on to give 13.
        if (sqlite3_value_numeric_type(text) == SQLITE_TEXT) {
            const QByteArray msg =
                QStringLiteral("Conversion failed when converting the varchar value '%1' to data type int.")
                    .arg(toQString(textOf(text)))
                    .toUtf8();
            return sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
        }
        return addNumbers(ctx, a, b);
    }
    t_buf.assign(textOf(a));
    t_buf.append(textOf(b));
    resultText(ctx, t_buf);
}

double roundDigits(double x, int64_t digits, bool truncate) {
    const double p = std::pow(10.0, double(digits));
    const double v = x * p;
    // A very large digit count makes the scale or the product infinite; x then comes back as it
    // was, since dividing would yield NaN or zero.
    if (!std::isfinite(v) || !std::isfinite(p) || p == 0.0) return x;
    double r;
    if (truncate) {
        r = std::trunc(v);
    } else {
        // Half away from zero, taking binary near-halves (2.675 * 100) as halves.
        const double fl = std::floor(v);
        // floor makes the fraction positive for both signs, so a half goes to fl + 1 when positive
        // and to fl when negative: -2.5 has fl = -3 and gives -3. For 1.005 at two digits, v is
        // just below 100.5 and is still taken as a half, giving 1.01.
        const double frac = v - fl;
        if (std::fabs(frac - 0.5) < 1e-9 * std::fmax(1.0, std::fabs(v)))
            r = v >= 0 ? fl + 1 : fl;
        else
            r = std::round(v);
    }
    return r / p;
}

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1])) return sqlite3_result_null(ctx);
    const int64_t digits = sqlite3_value_int64(argv[1]);
    // The third argument selects truncation when it is not zero; a NULL there means ordinary
    // rounding.
    const bool truncate = argc > 2 && !isNull(argv[2]) && sqlite3_value_int64(argv[2]) != 0;
    if (sqlite3_value_numeric_type(argv[0]) == SQLITE_INTEGER) {
        const int64_t x = sqlite3_value_int64(argv[0]);
        // An integer has no decimals to round, so it is returned exactly, without passing through
        // a double.
        if (digits >= 0) return sqlite3_result_int64(ctx, x);
        // 10^18 is the largest power of ten an int64_t holds, so the loop below must not run
        // further.
        if (digits < -18) return sqlite3_result_int64(ctx, 0);
        int64_t p = 1;
        for (int64_t i = 0; i < -digits; ++i)
            p *= 10;
        int64_t q = x / p, rem = x % p;
        // round(1250, -2) has p = 100, q = 12, rem = 50; twice 50 reaches p, so q becomes 13 and
        // the result 1300. Division truncates toward zero, so for -1250 q moves from -12 to -13.
        // When truncating, q stays and 1250 gives 1200.
        if (!truncate && 2 * (rem < 0 ? -rem : rem) >= p) q += x < 0 ? -1 : 1;
        return sqlite3_result_int64(ctx, q * p);
    }
    sqlite3_result_double(ctx, roundDigits(sqlite3_value_double(argv[0]), digits, truncate));
}

template <bool Floor> void fnFloorCeiling(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_numeric_type(argv[0]);
    if (t == SQLITE_NULL) return sqlite3_result_null(ctx);
    // Integers skip the double path, which would lose digits above 2^53.
    if (t == SQLITE_INTEGER) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    const double d = sqlite3_value_double(argv[0]);
    sqlite3_result_double(ctx, Floor ? std::floor(d) : std::ceil(d));
}

// An unknown object gives NULL, not an error. Exceptions from the catalogue are turned into SQL
// errors here because they must not unwind through SQLite's C frames.
void fnObjectId(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Catalog* cat = Catalog::of(sqlite3_context_db_handle(ctx));
    if (isNull(argv[0]) || !cat) return sqlite3_result_null(ctx);
    try {
        const auto id = cat->objectId(toQString(textOf(argv[0])));
        if (id) return sqlite3_result_int64(ctx, *id);
        sqlite3_result_null(ctx);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void fnIndexCol(sqlite3_context* ctx, int, sqlite3_value** argv) {
    Catalog* cat = Catalog::of(sqlite3_context_db_handle(ctx));
    if (anyNull(3, argv) || !cat) return sqlite3_result_null(ctx);
    try {
        const QString col = cat->indexColumn(toQString(textOf(argv[0])), sqlite3_value_int(argv[1]),
                                             sqlite3_value_int(argv[2]));
        // An empty name means the index has no such column, which SQL sees as NULL.
        if (col.isEmpty()) return sqlite3_result_null(ctx);
        resultQString(ctx, col);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
}

void fnDbName(sqlite3_context* ctx, int, sqlite3_value**) {
    Catalog* cat = Catalog::of(sqlite3_context_db_handle(ctx));
    resultQString(ctx, cat ? cat->databaseName() : QStringLiteral("main"));
}

// tsql_list_item('a,b,c', 2) = 'b': reads the comma lists of the catalogue tables.
void fnListItem(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    std::string_view s = textOf(argv[0]);
    int64_t n = sqlite3_value_int64(argv[1]);
    // Each round drops one item with its comma. For ('a, b ,c', 2) the rest is ' b ,c', cut at the
    // next comma to ' b ' and trimmed to 'b'. Running out of commas gives NULL, while an item that
    // exists but is empty gives empty text.
    while (n > 1) {
        const size_t comma = s.find(',');
        if (comma == std::string_view::npos) return sqlite3_result_null(ctx);
        s.remove_prefix(comma + 1);
        --n;
    }
    // Zero and negative positions skip the loop and must be caught here, or they would return the
    // first item.
    if (n < 1) return sqlite3_result_null(ctx);
    s = s.substr(0, s.find(','));
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    resultText(ctx, rtrimBlanks(s));
}

} // namespace

// The false argument marks a function as not deterministic: tsql_newid must give a new value on
// each call. tsql_list_item depends on its arguments alone and keeps the default.
void registerMiscFunctions(sqlite3* db) {
    addFunction(db, "tsql_newid", 0, fnNewId, false);
    addFunction(db, "tsql_add", 2, fnAdd);
    addFunction(db, "tsql_round", 2, fnRound);
    addFunction(db, "tsql_round", 3, fnRound);
    addFunction(db, "tsql_floor", 1, fnFloorCeiling<true>);
    addFunction(db, "tsql_ceiling", 1, fnFloorCeiling<false>);
    // The catalogue answers change with DDL: not deterministic.
    addFunction(db, "tsql_object_id", 1, fnObjectId, false);
    addFunction(db, "tsql_index_col", 3, fnIndexCol, false);
    addFunction(db, "tsql_db_name", 0, fnDbName, false);
    addFunction(db, "tsql_list_item", 2, fnListItem);
}

} // namespace tsql::rt
