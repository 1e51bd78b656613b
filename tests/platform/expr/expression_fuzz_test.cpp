// Random clauses, from pieces of the syntax and from arbitrary characters, are parsed and
// evaluated with values of every kind: each gives a value or an error with a place inside the
// clause, never a crash or a hang.
#include "platform/expr/Expression.h"
#include <gtest/gtest.h>
#include <QDateTime>
#include <random>

using kvexpr::Expression;

namespace {

// Function names carry their opening parenthesis so that calls turn up often. The lone quote, "#"
// and "$" start tokens that may stay unfinished, and ";" and ":=" are not part of the syntax.
const char* const kPieces[] = {
    "Value",
    "1",
    "0",
    "-1",
    "2.5",
    "1E300",
    "$7FFFFFFFFFFFFFFF",
    "9223372036854775807",
    "'abc'",
    "''",
    "'12'",
    "'1.1.2026'",
    "#65",
    "True",
    "False",
    "Null",
    "(",
    ")",
    ",",
    "+",
    "-",
    "*",
    "/",
    "div",
    "mod",
    "and",
    "or",
    "xor",
    "not",
    "=",
    "<>",
    "<",
    "<=",
    ">",
    ">=",
    "Length(",
    "Copy(",
    "Pos(",
    "UpperCase(",
    "LowerCase(",
    "Trim(",
    "StrToInt(",
    "StrToFloat(",
    "IntToStr(",
    "FloatToStr(",
    "Date",
    "Now",
    "StrToDate(",
    "Year(",
    "Month(",
    "Day(",
    "VarIsNull(",
    "'",
    "#",
    "$",
    ";",
    ":=",
};

// Includes the lowest qint64, written as a subtraction because 9223372036854775808 does not fit
// the signed literal. Divided by -1, it has no qint64 result.
std::vector<QVariant> values() {
    return {QVariant(),
            QVariant::fromValue(nullptr),
            QVariant(QString()),
            QVariant(QStringLiteral("12")),
            QVariant(QStringLiteral("abc")),
            QVariant(QStringLiteral("2026-12-17")),
            QVariant(qint64(-9223372036854775807LL - 1)),
            QVariant(3),
            QVariant(2.5),
            QVariant(true),
            QVariant(QDate(2026, 12, 17)),
            QVariant(QDateTime(QDate(1, 1, 1), QTime(0, 0)))};
}

// Either outcome is accepted, a value or an error, as long as an error has a message and a usable
// place. A failed ASSERT leaves only this function, so the callers' loops go on with the next
// clause.
void check(const QString& clause, const std::vector<QVariant>& vals) {
    const Expression e = Expression::parse(clause);
    if (!e.isValid()) {
        const auto& err = *e.parseError();
        ASSERT_GE(err.position, 1) << clause.toStdString();
        // One past the end is allowed, since a clause that stops too early is reported there.
        ASSERT_LE(err.position, clause.size() + 1) << clause.toStdString();
        ASSERT_FALSE(err.message.isEmpty());
        return;
    }
    for (const QVariant& v : vals) {
        const auto r = e.test(v);
        if (!r.ok()) {
            ASSERT_GE(r.error->position, 1) << clause.toStdString();
            // An evaluation error has no such extra place: it must point at a character of the
            // clause.
            ASSERT_LE(r.error->position, clause.size()) << clause.toStdString();
            ASSERT_FALSE(r.error->message.isEmpty());
        }
    }
}

TEST(ExpressionFuzzTest, RandomClausesNeverCrash) {
    // The fixed seed makes a failing clause come up again on every run. Taking rng() % n instead
    // of a library distribution keeps the sequence the same across standard libraries.
    std::mt19937 rng(20261217);
    const auto vals = values();
    const int pieceCount = int(std::size(kPieces));
    for (int i = 0; i < 20000; ++i) {
        QString clause;
        const int n = int(rng() % 12) + 1;
        for (int k = 0; k < n; ++k) {
            clause += QString::fromLatin1(kPieces[rng() % pieceCount]);
            // About one time in three no space follows, so neighbours can merge into new tokens:
            // "1" and "2.5" become 12.5.
            if (rng() % 3) clause += u' ';
        }
        check(clause, vals);
    }
}

TEST(ExpressionFuzzTest, RandomCharactersNeverCrash) {
    std::mt19937 rng(17);
    const auto vals = values();
    for (int i = 0; i < 20000; ++i) {
        QString clause;
        // The length runs from 0 to 19, so the empty clause is tried too.
        const int n = int(rng() % 20);
        for (int k = 0; k < n; ++k) {
            // Mostly printable ASCII, sometimes any UTF-16 unit (lone surrogates included).
            const char16_t c = rng() % 8 ? char16_t(32 + rng() % 95) : char16_t(rng() % 0x10000);
            clause += QChar(c);
        }
        check(clause, vals);
    }
}

TEST(ExpressionFuzzTest, LongAndDeepClausesAreRefusedOrEvaluated) {
    const auto vals = values();
    // The sizes lie well below, around and far beyond the nesting limits. At 100000, a parser or
    // evaluator that recursed without a limit could exhaust the stack.
    for (int n : {10, 255, 256, 1000, 100000}) {
        SCOPED_TRACE(n);
        check(QString(n, u'(') + QStringLiteral("Value") + QString(n, u')'), vals);
        check(QStringLiteral("Value") + QStringLiteral(" + Value").repeated(n), vals);
        check(QStringLiteral("- ").repeated(n) + QStringLiteral("1"), vals);
        check(QStringLiteral("Length(").repeated(n) + QStringLiteral("Value") + QString(n, u')'), vals);
        // Long but not nested, this clause tries sheer length without depth.
        check(QStringLiteral("'") + QString(n, u'x') + QStringLiteral("'"), vals);
    }
}

} // namespace
