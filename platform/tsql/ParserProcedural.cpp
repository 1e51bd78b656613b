// Error handling and waiting (TRY ... CATCH, RAISERROR, THROW, WAITFOR) and the
// OUTPUT clause of data changes.
#include "platform/tsql/ParserImpl.h"

namespace tsql::detail {

// Handles TRY ... CATCH, RAISERROR, THROW, WAITFOR and the OUTPUT clause, and provides the atWord
// test for words that are not reserved, which ignores case and does not match quoted identifiers.
// parseTryCatch uses parseBlockUntil for both of its bodies, and that calls back into
// parseStatement, so blocks nest freely. parseOutput turns the clause into an ordinary query over
// the pseudo tables inserted and deleted. Several methods step over their first token unchecked
// and rely on the caller having looked at it.
bool Parser::atWord(QLatin1StringView word) const {
    const Token& t = cur();
    return t.type == TokenType::Word && !t.reserved &&
           tokenText(m_text, t).compare(word, Qt::CaseInsensitive) == 0;
}

// Statements up to "END <word>" (END TRY, END CATCH), which is consumed.
void Parser::parseBlockUntil(QLatin1StringView endWord, std::vector<StmtPtr>& out) {
    // Nested blocks are consumed whole by parseStatement, so an END seen here belongs to this
    // block. The wrong word after it, or the end of the text, is an error.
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
    // parseBegin has consumed BEGIN and seen TRY; start is the offset of BEGIN, so the node covers
    // the whole construct.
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
    // Arguments after the state are optional and keep their order, as they fill the placeholders
    // of the message.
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
    // The next token alone decides: a number, variable or sign starts the three arguments, while a
    // word such as END or a semicolon leaves a bare THROW.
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

namespace {

std::unique_ptr<NamedTableRef> pseudoTable(const char* name, int offset) {
    auto t = makeNode<NamedTableRef>(offset);
    t->name.parts << QString::fromLatin1(name);
    return t;
}

// Names the same column, kPairColumn, in either pseudo table, so that parseOutput can compare the
// two sides.
ExprPtr pairColumn(const char* table, int offset) {
    auto c = makeNode<ColumnExpr>(offset);
    c->name.parts << QString::fromLatin1(table) << QString::fromLatin1(OutputClause::kPairColumn);
    return c;
}

} // namespace

OutputClausePtr Parser::parseOutput(StmtKind verb) {
    if (!atWord(QLatin1StringView("OUTPUT"))) return nullptr;
    const int start = cur().offset;
    ++m_i;
    auto out = makeNode<OutputClause>(start);
    auto spec = makeNode<QuerySpec>(start);
    do
        spec->items.push_back(parseSelectItem());
    while (accept(TokenType::Comma));
    // An UPDATE has both an old and a new version of a row. Joining inserted to deleted on the
    // pair column lets one item list read both, as in "OUTPUT deleted.a, inserted.a".
    if (verb == StmtKind::Update) {
        auto join = makeNode<JoinRef>(start);
        join->type = JoinType::Inner;
        join->left = pseudoTable("inserted", start);
        join->right = pseudoTable("deleted", start);
        auto on = makeNode<BinaryExpr>(start);
        on->op = BinaryOp::Eq;
        on->left = pairColumn("inserted", start);
        on->right = pairColumn("deleted", start);
        join->on = std::move(on);
        spec->from.push_back(std::move(join));
    } else {
        // Other verbs have a single row version: deleted for DELETE, inserted otherwise.
        spec->from.push_back(pseudoTable(verb == StmtKind::Delete ? "deleted" : "inserted", start));
    }
    out->query = makeNode<Query>(start);
    out->query->body = std::move(spec);
    if (accept(Kw::INTO)) {
        out->into = parseDmlTarget();
        // In "INSERT t OUTPUT inserted.a INTO @x (SELECT ...)" the parenthesis opens the source of
        // the INSERT, not a column list, so it must be left alone.
        if (at(TokenType::LParen) && !startsQuery(m_i)) {
            ++m_i;
            do
                out->intoColumns.append(parseIdent());
            while (accept(TokenType::Comma));
            expect(TokenType::RParen);
        }
    }
    return out;
}

} // namespace tsql::detail
