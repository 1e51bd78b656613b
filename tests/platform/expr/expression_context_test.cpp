// Clauses with a caller's variables and added functions, as a report evaluates them: names
// resolved while parsing, values read at each evaluation, added functions beside the built-in
// ones; and validation clauses that still know only Value and the built-in table.
#include "platform/expr/ExprContext.h"
#include "platform/expr/Expression.h"
#include "platform/expr/ExprValues.h"
#include <gtest/gtest.h>
#include <QHash>

using namespace kvexpr;

namespace {

// Fields of a current row, reachable as "Orders.Amount" or by the bare field name.
class RowContext : public ExprContext {
public:
    QHash<QString, QVariant> row;
    bool knowsVariable(const QString& name) const override { return row.contains(name.toLower()); }
    QVariant variable(const QString& name) const override {
        if (name.compare(QStringLiteral("Orders.Broken"), Qt::CaseInsensitive) == 0)
            throw EvalFailure{QStringLiteral("The field cannot be read")};
        return row.value(name.toLower());
    }
};

std::shared_ptr<FunctionTable> reportFunctions() {
    auto table = std::make_shared<FunctionTable>();
    table->add(
        {QStringLiteral("Twice"), 1, 1, [](const Args& a) { return QVariant(toDouble(a[0]) * 2); }, {}, {}});
    // Hides the built-in Length for clauses parsed with this table.
    table->add({QStringLiteral("Length"), 1, 1, [](const Args&) { return QVariant(qint64(-1)); }, {}, {}});
    table->add(
        {QStringLiteral("Today"), 0, 0, [](const Args&) { return QVariant(QStringLiteral("now")); }, {}, {}});
    return table;
}

} // namespace

TEST(ExprContextTest, VariablesAndAddedFunctionsEvaluatePerRow) {
    RowContext ctx;
    ctx.functions = reportFunctions();
    ctx.row = {{QStringLiteral("orders.amount"), QVariant(qint64(20))},
               {QStringLiteral("orders.customer"), QVariant(QStringLiteral("Alfa"))},
               {QStringLiteral("orders.broken"), QVariant()},
               {QStringLiteral("qty"), QVariant(qint64(3))}};
    struct Case {
        const char* clause;
        QVariant expected;
    } cases[] = {
        {"Orders.Amount * Qty", QVariant(qint64(60))},
        {"orders.AMOUNT + 1", QVariant(qint64(21))}, // names in any case
        {"Twice(Orders.Amount)", QVariant(40.0)},
        {"Length(Orders.Customer)", QVariant(qint64(-1))}, // the added one wins
        {"UpperCase(Orders.Customer) + Today", QVariant(QStringLiteral("ALFAnow"))},
        {"Value + Qty", QVariant(qint64(5))},
    };
    for (const Case& c : cases) {
        const Expression e = Expression::parse(QString::fromUtf8(c.clause), ctx);
        ASSERT_TRUE(e.isValid()) << c.clause << ": " << e.parseError()->text().toStdString();
        const EvalResult r = e.evaluate(ctx, QVariant(qint64(2)));
        ASSERT_TRUE(r.ok()) << c.clause;
        EXPECT_EQ(r.value, c.expected) << c.clause;
    }

    // The same tree reads the row's value at each evaluation.
    const Expression sum = Expression::parse(QStringLiteral("Orders.Amount + Qty"), ctx);
    ctx.row[QStringLiteral("orders.amount")] = QVariant(qint64(100));
    EXPECT_EQ(sum.evaluate(ctx).value, QVariant(qint64(103)));
    EXPECT_EQ(sum.variables(), QStringList({QStringLiteral("Orders.Amount"), QStringLiteral("Qty")}));
}

TEST(ExprContextTest, UnknownNamesAndFailingVariablesAreErrorsWithTheirPlace) {
    RowContext ctx;
    ctx.functions = reportFunctions();
    ctx.row = {{QStringLiteral("orders.amount"), QVariant(qint64(1))}, {QStringLiteral("orders.broken"), {}}};
    struct Case {
        const char* clause;
        int position;
        const char* message;
    } cases[] = {
        {"Orders.Amont + 1", 1, "Unknown name \"Orders.Amont\""},
        {"1 + Thrice(Orders.Amount)", 5, "Unknown name \"Thrice\""},
        {"Twice(1, 2)", 1, "Twice takes 1 argument(s), not 2"},
        {"Orders.Amount.", 14, "Unexpected character \".\""},
    };
    for (const Case& c : cases) {
        const Expression e = Expression::parse(QString::fromUtf8(c.clause), ctx);
        ASSERT_FALSE(e.isValid()) << c.clause;
        EXPECT_EQ(e.parseError()->position, c.position) << c.clause;
        EXPECT_EQ(e.parseError()->message.toStdString(), c.message) << c.clause;
    }
    const EvalResult failed = Expression::parse(QStringLiteral("2 * Orders.Broken"), ctx).evaluate(ctx);
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error->position, 5);
    EXPECT_EQ(failed.error->message, QStringLiteral("The field cannot be read"));
}

TEST(ExprContextTest, ValidationClausesKeepTheFixedTable) {
    // Without a context neither variables, dotted names nor added functions exist, whatever
    // tables others have made.
    const auto table = reportFunctions();
    struct Case {
        const char* clause;
        bool valid;
    } cases[] = {
        {"Length(Value) > 2", true},
        {"Twice(Value)", false},
        {"Orders.Amount", false},
        {"Qty + 1", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expression::parse(QString::fromUtf8(c.clause)).isValid(), c.valid) << c.clause;
    EXPECT_EQ(Expression::parse(QStringLiteral("Length(Value)")).evaluate(QStringLiteral("abc")).value,
              QVariant(qint64(3)));
    const Expression dotted = Expression::parse(QStringLiteral("Value.x"));
    ASSERT_FALSE(dotted.isValid());
    EXPECT_EQ(dotted.parseError()->message, QStringLiteral("Unexpected character \".\""));

    // A removed function is unknown to clauses parsed afterwards.
    auto own = std::make_shared<FunctionTable>(*table);
    EXPECT_TRUE(own->remove(QStringLiteral("twice")));
    RowContext ctx;
    ctx.functions = own;
    EXPECT_FALSE(Expression::parse(QStringLiteral("Twice(1)"), ctx).isValid());
    EXPECT_EQ(Expression::parse(QStringLiteral("Length('abc')"), ctx).evaluate(ctx).value,
              QVariant(qint64(-1)));
}
