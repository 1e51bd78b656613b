// money and decimal(p,s) in translated expressions: result types by SQL Server's
// precision and scale rules, and rounding to the scale of the result.
#include "platform/tsql/TranslatorInternal.h"
#include <algorithm>

namespace tsql {

using ast::BinaryOp;

namespace {

constexpr int kMaxPrecision = 38;

// An operand of decimal arithmetic: exact types as they are, integers as decimal(n,0).
bool asDecimal(const SqlType& t, int& precision, int& scale) {
    // A precision of 0 means the type came without one, and it counts as 18, as in a bare decimal.
    if (t.isExact()) {
        precision = t.precision > 0 ? t.precision : 18;
        scale = t.scale;
        return true;
    }
    scale = 0;
    if (t.kind == TypeKind::Bit)
        precision = 1;
    else if (t.name == u"tinyint")
        precision = 3;
    else if (t.name == u"smallint")
        precision = 5;
    else if (t.kind == TypeKind::Int)
        precision = 10;
    else if (t.kind == TypeKind::BigInt)
        precision = 19;
    else
        return false;
    return true;
}

// Decides whether an operation can stay in money. A decimal or float operand makes this false and
// sends the pair to the general precision rules.
bool moneyOrInteger(const SqlType& t) {
    return t.isMoney() || t.kind == TypeKind::Int || t.kind == TypeKind::BigInt || t.kind == TypeKind::Bit;
}

// Caps a computed type at 38 digits. Precision 40 with scale 10 has 30 integer digits, so the
// scale becomes max(min(10, 6), 38 - 30) = 8, giving decimal(38,8).
SqlType decimalType(const SqlType& l, const SqlType& r, int precision, int scale) {
    if (precision > kMaxPrecision) { // the integer part is kept, the scale gives way down to 6
        scale = std::max(std::min(scale, 6), kMaxPrecision - (precision - scale));
        precision = kMaxPrecision;
    }
    // An integer operand is neutral here: numeric with int stays numeric, while one decimal or
    // money operand makes the result decimal.
    const bool numeric = (l.name == u"numeric" || !l.isExact()) && (r.name == u"numeric" || !r.isExact());
    return makeType(numeric ? QStringLiteral("numeric") : QStringLiteral("decimal"), 0, precision,
                    std::max(0, scale));
}

} // namespace

// An unknown type is the answer for two integers, a float, a text or a non-arithmetic operator.
// binary() relies on that to fall through to its other rules.
SqlType exactArithmetic(BinaryOp op, const SqlType& l, const SqlType& r) {
    const bool arithmetic = op == BinaryOp::Add || op == BinaryOp::Sub || op == BinaryOp::Mul ||
                            op == BinaryOp::Div || op == BinaryOp::Mod;
    int p1 = 0, s1 = 0, p2 = 0, s2 = 0;
    if (!arithmetic || !(l.isExact() || r.isExact()) || !asDecimal(l, p1, s1) || !asDecimal(r, p2, s2))
        return {};
    if (moneyOrInteger(l) && moneyOrInteger(r)) // money with money or an integer stays money
        return makeType(l.name == u"money" || r.name == u"money" ? QStringLiteral("money")
                                                                 : QStringLiteral("smallmoney"));
    switch (op) {
    case BinaryOp::Add:
    case BinaryOp::Sub: {
        const int scale = std::max(s1, s2);
        return decimalType(l, r, scale + std::max(p1 - s1, p2 - s2) + 1, scale);
    }
    case BinaryOp::Mul:
        return decimalType(l, r, p1 + p2 + 1, s1 + s2);
    case BinaryOp::Div: {
        // decimal(10,2) / decimal(5,1) gets scale max(6, 2 + 5 + 1) = 8 and precision 10 - 2 + 1 +
        // 8 = 17.
        const int scale = std::max(6, s1 + p2 + 1);
        return decimalType(l, r, p1 - s1 + s2 + scale, scale);
    }
    case BinaryOp::Mod: {
        const int scale = std::max(s1, s2);
        return decimalType(l, r, std::min(p1 - s1, p2 - s2) + scale, scale);
    }
    default:
        return {};
    }
}

// The type that holds both operands without loss: decimal(10,2) with decimal(8,4) needs 8 integer
// digits and 4 decimals, so decimal(12,4).
SqlType exactUnion(const SqlType& a, const SqlType& b) {
    int p1 = 0, s1 = 0, p2 = 0, s2 = 0;
    if (!asDecimal(a, p1, s1) || !asDecimal(b, p2, s2)) return {};
    if (moneyOrInteger(a) && moneyOrInteger(b)) return a.isMoney() ? a : b;
    const int scale = std::max(s1, s2);
    return decimalType(a, b, std::max(p1 - s1, p2 - s2) + scale, scale);
}

// Precision goes to the maximum because the number of rows added is unknown; the scale cannot grow
// by adding.
SqlType exactSum(const SqlType& t) {
    if (t.isMoney()) return makeType(QStringLiteral("money"));
    return makeType(t.name, 0, kMaxPrecision, t.scale);
}

SqlType exactAverage(const SqlType& t) {
    if (t.isMoney()) return makeType(QStringLiteral("money"));
    return makeType(t.name, 0, kMaxPrecision, std::max(t.scale, 6));
}

// Leaves the SQL untouched where rounding could change nothing, such as scale 2 going to scale 4.
// Scale 4 going to scale 2 becomes tsql_dec(x, 2).
QString exactValue(const QString& valueSql, const SqlType& from, const SqlType& to) {
    const bool integer =
        from.kind == TypeKind::Int || from.kind == TypeKind::BigInt || from.kind == TypeKind::Bit;
    if (valueSql == u"NULL" || integer || (from.isExact() && from.scale <= to.scale)) return valueSql;
    return QStringLiteral("tsql_dec(%1, %2)").arg(valueSql).arg(to.scale);
}

} // namespace tsql
