// The framework's window face and its substitute.
#include "core/ui/kvFonts.h"

#include <mutex>

namespace kv {

QFont FrameworkFont(int APointSize, bool ABold) {
    static std::once_flag substituted;
    std::call_once(substituted,
                   [] { QFont::insertSubstitution(QStringLiteral("Calibri"), QStringLiteral("Carlito")); });
    QFont font(QStringLiteral("Calibri"), APointSize);
    font.setBold(ABold);
    return font;
}

} // namespace kv
