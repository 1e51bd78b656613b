/*
 * Turns the text of a clause into a tree of nodes, or throws ParseError with a 1-based position.
 * parseClause cuts the text into tokens and hands them to a Parser, whose relation, simple, term
 * and factor call one another from the loosest operator level to the tightest and share one read
 * position that only moves forward. Names are resolved on the way: a call node points at its
 * Function, while a variable keeps its spelling and gets its value at evaluation. One depth limit
 * applies twice, to the parser's recursion and to the finished tree.
 */
#include "platform/expr/ExprParser.h"
#include "platform/expr/ExprContext.h"
#include "platform/expr/ExprFunctions.h"
#include "platform/expr/ExprLexer.h"
#include "platform/expr/ExprValues.h"

namespace kvexpr {
namespace {

// Deeper nesting (of parentheses or of operators, "1+1+...") is refused so that neither the
// parser nor the evaluation of a hostile clause can exhaust the stack.
constexpr int kMaxDepth = 256;

// Serves one clause and one run, since m_pos is not reset. The tokens must end with an End token,
// because peek() and next() do no bounds check.
class Parser {
public:
    Parser(std::vector<Token> tokens, const ExprContext* context)
        : m_tokens(std::move(tokens)), m_context(context) {}

    std::unique_ptr<Node> run() {
        auto root = relation();
        // A tree alone does not prove the clause valid: "1 2" yields a tree for 1 and stops at the
        // 2.
        if (peek().kind != TokenKind::End) fail(peek(), QStringLiteral("Operator or end of clause expected"));
        return root;
    }

private:
    [[noreturn]] static void fail(const Token& at, const QString& message) {
        throw ParseError{at.position, message};
    }
    const Token& peek() const { return m_tokens[m_pos]; }
    // The reference stays valid because m_tokens is not changed after construction. Taking the End
    // token is allowed only where an error follows at once, as in factor().
    const Token& next() { return m_tokens[m_pos++]; }
    bool isSymbol(const char* s) const {
        return peek().kind == TokenKind::Symbol && peek().text == QLatin1String(s);
    }
    bool isWord(const char* s) const {
        return peek().kind == TokenKind::Name && peek().text == QLatin1String(s);
    }

    static std::unique_ptr<Node> make(Op op, int position) {
        auto n = std::make_unique<Node>();
        n->op = op;
        n->position = position;
        return n;
    }
    static std::unique_ptr<Node> binary(Op op, int position, std::unique_ptr<Node> l,
                                        std::unique_ptr<Node> r) {
        auto n = make(op, position);
        n->args.push_back(std::move(l));
        n->args.push_back(std::move(r));
        return deepened(std::move(n));
    }
    // Sets the node's depth from its children's and refuses a tree that grows too deep.
    static std::unique_ptr<Node> deepened(std::unique_ptr<Node> n) {
        // A chain of operators grows the tree without deepening the parser's recursion: the nodes
        // of "1+1+1" have depths 1, 2 and 3. Evaluation recurses through that tree, so it needs
        // this limit besides DepthGuard.
        for (const auto& a : n->args)
            n->depth = std::max(n->depth, a->depth + 1);
        if (n->depth > kMaxDepth) throw ParseError{n->position, QStringLiteral("Clause nested too deeply")};
        return n;
    }

    // Counts the active calls of relation() and factor(). A parenthesis costs two levels, so 127
    // nested ones around a number still pass (2 + 2 * 127 = 256) and 128 do not. If the
    // constructor throws, m_depth stays raised, but the parser is abandoned then.
    struct DepthGuard {
        Parser& p;
        DepthGuard(Parser& parser, const Token& at) : p(parser) {
            if (++p.m_depth > kMaxDepth) fail(at, QStringLiteral("Clause nested too deeply"));
        }
        ~DepthGuard() { --p.m_depth; }
    };

    // Looks at the current token without consuming it, so relation() can call it again to detect a
    // second comparison.
    std::optional<Op> relationOp() const {
        if (peek().kind != TokenKind::Symbol) return std::nullopt;
        const QString& s = peek().text;
        if (s == u"=") return Op::Equal;
        if (s == u"<>") return Op::NotEqual;
        if (s == u"<") return Op::Less;
        if (s == u"<=") return Op::LessEqual;
        if (s == u">") return Op::Greater;
        if (s == u">=") return Op::GreaterEqual;
        return std::nullopt;
    }
    std::optional<Op> addOp() const {
        if (isSymbol("+")) return Op::Add;
        if (isSymbol("-")) return Op::Subtract;
        // Sharing the level of "+" makes "1 or 1 + 1" read as (1 or 1) + 1, which is 2.
        if (isWord("or")) return Op::Or;
        if (isWord("xor")) return Op::Xor;
        return std::nullopt;
    }
    std::optional<Op> mulOp() const {
        if (isSymbol("*")) return Op::Multiply;
        if (isSymbol("/")) return Op::Divide;
        if (isWord("div")) return Op::IntDivide;
        if (isWord("mod")) return Op::Modulo;
        if (isWord("and")) return Op::And;
        return std::nullopt;
    }

    std::unique_ptr<Node> relation() {
        DepthGuard guard(*this, peek());
        auto left = simple();
        if (auto op = relationOp()) {
            const Token& t = next();
            left = binary(*op, t.position, std::move(left), simple());
            if (relationOp())
                fail(peek(), QStringLiteral("Comparisons cannot follow each other; use parentheses"));
        }
        return left;
    }

