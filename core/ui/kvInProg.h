#pragma once
// The one small window of the program for long operations: a status text (kind 1),
// a text with an OK button (kind 2, a modeless notice) or a text over a progress
// bar (kind 3). While it is open every other top-level window is disabled; the
// window itself is modeless, and every change processes pending events.
//
// Callers get a handle of the kind they want, Open it, do the work and Close it.
// Each handle holds the window it opened (or joined by opening the same kind), and
// its Close only releases that hold: the window goes when its last holder closes,
// so one caller can neither close nor take over another caller's window. A handle
// that is destroyed releases its hold. The notice (kind 2) is closed by its OK
// button only.
#include "core/util/kvTypes.h"

#include <memory>
#include <QString>

namespace kv {

class IkvStatusWin : public virtual IInterface {
public:
    static constexpr const char* IID = "{2A424BC0-E31B-4D07-BF3F-8C8492C2327A}";
    // AText is cut to 255 characters. With a window of this kind open: as SetText;
    // with no window open: creates and shows it with the text; with a window of
    // another kind open: nothing.
    virtual void Open(const QString& AText, quint32 AMinShowTime) = 0;
    // With a window of this kind open: waits until the previous text has been shown
    // for the minimum display time, then shows the new text.
    virtual void SetText(const QString& AText) = 0;
    // Releases this handle's hold; the window closes when no holder is left.
    virtual void Close() = 0;
    virtual void Hide() = 0;
    virtual void Show() = 0;
};

class IkvProgressWin : public virtual IkvStatusWin {
public:
    static constexpr const char* IID = "{7C7C402C-F706-4235-8989-535DF184D318}";
    // These act only on an open progress window of this handle's kind.
    virtual void SetRange(int AMax, int AStep) = 0;
    virtual void SetPosition(int APosition) = 0;
    virtual void StepBy(int ADelta) = 0;
};

class IkvMessageWin : public virtual IInterface {
public:
    static constexpr const char* IID = "{2553F3D6-A3AA-49B5-8377-5976365183E7}";
    virtual void Open(const QString& AText, quint32 AMinShowTime) = 0;
};

// Window kinds.
constexpr quint8 kvStatusKind = 1;
constexpr quint8 kvMessageKind = 2;
constexpr quint8 kvProgressKind = 3;

// A new handle of each kind. A status handle may be cast to IkvProgressWin (its
// progress operations then do nothing, as a status window has no bar).
std::shared_ptr<IkvStatusWin> GetStatusWin();
std::shared_ptr<IkvMessageWin> GetMessageWin();
std::shared_ptr<IkvProgressWin> GetProgressWin();

class TInProgFrm;
// The open window, nullptr when none (for the shell and tests).
TInProgFrm* OpenStatusForm();

} // namespace kv
