#pragma once
// The T-SQL lexer: one linear pass over a batch into tokens that point into the
// text. Block comments nest (/* a /* b */ c */), as the client's own parser lets
// them; comments are skipped but handed to the caller as trivia, since the
// client steers by markers such as /*STMT*/ or /*NO_OPTION_FAST*/.
#include "platform/tsql/Ast.h"
#include "platform/tsql/Token.h"
#include <QString>
#include <QStringView>
#include <vector>

namespace tsql {

// Tokenises `text` to its end; the last token has type End (offset = text size).
// Comments go to `comments` when given. Throws ParseError on an unclosed string,
// quoted name or comment and on a character T-SQL does not know.
std::vector<Token> tokenize(QStringView text, std::vector<ast::Comment>* comments = nullptr);

// True when `word` is a T-SQL reserved keyword (any case).
bool isReservedWord(QStringView word);

// The source text of a token.
inline QStringView tokenText(QStringView text, const Token& t) {
    return text.mid(t.offset, t.length);
}
// The name a Word or QuotedIdentifier stands for: brackets or quotes removed and
// doubled closing characters undoubled.
QString identifierValue(QStringView text, const Token& t);
// The value of a String/NString token: quotes (and N) removed, '' undoubled.
QString stringValue(QStringView text, const Token& t);

} // namespace tsql
