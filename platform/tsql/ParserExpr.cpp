// Expressions, by precedence from the loosest: OR, AND, NOT, predicates
// (comparison, BETWEEN, IN, LIKE, IS NULL), + - & | ^, * / %, unary - + ~, primaries.
#include "platform/tsql/ParserImpl.h"

namespace tsql::detail {

namespace {

ExprPtr makeBinary(BinaryOp op, ExprPtr l, ExprPtr r) {
    auto b = makeNode<BinaryExpr>(l->offset);
    b->op = op;
    b->left = std::move(l);
    b->right = std::move(r);
    return b;
}

constexpr OperatorToken kOr[] = {{TokenType::Word, BinaryOp::Or, Kw::OR}};
constexpr OperatorToken kAnd[] = {{TokenType::Word, BinaryOp::And, Kw::AND}};
// "!<" is not less, so ">="; "!>" is "<=".
constexpr OperatorToken kComparisons[] = {
    {TokenType::Eq, BinaryOp::Eq},    {TokenType::Ne, BinaryOp::Ne},    {TokenType::Lt, BinaryOp::Lt},
    {TokenType::Le, BinaryOp::Le},    {TokenType::Gt, BinaryOp::Gt},    {TokenType::Ge, BinaryOp::Ge},
    {TokenType::NotLt, BinaryOp::Ge}, {TokenType::NotGt, BinaryOp::Le},
};
constexpr OperatorToken kAdditive[] = {
    {TokenType::Plus, BinaryOp::Add},     {TokenType::Minus, BinaryOp::Sub},
    {TokenType::Amp, BinaryOp::BitAnd},   {TokenType::Pipe, BinaryOp::BitOr},
    {TokenType::Caret, BinaryOp::BitXor},
};
constexpr OperatorToken kMultiplicative[] = {
    {TokenType::Star, BinaryOp::Mul}, {TokenType::Slash, BinaryOp::Div}, {TokenType::Percent, BinaryOp::Mod}};

// The operator of the level a token stands for; nullptr when it is none of them.
const BinaryOp* operatorOf(const Token& t, std::span<const OperatorToken> level) {
    for (const OperatorToken& o : level)
        if (o.kw != Kw::None ? t.kw == o.kw : t.type == o.token) return &o.op;
    return nullptr;
}

} // namespace

ExprPtr Parser::parseOperatorChain(ExprPtr (Parser::*operand)(), std::span<const OperatorToken> level) {
    ExprPtr l = (this->*operand)();
    int steps = 0;
    while (const BinaryOp* op = operatorOf(cur(), level)) {
        ++m_i;
        chainStep(steps);
        l = makeBinary(*op, std::move(l), (this->*operand)());
    }
    m_depth -= steps;
    return l;
}

ExprPtr Parser::parseExpr() {
    Depth d(*this);
    return parseOr();
}

ExprPtr Parser::parseOr() {
    return parseOperatorChain(&Parser::parseAnd, kOr);
}

ExprPtr Parser::parseAnd() {
    return parseOperatorChain(&Parser::parseNot, kAnd);
}

ExprPtr Parser::parseNot() {
    if (!at(Kw::NOT)) return parsePredicate();
    Depth d(*this);
    auto u = makeNode<UnaryExpr>(cur().offset);
    ++m_i;
    u->op = UnaryOp::Not;
    u->operand = parseNot();
    return u;
}

ExprPtr Parser::parsePredicate() {
    ExprPtr l = parseAdditive();
    if (const BinaryOp* op = operatorOf(cur(), kComparisons)) {
        ++m_i;
        return makeBinary(*op, std::move(l), parseAdditive());
    }
    const int offset = l->offset;
    bool negated = false;
    if (at(Kw::NOT) && (peek().kw == Kw::BETWEEN || peek().kw == Kw::IN || peek().kw == Kw::LIKE)) {
        negated = true;
        ++m_i;
    }
    if (accept(Kw::BETWEEN)) {
        auto b = makeNode<BetweenExpr>(offset);
        b->negated = negated;
        b->operand = std::move(l);
        b->low = parseAdditive();
        expect(Kw::AND);
        b->high = parseAdditive();
        return b;
    }
    if (accept(Kw::LIKE)) {
        auto k = makeNode<LikeExpr>(offset);
        k->negated = negated;
        k->operand = std::move(l);
        k->pattern = parseAdditive();
        if (accept(Kw::ESCAPE)) k->escape = parseAdditive();
        return k;
    }
    if (accept(Kw::IN)) {
        if (!at(TokenType::LParen)) fail();
        if (startsQuery(m_i + 1) && peek().type != TokenType::LParen) {
            ++m_i;
            auto s = makeNode<InSubqueryExpr>(offset);
            s->negated = negated;
            s->operand = std::move(l);
            s->query = parseQuery(false);
            expect(TokenType::RParen);
            return s;
        }
        ++m_i;
        auto in = makeNode<InListExpr>(offset);
        in->negated = negated;
        in->operand = std::move(l);
        parseExprList(in->items);
        expect(TokenType::RParen);
        return in;
    }
    if (at(Kw::IS)) {
        ++m_i;
        auto n = makeNode<IsNullExpr>(offset);
        n->negated = accept(Kw::NOT);
        expect(Kw::NULL_);
        n->operand = std::move(l);
        return n;
    }
    return l;
}

ExprPtr Parser::parseAdditive() {
    return parseOperatorChain(&Parser::parseMultiplicative, kAdditive);
}

ExprPtr Parser::parseMultiplicative() {
    return parseOperatorChain(&Parser::parseUnary, kMultiplicative);
}

ExprPtr Parser::parseUnary() {
    const Token& t = cur();
    UnaryOp op;
    switch (t.type) {
    case TokenType::Minus:
        op = UnaryOp::Minus;
        break;
    case TokenType::Plus:
        op = UnaryOp::Plus;
        break;
    case TokenType::Tilde:
        op = UnaryOp::BitNot;
        break;
    default:
        return parsePrimary();
    }
    const TokenType next = peek().type;
    if (op == UnaryOp::Minus &&
        (next == TokenType::Integer || next == TokenType::Decimal || next == TokenType::Float)) {
        // A negative number is one literal ("-70"), as the executor binds it.
        auto lit = makeNode<LiteralExpr>(t.offset);
        lit->type = next == TokenType::Integer   ? LiteralExpr::Type::Integer
                    : next == TokenType::Decimal ? LiteralExpr::Type::Decimal
                                                 : LiteralExpr::Type::Float;
        lit->text = QLatin1Char('-') + text(peek());
        m_i += 2;
        return lit;
    }
    Depth d(*this);
    ++m_i;
    auto u = makeNode<UnaryExpr>(t.offset);
    u->op = op;
    u->operand = parseUnary();
    return u;
}

void Parser::parseExprList(std::vector<ExprPtr>& out) {
    out.push_back(parseExpr());
    while (accept(TokenType::Comma))
        out.push_back(parseExpr());
}

ExprPtr Parser::parsePrimary() {
    const Token& t = cur();
    switch (t.type) {
    case TokenType::Integer:
    case TokenType::Decimal:
    case TokenType::Float:
    case TokenType::Binary: {
        auto lit = makeNode<LiteralExpr>(t.offset);
        lit->type = t.type == TokenType::Integer   ? LiteralExpr::Type::Integer
                    : t.type == TokenType::Decimal ? LiteralExpr::Type::Decimal
                    : t.type == TokenType::Float   ? LiteralExpr::Type::Float
                                                   : LiteralExpr::Type::Binary;
        lit->text = text(t);
        ++m_i;
        return lit;
    }
    case TokenType::String:
    case TokenType::NString: {
        auto lit = makeNode<LiteralExpr>(t.offset);
        lit->type = LiteralExpr::Type::String;
        lit->national = t.type == TokenType::NString;
        lit->text = stringValue(m_text, t);
        ++m_i;
        return lit;
    }
    case TokenType::Variable: {
        auto v = makeNode<VariableExpr>(t.offset);
        v->name = text(t);
        ++m_i;
        return v;
    }
    case TokenType::GlobalVariable: {
        auto v = makeNode<GlobalVariableExpr>(t.offset);
        v->name = text(t);
        ++m_i;
        return v;
    }
    case TokenType::LParen: {
        Depth d(*this);
        if (peek().kw == Kw::SELECT || peek().kw == Kw::WITH) {
            ++m_i;
            auto s = makeNode<SubqueryExpr>(t.offset);
            s->query = parseQuery(false);
            expect(TokenType::RParen);
            return s;
        }
        ++m_i;
        ExprPtr e = parseExpr();
        expect(TokenType::RParen);
        return e;
    }
    case TokenType::QuotedIdentifier:
        break;
    case TokenType::Word:
        switch (t.kw) {
        case Kw::NULL_: {
            auto lit = makeNode<LiteralExpr>(t.offset);
            lit->type = LiteralExpr::Type::Null;
            ++m_i;
            return lit;
        }
        case Kw::CASE:
            return parseCase();
        case Kw::EXISTS: {
            auto e = makeNode<ExistsExpr>(t.offset);
            ++m_i;
            expect(TokenType::LParen);
            e->query = parseQuery(false);
            expect(TokenType::RParen);
            return e;
        }
        case Kw::CAST:
            if (peek().type != TokenType::LParen) break;
            {
                auto c = makeNode<CastExpr>(t.offset);
                m_i += 2;
                c->operand = parseExpr();
                expect(Kw::AS);
                c->type = parseDataType();
                expect(TokenType::RParen);
                return c;
            }
        case Kw::CONVERT: {
            auto c = makeNode<ConvertExpr>(t.offset);
            ++m_i;
            expect(TokenType::LParen);
            c->type = parseDataType();
            expect(TokenType::Comma);
            c->operand = parseExpr();
            if (accept(TokenType::Comma)) c->style = parseExpr();
            expect(TokenType::RParen);
            return c;
        }
        case Kw::COALESCE:
        case Kw::NULLIF:
        case Kw::LEFT:
        case Kw::RIGHT:
            // Reserved words that are also function names.
            if (peek().type != TokenType::LParen) fail();
            {
                Name n;
                n.offset = t.offset;
                n.parts.append(text(t));
                ++m_i;
                return withOver(parseFunctionCall(std::move(n), t.offset));
            }
        default:
            if (t.reserved) fail();
            break;
        }
        break;
    default:
        fail();
    }

    // A column, or a function when a parenthesis follows the name.
    Name name = parseName();
    if (at(TokenType::LParen)) {
        if (name.parts.size() == 1 && name.parts[0].compare(u"TRY_CAST", Qt::CaseInsensitive) == 0) {
            auto c = makeNode<CastExpr>(t.offset);
            c->tryOnly = true;
            ++m_i;
            c->operand = parseExpr();
            expect(Kw::AS);
            c->type = parseDataType();
            expect(TokenType::RParen);
            return c;
        }
        if (name.parts.size() == 1 && name.parts[0].compare(u"TRY_CONVERT", Qt::CaseInsensitive) == 0) {
            auto c = makeNode<ConvertExpr>(t.offset);
            c->tryOnly = true;
            ++m_i;
            c->type = parseDataType();
            expect(TokenType::Comma);
            c->operand = parseExpr();
            if (accept(TokenType::Comma)) c->style = parseExpr();
            expect(TokenType::RParen);
            return c;
        }
        if (name.parts.size() == 1) {
            const Token& nameTok = m_toks[m_i - 1];
            if (nameTok.kw == Kw::DATEADD || nameTok.kw == Kw::DATEDIFF || nameTok.kw == Kw::DATEPART ||
                nameTok.kw == Kw::DATENAME)
                return parseDateFunction(std::move(name), t.offset);
        }
        return withOver(parseFunctionCall(std::move(name), t.offset));
    }
    if (at(TokenType::Dot)) fail(); // T.* outside a select list, or a dangling dot
    auto c = makeNode<ColumnExpr>(t.offset);
    c->name = std::move(name);
    return c;
}

ExprPtr Parser::parseFunctionCall(Name name, int offset) {
    Depth d(*this);
    auto f = makeNode<FunctionCallExpr>(offset);
    f->name = std::move(name);
    expect(TokenType::LParen);
    if (accept(TokenType::RParen)) return f;
    if (at(TokenType::Star) && peek().type == TokenType::RParen) {
        f->star = true;
        m_i += 2;
        return f;
    }
    if (accept(Kw::DISTINCT))
        f->distinct = true;
    else
        accept(Kw::ALL);
    parseExprList(f->args);
    expect(TokenType::RParen);
    return f;
}

ExprPtr Parser::withOver(ExprPtr call) {
    if (!at(Kw::OVER)) return call;
    auto* f = static_cast<FunctionCallExpr*>(call.get());
    auto over = std::make_unique<OverClause>();
    over->offset = cur().offset;
    ++m_i;
    expect(TokenType::LParen);
    if (at(TokenType::Word) && upper(cur()) == QLatin1String("PARTITION")) {
        ++m_i;
        expect(Kw::BY);
        parseExprList(over->partitionBy);
    }
    if (at(Kw::ORDER)) parseOrderBy(over->orderBy);
    QStringList frame; // ROWS|RANGE [BETWEEN] UNBOUNDED PRECEDING | n PRECEDING | CURRENT ROW ...
    while (!at(TokenType::RParen) && !at(TokenType::End)) {
        const Token& w = cur();
        static const QStringList words = {"ROWS",      "RANGE",     "BETWEEN", "AND", "UNBOUNDED",
                                          "PRECEDING", "FOLLOWING", "CURRENT", "ROW"};
        if (w.type == TokenType::Integer && !frame.isEmpty())
            frame << text(w);
        else if (w.type == TokenType::Word && words.contains(upper(w)) &&
                 (!frame.isEmpty() || upper(w) == QLatin1String("ROWS") ||
                  upper(w) == QLatin1String("RANGE")))
            frame << upper(w);
        else
            fail();
        ++m_i;
    }
    over->frame = frame.join(QLatin1Char(' '));
    expect(TokenType::RParen);
    f->over = std::move(over);
    return call;
}

ExprPtr Parser::parseDateFunction(Name name, int offset) {
    Depth d(*this);
    auto f = makeNode<FunctionCallExpr>(offset);
    f->name = std::move(name);
    expect(TokenType::LParen);
    if (!at(TokenType::Word)) fail();
    auto unit = makeNode<DateUnitExpr>(cur().offset);
    unit->unit = upper(cur());
    ++m_i;
    f->args.push_back(std::move(unit));
    while (accept(TokenType::Comma))
        f->args.push_back(parseExpr());
    expect(TokenType::RParen);
    return f;
}

ExprPtr Parser::parseCase() {
    Depth d(*this);
    auto c = makeNode<CaseExpr>(cur().offset);
    expect(Kw::CASE);
    if (!at(Kw::WHEN)) c->operand = parseExpr();
    if (!at(Kw::WHEN)) fail();
    while (accept(Kw::WHEN)) {
        CaseWhen w;
        w.when = parseExpr();
        expect(Kw::THEN);
        w.then = parseExpr();
        c->whens.push_back(std::move(w));
    }
    if (accept(Kw::ELSE)) c->elseExpr = parseExpr();
    expect(Kw::END);
    return c;
}

DataType Parser::parseDataType() {
    DataType t;
    t.offset = cur().offset;
    if (!isName(cur())) fail();
    t.name = identifierValue(m_text, cur());
    ++m_i;
    if (accept(TokenType::LParen)) {
        if (accept(Kw::MAX)) {
            t.max = true;
        } else {
            do {
                if (!at(TokenType::Integer)) fail();
                bool ok = false;
                const int v = tokenText(m_text, cur()).toInt(&ok);
                if (!ok) fail();
                t.params.append(v);
                ++m_i;
            } while (t.params.size() < 2 && accept(TokenType::Comma));
        }
        expect(TokenType::RParen);
    }
    return t;
}

} // namespace tsql::detail
