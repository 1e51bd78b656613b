/*
 * Checks a bag of named variants, an extension of it that also keeps event handlers, and a
 * parameter bag that carries a form name. Names compare without regard to case and keep the order
 * in which they were first added. Handlers write to a log shared through a pointer, so a test can
 * see who was called, in which order and with which object. Assign merges one bag into another,
 * and what it copies beyond the values depends on the class of the source.
 */
#include "core/util/kvProperties.h"
#include <gtest/gtest.h>
#include <QObject>
#include <stdexcept>
#include <vector>

using namespace kv;

namespace {

// A subscriber whose handlers record what they heard.
struct Listener {
    // Not owned. Several listeners point to the same log, which makes the order of calls between
    // them visible.
    std::vector<std::pair<int, QObject*>>* log;
    // The tens of a logged number; the units tell the handler, so 22 means OnB of listener 2.
    int id;
    void OnA(QObject* p) { log->push_back({id * 10 + 1, p}); }
    void OnB(QObject* p) { log->push_back({id * 10 + 2, p}); }
    // Throws without logging, so the log size counts only the handlers that finished.
    void OnThrow(QObject*) { throw std::runtime_error("handler failed"); }
};

} // namespace

// The second call finds the first entry and replaces its value, leaving the stored name as it was
// written first.
TEST(kvProperties, NamesCompareIgnoringCaseAndKeepTheFirstSpelling) {
    TkvBaseProperties bag;
    bag.SetValue(QStringLiteral("Caption"), 1);
    bag.SetValue(QStringLiteral("CAPTION"), 2);
    EXPECT_EQ(bag.Count(), 1);
    EXPECT_EQ(bag.GetName(0), QStringLiteral("Caption"));
    EXPECT_EQ(bag.GetValue(QStringLiteral("caption")), QVariant(2));
    EXPECT_TRUE(bag.Exists(QStringLiteral("cApTiOn")));
}

TEST(kvProperties, UnknownNameGivesNullNotUnassigned) {
    TkvBaseProperties bag;
    const QVariant v = bag.GetValue(QStringLiteral("missing"));
    // Null and unassigned are different states of a variant, and callers may test for either.
    // Exists is what tells a missing name from one stored with a null value.
    EXPECT_TRUE(VarIsNull(v));
    EXPECT_FALSE(VarIsEmpty(v));
    EXPECT_FALSE(bag.Exists(QStringLiteral("missing")));
}

TEST(kvProperties, KeepsInsertionOrderAndClears) {
    TkvBaseProperties bag;
    EXPECT_TRUE(bag.IsEmpty());
    bag.SetValue(QStringLiteral("b"), 1);
    bag.SetValue(QStringLiteral("a"), QStringLiteral("x"));
    bag.SetValue(QStringLiteral("_FormName_"), QStringLiteral("frmX"));
    EXPECT_EQ(bag.Count(), 3);
    EXPECT_EQ(bag.GetName(0), QStringLiteral("b"));
    EXPECT_EQ(bag.GetName(1), QStringLiteral("a"));
    EXPECT_EQ(bag.GetName(2), QStringLiteral("_FormName_"));
    // A position outside the bag, on either side, gives an empty name instead of failing.
    EXPECT_EQ(bag.GetName(3), QString());
    EXPECT_EQ(bag.GetName(-1), QString());
    EXPECT_FALSE(bag.IsEmpty());
    bag.Clear();
    EXPECT_TRUE(bag.IsEmpty());
    EXPECT_EQ(bag.Count(), 0);
}

