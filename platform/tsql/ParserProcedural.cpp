// Error handling and waiting: TRY ... CATCH, RAISERROR, THROW and WAITFOR.
#include "platform/tsql/ParserImpl.h"

namespace tsql::detail {

bool Parser::atWord(QLatin1StringView word) const {
    const Token& t = cur();
    return t.type == TokenType::Word && !t.reserved &&
           tokenText(m_text, t).compare(word, Qt::CaseInsensitive) == 0;
}

// Statements up to "END <word>" (END TRY, END CATCH), which is consumed.
void Parser::parseBlockUntil(QLatin1StringView endWord, std::vector<StmtPtr>& out) {
    while (true) {
        while (accept(TokenType::Semicolon)) {
        }
        if (at(Kw::END)) {
            ++m_i;
            if (!atWord(endWord)) fail();
            ++m_i;
            return;
        }
        if (at(TokenType::End)) fail();
        out.push_back(parseStatement());
    }
}

StmtPtr Parser::parseTryCatch(int start) {
    auto s = makeNode<TryCatchStmt>(start);
    ++m_i; // TRY (after BEGIN)
    parseBlockUntil(QLatin1StringView("TRY"), s->tryBody);
    while (accept(TokenType::Semicolon)) {
    }
    expect(Kw::BEGIN);
    if (!atWord(QLatin1StringView("CATCH"))) fail();
    ++m_i;
    parseBlockUntil(QLatin1StringView("CATCH"), s->catchBody);
    return s;
}

StmtPtr Parser::parseRaiserror() {
    auto s = makeNode<RaiserrorStmt>(cur().offset);
    expect(Kw::RAISERROR);
    expect(TokenType::LParen);
    s->message = parseExpr();
    expect(TokenType::Comma);
    s->severity = parseExpr();
    expect(TokenType::Comma);
    s->state = parseExpr();
    while (accept(TokenType::Comma))
        s->args.push_back(parseExpr());
    expect(TokenType::RParen);
    if (accept(Kw::WITH)) {
        do {
            if (!atWord(QLatin1StringView("LOG")) && !atWord(QLatin1StringView("NOWAIT")) &&
                !atWord(QLatin1StringView("SETERROR")))
                fail();
            s->options.append(upper(m_toks[m_i++]));
        } while (accept(TokenType::Comma));
    }
    return s;
}

StmtPtr Parser::parseThrow() {
    auto s = makeNode<ThrowStmt>(cur().offset);
    ++m_i; // THROW
    const Token& t = cur();
    const bool withArgs = t.type == TokenType::Integer || t.type == TokenType::Variable ||
                          t.type == TokenType::Minus || t.type == TokenType::Plus;
    if (!withArgs) return s; // re-raise the error being handled
    s->number = parseExpr();
    expect(TokenType::Comma);
    s->message = parseExpr();
    expect(TokenType::Comma);
    s->state = parseExpr();
    return s;
}

StmtPtr Parser::parseWaitfor() {
    auto s = makeNode<WaitforStmt>(cur().offset);
    expect(Kw::WAITFOR);
    if (!atWord(QLatin1StringView("DELAY"))) fail(); // WAITFOR TIME would wait for hours: not run
    ++m_i;
    s->value = parseExpr();
    return s;
}

} // namespace tsql::detail
