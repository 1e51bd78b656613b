// Clauses as the form framework meets them: values they compute, inputs they accept or
// refuse, clauses that cannot be parsed and failures while evaluating.
#include "platform/expr/Expression.h"
#include <gtest/gtest.h>
#include <QDate>
#include <QDateTime>
#include <QStringList>

using kvexpr::Expression;

namespace {

// A variant holding nullptr is valid and has a type, unlike QVariant(), so the tests can tell Null
// from Unassigned.
QVariant null() {
    return QVariant::fromValue(nullptr);
}
// Decoding as UTF-8 matters for the accented cases: "Žluťoučký" is 13 bytes but 9 characters, and
// Length must give 9.
QVariant text(const char* s) {
    return QVariant(QString::fromUtf8(s));
}
// The 64-bit type is deliberate: show() prints the type name, so an expected plain int would not
// match a qint64 result.
QVariant integer(qint64 n) {
    return QVariant(n);
}

// Puts type and value into one string, so that comparing two strings checks both: an integer 7 and
// a double 7 differ by their prefix. Unassigned and Null are handled first and get names of their
// own.
std::string show(const QVariant& v) {
    if (!v.isValid()) return "Unassigned";
    if (v.typeId() == QMetaType::Nullptr) return "Null";
    return std::string(v.typeName()) + ":" + v.toString().toStdString();
}

// The value is what the name Value stands for in the clause. Cases whose clause does not use it
// pass {}, an unassigned variant.
struct ValueCase {
    const char* clause;
    QVariant value;
    QVariant expected;
};

TEST(ExpressionTest, ComputesValues) {
    // Some rules these rows fix: div cuts towards zero (-7 div 2 is -3); an integer sum past the
    // qint64 maximum becomes a double; IntToStr rounds halves to the even number, so 2.5 and 3.5
    // give "2" and "4", joined as "24"; Copy counts from 1 and treats a start of 0 as 1; a date
    // plus 1 stays a date, while a date plus 0.5 becomes a datetime at noon.
    const ValueCase cases[] = {
        {"1 + 2 * 3", {}, integer(7)},
        {"(1 + 2) * 3", {}, integer(9)},
        {"7 div 2", {}, integer(3)},
        {"-7 div 2", {}, integer(-3)},
        {"7 mod 3", {}, integer(1)},
        {"7 / 2", {}, QVariant(3.5)},
        {"- - 3", {}, integer(3)},
        {"+Value", text("4"), integer(4)},
        {"-Value", QVariant(2.5), QVariant(-2.5)},
        {"$FF", {}, integer(255)},
        {"1.5E2", {}, QVariant(150.0)},
        {"'it''s'", {}, text("it's")},
        {"'a'#13#10'b'", {}, text("a\r\nb")},
        {"'ab' + 'cd'", {}, text("abcd")},
        {"Value + 1", text("41"), integer(42)},
        {"9223372036854775807 + 1", {}, QVariant(9223372036854775808.0)},
        {"6 and 3", {}, integer(2)},
        {"6 or 3", {}, integer(7)},
        {"6 xor 3", {}, integer(5)},
        {"not 5", {}, integer(-6)},
        {"True xor False", {}, QVariant(true)},
        {"Copy(Value, 2, 3)", text("abcdef"), text("bcd")},
        {"Copy(Value, 0, 2)", text("abcdef"), text("ab")},
        {"Copy(Value, 5, 100)", text("abcdef"), text("ef")},
        {"Copy(Value, 10, 1)", text("abcdef"), text("")},
        {"Copy(Value, 2, -1)", text("abcdef"), text("")},
        {"Pos('cd', Value)", text("abcdef"), integer(3)},
        {"Pos('x', Value)", text("abcdef"), integer(0)},
        {"Pos('', Value)", text("abcdef"), integer(0)},
        {"Length(Value)", text("Žluťoučký"), integer(9)},
        {"Length(Value)", integer(1234), integer(4)},
        {"Length(Value)", QVariant(), integer(0)},
        {"UpperCase(Value)", text("žluť"), text("ŽLUŤ")},
        {"lowercase(Value)", text("ABC"), text("abc")},
        {"Trim(Value)", text(" \t a b \r\n"), text("a b")},
        {"StrToInt(' 12 ')", {}, integer(12)},
        {"StrToFloat(Value)", text("2.25"), QVariant(2.25)},
        {"IntToStr(2.5) + IntToStr(3.5)", {}, text("24")},
        {"FloatToStr(1.5)", {}, text("1.5")},
        {"FloatToStr(0.1 + 0.2)", {}, text("0.3")},
        {"FloatToStr(4)", {}, text("4")},
        {"FloatToStr(1E20) + ' ' + FloatToStr(-0.00001)", {}, text("1E20 -1E-5")},
        {"Year(StrToDate('17.12.2026'))", {}, integer(2026)},
        {"Month('2026-12-17')", {}, integer(12)},
        {"Day(Value)", QVariant(QDate(2026, 3, 5)), integer(5)},
        {"Day(Value)", QVariant(QDateTime(QDate(2026, 3, 6), QTime(23, 59))), integer(6)},
        {"StrToDate('2026-12-31') + 1", {}, QVariant(QDate(2027, 1, 1))},
        {"StrToDate('2026-12-17') - StrToDate('2026-12-01')", {}, integer(16)},
        {"StrToDate('2026-12-17') + 0.5", {}, QVariant(QDateTime(QDate(2026, 12, 17), QTime(12, 0)))},
        {"Value * 2", null(), null()},
        {"VarIsNull(Value)", null(), QVariant(true)},
        {"VarIsNull(Value)", text(""), QVariant(false)},
        {"VALUE > 0", text("1"), QVariant(true)},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.clause);
        const Expression e = Expression::parse(QString::fromUtf8(c.clause));
        // A clause that does not parse ends the test here, with the parser's own message, before
        // anything is evaluated.
        ASSERT_TRUE(e.isValid()) << e.parseError()->text().toStdString();
        const auto r = e.evaluate(c.value);
        ASSERT_TRUE(r.ok()) << r.error->text().toStdString();
        // Comparing the shown strings instead of the variants keeps numeric conversion from hiding
        // a wrong result type, and a failure prints readable text.
        EXPECT_EQ(show(r.value), show(c.expected));
    }
}

