/*
 * Holds the parser's shared helpers and entry points, and cuts scripts into batches at GO lines.
 * The Parser constructor tokenises the whole text first, so a lexical error is thrown before any
 * statement is parsed. The parse methods then move m_i along m_toks and throw ParseError on a
 * mismatch. splitBatches works on the raw characters without the lexer, and keeps each batch's
 * offset and line in the script.
 */
#include "platform/tsql/Parser.h"
#include "platform/tsql/ParserImpl.h"

namespace tsql {

namespace detail {

Parser::Parser(QStringView text, std::vector<Comment>* comments)
    : m_text(text), m_toks(tokenize(text, comments)) {}

// The token must be an element of m_toks itself, not a copy, since its index is worked out from
// its address.
void Parser::failAt(const Token& t) const {
    if (t.type == TokenType::End) {
        // SQL Server names the last token when the text ends too early.
        const size_t i = size_t(&t - m_toks.data());
        if (i > 0) {
            const Token& last = m_toks[i - 1];
            throw ParseError::near(m_text, last.offset, tokenText(m_text, last));
        }
        throw ParseError::at(m_text, 0, QStringLiteral("Incorrect syntax near the end of the batch."));
    }
    throw ParseError::near(m_text, t.offset, tokenText(m_text, t));
}

void Parser::failMessage(const QString& message) const {
    throw ParseError::at(m_text, cur().offset, message);
}

void Parser::tooDeep() const {
    throw ParseError::at(m_text, cur().offset,
                         QStringLiteral("Some part of your SQL statement is nested too deeply. Rewrite the "
                                        "query or break it up into smaller queries."),
                         191);
}

// Left-associative chains build trees as deep as they are long; count each link
// against the same bound as real nesting.
void Parser::chainStep(int& steps) {
    // steps rises together with m_depth, so it tells how much of the depth this chain has added.
    ++steps;
    if (++m_depth > kMaxDepth) tooDeep();
}

QString Parser::parseIdent() {
    if (!isName(cur())) fail();
    return identifierValue(m_text, m_toks[m_i++]);
}

QString Parser::parseWordOrIdent() {
    if (!at(TokenType::Word) && !at(TokenType::QuotedIdentifier)) fail();
    return identifierValue(m_text, m_toks[m_i++]);
}

Name Parser::parseName() {
    Name n;
    n.offset = cur().offset;
    n.parts.append(parseIdent());
    // Takes the dot when a name follows it; otherwise the dot is left for the caller to deal with.
    while (at(TokenType::Dot) && isName(peek())) {
        ++m_i;
        n.parts.append(parseIdent());
    }
    return n;
}

// Looks past opening parentheses without moving m_i, so ((SELECT counts as a query.
bool Parser::startsQuery(size_t i) const {
    while (i < m_toks.size() && m_toks[i].type == TokenType::LParen)
        ++i;
    return i < m_toks.size() && (m_toks[i].kw == Kw::SELECT || m_toks[i].kw == Kw::WITH);
}

std::vector<StmtPtr> Parser::parseStatements() {
    std::vector<StmtPtr> out;
    while (true) {
        while (accept(TokenType::Semicolon)) {
        }
        if (at(TokenType::End)) return out;
        // parseStatement must consume a token or throw, or this loop would not end.
        out.push_back(parseStatement());
    }
}

ExprPtr Parser::parseWholeExpression() {
    ExprPtr e = parseExpr();
    if (!at(TokenType::End)) fail();
    return e;
}

} // namespace detail

ast::Batch parseBatch(QStringView text) {
    ast::Batch batch;
    // Fills batch.comments already here, while tokenising.
    detail::Parser parser(text, &batch.comments);
    batch.statements = parser.parseStatements();
    return batch;
}

ast::ExprPtr parseExpression(QStringView text) {
    return detail::Parser(text).parseWholeExpression();
}

namespace {

// True when `line` is GO alone (blanks and a trailing -- comment allowed).
bool isGoLine(QStringView line) {
    QStringView s = line.trimmed();
    if (s.size() < 2 || s.left(2).compare(u"GO", Qt::CaseInsensitive) != 0) return false;
    // What follows the first two letters decides: GOTO x leaves "TO x" and is no separator.
    s = s.mid(2).trimmed();
    return s.isEmpty() || s.startsWith(u"--");
}

} // namespace

std::vector<ScriptBatch> splitBatches(QStringView script) {
    std::vector<ScriptBatch> out;
    int batchStart = 0, batchLine = 1, line = 1;
    int commentDepth = 0;
    bool inString = false, inBracket = false;
    const int n = int(script.size());
    int lineStart = 0;

    // Drops blank batches, as between two GO lines in a row.
    auto flush = [&](int end) {
        QStringView body = script.mid(batchStart, end - batchStart);
        if (!body.trimmed().isEmpty()) out.push_back({body.toString(), batchStart, batchLine});
    };

    // Runs one step past the last character, so that a final GO without a newline is still seen.
    for (int i = 0; i <= n; ++i) {
        if (i == n || script[i] == u'\n') {
            const QStringView text = script.mid(lineStart, i - lineStart);
            // A GO inside a string, a bracketed name or a block comment does not split.
            if (!inString && !inBracket && commentDepth == 0 && isGoLine(text)) {
                flush(lineStart);
                batchStart = std::min(i + 1, n);
                batchLine = line + 1;
            }
            if (i == n) break;
            ++line;
            lineStart = i + 1;
            continue;
        }
        const QChar c = script[i];
        const QChar next = i + 1 < n ? script[i + 1] : QChar();
        if (inString) {
            if (c == u'\'') inString = false; // a doubled '' reopens at once on the next character
        } else if (inBracket) {
            if (c == u']') inBracket = false;
        } else if (commentDepth > 0) {
            if (c == u'/' && next == u'*') {
                ++commentDepth;
                ++i;
            } else if (c == u'*' && next == u'/') {
                --commentDepth;
                ++i;
            }
        } else if (c == u'/' && next == u'*') {
            commentDepth = 1;
            ++i;
        } else if (c == u'-' && next == u'-') {
            // Skips the comment's text, so an apostrophe in it opens no string, and stops before
            // the newline, which the loop must see.
            while (i + 1 < n && script[i + 1] != u'\n')
                ++i;
        } else if (c == u'\'') {
            inString = true;
        } else if (c == u'[') {
            inBracket = true;
        }
    }
    // After a GO at the very end batchStart equals n, and nothing is left to add.
    if (batchStart < n) flush(n);
    return out;
}

} // namespace tsql
