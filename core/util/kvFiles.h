#pragma once
// File and file-type routines (the dialogs and windows are in core/ui/kvUtilsWindows.h).
#include <QString>

class QIcon;

namespace kv {

// Deletes the files in Dir matching Mask (folders stay). True when every deletion
// succeeded or nothing matched; False when Dir cannot be searched.
bool DeleteFiles(const QString& ADir, const QString& AMask);
// The temporary folder with a trailing "/".
QString GetTempDirectory();
// The theme icons of the file type named by Key (an extension such as ".pdf");
// both icons are cleared first and set only when the type has an icon.
void GetFileTypeIcons(const QString& AKey, QIcon* ASmallIcon, QIcon* ALargeIcon);

} // namespace kv
