// More string functions with SQL Server's edge behaviour (NULL for a negative
// count or a start outside the text, as the server answers):
//   tsql_stuff(s, start, length, insert)   tsql_replicate(s, n)   tsql_reverse(s)
//   tsql_quotename(s [, quote])            tsql_patindex(pattern, s)
//   tsql_char(n) tsql_nchar(n) tsql_ascii(s) tsql_unicode(s)
//   tsql_str(x [, length [, decimals]])
#include "platform/tsql/Like.h"
#include "platform/tsql/RuntimeSupport.h"
#include <cmath>
#include <cstdio>
#include <string>

namespace tsql::rt {

namespace {

// These functions turn character positions and counts into edits of UTF-8 text, or build new text
// from numbers. Bad arguments give NULL rather than an error, and each function tests them before
// it allocates or indexes. Where single characters matter, as in reversing, quoting and character
// codes, text is converted to QString and handled in UTF-16; the others work on the UTF-8 bytes
// directly. Nothing is shared between calls.
void fnStuff(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) return sqlite3_result_null(ctx);
    const std::string_view s = textOf(argv[0]);
    const int64_t start = sqlite3_value_int64(argv[1]), length = sqlite3_value_int64(argv[2]);
    const int len = utf8Length(s);
    // start must name an existing character, so nothing can be appended this way: stuff('abc', 4,
    // 0, 'x') is NULL, and so is any call on empty text.
    if (start < 1 || start > len || length < 0) return sqlite3_result_null(ctx);
    const size_t from = utf8Offset(s, start - 1);
    // The second offset is counted from the start character, so from is added back.
    // stuff('abcdef', 2, 3, 'X') has from = 1 and to = 4, giving 'aXef'.
    const size_t to = from + utf8Offset(s.substr(from), length);
    std::string out(s.substr(0, from));
    // A NULL insert does not make the result NULL; the characters are just deleted.
    if (!isNull(argv[3])) out += textOf(argv[3]);
    out += s.substr(to);
    resultText(ctx, out);
}

void fnReplicate(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    const int64_t n = sqlite3_value_int64(argv[1]);
    if (n < 0) return sqlite3_result_null(ctx);
    const std::string_view s = textOf(argv[0]);
    // A result of 8000 bytes at most, as for a varchar that is not MAX.
    const int64_t count = s.empty() ? 0 : std::min<int64_t>(n, 8000 / int64_t(s.size()));
    std::string out;
    // count is capped before this reservation, so a huge n does not ask for huge memory. The test
    // for empty text above also keeps the division from dividing by zero.
    out.reserve(size_t(count) * s.size());
    for (int64_t i = 0; i < count; ++i)
        out += s;
    resultText(ctx, out);
}

void fnReverse(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const QString s = toQString(textOf(argv[0]));
    QString out;
    out.reserve(s.size());
    for (qsizetype i = s.size() - 1; i >= 0; --i) {
        // A character outside the BMP is two UTF-16 units whose order must survive. The pair is
        // copied forwards and the extra decrement skips its first half; reversing the units singly
        // would leave invalid text.
        if (s[i].isLowSurrogate() && i > 0 && s[i - 1].isHighSurrogate()) {
            out += s[i - 1];
            out += s[i];
            --i;
        } else {
            out += s[i];
        }
    }
    resultQString(ctx, out);
}

void fnQuoteName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (isNull(argv[0]) || (argc > 1 && isNull(argv[1]))) return sqlite3_result_null(ctx);
    const QString s = toQString(textOf(argv[0]));
    // The limit is counted in UTF-16 units: a name of 128 is quoted, one of 129 gives NULL.
    if (s.size() > 128) return sqlite3_result_null(ctx);
    const QString q = argc > 1 ? toQString(textOf(argv[1])) : QStringLiteral("[");
    QChar open, close;
    // Either half of a bracket pair selects the whole pair. The argument must be exactly one of
    // these characters; empty or longer text ends in the NULL branch.
    if (q == u"[" || q == u"]")
        open = u'[', close = u']';
    else if (q == u"\"")
        open = close = u'"';
    else if (q == u"'")
        open = close = u'\'';
    else if (q == u"(" || q == u")")
        open = u'(', close = u')';
    else if (q == u"<" || q == u">")
        open = u'<', close = u'>';
    else if (q == u"{" || q == u"}")
        open = u'{', close = u'}';
    else if (q == u"`")
        open = close = u'`';
    else
        return sqlite3_result_null(ctx);
    QString body = s;
    // Only the closing character is doubled, since it alone could end the name early: 'a]b'
    // becomes [a]]b], while a '[' inside stays single.
    body.replace(close, QString(2, close));
    resultQString(ctx, open + body + close);
}

// The first position where the pattern matches; a pattern without a leading %
// matches only at the start.
void fnPatIndex(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    std::string_view pattern = textOf(argv[0]);
    const std::string_view s = textOf(argv[1]);
    const bool anywhere = !pattern.empty() && pattern.front() == '%';
    // The leading % is replaced by the loop, which tries each start in turn, because a match that
    // kept it would succeed without telling where. A trailing % stays in the pattern.
    if (anywhere) pattern.remove_prefix(1);
    const LikePattern like(pattern);
    int position = 1;
    // i counts bytes and position counts characters. For '%b%' in 'abc' the pattern 'b%' fails on
    // 'abc' and matches 'bc', giving 2. The bound includes i == s.size(), so the empty rest is
    // tried too, which also covers empty text.
    for (size_t i = 0; i <= s.size(); ++position) {
        if (like.matches(s.substr(i))) return sqlite3_result_int(ctx, position);
        // Without a leading % only the first start is tried.
        if (!anywhere || i == s.size()) break;
        ++i;
        // Steps over UTF-8 continuation bytes (10xxxxxx), so that the next try begins on a whole
        // character.
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
    }
    sqlite3_result_int(ctx, 0);
}

