#pragma once
// Validation clauses: expressions in a Pascal-like syntax over one parameter, Value, such as
// "(Length(Value) >= 3) and (Copy(Value, 1, 1) = 'A')". A clause is parsed once into a tree;
// evaluating it walks that tree and calls only the functions of a fixed table: a clause can
// compute a result, never run statements, assign or reach anything else.
//
// Values follow the program's Variant conventions: an invalid QVariant is Unassigned, a
// QVariant holding std::nullptr_t is Null.
#include <memory>
#include <optional>
#include <QString>
#include <QVariant>

namespace kvexpr {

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

    bool isValid() const { return m_root != nullptr; }
    const QString& clause() const { return m_clause; }
    // Set when the clause is not valid.
    const std::optional<Error>& parseError() const { return m_parseError; }

    // The clause's value for this Value. Type mismatches, division by zero and bad conversions
    // are errors in the result; evaluating an invalid expression gives its parse error.
    EvalResult evaluate(const QVariant& value) const;
    // The clause as a condition: it holds when it gives True, a number other than 0 or the
    // text 'True'. Null or any other value is an error.
    TestResult test(const QVariant& value) const;

private:
    QString m_clause;
    std::shared_ptr<const Node> m_root;
    std::optional<Error> m_parseError;
};

} // namespace kvexpr
