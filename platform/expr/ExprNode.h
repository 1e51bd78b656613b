#pragma once
// The parsed tree of a clause.
#include <memory>
#include <QVariant>
#include <vector>

namespace kvexpr {

struct Function;

enum class Op {
    Literal,
    Value,    // the parameter
    Variable, // a name the caller's context resolves
    Call,
    Negate,
    Not,
    Add,
    Subtract,
    Multiply,
    Divide,
    IntDivide,
    Modulo,
    And,
    Or,
    Xor,
    Equal,
    NotEqual,
    Less,
    LessEqual,
    Greater,
    GreaterEqual,
};

struct Node {
    Op op = Op::Literal;
    int position = 0; // 1-based place of the node's token in the clause
    int depth = 1;    // levels of the tree below and including this node
    QVariant literal;
    QString name; // of a variable, as written
    const Function* function = nullptr;
    std::vector<std::unique_ptr<Node>> args; // operands or call arguments
};

} // namespace kvexpr
