#pragma once
// Recursive-descent parser of clauses, with Pascal's operator levels (lowest first):
//   relation   = simple [ ("=" | "<>" | "<" | "<=" | ">" | ">=") simple ]
//   simple     = term { ("+" | "-" | "or" | "xor") term }
//   term       = factor { ("*" | "/" | "div" | "mod" | "and") factor }
//   factor     = number | string | True | False | Null | Value | function [ "(" args ")" ]
//              | "(" relation ")" | ("not" | "-" | "+") factor
// So "Value > 0 and Value < 9" is an error, as in Pascal: comparisons joined by and/or need
// parentheses. Names compare ignoring case.
#include "platform/expr/ExprNode.h"
#include <QString>

namespace kvexpr {

struct ParseError {
    int position;
    QString message;
};

// The tree of the clause. Throws ParseError.
std::unique_ptr<Node> parseClause(const QString& clause);

} // namespace kvexpr
