/*
 * Rounds and formats decimals held in doubles. Values are first snapped to an integer count of a
 * power of ten, so rounding works in integer arithmetic and not on binary fractions. Text output
 * rounds through the same path before printing, so both agree on halves. Literal typing stands
 * apart and only counts characters.
 */
#include "platform/tsql/Decimal.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tsql::dec {

namespace {

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8, 1e9,
                             1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18};

// The decimal `v` stands for, as units of 10^-digits with at most 15 significant
// digits (more would carry the binary noise); false for huge or non-finite values.
bool snap(double v, int64_t& units, int& digits) {
    if (!std::isfinite(v)) return false;
    const double a = std::fabs(v);
    if (a == 0) {
        units = 0;
        digits = 0;
        return true;
    }
    const int integerDigits = int(std::floor(std::log10(a))) + 1;
    digits = 15 - integerDigits;
    if (digits < 0) return false;
    // Keeps the power table index in range; values below 0.0001 therefore keep fewer than 15
    // significant digits.
    if (digits > kMaxScale) digits = kMaxScale;
    units = std::llround(v * kPow10[digits]);
    return true;
}

} // namespace

double pow10(int n) {
    return kPow10[n < 0 ? 0 : (n > kMaxScale ? kMaxScale : n)];
}

int64_t ipow10(int n) {
    int64_t p = 1;
    for (int i = 0; i < n && i < kMaxScale; ++i)
        p *= 10;
    return p;
}

double round(double v, int scale, bool truncate) {
    if (scale < 0) { // to tens, hundreds, ...
        const double p = pow10(-scale);
        // Rounding 1250 to scale -2 takes 12.5 to 13, then gives 1300.
        return round(v / p, 0, truncate) * p;
    }
    int64_t units = 0;
    int digits = 0;
    if (!snap(v, units, digits)) return truncate ? std::trunc(v) : v; // beyond 15 digits: no decimals left
    if (scale >= digits) return double(units) / kPow10[digits];
    const int64_t step = ipow10(digits - scale);
    int64_t q = units / step;
    const int64_t rest = units % step;
    // Division truncates toward zero, so the remainder has the sign of the units: 2.675 at scale 2
    // leaves 267 and exactly half a step, giving 268, and -2.675 gives -268.
    if (!truncate && 2 * std::llabs(rest) >= step) q += units < 0 ? -1 : 1;
    return double(q) / kPow10[scale > kMaxScale ? kMaxScale : scale];
}

void literalType(QStringView text, int& precision, int& scale) {
    const qsizetype point = text.indexOf(u'.');
    scale = point < 0 ? 0 : int(text.size() - point - 1);
    int digits = 0;
    bool leading = true; // zeros before the first other digit do not count
    for (QChar c : text) {
        if (!c.isDigit()) continue;
        if (leading && c == u'0') continue;
        leading = false;
        ++digits;
    }
    // "0.05" has one counted digit but scale 2, so precision becomes 2; "0" still gets 1.
    precision = std::clamp(std::max(digits, scale), 1, 38);
    scale = std::min(scale, 38);
}

std::string text(double v, int scale, bool groups) {
    if (scale < 0) scale = 0;
    if (scale > kMaxScale) scale = kMaxScale;
    char b[64];
    std::snprintf(b, sizeof b, "%.*f", scale, round(v, scale));
    std::string out(b);
    if (out[0] == '-' && out.find_first_not_of("-0.") == std::string::npos) out.erase(0, 1); // "-0.00"
    if (groups) {
        const size_t start = out[0] == '-' ? 1 : 0;
        size_t point = out.find('.');
        if (point == std::string::npos) point = out.size();
        // Going leftwards keeps the positions still to visit valid: "1234567.00" gets commas at 4,
        // then 1.
        for (size_t i = point; i > start + 3; i -= 3)
            out.insert(i - 3, 1, ',');
    }
    return out;
}

} // namespace tsql::dec
