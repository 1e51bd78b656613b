// String functions with SQL Server's meaning: lengths without trailing blanks,
// 1-based positions, case-insensitive searching, Unicode case mapping.
#include "platform/tsql/RuntimeSupport.h"
#include <memory>
#include <string>
#include <unicode/ucasemap.h>

namespace tsql::rt {

namespace {

// String functions here count in characters while the text is stored as UTF-8 bytes, so positions
// are first turned into byte offsets and the result is cut from the argument. Searching, replacing
// and case mapping take a byte-wise path when the text is ASCII, where bytes and characters
// coincide, and go through Qt or ICU otherwise. Case mapping, replacing and concatenation build
// their result in this per-thread buffer, so each call overwrites the previous content and must
// hand its result over before returning.
thread_local std::string t_buf;

// The message is built on the stack, which is enough because sqlite3_result_error keeps its own
// copy. fn is the SQL name shown to the user.
void invalidLength(sqlite3_context* ctx, const char* fn) {
    char msg[96];
    sqlite3_snprintf(sizeof msg, msg, "Invalid length parameter passed to the %s function.", fn);
    sqlite3_result_error(ctx, msg, -1);
}

// Trailing blanks are removed before counting, so 'ab  ' has length 2 and a text of blanks alone
// has length 0.
void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    sqlite3_result_int(ctx, utf8Length(rtrimBlanks(textOf(argv[0]))));
}

void fnLeft(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    const int64_t n = sqlite3_value_int64(argv[1]);
    if (n < 0) return invalidLength(ctx, "left");
    const std::string_view s = textOf(argv[0]);
    // The result is a view into the argument and is not copied into a buffer first.
    resultText(ctx, s.substr(0, utf8Offset(s, n)));
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    const int64_t n = sqlite3_value_int64(argv[1]);
    if (n < 0) return invalidLength(ctx, "right");
    const std::string_view s = textOf(argv[0]);
    const int len = utf8Length(s);
    // The comparison keeps len - n from going negative when more is asked for than there is.
    // right('abcde', 2) skips 3 characters and gives 'de'.
    resultText(ctx, n >= len ? s : s.substr(utf8Offset(s, len - n)));
}

void fnSubstring(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(3, argv)) return sqlite3_result_null(ctx);
    const int64_t start = sqlite3_value_int64(argv[1]);
    const int64_t count = sqlite3_value_int64(argv[2]);
    if (count < 0) return invalidLength(ctx, "substring");
    // Characters start .. start+count-1, of which only those from 1 on exist.
    const int64_t from = start < 1 ? 1 : start;
    // Computed from the original start, not from the clamped one, so positions before 1 use up
    // part of the count: substring('abcde', 0, 3) has from = 1 and to = 3 and gives 'ab'.
    const int64_t to = start + count; // exclusive
    const std::string_view s = textOf(argv[0]);
    // A range lying wholly before the text, or a count of 0, gives empty text rather than NULL.
    // Past this test e is not below b, which the unsigned length e - b relies on.
    if (to <= from) return resultText(ctx, std::string_view());
    const size_t b = utf8Offset(s, from - 1);
    const size_t e = utf8Offset(s, to - 1);
    resultText(ctx, s.substr(b, e - b));
}

// Byte offset of the first case-insensitive occurrence of `find` in ASCII `s` at or after `from`.
size_t asciiFindCi(std::string_view s, std::string_view find, size_t from) {
    if (find.size() > s.size()) return std::string_view::npos;
    // A start beyond the end runs no round and reports no match. An empty find would match at once
    // wherever the search begins, so both callers settle that case beforehand.
    for (size_t i = from; i + find.size() <= s.size(); ++i) {
        size_t k = 0;
        while (k < find.size() && asciiLower(s[i + k]) == asciiLower(find[k]))
            ++k;
        if (k == find.size()) return i;
    }
    return std::string_view::npos;
}

void fnCharIndex(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
    const std::string_view find = textOf(argv[0]);
    const std::string_view s = textOf(argv[1]);
    int64_t start = argc > 2 ? sqlite3_value_int64(argv[2]) : 1;
    if (start < 1) start = 1;
    // Empty search text is never found, whatever the start.
    if (find.empty()) return sqlite3_result_int(ctx, 0);
    // Both texts must be ASCII, as only then is a byte offset also a character position.
    // charindex('B', 'abcb', 3) searches from offset 2, finds offset 3 and gives 4, counted from
    // the start of the whole text.
    if (isAscii(find) && isAscii(s)) {
        const size_t at = asciiFindCi(s, find, size_t(start - 1));
        return sqlite3_result_int64(ctx, at == std::string_view::npos ? 0 : int64_t(at) + 1);
    }
    const QString qs = toQString(s);
    const QString qf = toQString(find);
    // A start beyond the text is answered as no match without searching.
    const qsizetype at = start - 1 > qs.size() ? -1 : qs.indexOf(qf, start - 1, Qt::CaseInsensitive);
    sqlite3_result_int64(ctx, at < 0 ? 0 : int64_t(at) + 1);
}