// National selects NCHAR, which takes a single UTF-16 unit up to 65535; otherwise it is CHAR with
// one byte, up to 255. Numbers outside the range give NULL.
template <bool National> void fnChar(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const int64_t n = sqlite3_value_int64(argv[0]);
    if (n < 0 || n > (National ? 0xFFFF : 0xFF)) return sqlite3_result_null(ctx);
    // CHAR reads the code page 1252 of the server's default collation.
    const QString s =
        National ? QString(QChar(char16_t(n)))
                 : QString::fromLatin1(QByteArray(1, char(n))); // 1252 and Latin-1 agree outside 0x80-0x9F
    resultQString(ctx, s);
}

// Answers for the first character only; empty text has none and gives NULL.
template <bool National> void fnCode(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const QString s = toQString(textOf(argv[0]));
    if (s.isEmpty()) return sqlite3_result_null(ctx);
    // A surrogate pair is joined into one code point: D83D DE00 gives 128512. The size test keeps
    // s[1] from being read when a lone high surrogate is the whole text.
    const char32_t code = s.size() > 1 && s[0].isHighSurrogate() ? QChar::surrogateToUcs4(s[0], s[1])
                                                                 : char32_t(s[0].unicode());
    if (!National && code > 0xFF) return sqlite3_result_int(ctx, '?'); // no such character in 1252
    sqlite3_result_int64(ctx, int64_t(code));
}

// STR(x, length = 10, decimals = 0): right-aligned, rounded; '*' * length when
// the integer part does not fit.
void fnStr(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    double x = sqlite3_value_double(argv[0]);
    const int64_t length = argc > 1 ? sqlite3_value_int64(argv[1]) : 10;
    int64_t decimals = argc > 2 ? sqlite3_value_int64(argv[2]) : 0;
    if (length <= 0 || length > 8000 || decimals < 0) return sqlite3_result_null(ctx);
    // Sixteen decimals at most also keep the output inside buf: a double has up to 309 integer
    // digits, and sign, point and decimals bring that to 327 characters.
    decimals = std::min<int64_t>(decimals, 16);
    const double scale = std::pow(10.0, double(decimals));
    x = std::round(x * scale) / scale; // halves away from zero, as the server rounds
    char buf[400];
    std::snprintf(buf, sizeof buf, "%.*f", int(decimals), x);
    std::string text(buf);
    if (int64_t(text.size()) > length) {
        // Fewer decimals when the integer part still fits.
        const size_t dot = text.find('.');
        const int64_t integer = int64_t(dot == std::string::npos ? text.size() : dot);
        // The integer part includes any minus sign. str(12345, 3) cannot fit and gives '***'.
        if (integer > length) return resultText(ctx, std::string(size_t(length), '*'));
        // One place goes to the point. str(123.456, 5, 3) has integer = 3 and keep = 1, giving
        // '123.5'. When the integer part fills the length, keep is -1 and is raised to 0, which
        // prints no point at all.
        const int64_t keep = length - integer - 1;
        const double fewer = std::pow(10.0, double(std::max<int64_t>(keep, 0)));
        std::snprintf(buf, sizeof buf, "%.*f", int(std::max<int64_t>(keep, 0)),
                      std::round(x * fewer) / fewer);
        text = buf;
        // Rounding can carry into a new digit: 99.7 with length 2 and one decimal becomes '100',
        // which no longer fits and gives '**'.
        if (int64_t(text.size()) > length) return resultText(ctx, std::string(size_t(length), '*'));
    }
    // The text is no longer than length by now, so the unsigned subtraction cannot wrap. str(3.7)
    // gives nine blanks and a 4.
    resultText(ctx, std::string(size_t(length) - text.size(), ' ') + text);
}

} // namespace

// tsql_char and tsql_nchar, like tsql_ascii and tsql_unicode, are two instances of one template;
// tsql_str is bound once for each argument count it accepts.
void registerStringFunctions(sqlite3* db) {
    addFunction(db, "tsql_stuff", 4, fnStuff);
    addFunction(db, "tsql_replicate", 2, fnReplicate);
    addFunction(db, "tsql_reverse", 1, fnReverse);
    addFunction(db, "tsql_quotename", 1, fnQuoteName);
    addFunction(db, "tsql_quotename", 2, fnQuoteName);
    addFunction(db, "tsql_patindex", 2, fnPatIndex);
    addFunction(db, "tsql_char", 1, fnChar<false>);
    addFunction(db, "tsql_nchar", 1, fnChar<true>);
    addFunction(db, "tsql_ascii", 1, fnCode<false>);
    addFunction(db, "tsql_unicode", 1, fnCode<true>);
    addFunction(db, "tsql_str", 1, fnStr);
    addFunction(db, "tsql_str", 2, fnStr);
    addFunction(db, "tsql_str", 3, fnStr);
}

} // namespace tsql::rt