TEST(kvProperties, ObjectsAreStoredAsReferencesAndReadBackOnlyAsSuch) {
    TkvBaseProperties bag;
    // The bag refers to this object without owning it; a bag that deleted its objects would break
    // on one that lives on the stack.
    QObject obj;
    bag.SetObject(QStringLiteral("o"), &obj);
    EXPECT_EQ(bag.GetObject(QStringLiteral("O")), &obj);

    bag.SetObject(QStringLiteral("x"), nullptr);
    // A null object is stored as the integer 0, so the name exists and reads back as a number.
    EXPECT_EQ(bag.GetValue(QStringLiteral("x")), QVariant(0));
    // The type is checked as well, because variants of different numeric types can compare equal.
    EXPECT_EQ(bag.GetValue(QStringLiteral("x")).typeId(), QMetaType::Int);
    EXPECT_EQ(bag.GetObject(QStringLiteral("x")), nullptr);

    bag.SetValue(QStringLiteral("s"), QStringLiteral("text"));
    bag.SetValue(QStringLiteral("w"), QVariant::fromValue<qint16>(5));
    bag.SetValue(QStringLiteral("i"), 12345);
    // Plain values must not be taken for object references: a text, a small integer and an
    // ordinary integer all read back as no object.
    EXPECT_EQ(bag.GetObject(QStringLiteral("s")), nullptr);
    EXPECT_EQ(bag.GetObject(QStringLiteral("w")), nullptr);
    EXPECT_EQ(bag.GetObject(QStringLiteral("i")), nullptr);
    EXPECT_EQ(bag.GetObject(QStringLiteral("missing")), nullptr);
}

TEST(kvProperties, AssignOverwritesAppendsAndKeepsTheRest) {
    TkvBaseProperties target, source;
    target.SetValue(QStringLiteral("keep"), 1);
    target.SetValue(QStringLiteral("Over"), 2);
    source.SetValue(QStringLiteral("OVER"), 20);
    source.SetValue(QStringLiteral("new"), 30);
    // The entry matched by name is overwritten in place at position 1 with its old spelling, the
    // unknown name goes to the end, and entries absent from the source stay.
    target.Assign(&source);
    EXPECT_EQ(target.Count(), 3);
    EXPECT_EQ(target.GetValue(QStringLiteral("keep")), QVariant(1));
    EXPECT_EQ(target.GetValue(QStringLiteral("over")), QVariant(20));
    EXPECT_EQ(target.GetName(1), QStringLiteral("Over"));
    EXPECT_EQ(target.GetName(2), QStringLiteral("new"));
    // A null source is accepted and changes nothing.
    target.Assign(nullptr);
    EXPECT_EQ(target.Count(), 3);
    // Assigning a bag to itself must neither add entries nor lose them.
    target.Assign(&target);
    EXPECT_EQ(target.Count(), 3);
}

TEST(kvProperties, SubscribingTheSameMethodTwiceLeavesOneAndUnsubscribeRemovesTheEvent) {
    std::vector<std::pair<int, QObject*>> log;
    Listener l{&log, 1};
    TkvProperties bag;
    // The handler is identified by its object and method together, so building it anew each time
    // still finds the same subscription.
    EXPECT_EQ(bag.Subscribe(QStringLiteral("fc_AfterMasterSeek"), TkvPropertyEvent(&l, &Listener::OnA)), 0);
    // Same method again: nothing changes, its position plus one.
    EXPECT_EQ(bag.Subscribe(QStringLiteral("FC_AFTERMASTERSEEK"), TkvPropertyEvent(&l, &Listener::OnA)), 1);
    EXPECT_EQ(bag.HandlerCount(QStringLiteral("fc_AfterMasterSeek")), 1);
    // The bag holds no values here; a subscription alone makes it non-empty.
    EXPECT_FALSE(bag.IsEmpty());
    // Removing the last handler removes the event entry too. Otherwise the bag would keep counting
    // as non-empty.
    bag.Unsubscribe(QStringLiteral("fc_aftermasterseek"), TkvPropertyEvent(&l, &Listener::OnA));
    EXPECT_EQ(bag.EventCount(), 0);
    EXPECT_TRUE(bag.IsEmpty());
}

// The returned number has three meanings: the position of a new event, the position of a new
// handler within a known event, or, for a handler already there, its position plus one. The same
// number can thus mean different things, as 1 does below, and callers can't use it alone to detect
// a duplicate.
TEST(kvProperties, SubscribeReturnsPositionsAsSpecified) {
    std::vector<std::pair<int, QObject*>> log;
    Listener l1{&log, 1}, l2{&log, 2};
    TkvProperties bag;
    EXPECT_EQ(bag.Subscribe(QStringLiteral("e1"), TkvPropertyEvent(&l1, &Listener::OnA)), 0);
    EXPECT_EQ(bag.Subscribe(QStringLiteral("e2"), TkvPropertyEvent(&l1, &Listener::OnA)), 1); // name position
    EXPECT_EQ(bag.Subscribe(QStringLiteral("e1"), TkvPropertyEvent(&l1, &Listener::OnB)),
              1); // handler position
    EXPECT_EQ(bag.Subscribe(QStringLiteral("e1"), TkvPropertyEvent(&l2, &Listener::OnA)), 2);
    EXPECT_EQ(bag.Subscribe(QStringLiteral("e1"), TkvPropertyEvent(&l2, &Listener::OnA)),
              3); // present: 2 + 1
}

