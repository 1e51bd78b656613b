#pragma once
// The only functions a clause can call. Date and Now may be called without parentheses.
#include <QString>
#include <QVariant>
#include <vector>

namespace kvexpr {

struct Function {
    const char* name;
    int minArgs;
    int maxArgs;
    // Raises EvalFailure for arguments it cannot use.
    QVariant (*call)(const std::vector<QVariant>& args);
};

// The function of that name (any case), or nullptr.
const Function* findFunction(const QString& name);

} // namespace kvexpr
