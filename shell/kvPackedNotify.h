#pragma once
// Packed notifications: the text another program (or this one) sends to the program's
// notification window with IkvForms::SendParamsToApplication. The text is the notification's
// name, then for each parameter the character 29, its name, the character 31 and its value as
// typed text.
#include <QString>

namespace kv {

class TkvParams;

// The window class the main window listens under for packed notifications.
inline constexpr const char* kvApplicationNotifyClass = "Didizivuraz_ApplicationNotifyWnd";

// Splits APacked into the notification's name and its parameters (added to AParams).
QString UnpackNotification(const QString& APacked, TkvParams& AParams);

} // namespace kv
