#pragma once
// The parser's internals, shared by its implementation files (queries and
// expressions, statements, DDL). Not for use outside the parser.
#include "platform/tsql/Ast.h"
#include "platform/tsql/Lexer.h"
#include "platform/tsql/ParseError.h"
#include <span>
#include <vector>

namespace tsql::detail {

using namespace tsql::ast;

// A binary operator of one level of precedence and the token that writes it: a symbol, or a
// keyword (a Word token of that keyword).
struct OperatorToken {
    TokenType token;
    BinaryOp op;
    Kw kw = Kw::None;
};

class Parser {
public:
    explicit Parser(QStringView text, std::vector<Comment>* comments = nullptr);

    std::vector<StmtPtr> parseStatements(); // to the end of the text
    ExprPtr parseWholeExpression();

private:
    // ---- tokens
    const Token& cur() const { return m_toks[m_i]; }
    const Token& peek(int k = 1) const {
        const size_t j = m_i + size_t(k);
        return j < m_toks.size() ? m_toks[j] : m_toks.back();
    }
    bool at(TokenType t) const { return cur().type == t; }
    bool at(Kw k) const { return cur().kw == k; }
    bool accept(TokenType t) {
        if (!at(t)) return false;
        ++m_i;
        return true;
    }
    bool accept(Kw k) {
        if (!at(k)) return false;
        ++m_i;
        return true;
    }
    void expect(TokenType t) {
        if (!accept(t)) fail();
    }
    void expect(Kw k) {
        if (!accept(k)) fail();
    }
    [[noreturn]] void fail() const { failAt(cur()); }
    [[noreturn]] void failAt(const Token& t) const;
    [[noreturn]] void failMessage(const QString& message) const;
    int endOfPrevious() const { return m_i == 0 ? 0 : m_toks[m_i - 1].offset + m_toks[m_i - 1].length; }

    static bool isName(const Token& t) {
        return (t.type == TokenType::Word && !t.reserved) || t.type == TokenType::QuotedIdentifier;
    }
    QString text(const Token& t) const { return tokenText(m_text, t).toString(); }
    QString upper(const Token& t) const { return tokenText(m_text, t).toString().toUpper(); }
    bool atWord(QLatin1StringView word) const; // an unreserved word such as TRY, in any case
    QString parseIdent();                      // a name part
    QString parseWordOrIdent();                // any word (keywords too) or a quoted name, as written
    Name parseName();                          // a.b.c
    bool startsQuery(size_t i) const;          // '(' ... SELECT/WITH at token i (after any '(')

    // ---- nesting bound: keeps recursion and tree depth within the stack
    struct Depth {
        Parser& p;
        explicit Depth(Parser& parser) : p(parser) {
            if (++p.m_depth > kMaxDepth) p.tooDeep();
        }
        ~Depth() { --p.m_depth; }
    };
    void chainStep(int& steps);
    [[noreturn]] void tooDeep() const;

    // ---- queries (ParserQuery.cpp)
    QueryPtr parseQuery(bool allowHints);
    void parseCtes(std::vector<Cte>& ctes);
    QueryBodyPtr parseSetExpr();
    QueryBodyPtr parseIntersectExpr();
    QueryBodyPtr parseQueryTerm();
    std::unique_ptr<QuerySpec> parseQuerySpec();
    SelectItem parseSelectItem();
    bool atStarItem() const;
    void parseFromList(std::vector<TableRefPtr>& out);
    TableRefPtr parseTableSource();
    TableRefPtr parseJoins(TableRefPtr left);
    bool atJoin() const;
    TableRefPtr parsePrimarySource();
    TableRefPtr parsePivot(TableRefPtr source); // ParserMerge.cpp
    QString parseOptionalAlias();
    void parseOrderBy(std::vector<OrderItem>& out);
    ExprPtr parseDmlTop(bool& percent);
    ExprPtr withOver(ExprPtr call); // a window function's OVER (...) after the call
    void parseHints(std::vector<QueryHint>& out);

    // ---- expressions (ParserExpr.cpp)
    // A left-associative chain of operands, each read by `operand`, joined by the operators of `level`.
    ExprPtr parseOperatorChain(ExprPtr (Parser::*operand)(), std::span<const OperatorToken> level);
    ExprPtr parseExpr();
    ExprPtr parseOr();
    ExprPtr parseAnd();
    ExprPtr parseNot();
    ExprPtr parsePredicate();
    ExprPtr parseAdditive();
    ExprPtr parseMultiplicative();
    ExprPtr parseUnary();
    ExprPtr parsePrimary();
    ExprPtr parseCase();
    ExprPtr parseFunctionCall(Name name, int offset);
    ExprPtr parseDateFunction(Name name, int offset);
    DataType parseDataType();
    void parseExprList(std::vector<ExprPtr>& out); // a, b, c (at least one)

    // ---- statements (ParserStatements.cpp)
    StmtPtr parseStatement();
    StmtPtr parseStatementBody();
    StmtPtr parseWithStatement();
    StmtPtr parseInsert(std::vector<Cte> ctes);
    StmtPtr parseUpdate(std::vector<Cte> ctes);
    StmtPtr parseDelete(std::vector<Cte> ctes);
    DmlTarget parseDmlTarget();
    StmtPtr parseDeclare();
    StmtPtr parseSet();
    StmtPtr parseIf();
    StmtPtr parseWhile();
    StmtPtr parseBegin();
    std::unique_ptr<ExecStmt> parseExec();
    bool atExecArgument() const;
    StmtPtr parseReturn();
    StmtPtr parseTransactionEnd(StmtKind kind);
    StmtPtr parseCursorVerb(StmtKind kind);
    StmtPtr parseFetch();

    // ---- error handling and waiting (ParserProcedural.cpp)
    StmtPtr parseTryCatch(int start);
    StmtPtr parseRaiserror();
    StmtPtr parseThrow();
    StmtPtr parseWaitfor();
    void parseBlockUntil(QLatin1StringView endWord, std::vector<StmtPtr>& out); // ... END <word>
    OutputClausePtr parseOutput(StmtKind verb);                                 // null when no OUTPUT follows

    // ---- MERGE (ParserMerge.cpp)
    StmtPtr parseMerge(std::vector<Cte> ctes);
    MergeAction parseMergeAction();

    // ---- DDL (ParserDdl.cpp)
    StmtPtr parseCreate();
    StmtPtr parseAlter();
    StmtPtr parseDrop();
    void parseTableElements(TableDef& def);
    ColumnDef parseColumnDef();
    bool atTableConstraint() const;
    TableConstraint parseTableConstraint();
    void parseIndexColumns(std::vector<IndexColumn>& out);
    void parseReferences(ForeignKeyRef& ref);
    Clustering parseClustering();

    static constexpr int kMaxDepth = 400;

    QStringView m_text;
    std::vector<Token> m_toks;
    size_t m_i = 0;
    int m_depth = 0;
};

template <class T> std::unique_ptr<T> makeNode(int offset) {
    auto n = std::make_unique<T>();
    n->offset = offset;
    return n;
}

} // namespace tsql::detail
