#pragma once
// Recursive-descent parser of clauses, with Pascal's operator levels (lowest first):
//   relation   = simple [ ("=" | "<>" | "<" | "<=" | ">" | ">=") simple ]
//   simple     = term { ("+" | "-" | "or" | "xor") term }
//   term       = factor { ("*" | "/" | "div" | "mod" | "and") factor }
//   factor     = number | string | True | False | Null | Value | function [ "(" args ")" ]
//              | variable | "(" relation ")" | ("not" | "-" | "+") factor
// Variables and added functions come from an ExprContext; without one a clause knows Value
// and the built-in functions only. A name is a built-in word first, then a function, then a
// variable; dotted names ("Orders.Amount") are variables only.
// So "Value > 0 and Value < 9" is an error, as in Pascal: comparisons joined by and/or need
// parentheses. Names compare ignoring case.
#include "platform/expr/ExprNode.h"
#include <QString>

namespace kvexpr {

struct ParseError {
    int position;
    QString message;
};

class ExprContext;

// The tree of the clause. Throws ParseError.
std::unique_ptr<Node> parseClause(const QString& clause, const ExprContext* context = nullptr);

} // namespace kvexpr
