/*
 * Parses a clause once into an Expression, whose tree can then be evaluated for many values. The
 * internal exceptions for bad clauses and failed operations stay inside: parse stores a ParseError
 * in the Expression, and evaluate puts a failure into its result. Each evaluation walks the tree
 * with its own Evaluator, and test goes on to read the result as True or False.
 */
#include "platform/expr/Expression.h"
#include "platform/expr/ExprContext.h"
#include "platform/expr/ExprFunctions.h"
#include "platform/expr/ExprNode.h"
#include "platform/expr/ExprParser.h"
#include "platform/expr/ExprValues.h"

namespace kvexpr {
namespace {

// An evaluation failure with the place of the node that raised it.
struct PlacedFailure {
    int position;
    QString message;
};

class Evaluator {
public:
    Evaluator(const QVariant& value, const ExprContext* context) : m_value(value), m_context(context) {}

    // Recursion passes through here, not straight to evalNode, so a failure gets the position of
    // the innermost node that raised it. Outer levels catch only EvalFailure and let a
    // PlacedFailure pass: "1 + (2 / 0)" reports position 8, the "/".
    QVariant eval(const Node& n) {
        try {
            return evalNode(n);
        } catch (const EvalFailure& f) {
            throw PlacedFailure{n.position, f.message};
        }
    }

private:
    // Objects (a report's elements) pass through to the functions that take them.
    QVariant variableValue(const QString& name) const {
        QVariant v = m_context->variable(name);
        // Must come first, because normalized() throws for an object pointer.
        if (v.typeId() == QMetaType::QObjectStar) return v;
        return normalized(v);
    }

    QVariant evalNode(const Node& n) {
        switch (n.op) {
        case Op::Literal:
            return n.literal;
        case Op::Value:
            return normalized(m_value);
        case Op::Variable:
            // Reached when a clause parsed with a context is evaluated without one.
            if (!m_context) throw EvalFailure{QStringLiteral("Unknown name \"%1\"").arg(n.name)};
            return variableValue(n.name);
        case Op::Call: {
            std::vector<QVariant> args;
            args.reserve(n.args.size());
            for (const auto& a : n.args)
                args.push_back(eval(*a));
            return n.function->call(args);
        }
        case Op::Negate:
        case Op::Not:
            return unary(n.op, eval(*n.args[0]));
        case Op::And:
        case Op::Or: {
            // A Boolean left side that decides the result spares the right side, so that
            // "(Length(Value) > 0) and (...)" guards what follows it.
            const QVariant left = eval(*n.args[0]);
            // True decides an Or, False an And. Null or a number on the left never decides, so
            // "False and Null" gives False but "Null and False" gives Null.
            if (kindOf(left) == Kind::Boolean && left.toBool() == (n.op == Op::Or)) return left;
            return binary(n.op, left, eval(*n.args[1]));
        }
        default: {
            // Held in a local so that the left side is evaluated first; C++ leaves the order of
            // call arguments open.
            const QVariant left = eval(*n.args[0]);
            return binary(n.op, left, eval(*n.args[1]));
        }
        }
    }

    // Refers to the caller's value, which must outlive the Evaluator.
    const QVariant& m_value;
    const ExprContext* m_context;
};

void collectVariables(const Node& n, QStringList& out) {
    // Keeps the first spelling of a name: Qty followed by QTY lists only Qty.
    if (n.op == Op::Variable && !out.contains(n.name, Qt::CaseInsensitive)) out << n.name;
    for (const auto& a : n.args)
        collectVariables(*a, out);
}

} // namespace

QString Error::text() const {
    return QStringLiteral("%1 (position %2)").arg(message).arg(position);
}

Expression Expression::parse(const QString& clause) {
    Expression e;
    e.m_clause = clause;
    try {
        e.m_root = parseClause(clause);
    } catch (const ParseError& p) {
        e.m_parseError = Error{p.position, p.message};
    }
    return e;
}

Expression Expression::parse(const QString& clause, const ExprContext& context) {
    Expression e;
    e.m_clause = clause;
    // Call nodes hold bare pointers to the functions found in this table, so it must remain
    // available as long as the tree is used.
    e.m_functions = context.functions;
    try {
        e.m_root = parseClause(clause, &context);
    } catch (const ParseError& p) {
        e.m_parseError = Error{p.position, p.message};
    }
    return e;
}

QStringList Expression::variables() const {
    QStringList out;
    if (m_root) collectVariables(*m_root, out);
    return out;
}

EvalResult Expression::evaluate(const QVariant& value) const {
    return evaluate(nullptr, value);
}

EvalResult Expression::evaluate(const ExprContext& context, const QVariant& value) const {
    return evaluate(&context, value);
}

EvalResult Expression::evaluate(const ExprContext* context, const QVariant& value) const {
    EvalResult r;
    // No tree means that parsing failed, so the stored error is the result.
    if (!m_root) {
        r.error = m_parseError;
        return r;
    }
    try {
        r.value = Evaluator(value, context).eval(*m_root);
    } catch (const PlacedFailure& f) {
        r.error = Error{f.position, f.message};
    } catch (const EvalFailure& f) {
        // The Value itself has an unsupported type.
        r.error = Error{1, f.message};
    }
    return r;
}

TestResult Expression::test(const QVariant& value) const {
    TestResult t;
    // Runs without a context, so a clause that reaches a variable ends in an error.
    EvalResult r = evaluate(value);
    if (!r.ok()) {
        t.error = r.error;
        return t;
    }
    try {
        if (kindOf(r.value) == Kind::Null)
            throw EvalFailure{QStringLiteral("The clause gives Null, not True or False")};
        // Unassigned counts as False. A text such as "abc" throws, and the error gets position 1
        // because it concerns the result as a whole.
        t.holds = toBoolean(r.value);
    } catch (const EvalFailure& f) {
        t.error = Error{1, f.message};
    }
    return t;
}

} // namespace kvexpr
