#pragma once
// Validation clauses: expressions in a Pascal-like syntax over one parameter, Value, such as
// "(Length(Value) >= 3) and (Copy(Value, 1, 1) = 'A')". A clause is parsed once into a tree;
// evaluating it walks that tree and calls only the functions of a fixed table: a clause can
// compute a result, never run statements, assign or reach anything else.
//
// A caller with variables and functions of its own (a report) parses and evaluates with an
// ExprContext; the clause then calls only the functions of that context's table.
//
// Values follow the program's Variant conventions: an invalid QVariant is Unassigned, a
// QVariant holding std::nullptr_t is Null.
#include <memory>
#include <optional>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kvexpr {

class ExprContext;
class FunctionTable;
struct Node;

// Why and where a clause failed. position is the 1-based character of the clause where the
// fault lies.
struct Error {
    int position = 0;
    QString message;
    // "<message> (position <n>)".
    QString text() const;
};

struct EvalResult {
    QVariant value;
    std::optional<Error> error;
    bool ok() const { return !error.has_value(); }
};

struct TestResult {
    bool holds = false;
    std::optional<Error> error;
    bool ok() const { return !error.has_value(); }
};

class Expression {
public:
    // Never throws: a clause that cannot be parsed gives an expression that is not valid and
    // holds the parse error.
    static Expression parse(const QString& clause);
    // With the context's variables and functions. The context is not kept: evaluate with one
    // that knows the same names.
    static Expression parse(const QString& clause, const ExprContext& context);

    bool isValid() const { return m_root != nullptr; }
    const QString& clause() const { return m_clause; }
    // Set when the clause is not valid.
    const std::optional<Error>& parseError() const { return m_parseError; }

    // The clause's value for this Value. Type mismatches, division by zero and bad conversions
    // are errors in the result; evaluating an invalid expression gives its parse error.
    EvalResult evaluate(const QVariant& value) const;
    // With the context's variables (and Value, when the clause names it).
    EvalResult evaluate(const ExprContext& context, const QVariant& value = QVariant()) const;
    // The variable names the clause uses, each once, as first written.
    QStringList variables() const;
    // The clause as a condition: it holds when it gives True, a number other than 0 or the
    // text 'True'. Null or any other value is an error.
    TestResult test(const QVariant& value) const;

private:
    EvalResult evaluate(const ExprContext* context, const QVariant& value) const;

    QString m_clause;
    std::shared_ptr<const Node> m_root;
    std::shared_ptr<const FunctionTable> m_functions; // the table the tree's calls point into
    std::optional<Error> m_parseError;
};

} // namespace kvexpr
