#include "platform/tsql/Like.h"
#include "platform/tsql/RuntimeSupport.h"
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace tsql {

namespace {

// Decodes the code point at s[i] and advances i; invalid bytes read as U+FFFD.
inline int32_t nextCodePoint(std::string_view s, size_t& i) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c < 0x80) {
        ++i;
        return c;
    }
    int32_t k = int32_t(i);
    UChar32 cp;
    U8_NEXT(reinterpret_cast<const uint8_t*>(s.data()), k, int32_t(s.size()), cp);
    i = size_t(k);
    return cp < 0 ? 0xFFFD : cp;
}

inline int32_t fold(int32_t c) {
    if (c < 0x80) return (c >= 'A' && c <= 'Z') ? c + 32 : c;
    return u_foldCase(c, U_FOLD_CASE_DEFAULT);
}

} // namespace

LikePattern::LikePattern(std::string_view p, int32_t escape) : m_escape(escape) {
    std::vector<int32_t> cps;
    for (size_t i = 0; i < p.size();)
        cps.push_back(nextCodePoint(p, i));
    const size_t n = cps.size();
    for (size_t i = 0; i < n; ++i) {
        const int32_t c = cps[i];
        if (c == m_escape && m_escape >= 0) {
            // The escaped character stands for itself; a trailing escape matches itself.
            const int32_t lit = i + 1 < n ? cps[++i] : c;
            m_tokens.push_back({Kind::Char, false, fold(lit)});
        } else if (c == '%') {
            if (m_tokens.empty() || m_tokens.back().kind != Kind::AnyRun) m_tokens.push_back({Kind::AnyRun});
        } else if (c == '_') {
            m_tokens.push_back({Kind::AnyOne});
        } else if (c == '[') {
            // Find the closing bracket; an unclosed '[' is a literal.
            size_t j = i + 1;
            bool negate = false;
            if (j < n && cps[j] == '^') {
                negate = true;
                ++j;
            }
            const size_t first = j;
            size_t close = n;
            for (size_t k = first; k < n; ++k) {
                if (cps[k] == ']' && k > first) {
                    close = k;
                    break;
                }
            }
            if (close == n) {
                m_tokens.push_back({Kind::Char, false, '['});
                continue;
            }
            Token t{Kind::Set, negate};
            t.setBegin = uint32_t(m_ranges.size());
            for (size_t k = first; k < close; ++k) {
                int32_t lo = cps[k], hi = lo;
                if (k + 2 < close && cps[k + 1] == '-') {
                    hi = cps[k + 2];
                    k += 2;
                }
                if (hi < lo) std::swap(lo, hi);
                m_ranges.push_back(lo);
                m_ranges.push_back(hi);
            }
            t.setEnd = uint32_t(m_ranges.size());
            m_tokens.push_back(t);
            i = close;
        } else {
            m_tokens.push_back({Kind::Char, false, fold(c)});
        }
    }
}

bool LikePattern::inSet(const Token& t, int32_t raw, int32_t folded) const {
    const int32_t upper = raw < 0x80 ? ((raw >= 'a' && raw <= 'z') ? raw - 32 : raw) : u_toupper(raw);
    bool hit = false;
    for (uint32_t k = t.setBegin; k < t.setEnd && !hit; k += 2) {
        const int32_t lo = m_ranges[k], hi = m_ranges[k + 1];
        hit = (raw >= lo && raw <= hi) || (folded >= lo && folded <= hi) || (upper >= lo && upper <= hi);
    }
    return hit != t.negate;
}

bool LikePattern::matches(std::string_view v) const {
    // Trailing blanks of the value are ignored (as for char/varchar on the server);
    // those of the pattern count.
    if (matchesExactly(v)) return true;
    const std::string_view trimmed = rt::rtrimBlanks(v);
    return trimmed.size() != v.size() && matchesExactly(trimmed);
}

