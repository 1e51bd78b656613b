/*
 * Bridges SQLite's C function interface and the runtime: registers functions, reads date arguments
 * out of sqlite3_value and hands results or errors back to the context. A date argument passes
 * through dateArgOrError(), which tries the plain reading first, then the connection's field
 * order. When it returns false the error is already set, so the calling function has only to
 * return.
 */
#include "platform/tsql/RuntimeSupport.h"
#include "platform/tsql/DateSettings.h"
#include "platform/tsql/ValueErrors.h"

namespace tsql::rt {

using namespace datemath;

void addFunction(sqlite3* db, const char* name, int nArg, void (*fn)(sqlite3_context*, int, sqlite3_value**),
                 bool deterministic, void* userData) {
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, name, nArg, flags, userData, fn, nullptr, nullptr, nullptr);
}

void resultQString(sqlite3_context* ctx, const QString& s) {
    const QByteArray u = s.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed because `u` is destroyed on
    // return.
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

int utf8Length(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// Steps over a lead byte and then its continuation bytes (10xxxxxx), so the result never splits a
// character: in "aéb", n = 2 gives byte 3. Zero or negative n gives 0.
size_t utf8Offset(std::string_view s, int64_t n) {
    size_t i = 0;
    while (i < s.size() && n > 0) {
        ++i;
        while (i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80)
            ++i;
        --n;
    }
    return i;
}

// Numbers count days: integer 2 becomes 172800000 ms, which is 1900-01-03. NULL and blobs return
// false.
bool dateOfValue(sqlite3_value* v, DateParts& out) {
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        out = fromMsec(sqlite3_value_int64(v) * 86400000);
        return true;
    case SQLITE_FLOAT:
        out = fromDays(sqlite3_value_double(v));
        return true;
    case SQLITE_TEXT: {
        const std::string_view t = textOf(v);
        if (t.find_first_not_of(' ') == std::string_view::npos) { // '' is the base date, as on the server
            out = DateParts();
            return true;
        }
        return parseDateText(t.data(), int(t.size()), out);
    }
    default:
        return false;
    }
}

bool orderedDateOf(sqlite3_context* ctx, sqlite3_value* v, DateParts& out, bool* outOfRange) {
    if (outOfRange) *outOfRange = false;
    if (sqlite3_value_type(v) != SQLITE_TEXT) return false;
    const DateSettings* settings = dateSettings(sqlite3_context_db_handle(ctx));
    const std::string_view t = textOf(v);
    // Without settings for the connection, "3/4/2024" is read month first.
    return parseOrderedDate(t.data(), int(t.size()), settings ? settings->order : "mdy", out, outOfRange);
}

void resultDate(sqlite3_context* ctx, const DateParts& p) {
    char buf[24];
    sqlite3_result_text(ctx, buf, formatStored(p, buf), SQLITE_TRANSIENT);
}

void conversionErrorDate(sqlite3_context* ctx, sqlite3_value* v, std::string_view type) {
    if (v && sqlite3_value_type(v) == SQLITE_TEXT) return resultFault(ctx, fault::badDate(textOf(v), type));
    sqlite3_result_error(ctx, "Conversion failed when converting date and/or time from character string.",
                         -1);
}

bool dateArgOrError(sqlite3_context* ctx, sqlite3_value* v, DateParts& p) {
    if (dateOfValue(v, p)) return true;
    bool outOfRange = false;
    if (orderedDateOf(ctx, v, p, &outOfRange)) return true;
    // The flag separates a text whose fields are out of range from one that is no date, so each
    // gets its own server error.
    if (outOfRange)
        resultFault(ctx, fault::dateOutOfRange("datetime"));
    else
        conversionErrorDate(ctx, v);
    return false;
}

int dateFirstOf(sqlite3_context* ctx) {
    const DateSettings* s = dateSettings(sqlite3_context_db_handle(ctx));
    return s ? s->dateFirst : 7;
}

void resultFault(sqlite3_context* ctx, const ValueFault& f) {
    const QByteArray u = f.message.toUtf8();
    sqlite3_result_error(ctx, u.constData(), int(u.size()));
}

} // namespace tsql::rt
