#pragma once
// The toggle state of Caps Lock, Num Lock and Scroll Lock, as far as the platform tells it.
// X11: the keyboard indicators of the X server (XKB, through libX11 loaded at run time).
// Elsewhere (Wayland, where a client cannot ask): the keyboard LEDs under /sys/class/leds
// when readable; failing both, the state the program saw the keys toggle since it started.
namespace kv {

enum class TkvLockKey { CapsLock, NumLock, ScrollLock };

class TkvLockKeys {
public:
    static bool IsOn(TkvLockKey AKey);
    // Called on every press of a lock key (the fallback counts toggles).
    static void NoteToggle(TkvLockKey AKey);
    // Where the state comes from: "xkb", "leds" or "toggles".
    static const char* Source();
};

} // namespace kv
