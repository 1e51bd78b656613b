#pragma once
// The password digests of `_UsersGroups` as the login checks and writes them. New digests are
// the salted slow form of schema/PasswordHash.h; the old unsalted form (32 upper-case hex digits
// of the MD5 of the password's bytes in the code page of the user's language) is still accepted
// because existing databases hold it, and is replaced at the user's next successful login.
#include <QString>

namespace kv {

// True when AStored is a digest of APlain: the salted form, or the old MD5 form computed in
// ALegacyCodePage. An empty or malformed stored value never matches.
bool VerifyPasswordDigest(const QString& AStored, const QString& APlain, int ALegacyCodePage);
// True for a digest in the old unsalted form (upgraded at the next login).
bool IsLegacyPasswordDigest(const QString& AStored);
// A new salted digest of APlain.
QString MakePasswordDigest(const QString& APlain);

// The text of usgInternal of an administrator row before it is digested: the built-in
// administrator digests its id followed by the password, any other administrator the password
// followed by its id.
QString AdminInternalText(const QString& AUserID, const QString& APassword, bool ABuiltInAdmin);

// The rule for a new password, shared by every dialog that sets one: at least six characters, typed
// twice alike. The message of the first rule broken ("Entered password is short." or "Password and
// password confirmation are different."), empty when the password may be set.
QString NewPasswordRefusal(const QString& APassword, const QString& AConfirmation);
// True when ARefusal is the refusal of the confirmation (the first password itself is good).
bool IsConfirmationRefusal(const QString& ARefusal);

} // namespace kv