struct TestCase {
    const char* clause;
    QVariant value;
    bool holds;
};

TEST(ExpressionTest, AcceptsAndRefusesInputs) {
    // The clause result is reduced to yes or no, so 1 and the text 'True' hold and 0 does not.
    // Text equality respects case: "cz123" fails against 'CZ'. The cases using Date and Now take
    // years far from the present, 2000 and 2999, so the result does not depend on the day the test
    // runs.
    const TestCase cases[] = {
        {"Value > 0", text("5"), true},
        {"Value > 0", text("0"), false},
        {"Value > 0", text("-1.5"), false},
        {"Value > 0", integer(3), true},
        {"Value > 10", text("9"), false}, // numbers, not texts, are compared
        {"(Value >= 1) and (Value <= 100)", text("50"), true},
        {"(Value >= 1) and (Value <= 100)", text("101"), false},
        {"(Value < 1) or (Value > 100)", text("101"), true},
        {"Length(Trim(Value)) >= 3", text("ab "), false},
        {"Length(Trim(Value)) >= 3", text("abc"), true},
        {"Copy(Value, 1, 2) = 'CZ'", text("CZ123"), true},
        {"Copy(Value, 1, 2) = 'CZ'", text("cz123"), false},
        {"Pos('@', Value) > 1", text("a@b"), true},
        {"Pos('@', Value) > 1", text("@b"), false},
        {"UpperCase(Value) = Value", text("ABC"), true},
        {"UpperCase(Value) = Value", text("AbC"), false},
        {"(Value mod 2) = 0", text("4"), true},
        {"(Value mod 2) = 0", text("5"), false},
        {"not (Value = 'x')", text("y"), true},
        {"StrToDate(Value) >= Date", text("2999-01-01"), true},
        {"StrToDate(Value) >= Date()", text("2000-01-01"), false},
        {"Value <= Now", text("2000-01-01 10:00"), true},
        {"Value > '1.1.2026'", QVariant(QDate(2026, 1, 2)), true},
        {"Year(Value) = 2026", QVariant(QDate(2026, 5, 1)), true},
        {"Value = Null", null(), true},
        {"Value = Null", text("a"), false},
        {"Value < 10", null(), true}, // Null orders before every value
        {"Value = ''", QVariant(), true},
        // The left side decides: the right side, which would fail, is not evaluated.
        {"(Length(Value) > 5) and (StrToInt(Value) > 0)", text("abc"), false},
        {"(Length(Value) < 5) or (StrToInt(Value) > 0)", text("abc"), true},
        {"1", {}, true},
        {"0", {}, false},
        {"'True'", {}, true},
        {"Value", QVariant(false), false},
    };
    for (const TestCase& c : cases) {
        // The value is part of the trace because many clauses appear twice with different inputs.
        SCOPED_TRACE(std::string(c.clause) + " with " + show(c.value));
        const auto t = Expression::parse(QString::fromUtf8(c.clause)).test(c.value);
        // Success is checked before holds, so that a failed evaluation cannot pass for an input
        // that was properly refused.
        ASSERT_TRUE(t.ok()) << t.error->text().toStdString();
        EXPECT_EQ(t.holds, c.holds);
    }
}

