#pragma once
// What the keys mean to the lookup editors (the plain and the extended lookup combo), in one
// place: over the closed box the value changes only by Delete (clear); Up, Down, Backspace, F4
// and Alt+Down open the list and a typed character opens it and searches; in the open list Enter
// picks, Escape and F4 close, Backspace takes the last searched character back and a typed
// character searches on.
#include <functional>
#include <QString>

class QKeyEvent;

namespace kvdata {
class Field;
}

namespace kv {

enum class TkvClosedLookupKey { Other, Clear, Open, Type };
enum class TkvOpenLookupKey { Other, Pick, Close, Erase, Type };

// AClearKey: the properties' clear key (46 is Delete).
TkvClosedLookupKey ClosedLookupKey(const QKeyEvent* AEvent, int AClearKey);
TkvOpenLookupKey OpenLookupKey(const QKeyEvent* AEvent);

// Runs what a key pressed in an open list means: APick, AClose, or ASearch with the new search
// text (ASearchText with the character taken back or added). False for a key the list itself
// handles (the arrows, pages).
bool RunOpenLookupKey(const QKeyEvent* AEvent, const QString& ASearchText, const std::function<void()>& APick,
                      const std::function<void()>& AClose,
                      const std::function<void(const QString&)>& ASearch);

// The first of ";"-separated field names.
QString FirstFieldName(const QString& ANames);
// The field a lookup editor bound to AField reads and writes: the own key field behind a lookup
// field, else AField itself.
kvdata::Field* LookupValueField(kvdata::Field* AField);

} // namespace kv
