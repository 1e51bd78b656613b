#pragma once
// Where the program keeps its files on Linux (XDG conventions):
//   settings folder   $XDG_CONFIG_HOME/Veltrano/Didizivuraz/Ini/  (per-user settings files)
//   global file       the first "Veltrano/Didizivuraz/global.ini" of the XDG configuration folders
//                     ($XDG_CONFIG_HOME, then $XDG_CONFIG_DIRS such as /etc/xdg)
//   templates         "Default.ini", "Default_dv.ini": the settings folder, else the XDG
//                     configuration folders
//   temporary folder  <system temp folder>/VeltranoTmp-<user id>/, mode 0700 (another user's folder
//                     of that name is never used: the run then makes one of its own)
#include <QString>

namespace kv {

// The program's sub-folder of the XDG folders.
inline constexpr const char* kvAppFolderName = "Veltrano/Didizivuraz";

// The user's temporary folder under ABase (normally the system's), with a trailing "/": only
// this user may enter it. Raises kvp::Exception when no such folder can be made.
QString UserTempDir(const QString& ABase);

// The per-user settings folder, with a trailing "/".
QString DefaultIniDir();
// The global settings file in use: the first that exists, else the per-user location.
QString DefaultGlobalIniFile();
// The template of that name: in AIniDir, else in the XDG configuration folders; empty when none.
QString FindSettingsTemplate(const QString& AIniDir, const QString& AName);
// The base name of a user's settings files: the login name made a file name (ToFileName), or
// empty when even that is no usable file name (empty, "." or "..", control characters, too long).
QString UserSettingsBaseName(const QString& ALoginName);

} // namespace kv
