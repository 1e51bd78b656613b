#pragma once
// What a caller gives a clause beyond the Value parameter: named variables it resolves (a
// report's fields and system values) and functions of its own. Both are known when the clause
// is parsed, so a misspelt name is a parse error with its place, not a failure at some later
// row; the values are asked for each time the clause is evaluated.
#include "platform/expr/ExprFunctions.h"

#include <memory>
#include <QString>
#include <QVariant>

namespace kvexpr {

class ExprContext {
public:
    virtual ~ExprContext() = default;

    // Whether `name` (as written, dotted names such as "Orders.Amount" included) is a variable.
    virtual bool knowsVariable(const QString& name) const = 0;
    // The variable's value now; raises EvalFailure when it cannot be read.
    virtual QVariant variable(const QString& name) const = 0;

    // Added functions; null means the built-in ones only.
    std::shared_ptr<const FunctionTable> functions;
};

} // namespace kvexpr
