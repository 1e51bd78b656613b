#pragma once
// Shared pieces of the runtime's SQLite functions (internal to platform/tsql).
// Functions read UTF-8 straight from sqlite3_value and take a QString detour
// only for non-ASCII text.
#include "platform/tsql/DateMath.h"
#include <QString>
#include <QVariant>
#include <sqlite3.h>
#include <string_view>

namespace tsql {
class RoutineContext;
struct ValueFault;
} // namespace tsql

namespace tsql::rt {

// Per-file registration, called by registerRuntime().
void registerCollation(sqlite3* db);
void registerLike(sqlite3* db);
void registerTextFunctions(sqlite3* db);
void registerDateFunctions(sqlite3* db);
void registerConvertFunctions(sqlite3* db);
void registerMiscFunctions(sqlite3* db);
void registerDecimalFunctions(sqlite3* db);
void registerMathFunctions(sqlite3* db);
void registerStringFunctions(sqlite3* db);
void registerCalendarFunctions(sqlite3* db);
void registerRoutines(sqlite3* db);
void registerIdentityFunctions(sqlite3* db);

// Registers `fn` under `name` for `nArg` arguments, deterministic unless told otherwise.
void addFunction(sqlite3* db, const char* name, int nArg, void (*fn)(sqlite3_context*, int, sqlite3_value**),
                 bool deterministic = true, void* userData = nullptr);

inline std::string_view textOf(sqlite3_value* v) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return p ? std::string_view(p, size_t(sqlite3_value_bytes(v))) : std::string_view();
}
inline bool isNull(sqlite3_value* v) {
    return sqlite3_value_type(v) == SQLITE_NULL;
}
inline bool anyNull(int argc, sqlite3_value** argv) {
    for (int i = 0; i < argc; ++i)
        if (isNull(argv[i])) return true;
    return false;
}
inline bool isAscii(std::string_view s) {
    for (unsigned char c : s)
        if (c >= 0x80) return false;
    return true;
}
inline char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
}
inline char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? char(c - 32) : c;
}
inline QString toQString(std::string_view s) {
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}
inline void resultText(sqlite3_context* ctx, std::string_view s) {
    sqlite3_result_text(ctx, s.data(), int(s.size()), SQLITE_TRANSIENT);
}
void resultQString(sqlite3_context* ctx, const QString& s);

// Number of code points in UTF-8 text; byte offset of code point `n` (clamped to the end).
int utf8Length(std::string_view s);
size_t utf8Offset(std::string_view s, int64_t n);
// Text without trailing blanks (spaces only, as the server pads with them).
inline std::string_view rtrimBlanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// KV_CI on UTF-8 text.
int compareCiUtf8(std::string_view a, std::string_view b);

// A date argument: stored/literal text or a day count since 1900-01-01.
// False (and no error set) when the value is not a date.
bool dateOfValue(sqlite3_value* v, datemath::DateParts& out);
// A text "a/b/c" (with a time) read in the connection's SET DATEFORMAT order.
bool orderedDateOf(sqlite3_context* ctx, sqlite3_value* v, datemath::DateParts& out, bool* outOfRange);
void resultDate(sqlite3_context* ctx, const datemath::DateParts& p);
// Server-style conversion error for a value that is no date: 241, or 242 for a
// text shaped as a date whose fields are out of range (`type`: the target type).
void conversionErrorDate(sqlite3_context* ctx, sqlite3_value* v = nullptr,
                         std::string_view type = "datetime");
// Raises one of SQL Server's value errors (ValueErrors.h) through SQLite.
void resultFault(sqlite3_context* ctx, const ValueFault& f);
// A date function's date argument; false with the server's error set (242 out of range, else
// 241) when it reads as no date.
bool dateArgOrError(sqlite3_context* ctx, sqlite3_value* v, datemath::DateParts& p);
// The connection's SET DATEFIRST (7, Sunday, until set).
int dateFirstOf(sqlite3_context* ctx);

// The routine context of a connection prepared by registerRuntime (nullptr otherwise).
RoutineContext* routineContext(sqlite3* db);
// SQLite value <-> the QVariant forms of SqlClient.h.
QVariant variantOf(sqlite3_value* v);
void resultVariant(sqlite3_context* ctx, const QVariant& v);

} // namespace tsql::rt
