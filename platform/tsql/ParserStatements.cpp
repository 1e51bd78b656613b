// Statements other than DDL: queries and data changes, variables, control of flow,
// cursors, EXEC, transactions and SET.
#include "platform/tsql/ParserImpl.h"

namespace tsql::detail {

// Turns one statement into a node: parseStatement wraps parseStatementBody, which picks a method
// from the first keyword. Bodies of IF, WHILE and BEGIN come back through parseStatement, so
// nesting is counted by Depth at every level. A WITH list is parsed first and then moved into the
// SELECT, INSERT, UPDATE, DELETE or MERGE that follows. Each method leaves m_i on the first token
// it did not use, and a trailing semicolon stays there for the enclosing loop. For that reason the
// length set here ends before the semicolon.
StmtPtr Parser::parseStatement() {
    Depth d(*this);
    const int start = cur().offset;
    StmtPtr s = parseStatementBody();
    s->offset = start;
    s->length = endOfPrevious() - start;
    return s;
}

StmtPtr Parser::parseStatementBody() {
    const Token& t = cur();
    // A statement may open with a parenthesised query, as in "(SELECT 1) UNION SELECT 2".
    if (t.type == TokenType::LParen && startsQuery(m_i)) {
        auto s = makeNode<SelectStmt>(t.offset);
        s->query = parseQuery(true);
        return s;
    }
    if (t.type != TokenType::Word) fail();
    switch (t.kw) {
    case Kw::SELECT: {
        auto s = makeNode<SelectStmt>(t.offset);
        s->query = parseQuery(true);
        return s;
    }
    case Kw::WITH:
        return parseWithStatement();
    case Kw::INSERT:
        return parseInsert({});
    case Kw::UPDATE:
        return parseUpdate({});
    case Kw::DELETE:
        return parseDelete({});
    case Kw::DECLARE:
        return parseDeclare();
    case Kw::SET:
        return parseSet();
    case Kw::IF:
        return parseIf();
    case Kw::WHILE:
        return parseWhile();
    case Kw::BEGIN:
        return parseBegin();
    case Kw::BREAK:
        ++m_i;
        return makeNode<BreakStmt>(t.offset);
    case Kw::CONTINUE:
        ++m_i;
        return makeNode<ContinueStmt>(t.offset);
    case Kw::RETURN:
        return parseReturn();
    case Kw::PRINT: {
        auto s = makeNode<PrintStmt>(t.offset);
        ++m_i;
        s->value = parseExpr();
        return s;
    }
    case Kw::EXEC:
    case Kw::EXECUTE:
        return parseExec();
    case Kw::COMMIT:
        return parseTransactionEnd(StmtKind::Commit);
    case Kw::ROLLBACK:
        return parseTransactionEnd(StmtKind::Rollback);
    case Kw::OPEN:
        return parseCursorVerb(StmtKind::Open);
    case Kw::CLOSE:
        return parseCursorVerb(StmtKind::Close);
    case Kw::DEALLOCATE:
        return parseCursorVerb(StmtKind::Deallocate);
    case Kw::FETCH:
        return parseFetch();
    case Kw::CREATE:
        return parseCreate();
    case Kw::ALTER:
        return parseAlter();
    case Kw::DROP:
        return parseDrop();
    case Kw::RAISERROR:
        return parseRaiserror();
    case Kw::MERGE:
        return parseMerge({});
    case Kw::WAITFOR:
        return parseWaitfor();
    default:
        // THROW is not a reserved word and has no case above, so it is recognised by its text.
        if (atWord(QLatin1StringView("THROW"))) return parseThrow();
        fail();
    }
}

StmtPtr Parser::parseWithStatement() {
    const int start = cur().offset;
    std::vector<Cte> ctes;
    parseCtes(ctes);
    switch (cur().kw) {
    case Kw::SELECT: {
        auto s = makeNode<SelectStmt>(start);
        s->query = parseQuery(true);
        // The list was read before parseQuery ran, so the query neither starts at WITH nor knows
        // its CTEs. Both are set here; its own list is empty at this point because the current
        // token was SELECT.
        s->query->offset = start;
        s->query->ctes = std::move(ctes);
        return s;
    }
    case Kw::INSERT:
        return parseInsert(std::move(ctes));
    case Kw::UPDATE:
        return parseUpdate(std::move(ctes));
    case Kw::DELETE:
        return parseDelete(std::move(ctes));
    case Kw::MERGE:
        return parseMerge(std::move(ctes));
    default:
        fail();
    }
}

DmlTarget Parser::parseDmlTarget() {
    DmlTarget t;
    t.offset = cur().offset;
    // Fills either variable or name and leaves the other empty; parseMerge uses an empty variable
    // to recognise a named table.
    if (at(TokenType::Variable))
        t.variable = text(m_toks[m_i++]);
    else
        t.name = parseName();
    return t;
}

StmtPtr Parser::parseInsert(std::vector<Cte> ctes) {
    auto s = makeNode<InsertStmt>(cur().offset);
    s->ctes = std::move(ctes);
    expect(Kw::INSERT);
    accept(Kw::INTO);
    s->target = parseDmlTarget();
    // "INSERT t (a, b)" has a column list, while "INSERT t (SELECT ...)" goes straight to its
    // source. An empty columns list means that none was written.
    if (at(TokenType::LParen) && !startsQuery(m_i)) {
        ++m_i;
        do
            s->columns.append(parseIdent());
        while (accept(TokenType::Comma));
        expect(TokenType::RParen);
    }
    // OUTPUT stands between the column list and the source, so it has to be read before the source
    // is chosen.
    s->output = parseOutput(StmtKind::Insert);
    if (accept(Kw::VALUES)) {
        s->source = InsertStmt::Source::Values;
        do {
            expect(TokenType::LParen);
            std::vector<ExprPtr> row;
            parseExprList(row);
            expect(TokenType::RParen);
            s->rows.push_back(std::move(row));
        } while (accept(TokenType::Comma));
    } else if (at(Kw::SELECT) || at(Kw::WITH) || at(TokenType::LParen)) {
        s->source = InsertStmt::Source::Query;
        s->query = parseQuery(true);
    } else if (at(Kw::EXEC) || at(Kw::EXECUTE)) {
        s->source = InsertStmt::Source::Exec;
        s->exec = parseExec();
    } else if (at(Kw::DEFAULT) && peek().kw == Kw::VALUES) {
        s->source = InsertStmt::Source::DefaultValues;
        m_i += 2;
    } else {
        fail();
    }
    return s;
}

StmtPtr Parser::parseUpdate(std::vector<Cte> ctes) {
    auto s = makeNode<UpdateStmt>(cur().offset);
    s->ctes = std::move(ctes);
    expect(Kw::UPDATE);
    if (at(Kw::TOP)) s->top = parseDmlTop(s->topPercent);
    // The target may be an alias that only FROM declares, as in "UPDATE a SET x = 1 FROM t AS a".
    // The name is kept as written and is not resolved here.
    s->target = parseDmlTarget();
    expect(Kw::SET);
    do {
        SetClause c;
        c.offset = cur().offset;
        c.column = parseName();
        expect(TokenType::Eq);
        c.value = parseExpr();
        s->sets.push_back(std::move(c));
    } while (accept(TokenType::Comma));
    s->output = parseOutput(StmtKind::Update);
    if (accept(Kw::FROM)) parseFromList(s->from);
    if (accept(Kw::WHERE)) s->where = parseExpr();
    if (at(Kw::OPTION)) parseHints(s->hints);
    return s;
}

// TOP (n) [PERCENT] of UPDATE and DELETE: the count must be parenthesised.
ExprPtr Parser::parseDmlTop(bool& percent) {
    expect(Kw::TOP);
    // Only tests for the parenthesis; parsePrimary consumes it together with the count.
    if (!at(TokenType::LParen)) fail();
    ExprPtr n = parsePrimary();
    percent = accept(Kw::PERCENT);
    return n;
}

StmtPtr Parser::parseDelete(std::vector<Cte> ctes) {
    auto s = makeNode<DeleteStmt>(cur().offset);
    s->ctes = std::move(ctes);
    expect(Kw::DELETE);
    if (at(Kw::TOP)) s->top = parseDmlTop(s->topPercent);
    // The first FROM is optional and carries no meaning, the second one lists sources. "DELETE
    // FROM t" skips it and reads t as the target; "DELETE a FROM t AS a" reads a as the target and
    // leaves FROM for the source list.
    accept(Kw::FROM);
    s->target = parseDmlTarget();
    s->output = parseOutput(StmtKind::Delete);
    if (accept(Kw::FROM)) parseFromList(s->from);
    if (accept(Kw::WHERE)) s->where = parseExpr();
    return s;
}

StmtPtr Parser::parseDeclare() {
    const int start = cur().offset;
    expect(Kw::DECLARE);
    // A name without the @ sign can only be a cursor, as variables have a token type of their own.
    if (isName(cur())) {
        // DECLARE name CURSOR [options] FOR select
        auto c = makeNode<DeclareCursorStmt>(start);
        c->name = parseIdent();
        expect(Kw::CURSOR);
        // Ends at FOR. Any token that is not a listed option fails, the end of the text included,
        // so the loop cannot run on.
        while (!at(Kw::FOR)) {
            switch (cur().kw) {
            case Kw::LOCAL:
            case Kw::GLOBAL:
            case Kw::FORWARD_ONLY:
            case Kw::SCROLL:
            case Kw::STATIC:
            case Kw::KEYSET:
            case Kw::DYNAMIC:
            case Kw::FAST_FORWARD:
            case Kw::READ_ONLY:
            case Kw::SCROLL_LOCKS:
            case Kw::OPTIMISTIC:
            case Kw::TYPE_WARNING:
                c->options.append(upper(cur()));
                ++m_i;
                break;
            default:
                fail();
            }
        }
        expect(Kw::FOR);
        c->query = parseQuery(false);
        if (at(Kw::FOR) && (peek().kw == Kw::READ || peek().kw == Kw::UPDATE))
            failMessage(QStringLiteral("FOR READ ONLY / FOR UPDATE cursors are not supported."));
        return c;
    }
    // A table variable is declared alone, so it is recognised before the list of ordinary
    // variables is started.
    if (at(TokenType::Variable) &&
        (peek().kw == Kw::TABLE || (peek().kw == Kw::AS && peek(2).kw == Kw::TABLE))) {
        auto t = makeNode<DeclareTableStmt>(start);
        t->name = text(cur());
        // Steps over "@t AS TABLE" (three tokens) or "@t TABLE" (two).
        m_i += peek().kw == Kw::AS ? 3 : 2;
        expect(TokenType::LParen);
        parseTableElements(t->table);
        expect(TokenType::RParen);
        return t;
    }
    auto s = makeNode<DeclareStmt>(start);
    do {
        VariableDecl v;
        v.offset = cur().offset;
        if (!at(TokenType::Variable)) fail();
        v.name = text(m_toks[m_i++]);
        accept(Kw::AS);
        v.type = parseDataType();
        // init stays null when no value is given.
        if (accept(TokenType::Eq)) v.init = parseExpr();
        s->variables.push_back(std::move(v));
    } while (accept(TokenType::Comma));
    return s;
}

StmtPtr Parser::parseSet() {
    const int start = cur().offset;
    expect(Kw::SET);
    // SET has three forms, told apart by the next token: a variable, TRANSACTION, or the name of
    // one or more options.
    if (at(TokenType::Variable)) {
        auto s = makeNode<SetVariableStmt>(start);
        s->variable = text(m_toks[m_i++]);
        expect(TokenType::Eq);
        s->value = parseExpr();
        return s;
    }
    if (accept(Kw::TRANSACTION)) {
        auto s = makeNode<SetIsolationStmt>(start);
        expect(Kw::ISOLATION);
        expect(Kw::LEVEL);
        // The level is rebuilt from upper-case words joined by one blank, so "read   committed"
        // becomes "READ COMMITTED" whatever the spacing or case in the text.
        QStringList words;
        if (accept(Kw::READ)) {
            words << QStringLiteral("READ");
            if (!at(Kw::COMMITTED) && !at(Kw::UNCOMMITTED)) fail();
            words << upper(m_toks[m_i++]);
        } else if (accept(Kw::REPEATABLE)) {
            expect(Kw::READ);
            words << QStringLiteral("REPEATABLE") << QStringLiteral("READ");
        } else if (at(Kw::SERIALIZABLE) || at(Kw::SNAPSHOT)) {
            words << upper(m_toks[m_i++]);
        } else {
            fail();
        }
        s->level = words.join(QLatin1Char(' '));
        return s;
    }
    auto s = makeNode<SetOptionStmt>(start);
    // Several options may share one switch, as in "SET ANSI_NULLS, QUOTED_IDENTIFIER ON".
    do {
        if (!at(TokenType::Word) || cur().reserved) fail();
        s->options.append(upper(m_toks[m_i++]));
    } while (accept(TokenType::Comma));
    // Here a table name stands between the option and the switch: "SET IDENTITY_INSERT dbo.t ON"
    // stores dbo.t in value and then continues to ON or OFF below.
    if (s->options.size() == 1 && s->options.front() == QLatin1String("IDENTITY_INSERT")) {
        const Name table = parseName();
        s->value = table.parts.join(QLatin1Char('.'));
    } else if (s->options.size() == 1 && !at(Kw::ON) && !at(Kw::OFF)) {
        // SET DATEFORMAT ymd, SET LOCK_TIMEOUT 1000, SET LANGUAGE us_english
        const Token& v = cur();
        if (v.type == TokenType::String || v.type == TokenType::NString)
            s->value = stringValue(m_text, v);
        else if (v.type == TokenType::Word || v.type == TokenType::Integer ||
                 v.type == TokenType::QuotedIdentifier)
            s->value = identifierValue(m_text, v);
        else
            fail();
        ++m_i;
        return s;
    }
    // Reached by lists of options, by IDENTITY_INSERT and by a single option followed directly by
    // ON or OFF. Options that take a value have returned already.
    if (accept(Kw::ON))
        s->on = true;
    else if (accept(Kw::OFF))
        s->on = false;
    else
        fail();
    return s;
}

StmtPtr Parser::parseIf() {
    auto s = makeNode<IfStmt>(cur().offset);
    expect(Kw::IF);
    s->condition = parseExpr();
    s->then = parseStatement();
    // The semicolon in "IF @a = 1 PRINT 1; ELSE PRINT 2" would cut off the ELSE. It is skipped
    // only when ELSE follows; otherwise it ends the whole IF and stays for the caller.
    if (at(TokenType::Semicolon) && peek().kw == Kw::ELSE) ++m_i;
    // With nested IFs the inner call sees ELSE first, so it belongs to the nearest IF.
    if (accept(Kw::ELSE)) s->otherwise = parseStatement();
    return s;
}

StmtPtr Parser::parseWhile() {
    auto s = makeNode<WhileStmt>(cur().offset);
    expect(Kw::WHILE);
    s->condition = parseExpr();
    s->body = parseStatement();
    return s;
}

StmtPtr Parser::parseBegin() {
    const int start = cur().offset;
    expect(Kw::BEGIN);
    // BEGIN opens a transaction, a TRY block or a plain block. The first two are ruled out before
    // the statement loop starts.
    if (accept(Kw::TRAN) || accept(Kw::TRANSACTION)) {
        auto s = makeNode<BeginTranStmt>(start);
        if (isName(cur()) || at(TokenType::Variable)) s->name = identifierValue(m_text, m_toks[m_i++]);
        return s;
    }
    // TRY is left as the current token, because parseTryCatch steps over it itself.
    if (atWord(QLatin1StringView("TRY"))) return parseTryCatch(start);
    auto b = makeNode<BlockStmt>(start);
    while (true) {
        // Semicolons are skipped before END is tested, so empty statements and one after the last
        // statement are accepted. An empty block is valid here and gives no statements.
        while (accept(TokenType::Semicolon)) {
        }
        if (accept(Kw::END)) return b;
        if (at(TokenType::End)) fail();
        b->statements.push_back(parseStatement());
    }
}

// An argument follows EXEC's procedure name when the next token can start an
// expression; every statement starts with a reserved word, so this is unambiguous.
bool Parser::atExecArgument() const {
    const Token& t = cur();
    switch (t.type) {
    case TokenType::Variable:
    case TokenType::GlobalVariable:
    case TokenType::Integer:
    case TokenType::Decimal:
    case TokenType::Float:
    case TokenType::Binary:
    case TokenType::String:
    case TokenType::NString:
    case TokenType::Minus:
    case TokenType::Plus:
    case TokenType::QuotedIdentifier:
        return true;
    case TokenType::Word:
        // NULL is reserved but is a value, so it is let through; other reserved words are taken as
        // the start of the next statement.
        return !t.reserved || t.kw == Kw::NULL_;
    default:
        return false;
    }
}

std::unique_ptr<ExecStmt> Parser::parseExec() {
    auto s = makeNode<ExecStmt>(cur().offset);
    ++m_i; // EXEC or EXECUTE
    s->procedure = parseName();
    if (atExecArgument()) {
        // args, argNames and argOutput grow together, one entry per argument, and must stay in
        // step. "EXEC p 1, @b = @x OUTPUT" gives the values 1 and @x, the names empty and @b, and
        // the output flags false and true.
        do {
            QString name;
            // The variable before the equals sign names the parameter; without the sign it is the
            // value itself and is left to parseExpr.
            if (at(TokenType::Variable) && peek().type == TokenType::Eq) {
                name = text(cur());
                m_i += 2;
            }
            s->args.push_back(parseExpr());
            s->argNames.append(name);
            const bool output = atWord(QLatin1StringView("OUTPUT")) || atWord(QLatin1StringView("OUT"));
            if (output) ++m_i;
            s->argOutput.append(output);
        } while (accept(TokenType::Comma));
    }
    // Set here as well because parseInsert calls this method directly, without the wrapper that
    // fills in the length of other statements.
    s->length = endOfPrevious() - s->offset;
    return s;
}

StmtPtr Parser::parseReturn() {
    auto s = makeNode<ReturnStmt>(cur().offset);
    expect(Kw::RETURN);
    const Token& t = cur();
    // The value is optional, so the next token has to show that one follows. A parenthesis that
    // opens a query is not taken as the value and is left for the next statement.
    const bool value = t.type == TokenType::Integer || t.type == TokenType::Variable ||
                       t.type == TokenType::Minus || (t.type == TokenType::LParen && !startsQuery(m_i)) ||
                       t.kw == Kw::NULL_;
    if (value) s->value = parseExpr();
    return s;
}

StmtPtr Parser::parseTransactionEnd(StmtKind kind) {
    const int start = cur().offset;
    ++m_i; // COMMIT or ROLLBACK
    std::unique_ptr<TransactionStmt> s;
    if (kind == StmtKind::Commit)
        s = makeNode<CommitStmt>(start);
    else
        s = makeNode<RollbackStmt>(start);
    // A name is read only after TRAN or TRANSACTION; WORK is skipped and takes none.
    if (accept(Kw::TRAN) || accept(Kw::TRANSACTION)) {
        if (isName(cur()) || at(TokenType::Variable)) s->name = identifierValue(m_text, m_toks[m_i++]);
    } else {
        accept(Kw::WORK);
    }
    return s;
}

StmtPtr Parser::parseCursorVerb(StmtKind kind) {
    const int start = cur().offset;
    ++m_i;
    std::unique_ptr<CursorStmt> s;
    // The kind comes from the keyword seen in parseStatementBody, which passes Open, Close or
    // Deallocate, so the default case stands for DEALLOCATE.
    switch (kind) {
    case StmtKind::Open:
        s = makeNode<OpenStmt>(start);
        break;
    case StmtKind::Close:
        s = makeNode<CloseStmt>(start);
        break;
    default:
        s = makeNode<DeallocateStmt>(start);
        break;
    }
    s->cursor = parseIdent();
    return s;
}

StmtPtr Parser::parseFetch() {
    auto s = makeNode<FetchStmt>(cur().offset);
    expect(Kw::FETCH);
    switch (cur().kw) {
    case Kw::NEXT:
    case Kw::PRIOR:
    case Kw::FIRST:
    case Kw::LAST:
        // A cursor may itself be called "next": a direction is one only when
        // FROM or a cursor name follows.
        if (peek().kw == Kw::FROM || isName(peek())) {
            s->direction = upper(cur());
            ++m_i;
        }
        break;
    case Kw::ABSOLUTE:
    case Kw::RELATIVE:
        failMessage(QStringLiteral("FETCH ABSOLUTE/RELATIVE is not supported."));
    default:
        break;
    }
    accept(Kw::FROM);
    s->cursor = parseIdent();
    // Without INTO the list stays empty. With it, the order of the variables is kept, since each
    // receives the column at its position.
    if (accept(Kw::INTO)) {
        do {
            if (!at(TokenType::Variable)) fail();
            s->into.append(text(m_toks[m_i++]));
        } while (accept(TokenType::Comma));
    }
    return s;
}

} // namespace tsql::detail
