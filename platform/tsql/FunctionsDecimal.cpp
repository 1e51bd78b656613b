// money and decimal(p,s) in SQLite: rounding to a scale, exact sums and averages
// (summed as integer units of the scale), and the text forms.
#include "platform/tsql/Decimal.h"
#include "platform/tsql/RuntimeSupport.h"
#include <cmath>
#include <QtGlobal>

namespace tsql::rt {

namespace {

// tsql_dec(x, scale [, truncate]): x at `scale` decimals.
void fnDec(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const int type = sqlite3_value_numeric_type(argv[0]);
    if (type == SQLITE_NULL) return sqlite3_result_null(ctx);
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT) {
        static const char message[] = "Error converting data type varchar to numeric.";
        return sqlite3_result_error(ctx, message, int(sizeof message) - 1);
    }
    const int scale = sqlite3_value_int(argv[1]);
    if (type == SQLITE_INTEGER && scale >= 0) return sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0]));
    const bool truncate = argc > 2 && sqlite3_value_int(argv[2]) != 0;
    sqlite3_result_double(ctx, dec::round(sqlite3_value_double(argv[0]), scale, truncate));
}

// tsql_dec_text(x, scale [, groups]): "1234.50", or "1,234.50" with groups.
void fnDecText(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const bool groups = argc > 2 && sqlite3_value_int(argv[2]) != 0;
    resultText(ctx, dec::text(sqlite3_value_double(argv[0]), sqlite3_value_int(argv[1]), groups));
}

// Units of 10^-scale summed exactly; a value too large for them falls back to a
// plain double sum.
struct DecimalSum {
    __int128 units = 0;
    double approximate = 0;
    int64_t count = 0;
    double factor = 1; // 10^scale
    int scale = 0;
    int resultScale = 0; // AVG
    bool inexact = false;
};

// The state of this group, its scales taken from the first row's arguments.
DecimalSum* addRow(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const int type = sqlite3_value_type(argv[0]);
    if (type == SQLITE_NULL) return nullptr;
    auto* s = static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, sizeof(DecimalSum)));
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return nullptr;
    }
    if (s->count++ == 0) {
        s->scale = qBound(0, sqlite3_value_int(argv[1]), dec::kMaxScale);
        s->resultScale = argc > 2 ? qBound(s->scale, sqlite3_value_int(argv[2]), dec::kMaxScale) : s->scale;
        s->factor = dec::pow10(s->scale);
    }
    if (type == SQLITE_INTEGER) {
        const int64_t v = sqlite3_value_int64(argv[0]);
        s->units += __int128(v) * dec::ipow10(s->scale);
        s->approximate += double(v);
        return s;
    }
    const double v = sqlite3_value_double(argv[0]);
    int64_t units = 0;
    s->approximate += v;
    if (dec::toUnits(v, s->factor, units))
        s->units += units;
    else
        s->inexact = true;
    return s;
}

void sumStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    addRow(ctx, argc, argv);
}

DecimalSum* finalState(sqlite3_context* ctx) {
    auto* s = static_cast<DecimalSum*>(sqlite3_aggregate_context(ctx, 0));
    if (!s || s->count == 0) {
        sqlite3_result_null(ctx);
        return nullptr;
    }
    return s;
}

void sumFinal(sqlite3_context* ctx) {
    const DecimalSum* s = finalState(ctx);
    if (!s) return;
    if (s->inexact) return sqlite3_result_double(ctx, s->approximate);
    sqlite3_result_double(ctx, double(s->units) / dec::pow10(s->scale));
}

// tsql_avg_dec(x, scale, resultScale): the exact sum over the count, cut at the
// result's scale as a decimal division is.
void avgFinal(sqlite3_context* ctx) {
    const DecimalSum* s = finalState(ctx);
    if (!s) return;
    if (s->inexact) return sqlite3_result_double(ctx, s->approximate / double(s->count));
    __int128 units = s->units;
    for (int i = s->scale; i < s->resultScale; ++i)
        units *= 10;
    sqlite3_result_double(ctx, double(units / s->count) / dec::pow10(s->resultScale));
}

} // namespace

void registerDecimalFunctions(sqlite3* db) {
    addFunction(db, "tsql_dec", 2, fnDec);
    addFunction(db, "tsql_dec", 3, fnDec);
    addFunction(db, "tsql_dec_text", 2, fnDecText);
    addFunction(db, "tsql_dec_text", 3, fnDecText);
    const int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC;
    sqlite3_create_function_v2(db, "tsql_sum_dec", 2, flags, nullptr, nullptr, sumStep, sumFinal, nullptr);
    sqlite3_create_function_v2(db, "tsql_avg_dec", 3, flags, nullptr, nullptr, sumStep, avgFinal, nullptr);
}

} // namespace tsql::rt
