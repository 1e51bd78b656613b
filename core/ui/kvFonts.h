#pragma once
// The face of the framework's own windows: "Calibri", drawn with the metric-compatible
// Carlito where Calibri is not installed.
#include <QFont>

namespace kv {

// "Calibri" at APointSize points (bold when ABold).
QFont FrameworkFont(int APointSize, bool ABold = false);

} // namespace kv