// Shared by the parse and the evaluation test. Positions count characters from 1, and the message
// needs to match only the start of the reported one.
struct BadClause {
    // A QString, not a literal pointer, because the nesting cases build their clauses by
    // repetition.
    QString clause;
    int position;
    const char* message;
};

TEST(ExpressionTest, ReportsUnparsableClausesWithTheirPlace) {
    // An unexpected end is placed one past the last character: "Value >" has 7, so 8. An
    // unterminated string is placed at its opening quote; in 'a'' the doubled quote stands for a
    // quote character, so nothing closes it. As "and" binds tighter than comparisons, "Value > 0
    // and Value < 10" reads as Value > (0 and Value) < 10 and fails at the second comparison, 21.
    // The nesting limit stops the 129th parenthesis, the 256th "+" (4 * 256 - 1 = 1023) and the
    // 256th "not" (4 * 255 + 1 = 1021).
    const BadClause cases[] = {
        {"", 1, "Unexpected end of clause"},
        {"Value >", 8, "Unexpected end of clause"},
        {"Value > 0 and Value < 10", 21, "Comparisons cannot follow each other"},
        {"'abc", 1, "Unterminated string"},
        {"Value = 'a''", 9, "Unterminated string"},
        {"Foo(1)", 1, "Unknown name \"Foo\""},
        {"Result := 1", 1, "Unknown name \"Result\""},
        {"Copy(Value, 1)", 1, "Copy takes 3 argument(s), not 2"},
        {"Date(1)", 1, "Date takes 0 argument(s), not 1"},
        {"Value; DeleteFile('x')", 6, "Unexpected character \";\""},
        {"Value > 0) or (True", 10, "Operator or end of clause expected"},
        {"(Value > 0", 11, "\")\" expected"},
        {"1 2", 3, "Operator or end of clause expected"},
        {"1.", 3, "Digits expected after \".\""},
        {"1e", 3, "Digits expected in exponent"},
        {"12abc", 3, "Unexpected letter in number"},
        {"#", 1, "Character code expected"},
        {"#70000", 1, "Character code out of range"},
        {"$", 1, "Hexadecimal digits expected"},
        {"Value ? 1", 7, "Unexpected character \"?\""},
        {"Value(1)", 6, "Operator or end of clause expected"},
        {"Copy(Value, 1 2)", 15, "\",\" or \")\" expected"},
        {"*", 1, "Unexpected \"*\""},
        {QString(300, u'(') + "1" + QString(300, u')'), 129, "Clause nested too deeply"},
        {"1" + QString(" + 1").repeated(300), 1023, "Clause nested too deeply"},
        {QString("not ").repeated(300) + "True", 1021, "Clause nested too deeply"},
    };
    for (const BadClause& c : cases) {
        // Shortened because the generated clauses run from 601 to 1204 characters.
        SCOPED_TRACE(c.clause.left(60).toStdString());
        const Expression e = Expression::parse(c.clause);
        ASSERT_FALSE(e.isValid());
        EXPECT_EQ(e.parseError()->position, c.position);
        EXPECT_TRUE(e.parseError()->message.startsWith(QString::fromUtf8(c.message)))
            << e.parseError()->message.toStdString();
        // Evaluating it gives the same error, never a value.
        const auto r = e.evaluate(text("1"));
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error->message, e.parseError()->message);
    }
    // text() adds the position to the message, while message alone leaves it out.
    EXPECT_EQ(Expression::parse("Value >").parseError()->text(), "Unexpected end of clause (position 8)");
}

