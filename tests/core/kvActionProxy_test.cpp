/*
 * Checks how an action proxy passes state changes on to its QAction: straight through while no
 * update is pending, into a cache while one is. The fixture registers a fake form registry with
 * the application socket, and a test opens an update by setting the registry's pending flag by
 * hand. EndActionUpdate then clears the flag and lets the queued proxies write their cached state.
 * The last test builds a proxy directly and needs no registry.
 */
#include "common/kvNullServices.h"
#include "core/ui/kvActionProxy.h"

#include <gtest/gtest.h>
#include <QAction>

using namespace kv;

namespace {

// A form registry that holds action updates the way the real one does: queued proxies are
// applied once when the update ends.
class FakeForms : public QObject, public kvtest::NullIkvForms, public kvtest::NullIkvFormsSys {
public:
    bool pending = false;
    QList<IkvActionSys*> queue;
    bool IsActionUpdatePending() override { return pending; }
    void QueueActionUpdate(IkvActionSys* AProxy) override { queue.append(AProxy); }
    // The flag drops and the queue is moved out before the first proxy runs, so a proxy queued
    // during the loop lands in a fresh list and not in the one being walked.
    void EndActionUpdate() override {
        pending = false;
        for (IkvActionSys* p : std::exchange(queue, {}))
            p->ApplyDeferredState();
    }
};

class ActionProxyTest : public ::testing::Test {
protected:
    void SetUp() override {
        forms = new FakeForms; // the application socket owns it
        AppSocket()->RegisterForms(forms);
        action.setObjectName("actSave");
        action.setCheckable(true);
    }
    void TearDown() override { ClearServiceGlobals(); }

    FakeForms* forms = nullptr;
    QAction action;
    // Stays below action: members are built in order, and info takes the address of action.
    TkvActionInfo info{&action};
};

TEST_F(ActionProxyTest, WithoutPendingUpdateChangesGoStraightToTheAction) {
    IkvAction* proxy = info.GetActionIntf();
    EXPECT_EQ(proxy, info.GetActionIntf());
    EXPECT_EQ(proxy->GetName(), "actSave");
    proxy->SetEnabled(false);
    proxy->SetChecked(true);
    EXPECT_FALSE(action.isEnabled());
    EXPECT_TRUE(action.isChecked());
    action.setVisible(false);
    EXPECT_FALSE(proxy->GetVisible()); // read from the action
    EXPECT_TRUE(forms->queue.isEmpty());
}

TEST_F(ActionProxyTest, SameValueDuringUpdateQueuesNothing) {
    forms->pending = true;
    // A new QAction is enabled already, so this write changes nothing.
    info.GetActionIntf()->SetEnabled(true);
    EXPECT_TRUE(forms->queue.isEmpty());
    EXPECT_FALSE(info.GetProxy()->IsDeferred());
}

TEST_F(ActionProxyTest, ChangesDuringUpdateAreCachedQueuedOnceAndAppliedAtTheEnd) {
    IkvAction* proxy = info.GetActionIntf();
    forms->pending = true;
    proxy->SetEnabled(false);
    EXPECT_TRUE(action.isEnabled()); // not yet
    EXPECT_FALSE(proxy->GetEnabled());
    proxy->SetEnabled(true);
    proxy->SetEnabled(false);
    // Back at the starting value, yet the proxy stays queued: the first write queued it and the
    // next three added no second entry.
    proxy->SetEnabled(true);
    EXPECT_EQ(forms->queue.size(), 1);
    forms->EndActionUpdate();
    EXPECT_TRUE(action.isEnabled());
    EXPECT_FALSE(info.GetProxy()->IsDeferred());
}

TEST_F(ActionProxyTest, EndOfUpdateWritesAllThreeCachedStates) {
    IkvAction* proxy = info.GetActionIntf();
    forms->pending = true;
    proxy->SetVisible(false);
    // Changed behind the proxy's back during the update: the cache wins at the end.
    action.setEnabled(false);
    action.setChecked(true);
    // Still true although the action now says false, because the first deferred write put the
    // whole state into the cache.
    EXPECT_TRUE(proxy->GetEnabled());
    forms->EndActionUpdate();
    EXPECT_FALSE(action.isVisible());
    EXPECT_FALSE(action.isChecked());
    action.setVisible(true); // a hidden QAction reads as disabled until it shows again
    EXPECT_TRUE(action.isEnabled());
}

TEST_F(ActionProxyTest, ImageIndexIsAlwaysDirect) {
    IkvActionSys* sys = info.GetProxy().get();
    EXPECT_EQ(sys->GetImageIndex(), -1);
    forms->pending = true;
    // The pending flag does not matter here: the index is on the action before any end of update.
    sys->SetImageIndex(7);
    EXPECT_EQ(action.property(kvImageIndexProperty).toInt(), 7);
    EXPECT_EQ(sys->GetAction(), &action);
}

TEST(ActionProxy, OutlivesItsActionWithoutHarm) {
    auto* action = new QAction;
    action->setEnabled(false);
    TkvActionProxy proxy(action);
    delete action;
    EXPECT_FALSE(proxy.GetEnabled());
    proxy.SetEnabled(true);
    proxy.ApplyDeferredState();
    EXPECT_EQ(proxy.GetAction(), nullptr);
    EXPECT_EQ(proxy.GetName(), QString());
}

} // namespace
