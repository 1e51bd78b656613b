/*
 * Answers whether a lock key is on by trying three sources in turn: the X server's named
 * indicators, the LED files in sysfs, and a table of toggles. IsOn moves to the next source when
 * one gives no answer. NoteToggle feeds only the table, so its callers must report each press
 * exactly once.
 */
#include "controls/statusbar/kvLockKeys.h"

#include <dlfcn.h>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

namespace kv {

namespace {

// The few libX11 entry points used, resolved once.
struct Xkb {
    using OpenDisplay = void* (*)(const char*);
    using InternAtom = unsigned long (*)(void*, const char*, int);
    using GetNamedIndicator = int (*)(void*, unsigned long, int*, int*, void*, int*);
    void* display = nullptr;
    InternAtom internAtom = nullptr;
    GetNamedIndicator getNamedIndicator = nullptr;

    // Set up once, on the first call, and kept for the life of the process. That call must come
    // after the QGuiApplication exists: with no platform name yet, the cached display would stay
    // null and the X route would stay off.
    static Xkb& Instance() {
        static Xkb xkb = [] {
            Xkb x;
            if (!QGuiApplication::platformName().startsWith(QLatin1String("xcb"))) return x;
            void* lib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
            if (!lib) return x;
            auto open = reinterpret_cast<OpenDisplay>(dlsym(lib, "XOpenDisplay"));
            x.internAtom = reinterpret_cast<InternAtom>(dlsym(lib, "XInternAtom"));
            x.getNamedIndicator = reinterpret_cast<GetNamedIndicator>(dlsym(lib, "XkbGetNamedIndicator"));
            // A non-null display implies that both function pointers are set, which is why IsOn
            // tests display alone.
            if (open && x.internAtom && x.getNamedIndicator) x.display = open(nullptr);
            return x;
        }();
        return xkb;
    }
};

const char* IndicatorName(TkvLockKey AKey) {
    switch (AKey) {
    case TkvLockKey::CapsLock:
        return "Caps Lock";
    case TkvLockKey::NumLock:
        return "Num Lock";
    default:
        return "Scroll Lock";
    }
}

const char* LedSuffix(TkvLockKey AKey) {
    switch (AKey) {
    case TkvLockKey::CapsLock:
        return "capslock";
    case TkvLockKey::NumLock:
        return "numlock";
    default:
        return "scrolllock";
    }
}

// -1 unknown, else 0/1.
int FromLeds(TkvLockKey AKey) {
    const QDir leds(QStringLiteral("/sys/class/leds"));
    if (!leds.exists()) return -1;
    int result = -1;
    for (const QString& name : leds.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (!name.endsWith(QLatin1String(LedSuffix(AKey)))) continue;
        QFile file(leds.filePath(name + QStringLiteral("/brightness")));
        if (!file.open(QIODevice::ReadOnly)) continue;
        const bool on = file.readAll().trimmed().toInt() > 0;
        // Several keyboards may each have such an LED, and one that is lit decides: readings 0, 1,
        // 0 give 1. With no readable file the result stays -1.
        result = (result == 1 || on) ? 1 : 0;
    }
    return result;
}

// Indexed by the enum's value, so the size must keep up with TkvLockKey.
bool g_toggled[3] = {false, false, false};

} // namespace

bool TkvLockKeys::IsOn(TkvLockKey AKey) {
    Xkb& xkb = Xkb::Instance();
    if (xkb.display) {
        int on = 0;
        const unsigned long atom = xkb.internAtom(xkb.display, IndicatorName(AKey), 0);
        if (atom && xkb.getNamedIndicator(xkb.display, atom, nullptr, &on, nullptr, nullptr)) return on != 0;
    }
    const int led = FromLeds(AKey);
    if (led >= 0) return led == 1;
    return g_toggled[int(AKey)];
}

void TkvLockKeys::NoteToggle(TkvLockKey AKey) {
    g_toggled[int(AKey)] = !g_toggled[int(AKey)];
}

const char* TkvLockKeys::Source() {
    if (Xkb::Instance().display) return "xkb";
    return FromLeds(TkvLockKey::CapsLock) >= 0 ? "leds" : "toggles";
}

} // namespace kv
