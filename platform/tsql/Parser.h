#pragma once
// The T-SQL parser: recursive descent over the lexer's tokens, one token of
// look-ahead in nearly every rule and a short bounded scan in the few others, so
// the work is linear in the text, nested parentheses included.
#include "platform/tsql/Ast.h"
#include <QString>
#include <QStringView>
#include <vector>

namespace tsql {

// Parses one batch (statements separated by blanks or ';', no GO lines).
// Throws ParseError on anything outside the accepted subset.
ast::Batch parseBatch(QStringView text);

// Parses a text that is one expression or condition and nothing else.
ast::ExprPtr parseExpression(QStringView text);

// One batch of a script: its text and where it starts in the script.
struct ScriptBatch {
    QString text;
    int offset = 0; // character offset of the batch in the script
    int line = 1;   // 1-based line of the batch's first character
};

// Splits a script at lines that hold only "GO" (any case, blanks around it, an
// optional trailing comment); GO inside strings or block comments does not count.
// Batches that hold only blanks are dropped.
std::vector<ScriptBatch> splitBatches(QStringView script);

} // namespace tsql