TEST(kvProperties, FireEventCallsHandlersInSubscriptionOrder) {
    std::vector<std::pair<int, QObject*>> log;
    Listener l1{&log, 1}, l2{&log, 2};
    TkvProperties bag;
    QObject param;
    // Listener 2 subscribes first, so a call order sorted by listener would be noticed.
    bag.Subscribe(QStringLiteral("ev"), TkvPropertyEvent(&l2, &Listener::OnB));
    bag.Subscribe(QStringLiteral("ev"), TkvPropertyEvent(&l1, &Listener::OnA));
    // This handler would log 12; its absence shows that firing one event leaves the others alone.
    bag.Subscribe(QStringLiteral("other"), TkvPropertyEvent(&l1, &Listener::OnB));
    bag.FireEvent(QStringLiteral("EV"), &param);
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], std::make_pair(22, &param));
    EXPECT_EQ(log[1], std::make_pair(11, &param));
    // Firing an event without subscribers is allowed and does nothing.
    bag.FireEvent(QStringLiteral("unknown"), &param);
    EXPECT_EQ(log.size(), 2u);
}

TEST(kvProperties, AHandlersExceptionStopsTheRoundAndReachesTheCaller) {
    std::vector<std::pair<int, QObject*>> log;
    Listener l1{&log, 1}, l2{&log, 2};
    TkvProperties bag;
    bag.Subscribe(QStringLiteral("ev"), TkvPropertyEvent(&l1, &Listener::OnA));
    bag.Subscribe(QStringLiteral("ev"), TkvPropertyEvent(&l1, &Listener::OnThrow));
    bag.Subscribe(QStringLiteral("ev"), TkvPropertyEvent(&l2, &Listener::OnA));
    EXPECT_THROW(bag.FireEvent(QStringLiteral("ev"), nullptr), std::runtime_error);
    // The first handler ran, the second threw, and the third was never reached. FireEvent neither
    // swallows the exception nor finishes the round.
    EXPECT_EQ(log.size(), 1u);
}

TEST(kvProperties, UnsubscribeOfUnknownEventOrHandlerDoesNothing) {
    std::vector<std::pair<int, QObject*>> log;
    Listener l1{&log, 1}, l2{&log, 2};
    TkvProperties bag;
    bag.Subscribe(QStringLiteral("ev"), TkvPropertyEvent(&l1, &Listener::OnA));
    bag.Unsubscribe(QStringLiteral("nope"), TkvPropertyEvent(&l1, &Listener::OnA));
    // Both the object and the method must match; a handler that agrees in only one of them leaves
    // the subscription alone.
    bag.Unsubscribe(QStringLiteral("ev"), TkvPropertyEvent(&l2, &Listener::OnA)); // other object
    bag.Unsubscribe(QStringLiteral("ev"), TkvPropertyEvent(&l1, &Listener::OnB)); // other method
    EXPECT_EQ(bag.HandlerCount(QStringLiteral("ev")), 1);
}

TEST(kvProperties, HandlersMadeFromKeysCompareByKey) {
    int calls = 0;
    // The address of this variable serves as the identity, since two lambdas can't be compared
    // with each other.
    int key = 0;
    TkvProperties bag;
    bag.Subscribe(QStringLiteral("ev"), TkvPropertyEvent(&key, [&](QObject*) { ++calls; }));
    bag.Subscribe(QStringLiteral("ev"), TkvPropertyEvent(&key, [&](QObject*) { calls += 100; }));
    EXPECT_EQ(bag.HandlerCount(QStringLiteral("ev")), 1);
    bag.FireEvent(QStringLiteral("ev"), nullptr);
    // The first handler stays and the second with the same key is dropped, so the result is 1.
    // Replacing would give 100, and keeping both 101.
    EXPECT_EQ(calls, 1);
}

