#pragma once
// Password digests of `_UsersGroups` (usgPass, usgInternal). New digests are salted
// PBKDF2-HMAC-SHA256: "PBKDF2$<iterations>$<salt hex>$<hash hex>". A stored value of
// 32 hexadecimal digits is the old unsalted MD5 form, still accepted when verifying.
#include <QString>

namespace schema {

inline constexpr int kPasswordIterations = 120000;

// A new digest of `password` with a fresh random 16-byte salt.
QString hashPassword(const QString& password, int iterations = kPasswordIterations);

// True when `stored` is a digest of `password` in either form. Comparison of the
// digests takes the same time whatever the position of a difference.
bool verifyPassword(const QString& stored, const QString& password);

// True for the salted form written by hashPassword.
bool isSaltedDigest(const QString& stored);

// The old form: 32 upper-case hexadecimal digits of the MD5 of the password's
// UTF-8 bytes (the same bytes as the old code page for ASCII passwords).
QString legacyMd5Hex(const QString& text);

} // namespace schema
