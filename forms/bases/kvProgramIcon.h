#pragma once
// The program's window icons, drawn rather than loaded: the main window's and the one every
// other framework window shows.
#include <QIcon>

namespace kv {

// AMain: the main window's icon; otherwise the icon of MDI forms, containers and dialogs.
QIcon ProgramIcon(bool AMain);

} // namespace kv