TEST(ExpressionTest, ReportsEvaluationFailuresAsErrors) {
    // These clauses all parse and fail only once computed, with Value as "abc". An operator's
    // failure is placed at the operator, not at the operand that caused it: "7 mod (1 - 1)" gives
    // 3, where "mod" starts. A function's failure is placed at its name.
    const BadClause cases[] = {
        {"1 / 0", 3, "Division by zero"},
        {"7 div 0", 3, "Division by zero"},
        {"7 mod (1 - 1)", 3, "Division by zero"},
        {"Value > 0", 7, "'abc' is not a valid number"},
        {"StrToInt(Value)", 1, "'abc' is not a valid integer value"},
        {"StrToFloat(Value)", 1, "'abc' is not a valid floating point value"},
        {"StrToDate(Value)", 1, "'abc' is not a valid date"},
        {"Value + True", 7, "Cannot use a Boolean value as a number"},
        {"Length(Null)", 1, "Cannot use a Null value as text"},
        {"1E308 * 10", 7, "Floating point overflow"},
        {"StrToDate('1.1.2000') + 1E9", 23, "Date out of range"},
        {"Null", 0, "The clause gives Null"},
        {"Value", 0, "'abc' is not a valid boolean value"},
        {"StrToDate('31.2.2026')", 1, "'31.2.2026' is not a valid date"},
    };
    for (const BadClause& c : cases) {
        SCOPED_TRACE(c.clause.toStdString());
        const Expression e = Expression::parse(c.clause);
        ASSERT_TRUE(e.isValid()) << e.parseError()->text().toStdString();
        // test() is used, not evaluate(), because "Null" and "Value" do yield a value and fail
        // only when it has to be read as yes or no.
        const auto t = e.test(text("abc"));
        ASSERT_FALSE(t.ok());
        EXPECT_TRUE(t.error->message.startsWith(QString::fromUtf8(c.message)))
            << t.error->message.toStdString();
        // A position of 0 in the table means that the place is not compared for that case.
        if (c.position) {
            EXPECT_EQ(t.error->position, c.position);
        }
    }
    // A list is refused as an error naming its type, even though it has a single text item that
    // could have been converted.
    const auto unsupported = Expression::parse("Value = 1").evaluate(QVariant(QStringList{"a"}));
    ASSERT_FALSE(unsupported.ok());
    EXPECT_TRUE(unsupported.error->message.startsWith("Values of type QStringList are not supported"));
}

TEST(ExpressionTest, ParsedOnceEvaluatesManyValuesAndCopiesShareTheTree) {
    const Expression e = Expression::parse("(Value >= 10) and (Value < 20)");
    // The loop below evaluates only through this copy, so it has to carry the parsed tree and not
    // just the clause text.
    const Expression copy = e;
    int held = 0;
    for (int i = 0; i < 30; ++i)
        held += copy.test(QVariant(QString::number(i))).holds ? 1 : 0;
    // Of the texts "0" to "29", the ten from "10" to "19" hold. Compared as texts, "2" would hold
    // as well and the count would be 11.
    EXPECT_EQ(held, 10);
    EXPECT_EQ(copy.clause(), e.clause());
}

} // namespace
