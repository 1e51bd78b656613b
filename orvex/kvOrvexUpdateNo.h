#pragma once
// The update number of an installation (DB.ini "UNO") and of a database (the
// `_Versions` row "DBUN"): 16 bits, stored as the Base64 text of its two bytes
// (high byte first) without the final "=". 65535 is the wildcard that matches
// every stored number.
#include <QString>

namespace orvex {

inline constexpr quint16 kUpdateNoWildcard = 65535;

QString EncodeUpdateNo(quint16 number);
// 0 for an empty or malformed text.
quint16 DecodeUpdateNo(const QString& text);
bool MatchesUpdateNo(quint16 stored, quint16 expected);

} // namespace orvex
