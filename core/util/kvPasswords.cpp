/*
 * Checks a typed password against a stored digest and makes the digests for new ones.
 * VerifyPasswordDigest picks the method from the stored text's form alone: salted first, then 32
 * upper-case hex digits, and anything else fails. New digests come only from schema::hashPassword.
 * The refusal functions share one message constant, so a caller can tell a bad confirmation from a
 * bad password.
 */
#include "core/util/kvPasswords.h"

#include "core/util/kvCoding.h"
#include "schema/PasswordHash.h"

namespace kv {

namespace {

bool IsUpperHex32(const QString& AText) {
    if (AText.size() != 32) return false;
    for (QChar c : AText)
        if (!((c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'F'))) return false;
    return true;
}

// Compares without stopping at the first difference.
bool SameText(const QString& A, const QString& B) {
    // Only the lengths may end the comparison early; differing bits are gathered in diff across
    // the whole text.
    if (A.size() != B.size()) return false;
    ushort diff = 0;
    for (qsizetype i = 0; i < A.size(); ++i)
        diff |= A.at(i).unicode() ^ B.at(i).unicode();
    return diff == 0;
}

} // namespace

bool VerifyPasswordDigest(const QString& AStored, const QString& APlain, int ALegacyCodePage) {
    if (schema::isSaltedDigest(AStored)) return schema::verifyPassword(AStored, APlain);
    // The old form is exact: upper-case digits of the code-page bytes (not of UTF-8).
    if (IsUpperHex32(AStored)) return SameText(AStored, MD5Hex(APlain, ALegacyCodePage));
    return false;
}

bool IsLegacyPasswordDigest(const QString& AStored) {
    return IsUpperHex32(AStored);
}

QString MakePasswordDigest(const QString& APlain) {
    return schema::hashPassword(APlain);
}

QString AdminInternalText(const QString& AUserID, const QString& APassword, bool ABuiltInAdmin) {
    // For id "ab" and password "xy" the built-in administrator gives "abxy", any other "xyab".
    return ABuiltInAdmin ? AUserID + APassword : APassword + AUserID;
}

namespace {
constexpr int kMinPasswordLength = 6;
const char* const kDifferent = "Password and password confirmation are different.";
} // namespace

QString NewPasswordRefusal(const QString& APassword, const QString& AConfirmation) {
    // Length is tested first, so a short password is reported as short even when the confirmation
    // differs too.
    if (APassword.size() < kMinPasswordLength) return QStringLiteral("Entered password is short.");
    if (APassword != AConfirmation) return QString::fromLatin1(kDifferent);
    return QString();
}

bool IsConfirmationRefusal(const QString& ARefusal) {
    return ARefusal == QLatin1String(kDifferent);
}

} // namespace kv