    std::unique_ptr<Node> simple() {
        auto left = term();
        // Folding into left makes the operators left-associative: "10 - 3 - 2" is (10 - 3) - 2 =
        // 5.
        while (auto op = addOp()) {
            const Token& t = next();
            left = binary(*op, t.position, std::move(left), term());
        }
        return left;
    }

    std::unique_ptr<Node> term() {
        auto left = factor();
        while (auto op = mulOp()) {
            const Token& t = next();
            left = binary(*op, t.position, std::move(left), factor());
        }
        return left;
    }

    std::unique_ptr<Node> factor() {
        DepthGuard guard(*this, peek());
        const Token& t = next();
        switch (t.kind) {
        case TokenKind::Number:
        case TokenKind::String: {
            auto n = make(Op::Literal, t.position);
            n->literal = t.value;
            return n;
        }
        case TokenKind::Name:
            return name(t);
        case TokenKind::Symbol:
            if (t.text == u"(") {
                // Starting again at the lowest level admits every operator inside. The parentheses
                // leave no node of their own.
                auto inner = relation();
                if (!isSymbol(")")) fail(peek(), QStringLiteral("\")\" expected"));
                next();
                return inner;
            }
            if (t.text == u"-" || t.text == u"+") {
                auto n = make(t.text == u"-" ? Op::Negate : Op::Add, t.position);
                if (n->op == Op::Add) {
                    // Unary plus is 0 + operand: the operand must read as a number.
                    auto zero = make(Op::Literal, t.position);
                    zero->literal = QVariant(qint64(0));
                    n->args.push_back(std::move(zero));
                }
                // The operand is a factor, so a sign binds tighter than any binary operator: "-2 +
                // 3" is (-2) + 3 = 1.
                n->args.push_back(factor());
                return deepened(std::move(n));
            }
            fail(t, QStringLiteral("Unexpected \"%1\"").arg(t.text));
        case TokenKind::End:
            break;
        }
        fail(t, QStringLiteral("Unexpected end of clause"));
    }

    std::unique_ptr<Node> name(const Token& t) {
        if (t.text == u"not") {
            auto n = make(Op::Not, t.position);
            // Takes a factor only, so "not Value = 1" reads as (not Value) = 1.
            n->args.push_back(factor());
            return deepened(std::move(n));
        }
        if (t.text == u"value") return make(Op::Value, t.position);
        if (t.text == u"true" || t.text == u"false" || t.text == u"null") {
            auto n = make(Op::Literal, t.position);
            n->literal = t.text == u"null" ? nullValue() : QVariant(t.text == u"true");
            return n;
        }
        const Function* f = nullptr;
        // A dotted name skips the function lookup. Without a context, or with one that has no
        // function table, the built-in functions are searched.
        if (!t.text.contains(u'.'))
            f = m_context && m_context->functions ? m_context->functions->find(t.text) : findFunction(t.text);
        if (!f) {
            if (m_context && m_context->knowsVariable(t.spelled)) {
                auto v = make(Op::Variable, t.position);
                v->name = t.spelled;
                return v;
            }
            fail(t, QStringLiteral("Unknown name \"%1\"").arg(t.spelled));
        }
        auto n = make(Op::Call, t.position);
        n->function = f;
        // A call may omit its parentheses; the argument list is then empty, which the count check
        // below accepts only if minArgs is 0.
        if (isSymbol("(")) {
            next();
            if (!isSymbol(")")) {
                n->args.push_back(relation());
                while (isSymbol(",")) {
                    next();
                    n->args.push_back(relation());
                }
            }
            if (!isSymbol(")")) fail(peek(), QStringLiteral("\",\" or \")\" expected"));
            next();
        }
        const int count = int(n->args.size());
        // Checked while parsing, so evaluation can pass the arguments on without counting them.
        // The error points at the function's name.
        if (count < f->minArgs || count > f->maxArgs) {
            const QString wanted = f->minArgs == f->maxArgs
                                       ? QString::number(f->minArgs)
                                       : QStringLiteral("%1 to %2").arg(f->minArgs).arg(f->maxArgs);
            fail(t, QStringLiteral("%1 takes %2 argument(s), not %3").arg(f->name, wanted).arg(count));
        }
        return deepened(std::move(n));
    }

    std::vector<Token> m_tokens;
    const ExprContext* m_context;
    size_t m_pos = 0;
    int m_depth = 0;
};

} // namespace

std::unique_ptr<Node> parseClause(const QString& clause, const ExprContext* context) {
    const bool dotted = context != nullptr;
    std::vector<Token> tokens;
    try {
        tokens = tokenize(clause, dotted);
    } catch (const LexError& e) {
        // Report the first fault of the clause: a syntax error before the bad character wins.
        try {
            // Positions are 1-based, so position - 1 characters lie before the fault. If the
            // character at 5 is bad and "1 2 " stands before it, the parser stops at 3 and that
            // error goes out. If this text parses, its tree is dropped and the lexical error is
            // thrown below.
            Parser(tokenize(clause.left(e.position - 1), dotted), context).run();
        } catch (const ParseError& earlier) {
            if (earlier.position < e.position) throw;
        } catch (const LexError&) {
            // The bad token starts before the place of its error ("1." at the dot's end).
        }
        throw ParseError{e.position, e.message};
    }
    return Parser(std::move(tokens), context).run();
}

} // namespace kvexpr
