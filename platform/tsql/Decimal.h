#pragma once
// Exact decimal values (money, decimal(p,s)) kept in doubles: a value at scale s
// is the double nearest to it, which stands for exactly one decimal of up to 15
// significant digits. Rounding and text work on that decimal, not on the binary
// approximation (2.675 rounds to 2.68).
#include <cstdint>
#include <QStringView>
#include <string>

namespace tsql::dec {

inline constexpr int kMaxScale = 18;

// 10^n for 0 <= n <= 18.
double pow10(int n);
int64_t ipow10(int n);

// `v` rounded half away from zero (or truncated) to `scale` decimals; a negative
// scale rounds to tens, hundreds, ...
double round(double v, int scale, bool truncate = false);

// `v` scaled to an integer count of 10^-scale units when it fits in 63 bits
// (inline: summing a column calls it for every row).
inline bool toUnits(double v, double scaleFactor, int64_t& units) {
    const double scaled = v * scaleFactor;
    if (!(scaled < 9.2e18 && scaled > -9.2e18)) return false;
    units = int64_t(scaled + (scaled >= 0 ? 0.5 : -0.5));
    return true;
}

// The type SQL Server gives a literal such as "12.50": numeric(4,2).
void literalType(QStringView text, int& precision, int& scale);

// `v` with exactly `scale` decimals ("1234.50"), thousands grouped by ',' on request.
std::string text(double v, int scale, bool groups = false);

} // namespace tsql::dec
