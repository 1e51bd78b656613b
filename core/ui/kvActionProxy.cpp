/*
 * Reads and changes an action's enabled, visible and checked states, either at once or held back
 * while the form registry has an action update pending. The first real change during such an
 * update copies all three states into the cache and queues the proxy; reads and writes then stay
 * in the cache until ApplyDeferredState writes it to the action. Name and image index bypass the
 * cache.
 */
#include "core/ui/kvActionProxy.h"

namespace kv {

TkvActionProxy::TkvActionProxy(QAction* AAction) : m_action(AAction) {
    // For a null action this reads back the zeroed cache, so the three states start as false.
    for (TState s : {stEnabled, stVisible, stChecked})
        m_cache[s] = ActionState(s);
}

bool TkvActionProxy::ActionState(TState AState) const {
    if (!m_action) return m_cache[AState];
    switch (AState) {
    case stEnabled:
        return m_action->isEnabled();
    case stVisible:
        return m_action->isVisible();
    case stChecked:
        return m_action->isChecked();
    }
    return false;
}

void TkvActionProxy::SetActionState(TState AState, bool AValue) {
    if (!m_action) return;
    switch (AState) {
    case stEnabled:
        m_action->setEnabled(AValue);
        break;
    case stVisible:
        m_action->setVisible(AValue);
        break;
    case stChecked:
        // A Qt action shows a check only when it is checkable; a command whose state the form
        // sets (the drag mode, say) becomes one the first time it is checked.
        if (AValue && !m_action->isCheckable()) m_action->setCheckable(true);
        m_action->setChecked(AValue);
        break;
    }
}

bool TkvActionProxy::Get(TState AState) {
    return m_deferred ? m_cache[AState] : ActionState(AState);
}

void TkvActionProxy::Set(TState AState, bool AValue) {
    IkvFormsSys* forms = FormsSys();
    if (!forms || !forms->IsActionUpdatePending()) {
        SetActionState(AState, AValue);
        return;
    }
    // Only a value that differs from the action's state starts deferral, and a proxy already
    // deferred is not queued again: switching Enabled off and on in one update queues it once.
    if (AValue != ActionState(AState) && !m_deferred) {
        m_deferred = true;
        // ApplyDeferredState writes all three states, so the two not being set need fresh values
        // here; old cache contents would overwrite them.
        for (TState s : {stEnabled, stVisible, stChecked})
            m_cache[s] = ActionState(s);
        forms->QueueActionUpdate(this);
    }
    // Has to follow the snapshot, which would otherwise replace the new value.
    m_cache[AState] = AValue;
}

bool TkvActionProxy::GetEnabled() {
    return Get(stEnabled);
}
void TkvActionProxy::SetEnabled(bool Value) {
    Set(stEnabled, Value);
}
bool TkvActionProxy::GetVisible() {
    return Get(stVisible);
}
void TkvActionProxy::SetVisible(bool Value) {
    Set(stVisible, Value);
}
bool TkvActionProxy::GetChecked() {
    return Get(stChecked);
}
void TkvActionProxy::SetChecked(bool Value) {
    Set(stChecked, Value);
}

QString TkvActionProxy::GetName() {
    return m_action ? m_action->objectName() : QString();
}

int TkvActionProxy::GetImageIndex() {
    const QVariant index = m_action ? m_action->property(kvImageIndexProperty) : QVariant();
    return index.isValid() ? index.toInt() : -1;
}

void TkvActionProxy::SetImageIndex(int Value) {
    if (m_action) m_action->setProperty(kvImageIndexProperty, Value);
}

void TkvActionProxy::ApplyDeferredState() {
    // Cleared before the writes, so that a slot reacting to the action's signals reads live states
    // through the proxy.
    m_deferred = false;
    for (TState s : {stEnabled, stVisible, stChecked})
        SetActionState(s, m_cache[s]);
}

QObject* TkvActionProxy::GetAction() {
    return m_action.data();
}

IkvAction* TkvActionInfo::GetActionIntf() {
    return GetProxy().get();
}

std::shared_ptr<TkvActionProxy> TkvActionInfo::GetProxy() {
    if (!m_proxy) m_proxy = std::make_shared<TkvActionProxy>(Action.data());
    return m_proxy;
}

} // namespace kv
