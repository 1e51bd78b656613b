// Queries: WITH, set operations, SELECT blocks, FROM sources and joins, ORDER BY,
// OPTION hints.
#include "platform/tsql/ParserImpl.h"

namespace tsql::detail {

// Parses queries by recursive descent: parseQuery reads WITH, then the set expression, then ORDER
// BY and, where allowed, OPTION. parseSetExpr and parseIntersectExpr handle operator precedence
// and reach single SELECT blocks through parseQueryTerm. FROM goes through parseTableSource,
// parsePrimarySource and parseJoins, which return to parseQuery for derived tables. Depth objects
// and the steps counters account for nesting in m_depth, and a chain gives its steps back when it
// ends. Nested queries pass allowHints as false, so OPTION belongs to the outermost query.
QueryPtr Parser::parseQuery(bool allowHints) {
    Depth d(*this);
    auto q = makeNode<Query>(cur().offset);
    if (at(Kw::WITH)) parseCtes(q->ctes);
    q->body = parseSetExpr();
    if (at(Kw::ORDER)) parseOrderBy(q->orderBy);
    if (allowHints && at(Kw::OPTION)) parseHints(q->hints);
    return q;
}

void Parser::parseCtes(std::vector<Cte>& ctes) {
    expect(Kw::WITH);
    do {
        Cte cte;
        cte.offset = cur().offset;
        cte.name = parseIdent();
        // The column list is optional; columns stays empty for "c AS (...)".
        if (accept(TokenType::LParen)) {
            do
                cte.columns.append(parseIdent());
            while (accept(TokenType::Comma));
            expect(TokenType::RParen);
        }
        expect(Kw::AS);
        expect(TokenType::LParen);
        cte.query = parseQuery(false);
        expect(TokenType::RParen);
        ctes.push_back(std::move(cte));
    } while (accept(TokenType::Comma));
}

QueryBodyPtr Parser::parseSetExpr() {
    QueryBodyPtr left = parseIntersectExpr();
    int steps = 0;
    while (at(Kw::UNION) || at(Kw::EXCEPT)) {
        chainStep(steps);
        // The offset is taken from left before left is moved into the node; the other order would
        // read a null pointer.
        auto s = makeNode<SetOpQuery>(left->offset);
        if (accept(Kw::EXCEPT)) {
            s->op = SetOp::Except;
        } else {
            ++m_i;
            s->op = accept(Kw::ALL) ? SetOp::UnionAll : SetOp::Union;
        }
        s->left = std::move(left);
        s->right = parseIntersectExpr();
        // The finished node becomes the new left side, so operators of equal rank group from the
        // left: A UNION B EXCEPT C is (A UNION B) EXCEPT C, while A UNION B INTERSECT C keeps B
        // INTERSECT C as the right side.
        left = std::move(s);
    }
    // Returns the depth used by this chain, so that a query read afterwards does not start with it
    // still counted.
    m_depth -= steps;
    return left;
}

// INTERSECT binds tighter than UNION and EXCEPT.
QueryBodyPtr Parser::parseIntersectExpr() {
    QueryBodyPtr left = parseQueryTerm();
    int steps = 0;
    while (accept(Kw::INTERSECT)) {
        chainStep(steps);
        auto s = makeNode<SetOpQuery>(left->offset);
        s->op = SetOp::Intersect;
        s->left = std::move(left);
        s->right = parseQueryTerm();
        left = std::move(s);
    }
    m_depth -= steps;
    return left;
}

QueryBodyPtr Parser::parseQueryTerm() {
    // The parentheses get a node of their own because the query inside may carry its own ORDER BY.
    // Without them, ORDER BY is read by parseQuery after all set operations and applies to the
    // combined result.
    if (at(TokenType::LParen)) {
        Depth d(*this);
        auto p = makeNode<ParenQuery>(cur().offset);
        ++m_i;
        p->query = parseQuery(false);
        expect(TokenType::RParen);
        return p;
    }
    if (!at(Kw::SELECT)) fail();
    return parseQuerySpec();
}

std::unique_ptr<QuerySpec> Parser::parseQuerySpec() {
    auto s = makeNode<QuerySpec>(cur().offset);
    expect(Kw::SELECT);
    if (accept(Kw::DISTINCT))
        s->distinct = true;
    else
        accept(Kw::ALL);
    if (accept(Kw::TOP)) {
        // A primary, not a full expression: in "TOP 5 * FROM t" parseExpr would take the star as a
        // multiplication.
        s->top = parsePrimary();
        s->topPercent = accept(Kw::PERCENT);
        // Looks past WITH before consuming anything, since a WITH not followed by TIES is not part
        // of TOP.
        if (at(Kw::WITH) && peek().type == TokenType::Word && upper(peek()) == QLatin1String("TIES")) {
            m_i += 2;
            s->withTies = true;
        }
    }
    do
        s->items.push_back(parseSelectItem());
    while (accept(TokenType::Comma));
    if (accept(Kw::INTO)) s->into = parseName();
    if (accept(Kw::FROM)) parseFromList(s->from);
    if (accept(Kw::WHERE)) s->where = parseExpr();
    if (at(Kw::GROUP)) {
        ++m_i;
        expect(Kw::BY);
        parseExprList(s->groupBy);
    }
    if (accept(Kw::HAVING)) s->having = parseExpr();
    return s;
}

// *, T.*, dbo.T.*
bool Parser::atStarItem() const {
    if (at(TokenType::Star)) return true;
    // Scans ahead without moving m_i. For dbo.T.* the first step finds T after the dot and moves
    // on two tokens, the second finds the star. For T.a the scan ends at a, where no dot follows,
    // and the answer is false.
    size_t i = m_i;
    while (i + 1 < m_toks.size() && isName(m_toks[i]) && m_toks[i + 1].type == TokenType::Dot) {
        if (i + 2 < m_toks.size() && m_toks[i + 2].type == TokenType::Star) return true;
        i += 2;
    }
    return false;
}

SelectItem Parser::parseSelectItem() {
    SelectItem item;
    item.offset = cur().offset;
    // "@v = expr" assigns to a variable, so this test has to come before parseExpr, which would
    // otherwise start at the variable. Such an item has no alias.
    if (at(TokenType::Variable) && peek().type == TokenType::Eq) {
        item.variable = text(cur());
        m_i += 2;
        item.expr = parseExpr();
        return item;
    }
    if (atStarItem()) {
        auto star = makeNode<StarExpr>(cur().offset);
        // A bare star leaves the qualifier empty; for dbo.T.* the parts become dbo and T.
        // atStarItem has already checked the shape, so the loop is sure to reach the star.
        if (!at(TokenType::Star)) {
            star->qualifier.offset = cur().offset;
            while (!at(TokenType::Star)) {
                star->qualifier.parts.append(parseIdent());
                expect(TokenType::Dot);
            }
        }
        ++m_i;
        item.expr = std::move(star);
        return item;
    }
    item.expr = parseExpr();
    if (accept(Kw::AS)) {
        // A string is taken as an alias only after AS.
        if (at(TokenType::String))
            item.alias = stringValue(m_text, m_toks[m_i++]);
        else
            item.alias = parseIdent();
    } else if (isName(cur())) {
        item.alias = parseIdent();
    }
    return item;
}

void Parser::parseFromList(std::vector<TableRefPtr>& out) {
    // Each comma starts a separate entry with its own join chain: "a, b JOIN c ON x" gives two
    // entries, a and the join of b and c.
    do
        out.push_back(parseTableSource());
    while (accept(TokenType::Comma));
}

TableRefPtr Parser::parseTableSource() {
    TableRefPtr source = parsePrimarySource();
    // A loop, because the result of one PIVOT can be the source of the next. It runs before
    // parseJoins, so the operators apply to the first source and not to the joined result.
    while (atWord(QLatin1StringView("PIVOT")) || atWord(QLatin1StringView("UNPIVOT")))
        source = parsePivot(std::move(source));
    return parseJoins(std::move(source));
}

bool Parser::atJoin() const {
    // Only looks ahead and consumes nothing. parseJoins depends on the full check here, since it
    // steps over the join words without testing them again.
    switch (cur().kw) {
    case Kw::JOIN:
        return true;
    case Kw::INNER:
        return peek().kw == Kw::JOIN;
    case Kw::LEFT:
    case Kw::RIGHT:
    case Kw::FULL:
        return peek().kw == Kw::JOIN || (peek().kw == Kw::OUTER && peek(2).kw == Kw::JOIN);
    case Kw::CROSS:
        return peek().kw == Kw::JOIN || peek().kw == Kw::APPLY;
    case Kw::OUTER:
        return peek().kw == Kw::APPLY;
    default:
        return false;
    }
}

// Joins nest as SQL Server reads them: the right side of a join that needs ON may
// itself be a chain of joins ("A JOIN B JOIN C ON x ON y").
TableRefPtr Parser::parseJoins(TableRefPtr left) {
    int steps = 0;
    while (atJoin()) {
        chainStep(steps);
        auto j = makeNode<JoinRef>(left->offset);
        // Each case stops on JOIN or APPLY, or on the optional OUTER, so that the shared code
        // below can consume the rest.
        switch (cur().kw) {
        case Kw::JOIN:
            j->type = JoinType::Inner;
            break;
        case Kw::INNER:
            j->type = JoinType::Inner;
            ++m_i;
            break;
        case Kw::LEFT:
            j->type = JoinType::Left;
            ++m_i;
            break;
        case Kw::RIGHT:
            j->type = JoinType::Right;
            ++m_i;
            break;
        case Kw::FULL:
            j->type = JoinType::Full;
            ++m_i;
            break;
        case Kw::CROSS:
            ++m_i;
            j->type = at(Kw::APPLY) ? JoinType::CrossApply : JoinType::Cross;
            break;
        default: // OUTER APPLY
            ++m_i;
            j->type = JoinType::OuterApply;
            break;
        }
        if (j->type == JoinType::Left || j->type == JoinType::Right || j->type == JoinType::Full)
            accept(Kw::OUTER);
        ++m_i; // JOIN or APPLY
        j->left = std::move(left);
        j->right = parsePrimarySource();
        const bool needsOn =
            j->type != JoinType::Cross && j->type != JoinType::CrossApply && j->type != JoinType::OuterApply;
        if (needsOn) {
            // In "A JOIN B JOIN C ON x ON y" another join follows B before any ON. The inner call
            // turns B into B JOIN C ON x and stops at the second ON, which then belongs to the
            // join with A.
            if (atJoin()) {
                Depth d(*this);
                j->right = parseJoins(std::move(j->right));
            }
            expect(Kw::ON);
            j->on = parseExpr();
        }
        left = std::move(j);
    }
    m_depth -= steps;
    return left;
}

TableRefPtr Parser::parsePrimarySource() {
    Depth d(*this);
    // t stays with the first token while m_i moves on, so the nodes below start at the beginning
    // of the name.
    const Token& t = cur();
    if (t.type == TokenType::LParen) {
        if (startsQuery(m_i + 1)) {
            auto dt = makeNode<DerivedTableRef>(t.offset);
            ++m_i;
            dt->query = parseQuery(false);
            expect(TokenType::RParen);
            dt->alias = parseOptionalAlias();
            // A column list is accepted only after an alias, as in "(SELECT ...) AS d (x, y)".
            if (!dt->alias.isEmpty() && accept(TokenType::LParen)) {
                do
                    dt->columns.append(parseIdent());
                while (accept(TokenType::Comma));
                expect(TokenType::RParen);
            }
            return dt;
        }
        // Parentheses around a join add no node; they only decide how the tree is grouped.
        ++m_i;
        TableRefPtr inner = parseTableSource();
        expect(TokenType::RParen);
        return inner;
    }
    if (t.type == TokenType::Variable) {
        auto v = makeNode<VariableTableRef>(t.offset);
        v->name = text(t);
        ++m_i;
        v->alias = parseOptionalAlias();
        return v;
    }
    Name name = parseName();
    if (at(TokenType::LParen)) {
        auto f = makeNode<FunctionTableRef>(t.offset);
        f->name = std::move(name);
        ++m_i;
        if (!accept(TokenType::RParen)) {
            parseExprList(f->args);
            expect(TokenType::RParen);
        }
        f->alias = parseOptionalAlias();
        return f;
    }
    auto n = makeNode<NamedTableRef>(t.offset);
    n->name = std::move(name);
    n->alias = parseOptionalAlias();
    // Tested together with the parenthesis, so a following statement that begins "WITH c AS" is
    // not mistaken for hints.
    if (at(Kw::WITH) && peek().type == TokenType::LParen)
        failMessage(QStringLiteral("Table hints are not supported."));
    return n;
}

QString Parser::parseOptionalAlias() {
    if (accept(Kw::AS)) return parseIdent();
    // PIVOT and UNPIVOT are not reserved and would be swallowed as an alias here, hiding the
    // operator from parseTableSource. After AS they are accepted as names. An empty string means
    // that there is no alias.
    if (isName(cur()) && !atWord(QLatin1StringView("PIVOT")) && !atWord(QLatin1StringView("UNPIVOT")))
        return parseIdent();
    return QString();
}

void Parser::parseOrderBy(std::vector<OrderItem>& out) {
    expect(Kw::ORDER);
    expect(Kw::BY);
    do {
        OrderItem item;
        item.offset = cur().offset;
        item.expr = parseExpr();
        if (accept(Kw::DESC))
            item.descending = true;
        else
            accept(Kw::ASC);
        out.push_back(std::move(item));
    } while (accept(TokenType::Comma));
}

void Parser::parseHints(std::vector<QueryHint>& out) {
    expect(Kw::OPTION);
    expect(TokenType::LParen);
    do {
        QueryHint h;
        h.offset = cur().offset;
        if (!at(TokenType::Word)) fail();
        h.name = upper(cur());
        ++m_i;
        // "OPTION (MAXRECURSION 100, RECOMPILE)" gives one hint with the value 100 and one whose
        // value stays null.
        if (!at(TokenType::Comma) && !at(TokenType::RParen)) h.value = parsePrimary();
        out.push_back(std::move(h));
    } while (accept(TokenType::Comma));
    expect(TokenType::RParen);
}

} // namespace tsql::detail
