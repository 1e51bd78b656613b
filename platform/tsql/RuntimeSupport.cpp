#include "platform/tsql/RuntimeSupport.h"

namespace tsql::rt {

using namespace datemath;

void addFunction(sqlite3* db, const char* name, int nArg, void (*fn)(sqlite3_context*, int, sqlite3_value**),
                 bool deterministic, void* userData) {
    const int flags = SQLITE_UTF8 | (deterministic ? SQLITE_DETERMINISTIC : 0);
    sqlite3_create_function_v2(db, name, nArg, flags, userData, fn, nullptr, nullptr, nullptr);
}

void resultQString(sqlite3_context* ctx, const QString& s) {
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

int utf8Length(std::string_view s) {
    int n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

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
        return parseDateText(t.data(), int(t.size()), out);
    }
    default:
        return false;
    }
}

void resultDate(sqlite3_context* ctx, const DateParts& p) {
    char buf[24];
    sqlite3_result_text(ctx, buf, formatStored(p, buf), SQLITE_TRANSIENT);
}

void conversionErrorDate(sqlite3_context* ctx) {
    sqlite3_result_error(ctx, "Conversion failed when converting date and/or time from character string.",
                         -1);
}

} // namespace tsql::rt
