#pragma once
// What every stack kind shares: one "Multi selection" window of the kind for the whole program,
// which belongs to one owner form at a time. A stack whose owner is not the current one sees
// nothing and adds nothing until the window closes, and an owner that goes while it holds the
// window takes the window with it, so that no window outlives its owner.
#include "domain/assets/kvMultiSelectionWindow.h"
#include "domain/common/kvStack.h"

#include <QPointer>

namespace kv {

class IkvActionNotify;

// The window of one kind and its current owner. The owner is kept by identity (the form may be
// gone); each kind has one slot for the whole program.
struct TkvStackSlot {
    QPointer<TkvMultiSelectionWindow> Window;
    const QObject* Owner = nullptr;
};

class TkvOwnedStack : public QObject, public IkvStack {
    Q_OBJECT
public:
    // Closes the window when this stack owns it.
    ~TkvOwnedStack() override;

    bool IsOwner() const;
    int Count() const override;
    QObject* Item(int AIndex) const override;
    void Delete(int AIndex) override;
    void Close() override;
    void SetModalOwner(IkvActionNotify* AForm);

protected:
    // AOwner: the form that creates and frees the stack; ASlot: its kind's slot.
    TkvOwnedStack(QObject* AOwner, TkvStackSlot& ASlot);

    // Opens the kind's window when none is open, and shows it.
    void ShowWindow(TkvStackKind AKind, bool ANoNorm);
    // The kind's window; nullptr while none is open.
    TkvMultiSelectionWindow* OpenWindow() const { return m_slot.Window; }
    // The window becomes this stack's owner's (once it holds an item of his).
    void TakeOwnership() { m_slot.Owner = m_owner.data(); }

private:
    QPointer<QObject> m_owner;
    TkvStackSlot& m_slot;
};

} // namespace kv
