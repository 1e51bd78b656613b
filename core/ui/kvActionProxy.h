#pragma once
// Menus, tool bars and forms change the Enabled, Visible and Checked states of actions through a
// proxy. While the form registry holds an action update, a change only goes into the proxy's
// cache and the proxy queues itself; the registry applies every queued proxy once when the update
// ends.
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/interfaces/kvCore_InterfacesSys.h"

#include <memory>
#include <QAction>
#include <QObject>
#include <QPointer>

namespace kv {

// The dynamic property of a QAction that holds its index in the action image list.
inline constexpr const char* kvImageIndexProperty = "ImageIndex";

class TkvActionProxy : public QObject, public IkvAction, public IkvActionSys {
public:
    // The action is not owned; its current states fill the cache.
    explicit TkvActionProxy(QAction* AAction);

    // While deferred: the cached value; otherwise the action's own (Qt reads a hidden action as
    // disabled; its own enabled state comes back when it shows). An action that is gone answers
    // the cache.
    bool GetEnabled() override;
    void SetEnabled(bool Value) override;
    bool GetVisible() override;
    void SetVisible(bool Value) override;
    bool GetChecked() override;
    void SetChecked(bool Value) override;
    // The action's object name.
    QString GetName() override;

    // Always on the action itself; -1 when it has none.
    int GetImageIndex() override;
    void SetImageIndex(int Value) override;
    // Leaves deferred mode and writes the cached Enabled, Visible and Checked, in this order.
    void ApplyDeferredState() override;
    QObject* GetAction() override;

    bool IsDeferred() const { return m_deferred; }

private:
    enum TState { stEnabled, stVisible, stChecked };
    bool ActionState(TState AState) const;
    void SetActionState(TState AState, bool AValue);
    bool Get(TState AState);
    void Set(TState AState, bool AValue);

    QPointer<QAction> m_action;
    bool m_cache[3] = {};
    bool m_deferred = false;
};

// The main window's record of one action it built; the proxy is made on the first request and
// released with the record (or when its last other holder lets it go).
class TkvActionInfo {
public:
    explicit TkvActionInfo(QAction* AAction = nullptr) : Action(AAction) {}

    QPointer<QAction> Action; // not owned
    IkvAction* GetActionIntf();
    // The same proxy for holders that keep it beyond the record.
    std::shared_ptr<TkvActionProxy> GetProxy();

private:
    std::shared_ptr<TkvActionProxy> m_proxy;
};

} // namespace kv
