#pragma once
// T-SQL LIKE: % any run, _ one character, [abc] [a-z] [^a] classes, an optional
// escape character; case-insensitive by Unicode simple case folding; trailing blanks
// of the value are ignored, those of the pattern are not. A pattern is
// compiled once (the SQLite function keeps it as auxiliary data per statement).
#include <cstdint>
#include <QString>
#include <string_view>
#include <vector>

namespace tsql {

// The bounds of a range that holds every value a pattern such as 'ORD%' matches, for SQLite to
// seek an index in KV_CI order: from the pattern's fixed ASCII start (case folded, trailing
// blanks dropped) up to, not including, the same start with its last character raised by one.
// Empty when the pattern does not start with such characters (a wildcard, a class, the escape
// character or a non-ASCII character first).
struct LikePrefixRange {
    QString low, high;
    // The range holds exactly the values the pattern matches: the pattern is its start and
    // then only '%' (as 'ORD%'), so that no other test is needed.
    bool exact = false;
    bool valid() const { return !low.isEmpty(); }
};
LikePrefixRange likePrefixRange(const QString& pattern, QChar escape = QChar());

class LikePattern {
public:
    // `escape` is a code point, or -1 for none. Patterns and values are UTF-8.
    LikePattern(std::string_view pattern, int32_t escape = -1);
    bool matches(std::string_view value) const;
    int32_t escape() const { return m_escape; }

private:
    enum class Kind : uint8_t { Char, AnyOne, AnyRun, Set };
    struct Token {
        Kind kind;
        bool negate = false;
        int32_t ch = 0;        // folded code point (Char)
        uint32_t setBegin = 0; // range pairs in m_ranges (Set)
        uint32_t setEnd = 0;
    };
    bool matchesExactly(std::string_view value) const;
    bool inSet(const Token& t, int32_t raw, int32_t folded) const;

    std::vector<Token> m_tokens;
    std::vector<int32_t> m_ranges; // lo, hi, lo, hi, ...
    int32_t m_escape;
};

} // namespace tsql
