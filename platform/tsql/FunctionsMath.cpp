// Checked integer arithmetic, the zero divisor, and the mathematical built-ins
// with SQL Server's domain errors.
//   tsql_int_result(x, type)   x when it lies in the integer type's range, else 8115
//   tsql_divisor(x)            x unless it is zero (8134)
//   tsql_sign(x) tsql_power(x, y [, integer]) tsql_sqrt(x) tsql_log(x [, base]) tsql_log10(x)
//   tsql_exp(x) tsql_pi()      3623 for a value outside the function's domain
//   tsql_top(n) tsql_top_percent(p, rows)   the row count of TOP n / TOP p PERCENT (1014, 1060, 1031)
//   tsql_isnumeric(v)          1 when v converts to some numeric type (signs, '$', ',', 'e' allowed)
#include "platform/tsql/RuntimeSupport.h"
#include "platform/tsql/ValueErrors.h"
#include <cmath>
#include <cstdint>
#include <string>

namespace tsql::rt {

namespace {

// Each SQL function here reads its arguments, settles NULL, checks the domain and only then
// computes, answering through the context as a value or as an error that ends the statement.
// Domain errors go through invalidFloat; range errors and the zero divisor go through resultFault.
// This one takes a value already computed by SQLite and lets it through when it fits the named
// integer type. registerMathFunctions at the end binds the functions to their SQL names, and no
// state is kept between calls.
void fnIntResult(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_type(argv[0]);
    if (t == SQLITE_NULL) return sqlite3_result_null(ctx);
    const std::string_view type = textOf(argv[1]);
    // The int range is the default, so any type name other than the three tested below is checked
    // as int.
    int64_t lo = INT32_MIN, hi = INT32_MAX;
    if (type == "tinyint")
        lo = 0, hi = 255;
    else if (type == "smallint")
        lo = -32768, hi = 32767;
    else if (type == "bigint")
        lo = INT64_MIN, hi = INT64_MAX;
    // SQLite turns an integer result beyond 64 bits into a real.
    if (t == SQLITE_INTEGER) {
        // With type "tinyint", 255 passes and 256 falls through to the fault below, as does -1.
        const int64_t v = sqlite3_value_int64(argv[0]);
        if (v >= lo && v <= hi) return sqlite3_result_int64(ctx, v);
    }
    // Reached by integers out of range and by every value that is not an integer, a real from a
    // 64-bit overflow included.
    resultFault(ctx, fault::overflow("expression", type));
}

// Looks at the numeric type, so the text '0' counts as zero too. The argument is handed back as it
// came, and a NULL divisor passes through, making the division NULL instead of an error.
void fnDivisor(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_numeric_type(argv[0]);
    if ((t == SQLITE_INTEGER && sqlite3_value_int64(argv[0]) == 0) ||
        (t == SQLITE_FLOAT && sqlite3_value_double(argv[0]) == 0.0))
        return resultFault(ctx, fault::divideByZero());
    sqlite3_result_value(ctx, argv[0]);
}

void invalidFloat(sqlite3_context* ctx) {
    sqlite3_result_error(ctx, "An invalid floating point operation occurred.", -1);
}

// Turns an infinity or NaN into the domain error, so that neither reaches SQL as a value. fnLog
// uses it for both of its forms.
void resultReal(sqlite3_context* ctx, double d) {
    if (!std::isfinite(d)) return invalidFloat(ctx);
    sqlite3_result_double(ctx, d);
}

// An integer argument gives an integer sign and anything else a real one: -7 gives -1, -7.5 gives
// -1.0. The difference of the two comparisons yields -1, 0 or 1 without branching.
void fnSign(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_numeric_type(argv[0]);
    if (t == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (t == SQLITE_INTEGER) {
        const int64_t v = sqlite3_value_int64(argv[0]);
        return sqlite3_result_int(ctx, (v > 0) - (v < 0));
    }
    const double d = sqlite3_value_double(argv[0]);
    sqlite3_result_double(ctx, double((d > 0) - (d < 0)));
}

// POWER keeps the type of its first argument: an integer result is truncated.
void fnPower(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    // Only base and exponent are tested for NULL. The optional third argument is a flag, and a
    // NULL flag reads as 0, which selects the real result.
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    const double x = sqlite3_value_double(argv[0]), y = sqlite3_value_double(argv[1]);
    const double r = std::pow(x, y);
    if (!std::isfinite(r)) {
        // Zero to a negative power is a division by zero, which pow reports as infinity; it is
        // told apart here from a result that is merely too large.
        if (x == 0 && y < 0) return invalidFloat(ctx);
        return resultFault(ctx, fault::overflow("expression", "float"));
    }
    if (std::isnan(r)) return invalidFloat(ctx);
    if (argc > 2 && sqlite3_value_int(argv[2]) != 0) {
        const double t = std::trunc(r);
        // The bound lies just under 2^63 (about 9.223e18), because casting a double beyond the
        // int64_t range is undefined. With the flag set, 2 to the power -1 gives 0.5 and truncates
        // to 0.
        if (std::fabs(t) > 9.2e18) return resultFault(ctx, fault::overflow("expression", "bigint"));
        return sqlite3_result_int64(ctx, int64_t(t));
    }
    sqlite3_result_double(ctx, r);
}

void fnSqrt(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const double x = sqlite3_value_double(argv[0]);
    if (x < 0) return invalidFloat(ctx);
    sqlite3_result_double(ctx, std::sqrt(x));
}

// Serves one and two arguments; argc bounds the NULL test, so argv[1] is read only when a base was
// passed.
void fnLog(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const double x = sqlite3_value_double(argv[0]);
    if (x <= 0) return invalidFloat(ctx);
    if (argc == 1) return resultReal(ctx, std::log(x));
    const double base = sqlite3_value_double(argv[1]);
    // A base of 1 has logarithm 0 and would divide by zero below. For a valid base, log(8, 2) is
    // 2.079 / 0.693, about 3.
    if (base <= 0 || base == 1) return invalidFloat(ctx);
    resultReal(ctx, std::log(x) / std::log(base));
}

void fnLog10(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const double x = sqlite3_value_double(argv[0]);
    if (x <= 0) return invalidFloat(ctx);
    sqlite3_result_double(ctx, std::log10(x));
}

void fnExp(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const double r = std::exp(sqlite3_value_double(argv[0]));
    // exp leaves the range of a double a little above 709, so exp(710) faults here. A very
    // negative argument underflows to 0 and is returned normally.
    if (!std::isfinite(r)) return resultFault(ctx, fault::overflow("expression", "float"));
    sqlite3_result_double(ctx, r);
}

void fnPi(sqlite3_context* ctx, int, sqlite3_value**) {
    sqlite3_result_double(ctx, 3.14159265358979323846);
}

// What SQL Server's ISNUMERIC accepts: blanks around, a sign and a currency sign
// in either order, digits with thousands commas, one point, an exponent (e or d).
bool looksNumeric(std::string_view s) {
    size_t i = 0;
    auto blanks = [&] {
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n'))
            ++i;
    };
    auto digit = [&](size_t k) { return k < s.size() && s[k] >= '0' && s[k] <= '9'; };
    blanks();
    // Empty or all-blank text is not numeric. Without this test it would reach the end of the scan
    // and pass.
    if (i == s.size()) return false;
    bool sign = false, currency = false;
    // Two rounds allow one sign and one '$' in either order: "-$5" and "$-5" both pass. A second
    // sign is left unread and fails the final test. Blanks are skipped after '$' but not after a
    // sign, so "$ 5" passes and "- 5" does not.
    for (int k = 0; k < 2 && i < s.size(); ++k) {
        if (!sign && (s[i] == '+' || s[i] == '-')) {
            sign = true, ++i;
        } else if (!currency && s[i] == '$') {
            currency = true, ++i;
            blanks();
        }
    }
    bool digits = false, point = false;
    // Commas are accepted anywhere before the point, without checking groups of three, so "1,2,,3"
    // passes. Digits are recorded but not demanded: "-", "$" and "." alone are numeric, as they
    // are for ISNUMERIC.
    while (i < s.size()) {
        if (digit(i)) {
            digits = true;
        } else if (s[i] == ',' && !point) {
        } else if (s[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
        ++i;
    }
    // An exponent needs a digit before it and one after it: "1e5" passes, "e5" and "1e" do not.
    if (i < s.size() && digits && (s[i] == 'e' || s[i] == 'E' || s[i] == 'd' || s[i] == 'D')) {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
        if (!digit(i)) return false;
        while (digit(i))
            ++i;
    }
    blanks();
    // Anything left after the trailing blanks makes the text non-numeric.
    return i == s.size();
}

void fnIsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv) {
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL:
        return sqlite3_result_int(ctx, 0);
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        return sqlite3_result_int(ctx, 1);
    default:
        return sqlite3_result_int(ctx, looksNumeric(textOf(argv[0])));
    }
}

// The fraction test comes first, so -1.5 gets the integer message and -1 the invalid value one.
// 5.0 is accepted as 5; NULL and text that is no number fail the type test.
void fnTop(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_numeric_type(argv[0]);
    if (t == SQLITE_FLOAT && sqlite3_value_double(argv[0]) != std::trunc(sqlite3_value_double(argv[0])))
        return sqlite3_result_error(
            ctx,
            "The number of rows provided for a TOP or FETCH clauses row count parameter must be an integer.",
            -1);
    if ((t != SQLITE_INTEGER && t != SQLITE_FLOAT) || sqlite3_value_double(argv[0]) < 0)
        return sqlite3_result_error(ctx, "A TOP or FETCH clause contains an invalid value.", -1);
    sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
}

// TOP p PERCENT: p percent of the rows, a started row counting whole.
void fnTopPercent(sqlite3_context* ctx, int, sqlite3_value** argv) {
    const int t = sqlite3_value_numeric_type(argv[0]);
    const double p = sqlite3_value_double(argv[0]);
    if ((t != SQLITE_INTEGER && t != SQLITE_FLOAT) || p < 0 || p > 100)
        return sqlite3_result_error(ctx, "Percent values must be between 0 and 100.", -1);
    // Ten rows at 25 percent give 2.5, hence 3. The small subtraction keeps a product that
    // rounding left just above a whole number from counting one more row; with p = 0 the result is
    // still 0.
    sqlite3_result_int64(ctx, int64_t(std::ceil(double(sqlite3_value_int64(argv[1])) * p / 100.0 - 1e-9)));
}

} // namespace

// A name with an optional argument is registered once per argument count with the same function,
// which then reads argc.
void registerMathFunctions(sqlite3* db) {
    addFunction(db, "tsql_top", 1, fnTop);
    addFunction(db, "tsql_top_percent", 2, fnTopPercent);
    addFunction(db, "tsql_int_result", 2, fnIntResult);
    addFunction(db, "tsql_divisor", 1, fnDivisor);
    addFunction(db, "tsql_sign", 1, fnSign);
    addFunction(db, "tsql_power", 2, fnPower);
    addFunction(db, "tsql_power", 3, fnPower);
    addFunction(db, "tsql_sqrt", 1, fnSqrt);
    addFunction(db, "tsql_log", 1, fnLog);
    addFunction(db, "tsql_log", 2, fnLog);
    addFunction(db, "tsql_log10", 1, fnLog10);
    addFunction(db, "tsql_exp", 1, fnExp);
    addFunction(db, "tsql_pi", 0, fnPi);
    addFunction(db, "tsql_isnumeric", 1, fnIsNumeric);
}

} // namespace tsql::rt