bool LikePattern::matchesExactly(std::string_view v) const {
    const size_t nt = m_tokens.size();
    size_t vi = 0, ti = 0;
    size_t starT = SIZE_MAX, starV = 0;
    while (vi < v.size()) {
        if (ti < nt) {
            const Token& t = m_tokens[ti];
            if (t.kind == Kind::AnyRun) {
                starT = ti++;
                starV = vi;
                continue;
            }
            size_t next = vi;
            const int32_t raw = nextCodePoint(v, next);
            bool ok;
            switch (t.kind) {
            case Kind::AnyOne:
                ok = true;
                break;
            case Kind::Char:
                ok = fold(raw) == t.ch;
                break;
            default:
                ok = inSet(t, raw, fold(raw));
                break;
            }
            if (ok) {
                vi = next;
                ++ti;
                continue;
            }
        }
        if (starT == SIZE_MAX) return false;
        // Let the last % swallow one more character and retry from there.
        ti = starT + 1;
        nextCodePoint(v, starV);
        vi = starV;
    }
    while (ti < nt && m_tokens[ti].kind == Kind::AnyRun)
        ++ti;
    return ti == nt;
}

namespace rt {
namespace {

void freePattern(void* p) {
    delete static_cast<LikePattern*>(p);
}

// Shared by tsql_like(value, pattern[, escape]) and like(pattern, value[, escape]).
void likeImpl(sqlite3_context* ctx, sqlite3_value* value, sqlite3_value* pattern, int patternArg,
              sqlite3_value* esc) {
    if (isNull(value) || isNull(pattern) || (esc && isNull(esc))) {
        sqlite3_result_null(ctx);
        return;
    }
    int32_t escape = -1;
    if (esc) {
        const std::string_view e = textOf(esc);
        size_t i = 0;
        if (!e.empty()) escape = nextCodePoint(e, i);
        if (e.empty() || i != e.size()) {
            sqlite3_result_error(ctx, "The escape character must be a single character.", -1);
            return;
        }
    }
    auto* compiled = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, patternArg));
    if (!compiled || compiled->escape() != escape) {
        compiled = new LikePattern(textOf(pattern), escape);
        sqlite3_set_auxdata(ctx, patternArg, compiled, freePattern);
        compiled = static_cast<LikePattern*>(sqlite3_get_auxdata(ctx, patternArg));
        if (!compiled) { // not kept (pattern not constant): use it once
            LikePattern once(textOf(pattern), escape);
            sqlite3_result_int(ctx, once.matches(textOf(value)));
            return;
        }
    }
    sqlite3_result_int(ctx, compiled->matches(textOf(value)));
}

void tsqlLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    likeImpl(ctx, argv[0], argv[1], 1, argc > 2 ? argv[2] : nullptr);
}

void sqliteLike(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    likeImpl(ctx, argv[1], argv[0], 0, argc > 2 ? argv[2] : nullptr);
}

} // namespace

void registerLike(sqlite3* db) {
    addFunction(db, "tsql_like", 2, tsqlLike);
    addFunction(db, "tsql_like", 3, tsqlLike);
    // The LIKE operator itself calls like(pattern, value[, escape]).
    addFunction(db, "like", 2, sqliteLike);
    addFunction(db, "like", 3, sqliteLike);
}

} // namespace rt
LikePrefixRange likePrefixRange(const QString& pattern, QChar escape) {
    QString start;
    for (QChar c : pattern) {
        const char16_t u = c.unicode();
        // Under KV_CI an ASCII character folds to its lower case, which no other character
        // does; beyond ASCII a folded character's successor may fold below it.
        if (u == u'%' || u == u'_' || u == u'[' || (!escape.isNull() && c == escape) || u < 0x20 || u >= 0x7E)
            break;
        start += QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 32) : u);
    }
    const qsizetype fixed = start.size();
    while (start.endsWith(u' '))
        start.chop(1);
    if (start.isEmpty()) return {};
    QString high = start;
    high.back() = QChar(char16_t(high.back().unicode() + 1));
    // Exact when the rest is '%' only, no trailing blank was dropped (KV_CI ignores those) and
    // the raised last character is not an upper-case letter ('@' + 1), which KV_CI folds upward.
    bool exact = start.size() == fixed && fixed < pattern.size() && start.back() != u'@';
    for (qsizetype i = fixed; exact && i < pattern.size(); ++i)
        exact = pattern[i] == u'%';
    return {start, high, exact};
}

} // namespace tsql
