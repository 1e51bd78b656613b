#pragma once
// The named colours of the X11 colour database, in its order.
#include <QtGlobal>
#include <vector>

namespace kv {

struct TkvNamedColor {
    const char* Name; // "AliceBlue"
    quint32 Rgb;      // 0xRRGGBB
};

const std::vector<TkvNamedColor>& X11OrderedColors();

} // namespace kv
