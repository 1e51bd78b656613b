#pragma once
// QString to and from the driver manager's wide characters (UTF-16 with unixODBC).
#include <QString>
#include <sqltypes.h>

namespace kvodbc {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "unixODBC's SQLWCHAR is 16 bits");

inline QString fromSqlWChar(const SQLWCHAR* text, qsizetype length) {
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

// The text as a NUL-terminated wide string that lives as long as `text`.
inline SQLWCHAR* toSqlWChar(const QString& text) {
    return reinterpret_cast<SQLWCHAR*>(
        const_cast<char16_t*>(reinterpret_cast<const char16_t*>(text.utf16())));
}

} // namespace kvodbc
