// MERGE with its WHEN MATCHED, WHEN NOT MATCHED [BY TARGET] and WHEN NOT MATCHED
// BY SOURCE branches (SQL Server wants the statement ended by a semicolon), and
// the PIVOT and UNPIVOT table operators.
#include "platform/tsql/ParserImpl.h"

namespace tsql::detail {

// Builds the tree nodes for MERGE and for the PIVOT and UNPIVOT operators. parseMerge reads
// target, source and ON condition, then calls parseMergeAction once per WHEN branch and keeps the
// branches in source order. All progress is the token index m_i, so a word is tested with atWord
// before the index is advanced by hand. The closing semicolon is required but not consumed, which
// leaves it to the caller. parsePivot takes ownership of the source it is given and returns it
// wrapped.
StmtPtr Parser::parseMerge(std::vector<Cte> ctes) {
    auto s = makeNode<MergeStmt>(cur().offset);
    s->ctes = std::move(ctes);
    expect(Kw::MERGE);
    accept(Kw::INTO);
    const int targetOffset = cur().offset;
    s->target = parseDmlTarget();
    QString alias;
    // USING is not reserved, so without the atWord test "MERGE t USING s" would take USING as the
    // alias of t.
    if (accept(Kw::AS))
        alias = parseIdent();
    else if (isName(cur()) && !atWord(QLatin1StringView("USING")))
        alias = parseIdent();
    // The target is kept twice: as written in target, and as a table reference in targetRef that
    // also carries the alias.
    if (!s->target.variable.isEmpty()) {
        auto v = makeNode<VariableTableRef>(targetOffset);
        v->name = s->target.variable;
        v->alias = alias;
        s->targetRef = std::move(v);
    } else {
        auto t = makeNode<NamedTableRef>(targetOffset);
        t->name = s->target.name;
        t->alias = alias;
        s->targetRef = std::move(t);
    }
    if (!atWord(QLatin1StringView("USING"))) fail();
    ++m_i;
    // Reads one source only, so a join used as the source must stand in parentheses.
    s->source = parsePrimarySource();
    expect(Kw::ON);
    s->on = parseExpr();
    while (at(Kw::WHEN))
        s->actions.push_back(parseMergeAction());
    if (s->actions.empty()) fail();
    if (atWord(QLatin1StringView("OUTPUT"))) failMessage(QStringLiteral("OUTPUT of MERGE is not supported."));
    if (!at(TokenType::Semicolon))
        throw ParseError::at(m_text, cur().offset,
                             QStringLiteral("A MERGE statement must be terminated by a semi-colon (;)."),
                             10713);
    return s;
}

MergeAction Parser::parseMergeAction() {
    MergeAction a;
    a.offset = cur().offset;
    expect(Kw::WHEN);
    if (accept(Kw::NOT)) {
        if (!atWord(QLatin1StringView("MATCHED"))) fail();
        ++m_i;
        a.when = MergeAction::When::NotMatchedByTarget;
        if (accept(Kw::BY)) {
            // A bare NOT MATCHED means BY TARGET, so the value set above changes only for SOURCE.
            if (atWord(QLatin1StringView("SOURCE")))
                a.when = MergeAction::When::NotMatchedBySource;
            else if (!atWord(QLatin1StringView("TARGET")))
                fail();
            ++m_i;
        }
    } else {
        if (!atWord(QLatin1StringView("MATCHED"))) fail();
        ++m_i;
    }
    if (accept(Kw::AND)) a.condition = parseExpr();
    expect(Kw::THEN);
    // Rows missing from the target can only be inserted; the other two kinds of branch go on to
    // DELETE or UPDATE.
    if (a.when == MergeAction::When::NotMatchedByTarget) {
        expect(Kw::INSERT);
        a.verb = MergeAction::Verb::Insert;
        if (accept(TokenType::LParen)) {
            do
                a.columns.append(parseIdent());
            while (accept(TokenType::Comma));
            expect(TokenType::RParen);
        }
        if (at(Kw::DEFAULT)) failMessage(QStringLiteral("INSERT DEFAULT VALUES in MERGE is not supported."));
        expect(Kw::VALUES);
        expect(TokenType::LParen);
        parseExprList(a.values);
        expect(TokenType::RParen);
        return a;
    }
    if (accept(Kw::DELETE)) {
        a.verb = MergeAction::Verb::Delete;
        return a;
    }
    expect(Kw::UPDATE);
    expect(Kw::SET);
    do {
        SetClause c;
        c.offset = cur().offset;
        c.column = parseName();
        expect(TokenType::Eq);
        c.value = parseExpr();
        a.sets.push_back(std::move(c));
    } while (accept(TokenType::Comma));
    return a;
}

TableRefPtr Parser::parsePivot(TableRefPtr source) {
    auto p = makeNode<PivotTableRef>(cur().offset);
    // Must be read before the index moves past the word; parseTableSource has already checked that
    // it is PIVOT or UNPIVOT.
    p->unpivot = atWord(QLatin1StringView("UNPIVOT"));
    ++m_i;
    p->source = std::move(source);
    expect(TokenType::LParen);
    if (p->unpivot) {
        p->valueColumn = parseIdent();
    } else {
        p->aggregate = parseExpr();
        // SUM(amount) passes, while SUM(a + b) is refused because its argument is not a plain
        // column.
        const auto* f = cast<FunctionCallExpr>(p->aggregate.get());
        if (!f || f->args.size() != 1 || f->args[0]->kind != ExprKind::Column)
            failMessage(QStringLiteral("PIVOT needs an aggregate of one column."));
    }
    expect(Kw::FOR);
    p->forColumn = parseIdent();
    expect(Kw::IN);
    expect(TokenType::LParen);
    do
        p->values.append(parseIdent());
    while (accept(TokenType::Comma));
    // The first parenthesis closes the IN list, the second the whole operator.
    expect(TokenType::RParen);
    expect(TokenType::RParen);
    p->alias = parseOptionalAlias();
    if (p->alias.isEmpty()) fail();
    return p;
}

} // namespace tsql::detail
