#pragma once
// The functions a clause can call. Validation clauses know only the built-in table; a caller
// that parses with an ExprContext may add functions of its own in a FunctionTable. Functions
// without arguments may be called without parentheses (Date, Now).
#include <deque>
#include <functional>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace kvexpr {

using Args = std::vector<QVariant>;

struct Function {
    QString name;
    int minArgs = 0;
    int maxArgs = 0;
    // Raises EvalFailure for arguments it cannot use.
    std::function<QVariant(const Args& args)> call;
    QString category; // shown with the function where a designer lists them
    QString signature;
};

// The built-in function of that name (any case), or nullptr.
const Function* findFunction(const QString& name);
// The built-in functions, in table order.
std::vector<const Function*> builtInFunctions();

// Added functions before the built-in ones: a name found here hides a built-in of that name.
// Functions live as long as the table; parsed clauses keep the table alive.
class FunctionTable {
public:
    // Adds or replaces the function of that name (any case).
    void add(Function function);
    // Removes the added function of that name; false when there is none.
    bool remove(const QString& name);
    // The added function of that name, else the built-in one, else nullptr.
    const Function* find(const QString& name) const;
    // The added functions, in the order they were added.
    std::vector<const Function*> added() const;

private:
    std::deque<Function> m_functions; // addresses stay put as functions are added
    std::vector<bool> m_removed;
};

} // namespace kvexpr
