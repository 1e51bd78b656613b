/*
 * Gives an owner form access to the one window its stack kind shares. While another owner holds
 * the slot, Count and Item show an empty stack and Delete, Close and SetModalOwner do nothing.
 * ShowWindow fills the slot, and closing the window empties it for the next owner.
 */
#include "domain/assets/kvOwnedStack.h"

#include "core/interfaces/kvCore_Interfaces.h"

#include <QCoreApplication>

namespace kv {

TkvOwnedStack::TkvOwnedStack(QObject* AOwner, TkvStackSlot& ASlot) : m_owner(AOwner), m_slot(ASlot) {
    // The raw pointer is captured because a QPointer is already null when destroyed is emitted; it
    // is compared, not dereferenced.
    if (AOwner)
        connect(AOwner, &QObject::destroyed, this, [AOwner, slot = &ASlot] {
            if (slot->Owner == AOwner && slot->Window) slot->Window->CloseSilently();
        });
}

TkvOwnedStack::~TkvOwnedStack() {
    if (m_slot.Window && m_slot.Owner && m_slot.Owner == m_owner.data()) m_slot.Window->CloseSilently();
}

bool TkvOwnedStack::IsOwner() const {
    // A slot without an owner is open to each stack of the kind.
    return !m_slot.Owner || m_slot.Owner == m_owner.data();
}

int TkvOwnedStack::Count() const {
    return IsOwner() && m_slot.Window ? m_slot.Window->Count() : 0;
}

QObject* TkvOwnedStack::Item(int AIndex) const {
    return IsOwner() && m_slot.Window ? m_slot.Window->Item(AIndex) : nullptr;
}

void TkvOwnedStack::Delete(int AIndex) {
    if (!IsOwner() || !m_slot.Window) return;
    m_slot.Window->Remove(AIndex);
    QCoreApplication::processEvents();
}

void TkvOwnedStack::Close() {
    if (!IsOwner() || !m_slot.Window) return;
    m_slot.Window->CloseSilently();
    QCoreApplication::processEvents();
}

void TkvOwnedStack::SetModalOwner(IkvActionNotify* AForm) {
    if (IsOwner() && m_slot.Window) m_slot.Window->SetModalOwner(AForm);
}

void TkvOwnedStack::ShowWindow(TkvStackKind AKind, bool ANoNorm) {
    if (!m_slot.Window) {
        m_slot.Window = new TkvMultiSelectionWindow(AKind, ANoNorm, qobject_cast<QWidget*>(GetMainForm()));
        // Captures the slot and not this stack, so the handler does not depend on the stack's
        // lifetime.
        m_slot.Window->OnClosed = [slot = &m_slot] {
            slot->Window = nullptr;
            slot->Owner = nullptr;
        };
    }
    m_slot.Window->show();
}

} // namespace kv