TEST(kvProperties, AssignCopiesValuesAndEverySubscription) {
    std::vector<std::pair<int, QObject*>> log;
    Listener l1{&log, 1}, l2{&log, 2};
    TkvProperties source;
    source.SetValue(QStringLiteral("v"), 7);
    source.Subscribe(QStringLiteral("e1"), TkvPropertyEvent(&l1, &Listener::OnA));
    source.Subscribe(QStringLiteral("e1"), TkvPropertyEvent(&l1, &Listener::OnB));
    // Three handlers on one event show that Assign copies the whole list, not just one handler per
    // event.
    source.Subscribe(QStringLiteral("e1"), TkvPropertyEvent(&l2, &Listener::OnA));
    source.Subscribe(QStringLiteral("e2"), TkvPropertyEvent(&l2, &Listener::OnB));

    TkvProperties target;
    target.Assign(&source);
    EXPECT_EQ(target.GetValue(QStringLiteral("V")), QVariant(7));
    EXPECT_EQ(target.EventCount(), 2);
    EXPECT_EQ(target.EventName(0), QStringLiteral("e1"));
    EXPECT_EQ(target.HandlerCount(QStringLiteral("e1")), 3);
    EXPECT_EQ(target.HandlerCount(QStringLiteral("e2")), 1);
    target.FireEvent(QStringLiteral("e1"), nullptr);
    // The copied handlers still call the original listeners, in the order of the source: 11, 12,
    // 21.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].first, 11);
    EXPECT_EQ(log[1].first, 12);
    EXPECT_EQ(log[2].first, 21);

    // From a plain bag only the values come over.
    TkvBaseProperties plain;
    plain.SetValue(QStringLiteral("w"), 1);
    TkvProperties t2;
    t2.Assign(&plain);
    EXPECT_EQ(t2.EventCount(), 0);
    EXPECT_EQ(t2.Count(), 1);
}

// FormName is a field apart from the value stored under a similar name, so each needs its own
// copying.
TEST(kvProperties, ParamsAssignCopiesTheFormNameOnlyFromParams) {
    TkvParams a, b;
    a.FormName = QStringLiteral("frmOrders");
    a.SetValue(QStringLiteral("_FormName_"), QStringLiteral("frmOrders"));
    b.Assign(&a);
    EXPECT_EQ(b.FormName, QStringLiteral("frmOrders"));
    EXPECT_EQ(b.GetValue(QStringLiteral("_formname_")), QVariant(QStringLiteral("frmOrders")));

    TkvBaseProperties plain;
    plain.SetValue(QStringLiteral("x"), 1);
    b.Assign(&plain);
    // A source without that field leaves the earlier form name in place. The count of 2 is the
    // copied value plus x.
    EXPECT_EQ(b.FormName, QStringLiteral("frmOrders"));
    EXPECT_EQ(b.Count(), 2);
}

TEST(kvProperties, NewInstanceMakesAnEmptyBagOfTheSameClass) {
    TkvParams p;
    p.SetValue(QStringLiteral("a"), 1);
    // The caller owns the new bag. It comes back through the base class, and the cast below checks
    // that its real class is that of the bag asked.
    std::unique_ptr<TkvBaseProperties> n(p.NewInstance());
    EXPECT_NE(dynamic_cast<TkvParams*>(n.get()), nullptr);
    EXPECT_TRUE(n->IsEmpty());
    TkvProperties q;
    std::unique_ptr<TkvBaseProperties> m(q.NewInstance());
    EXPECT_NE(dynamic_cast<TkvProperties*>(m.get()), nullptr);
}

TEST(kvProperties, ABagTravelsAsAnObjectParameter) {
    TkvParams params;
    params.SetValue(QStringLiteral("x"), 1);
    // The bag is itself a QObject, so it fits wherever an object pointer is passed, such as the
    // argument of FireEvent, and the receiver casts it back.
    QObject* asObject = &params;
    auto* back = dynamic_cast<TkvParams*>(asObject);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetValue(QStringLiteral("X")), QVariant(1));
}
