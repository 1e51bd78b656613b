#pragma once
// Folders only their user may enter, made in places every user can write to (the system
// temporary folder, a shared runtime folder).
#include <QString>

namespace kvp {

// Makes APath (its parents as needed) with mode 0700, or takes the folder already there when it
// is a real folder (no link) owned by this user; then makes sure no one else may enter it.
// False when the path is held by anything else (another user's folder, a link, a file).
bool EnsurePrivateFolder(const QString& APath);

// A new folder of its own under ABase, named APrefix followed by random characters, mode 0700;
// empty when it cannot be made.
QString MakeUniquePrivateFolder(const QString& ABase, const QString& APrefix);

} // namespace kvp