template <bool Upper> void fnCase(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    const std::string_view s = textOf(argv[0]);
    if (isAscii(s)) {
        t_buf.assign(s);
        for (char& c : t_buf)
            c = Upper ? asciiUpper(c) : asciiLower(c);
        return resultText(ctx, t_buf);
    }
    // Unicode case mapping straight on UTF-8, into the reused buffer.
    thread_local std::unique_ptr<UCaseMap, void (*)(UCaseMap*)> map(nullptr, ucasemap_close);
    UErrorCode err = U_ZERO_ERROR;
    // The case map is opened on a thread's first non-ASCII text and kept; its deleter closes it
    // when the thread ends.
    if (!map) map.reset(ucasemap_open("", U_FOLD_CASE_DEFAULT, &err));
    // Case mapping can change the byte length of a text, so the first try gets generous room.
    t_buf.resize(s.size() * 2 + 8);
    for (int attempt = 0; attempt < 2; ++attempt) {
        // ICU functions return at once when err already holds a failure, so it has to be cleared
        // before the second attempt.
        err = U_ZERO_ERROR;
        const int32_t n = Upper ? ucasemap_utf8ToUpper(map.get(), t_buf.data(), int32_t(t_buf.size()),
                                                       s.data(), int32_t(s.size()), &err)
                                : ucasemap_utf8ToLower(map.get(), t_buf.data(), int32_t(t_buf.size()),
                                                       s.data(), int32_t(s.size()), &err);
        if (err == U_BUFFER_OVERFLOW_ERROR) {
            // On overflow n is the length needed, so the second attempt fits exactly. It then has
            // no room for a terminator, which ICU reports as a warning only, and U_FAILURE lets
            // that pass.
            t_buf.resize(size_t(n));
            continue;
        }
        if (U_FAILURE(err)) break;
        // The buffer is usually larger than the text, so the result is limited to the n bytes
        // written.
        return resultText(ctx, std::string_view(t_buf.data(), size_t(n)));
    }
    // Reached when ICU reports a failure other than overflow, or overflows twice; Qt then does the
    // mapping.
    const QString q = toQString(s);
    resultQString(ctx, Upper ? q.toUpper() : q.toLower());
}

void fnLtrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    std::string_view s = textOf(argv[0]);
    // Only the blank character is removed; tabs and line breaks stay.
    while (!s.empty() && s.front() == ' ')
        s.remove_prefix(1);
    resultText(ctx, s);
}

void fnRtrim(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (isNull(argv[0])) return sqlite3_result_null(ctx);
    resultText(ctx, rtrimBlanks(textOf(argv[0])));
}

void fnReplace(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(3, argv)) return sqlite3_result_null(ctx);
    const std::string_view s = textOf(argv[0]);
    const std::string_view find = textOf(argv[1]);
    const std::string_view with = textOf(argv[2]);
    // Besides giving the expected answer, this keeps the loop below finite: an empty find would
    // match at pos for ever without moving it.
    if (find.empty()) return resultText(ctx, s);
    // The replacement need not be ASCII, since its bytes are copied without being compared.
    if (isAscii(s) && isAscii(find)) {
        t_buf.clear();
        size_t pos = 0;
        for (;;) {
            const size_t at = asciiFindCi(s, find, pos);
            if (at == std::string_view::npos) break;
            t_buf.append(s.substr(pos, at - pos)).append(with);
            // The search resumes after the match in the source, so inserted text is not searched
            // again: replace('aaa', 'aa', 'a') takes the first two letters, then appends the
            // remaining one, giving 'aa'.
            pos = at + find.size();
        }
        t_buf.append(s.substr(pos));
        return resultText(ctx, t_buf);
    }
    QString q = toQString(s);
    q.replace(toQString(find), toQString(with), Qt::CaseInsensitive);
    resultQString(ctx, q);
}

// A NULL on either side makes the whole result NULL, as with '+' on strings in T-SQL.
void fnConcat(sqlite3_context* ctx, int, sqlite3_value** argv) {
    if (anyNull(2, argv)) return sqlite3_result_null(ctx);
    t_buf.assign(textOf(argv[0]));
    t_buf.append(textOf(argv[1]));
    resultText(ctx, t_buf);
}

} // namespace

// fnCharIndex is bound for two and three arguments and reads argc to tell whether a start was
// given; upper and lower are two instances of fnCase.
void registerTextFunctions(sqlite3* db) {
    addFunction(db, "tsql_len", 1, fnLen);
    addFunction(db, "tsql_left", 2, fnLeft);
    addFunction(db, "tsql_right", 2, fnRight);
    addFunction(db, "tsql_substring", 3, fnSubstring);
    addFunction(db, "tsql_charindex", 2, fnCharIndex);
    addFunction(db, "tsql_charindex", 3, fnCharIndex);
    addFunction(db, "tsql_upper", 1, fnCase<true>);
    addFunction(db, "tsql_lower", 1, fnCase<false>);
    addFunction(db, "tsql_ltrim", 1, fnLtrim);
    addFunction(db, "tsql_rtrim", 1, fnRtrim);
    addFunction(db, "tsql_replace", 3, fnReplace);
    addFunction(db, "tsql_concat", 2, fnConcat);
}

} // namespace tsql::rt
