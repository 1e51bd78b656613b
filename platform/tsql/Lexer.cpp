/*
 * Cuts T-SQL text into tokens that hold an offset and a length, and later turns a token back into
 * the name or string it stands for. Scanner moves one position, m_pos, forward through the text:
 * run skips blanks and comments, then next reads one token, until the text is used up. Words are
 * looked up in a keyword hash table that is built once and shared with isReservedWord. Tokens hold
 * no text of their own, so identifierValue and stringValue must get the same text that was
 * tokenised. Malformed input leaves as a ParseError exception.
 */
#include "platform/tsql/Lexer.h"
#include "platform/tsql/ParseError.h"
#include <array>

namespace tsql {

namespace {

struct KeywordInfo {
    const char* text;
    int length; // without the '_' that keeps a name clear of a macro
    Kw kw;
    bool reserved;
};

// The length is taken from the spelling: sizeof counts the terminating zero, and index sizeof - 2
// is the last character. SELECT gives 7 - 1 = 6; a name written IN_ would give 4 - 1 - 1 = 2, so
// that just IN is hashed and compared.
constexpr KeywordInfo kKeywords[] = {
#define TSQL_KW_INFO(name, reserved)                                                                         \
    {#name, int(sizeof(#name)) - 1 - (#name[sizeof(#name) - 2] == '_' ? 1 : 0), Kw::name, reserved != 0},
    TSQL_KEYWORDS(TSQL_KW_INFO)
#undef TSQL_KW_INFO
};

// Sizes the buffer in KeywordTable::find, which turns away longer words before hashing them. A
// keyword longer than this would sit in the table but not be found, so raise the limit along with
// such an addition.
constexpr int kMaxKeywordLength = 16;

inline char16_t upperAscii(char16_t c) {
    return (c >= 'a' && c <= 'z') ? char16_t(c - 32) : c;
}

// Open-addressing table keyed by the case-folded spelling; lookups allocate nothing.
class KeywordTable {
public:
    KeywordTable() {
        // -1 marks a free slot; both probe loops stop there. The list must therefore stay shorter
        // than the table, or a search for an absent word would not end.
        m_slots.fill(-1);
        for (int i = 0; i < int(std::size(kKeywords)); ++i) {
            const char* s = kKeywords[i].text;
            const int n = kKeywords[i].length;
            // This hash must stay the same, step for step, as the one in find. The spelling goes
            // in as it stands while find folds the word to upper case, so the keyword list has to
            // be in upper case.
            unsigned h = 2166136261u;
            for (int k = 0; k < n; ++k)
                h = (h ^ unsigned(static_cast<unsigned char>(s[k]))) * 16777619u;
            unsigned slot = h & kMask;
            while (m_slots[slot] >= 0)
                slot = (slot + 1) & kMask;
            m_slots[slot] = i;
        }
    }

    const KeywordInfo* find(QStringView word) const {
        const int n = int(word.size());
        if (n > kMaxKeywordLength) return nullptr;
        char16_t buf[kMaxKeywordLength];
        unsigned h = 2166136261u;
        for (int k = 0; k < n; ++k) {
            const char16_t c = upperAscii(word[k].unicode());
            // upperAscii leaves characters beyond ASCII alone, so a word with such a letter is
            // given up here as no keyword.
            if (c > 127) return nullptr;
            buf[k] = c;
            h = (h ^ unsigned(c)) * 16777619u;
        }
        // Walks on from the home slot past entries that collided, wrapping from 511 to 0. A free
        // slot proves the word absent, because the constructor would have put it there at the
        // latest.
        for (unsigned slot = h & kMask; m_slots[slot] >= 0; slot = (slot + 1) & kMask) {
            const KeywordInfo& info = kKeywords[m_slots[slot]];
            if (info.length != n) continue;
            int k = 0;
            while (k < n && char16_t(info.text[k]) == buf[k])
                ++k;
            if (k == n) return &info;
        }
        return nullptr;
    }

private:
    // One less than a power of two, so that h & kMask is a valid slot and slot + 1 wraps round. A
    // new size must keep that form.
    static constexpr unsigned kMask = 511;
    std::array<short, kMask + 1> m_slots;
};

const KeywordTable& keywordTable() {
    // Built on the first call; the language makes this initialisation happen once even when
    // several threads arrive together.
    static const KeywordTable table;
    return table;
}

inline bool isDigit(char16_t c) {
    return c >= '0' && c <= '9';
}
inline bool isHexDigit(char16_t c) {
    return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// '@' and '$' may continue a word but not start one: '@' leads to a variable in next, and a
// leading '$' ends in its syntax error.
inline bool isWordStart(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128) return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '_' || u == '#';
    return c.isLetter();
}

inline bool isWordPart(QChar c) {
    const char16_t u = c.unicode();
    if (u < 128)
        return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || isDigit(u) || u == '_' || u == '#' ||
               u == '@' || u == '$';
    return c.isLetterOrNumber();
}

class Scanner {
public:
    Scanner(QStringView text, std::vector<ast::Comment>* comments) : m_text(text), m_comments(comments) {}

    std::vector<Token> run() {
        std::vector<Token> out;
        // Just a first guess of one token per four characters, plus room for the End token; the
        // vector grows if the text is denser.
        out.reserve(size_t(m_text.size() / 4 + 2));
        const int n = int(m_text.size());
        while (true) {
            skipSpaceAndComments();
            if (m_pos >= n) {
                // The type is not set here, so the closing token relies on End being the default
                // type of Token.
                Token end;
                end.offset = n;
                out.push_back(end);
                return out;
            }
            out.push_back(next());
        }
    }

private:
    // Reads as 0 past the end, so look-ahead needs no bounds check. A zero character in the text
    // looks the same, which is why the loops test m_pos against n instead.
    char16_t at(int i) const { return i < m_text.size() ? m_text[i].unicode() : char16_t(0); }

    void skipSpaceAndComments() {
        const int n = int(m_text.size());
        while (m_pos < n) {
            const QChar c = m_text[m_pos];
            if (c.isSpace()) {
                ++m_pos;
            } else if (c == u'-' && at(m_pos + 1) == u'-') {
                const int start = m_pos;
                // Stops before the newline, which is then skipped as a blank and is not part of
                // the kept comment.
                while (m_pos < n && m_text[m_pos] != u'\n')
                    ++m_pos;
                keepComment(start);
            } else if (c == u'/' && at(m_pos + 1) == u'*') {
                const int start = m_pos;
                int depth = 0;
                while (true) {
                    if (m_pos >= n)
                        throw ParseError::at(m_text, start, QStringLiteral("Missing end comment mark '*/'."),
                                             113);
                    if (m_text[m_pos] == u'/' && at(m_pos + 1) == u'*') {
                        ++depth;
                        m_pos += 2;
                    } else if (m_text[m_pos] == u'*' && at(m_pos + 1) == u'/') {
                        m_pos += 2;
                        if (--depth == 0) break;
                    } else {
                        ++m_pos;
                    }
                }
                keepComment(start);
            } else {
                break;
            }
        }
    }

    // Expects m_pos just past the comment. The text is copied, so the kept comment does not depend
    // on the source; without a list from the caller nothing is stored.
    void keepComment(int start) {
        if (m_comments)
            m_comments->push_back({start, m_pos - start, m_text.mid(start, m_pos - start).toString()});
    }

    // Takes the length from m_pos, so call it after moving past the whole token.
    Token make(TokenType type, int start) const {
        Token t;
        t.type = type;
        t.offset = start;
        t.length = m_pos - start;
        return t;
    }

    // A quoted run ending in `close`, where a doubled `close` stands for one.
    void scanQuoted(int start, char16_t close) {
        const int n = int(m_text.size());
        while (true) {
            if (m_pos >= n) {
                // Here start may be the N of an N'...' string; unclosed looks for the quotation
                // mark itself. The other branch can skip one character, since a quoted name starts
                // with its opening mark.
                if (close == u'\'') throw ParseError::unclosed(m_text, start);
                throw ParseError::at(
                    m_text, start,
                    QStringLiteral("Unclosed quotation mark before the character string '%1'.")
                        .arg(m_text.mid(start + 1).toString()),
                    105);
            }
            if (m_text[m_pos] == close) {
                // Looks one character ahead to tell a doubled mark from the end: [a]]b] is one
                // token of length 6. The doubling stays in the token and is undone by undouble
                // when the value is asked for.
                if (at(m_pos + 1) == close) {
                    m_pos += 2;
                    continue;
                }
                ++m_pos;
                return;
            }
            ++m_pos;
        }
    }

    Token scanNumber(int start) {
        const int n = int(m_text.size());
        // "0x" with no digits after it is still a Binary token, of length 2.
        if (m_text[m_pos] == u'0' && (at(m_pos + 1) == u'x' || at(m_pos + 1) == u'X')) {
            m_pos += 2;
            while (m_pos < n && isHexDigit(m_text[m_pos].unicode()))
                ++m_pos;
            return make(TokenType::Binary, start);
        }
        TokenType type = TokenType::Integer;
        while (m_pos < n && isDigit(m_text[m_pos].unicode()))
            ++m_pos;
        // The digits before the dot may be missing, as in .5, and so may those after it, as in 1.
        // with nothing behind.
        if (at(m_pos) == u'.') {
            type = TokenType::Decimal;
            ++m_pos;
            while (m_pos < n && isDigit(m_text[m_pos].unicode()))
                ++m_pos;
        }
        const char16_t e = at(m_pos);
        if (e == u'e' || e == u'E') {
            // Looks ahead with p and moves m_pos once a digit is certain. 1e5 and 1.5E-3 become
            // Float, while 1e gives the Integer 1 followed by the Word e.
            int p = m_pos + 1;
            if (at(p) == u'+' || at(p) == u'-') ++p;
            if (isDigit(at(p))) {
                m_pos = p;
                while (m_pos < n && isDigit(m_text[m_pos].unicode()))
                    ++m_pos;
                type = TokenType::Float;
            }
        }
        return make(type, start);
    }

    // Needs m_pos on a character that is neither blank nor the start of a comment. Each path moves
    // m_pos forward or throws, which is what lets run come to an end.
    Token next() {
        const int start = m_pos;
        const int n = int(m_text.size());
        const QChar qc = m_text[m_pos];
        const char16_t c = qc.unicode();

        // Has to come before the word test, which would take the N as a word and leave a plain
        // string. With a blank between N and the quotation mark the two are separate tokens.
        if ((c == u'N' || c == u'n') && at(m_pos + 1) == u'\'') {
            m_pos += 2;
            scanQuoted(start, u'\'');
            return make(TokenType::NString, start);
        }
        if (isWordStart(qc)) {
            ++m_pos;
            while (m_pos < n && isWordPart(m_text[m_pos]))
                ++m_pos;
            Token t = make(TokenType::Word, start);
            // A keyword that is not reserved still gets its kw; reserved tells the two kinds
            // apart.
            if (const KeywordInfo* info = keywordTable().find(m_text.mid(start, m_pos - start))) {
                t.kw = info->kw;
                t.reserved = info->reserved;
            }
            return t;
        }
        // A dot counts as part of a number when a digit follows; otherwise it falls through to the
        // Dot case.
        if (isDigit(c) || (c == u'.' && isDigit(at(m_pos + 1)))) return scanNumber(start);

        switch (c) {
        case u'\'':
            ++m_pos;
            scanQuoted(start, u'\'');
            return make(TokenType::String, start);
        case u'[':
            ++m_pos;
            scanQuoted(start, u']');
            return make(TokenType::QuotedIdentifier, start);
        case u'"':
            ++m_pos;
            scanQuoted(start, u'"');
            return make(TokenType::QuotedIdentifier, start);
        case u'@': {
            const bool global = at(m_pos + 1) == u'@';
            m_pos += global ? 2 : 1;
            const int nameStart = m_pos;
            while (m_pos < n && isWordPart(m_text[m_pos]))
                ++m_pos;
            // '@' or "@@" alone is an error. The name is tested with isWordPart from its first
            // character, so @1 is a valid Variable.
            if (m_pos == nameStart) throw ParseError::near(m_text, start, m_text.mid(start, m_pos - start));
            return make(global ? TokenType::GlobalVariable : TokenType::Variable, start);
        }
        case u'(':
            ++m_pos;
            return make(TokenType::LParen, start);
        case u')':
            ++m_pos;
            return make(TokenType::RParen, start);
        case u',':
            ++m_pos;
            return make(TokenType::Comma, start);
        case u'.':
            ++m_pos;
            return make(TokenType::Dot, start);
        case u';':
            ++m_pos;
            return make(TokenType::Semicolon, start);
        case u'+':
            ++m_pos;
            return make(TokenType::Plus, start);
        case u'-':
            ++m_pos;
            return make(TokenType::Minus, start);
        case u'*':
            ++m_pos;
            return make(TokenType::Star, start);
        case u'/':
            ++m_pos;
            return make(TokenType::Slash, start);
        case u'%':
            ++m_pos;
            return make(TokenType::Percent, start);
        case u'&':
            ++m_pos;
            return make(TokenType::Amp, start);
        case u'|':
            ++m_pos;
            return make(TokenType::Pipe, start);
        case u'^':
            ++m_pos;
            return make(TokenType::Caret, start);
        case u'~':
            ++m_pos;
            return make(TokenType::Tilde, start);
        case u'=':
            ++m_pos;
            return make(TokenType::Eq, start);
        // The longer operators are tried first, with no blank allowed inside: <= is one Le token,
        // but "< =" is Lt and Eq. Both <> and != become Ne.
        case u'<':
            ++m_pos;
            if (at(m_pos) == u'>') {
                ++m_pos;
                return make(TokenType::Ne, start);
            }
            if (at(m_pos) == u'=') {
                ++m_pos;
                return make(TokenType::Le, start);
            }
            return make(TokenType::Lt, start);
        case u'>':
            ++m_pos;
            if (at(m_pos) == u'=') {
                ++m_pos;
                return make(TokenType::Ge, start);
            }
            return make(TokenType::Gt, start);
        case u'!':
            ++m_pos;
            if (at(m_pos) == u'=') {
                ++m_pos;
                return make(TokenType::Ne, start);
            }
            if (at(m_pos) == u'<') {
                ++m_pos;
                return make(TokenType::NotLt, start);
            }
            if (at(m_pos) == u'>') {
                ++m_pos;
                return make(TokenType::NotGt, start);
            }
            // A '!' with none of these after it is no operator and goes to the error below.
            break;
        default:
            break;
        }
        throw ParseError::near(m_text, start, m_text.mid(start, 1));
    }

    // A view, so the caller's text must outlive the scan.
    QStringView m_text;
    std::vector<ast::Comment>* m_comments;
    int m_pos = 0;
};

QString undouble(QStringView body, QChar q) {
    QString out;
    out.reserve(body.size());
    for (qsizetype i = 0; i < body.size(); ++i) {
        out.append(body[i]);
        // Skips the second of each pair: a]]b becomes a]b, and four marks in a row become two.
        if (body[i] == q && i + 1 < body.size() && body[i + 1] == q) ++i;
    }
    return out;
}

} // namespace

bool isReservedWord(QStringView word) {
    const KeywordInfo* info = keywordTable().find(word);
    return info && info->reserved;
}

// Comments are added while scanning, so those before an error are already in the caller's list
// when ParseError is thrown.
std::vector<Token> tokenize(QStringView text, std::vector<ast::Comment>* comments) {
    return Scanner(text, comments).run();
}

QString identifierValue(QStringView text, const Token& t) {
    const QStringView s = tokenText(text, t);
    if (t.type != TokenType::QuotedIdentifier) return s.toString();
    // The opening mark decides which character is doubled inside: "a]]b" keeps both brackets,
    // [a]]b] keeps one.
    const QChar close = s.front() == u'[' ? QChar(u']') : QChar(u'"');
    const QStringView body = s.mid(1, s.size() - 2);
    if (!body.contains(close)) return body.toString();
    return undouble(body, close);
}

QString stringValue(QStringView text, const Token& t) {
    QStringView s = tokenText(text, t);
    // Drops the N, so that both kinds now start with the quotation mark: N'it''s' yields it's.
    if (t.type == TokenType::NString) s = s.mid(1);
    const QStringView body = s.mid(1, s.size() - 2);
    if (!body.contains(u'\'')) return body.toString();
    return undouble(body, u'\'');
}

} // namespace tsql
