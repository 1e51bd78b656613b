#pragma once
// Splits a clause into tokens: numbers (12, 1.5, 2E3, $1F), strings ('it''s', #13, 'a'#10'b'),
// names (case-insensitive), operators and parentheses.
#include <QString>
#include <QVariant>
#include <vector>

namespace kvexpr {

enum class TokenKind { Number, String, Name, Symbol, End };

struct Token {
    TokenKind kind = TokenKind::End;
    int position = 0; // 1-based
    QString text;     // names in lower case; symbols as written ("<=", "(")
    QString spelled;  // names as written
    QVariant value;   // numbers (qint64 or double) and strings
};

// Raised for a character or literal that is no token.
struct LexError {
    int position;
    QString message;
};

// The tokens of the clause, ending with one End token. Throws LexError. With dottedNames a
// name may have parts joined by dots ("Orders.Amount"), for variables that name a field.
std::vector<Token> tokenize(const QString& clause, bool dottedNames = false);

} // namespace kvexpr
