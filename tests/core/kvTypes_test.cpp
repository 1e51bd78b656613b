/*
 * Pins down the basic value types: variant states, integer, string and statement lists, the
 * language text log, font settings, interface queries and comparable callbacks. The largest part
 * drives TkvIntList, where the sorted flag and the duplicates mode decide where Add puts a value
 * and which index it returns. Its items pair a 64-bit number with an object that the list only
 * points to, whereas TkvStringList deletes the objects of its lines. Both lists, the statement
 * list and the text log report a bad index with EStringListError.
 */
#include "core/util/kvTypes.h"
#include <gtest/gtest.h>

// Unassigned and Null are separate states, and neither test accepts the other. A string value is
// assigned even when it holds no text, so it is blank but not clear; the number 0 is not blank.
TEST(kvTypes, TellsUnassignedNullAndEmptyStringApart) {
    EXPECT_TRUE(kv::VarIsEmpty(kv::Unassigned()));
    EXPECT_FALSE(kv::VarIsNull(kv::Unassigned()));
    EXPECT_TRUE(kv::VarIsNull(kv::Null()));
    EXPECT_FALSE(kv::VarIsEmpty(kv::Null()));
    const QVariant empty{QString()};
    EXPECT_FALSE(kv::VarIsClear(empty));
    EXPECT_TRUE(kv::VarIsBlank(empty));
    EXPECT_FALSE(kv::VarIsBlank(QVariant(0)));
}

// ------------------------------------------------------------------
#include <QBuffer>
#include <QFile>
#include <QObject>
#include <QPointer>
#include <QTemporaryDir>
#include <string>
#include <vector>

using kv::TkvIntList;

namespace {
// Copies the values in index order, so one comparison checks content, order and count together.
std::vector<qint64> ValuesOf(const TkvIntList& l) {
    std::vector<qint64> r;
    for (int i = 0; i < l.GetCount(); ++i)
        r.push_back(l.Get(i));
    return r;
}
} // namespace

// Without sorting, Add returns the index of the appended item and keeps duplicates. IndexOf gives
// the first match, here 0 for the value stored at 0 and 2, and -1 when there is none.
TEST(kvTypesIntList, UnsortedAppendsAndFindsLinearly) {
    TkvIntList l;
    EXPECT_EQ(l.Add(5), 0);
    EXPECT_EQ(l.Add(3), 1);
    EXPECT_EQ(l.Add(5), 2);
    EXPECT_EQ(ValuesOf(l), (std::vector<qint64>{5, 3, 5}));
    EXPECT_EQ(l.IndexOf(5), 0);
    EXPECT_EQ(l.IndexOf(3), 1);
    EXPECT_EQ(l.IndexOf(4), -1);
}

// The ignored Add is no failure: it returns the index of the item already there.
TEST(kvTypesIntList, SortedWithDuplicatesIgnoreKeepsOneItem) {
    TkvIntList l;
    l.SetSorted(true);
    l.SetDuplicates(TkvIntList::dupIgnore);
    const int a = l.Add(5);
    const int b = l.Add(5);
    EXPECT_EQ(a, b);
    EXPECT_EQ(l.GetCount(), 1);
}

TEST(kvTypesIntList, SortedWithDuplicatesErrorRaises) {
    TkvIntList l;
    l.SetSorted(true);
    l.SetDuplicates(TkvIntList::dupError);
    l.Add(5);
    try {
        l.Add(5);
        FAIL() << "no exception";
    } catch (const kv::EStringListError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Cannot add integer because it already exists"));
    }
    // The refused value must leave the list as it was.
    EXPECT_EQ(l.GetCount(), 1);
}

// Equal values are told apart by their objects. A new 5 goes in front of the existing ones, so
// after the four adds index 1 holds o5b and index 2 holds o5a, and onew then takes index 1. Find
// returns the same position whether it hits or misses, which is what lets an insert use it.
TEST(kvTypesIntList, SortedWithDuplicatesAcceptInsertsBeforeTheEqualItems) {
    TkvIntList l;
    l.SetSorted(true);
    l.SetDuplicates(TkvIntList::dupAccept);
    QObject o3, o5a, o5b, o7, onew;
    l.AddObject(7, &o7);
    l.AddObject(5, &o5a);
    l.AddObject(3, &o3);
    l.AddObject(5, &o5b);
    EXPECT_EQ(ValuesOf(l), (std::vector<qint64>{3, 5, 5, 7}));
    int index = -1;
    EXPECT_TRUE(l.Find(5, index));
    EXPECT_EQ(index, 1); // the first equal item
    EXPECT_EQ(l.AddObject(5, &onew), 1);
    EXPECT_EQ(l.GetObject(1), &onew);
    EXPECT_EQ(ValuesOf(l), (std::vector<qint64>{3, 5, 5, 5, 7}));
    EXPECT_FALSE(l.Find(6, index));
    EXPECT_EQ(index, 4); // where 6 would go
    EXPECT_FALSE(l.Find(-10, index));
    EXPECT_EQ(index, 0);
}

// 4294967296 is 2 to the power 32 and would become 0 if cut to 32 bits. The smallest 64-bit value
// would overflow a comparison done by subtraction; it is written as a difference because its
// magnitude does not fit a signed literal.
TEST(kvTypesIntList, SortedInsertKeepsOrderForNegativeAndLargeValues) {
    TkvIntList l;
    l.SetSorted(true);
    for (qint64 v :
         {qint64(10), qint64(-3), qint64(4294967296LL), qint64(0), qint64(-9223372036854775807LL - 1)})
        l.Add(v);
    EXPECT_EQ(ValuesOf(l), (std::vector<qint64>{-9223372036854775807LL - 1, -3, 0, 10, 4294967296LL}));
    EXPECT_EQ(l.IndexOf(10), 3);
    EXPECT_EQ(l.IndexOf(11), -1);
}

// Cut to 32 bits, the first value would be 0 and land between -1 and 2. The objects must travel
// with their values, or each would end up beside a foreign number.
TEST(kvTypesIntList, SortOrdersSigned64BitValuesAndMovesTheirObjects) {
    TkvIntList l;
    QObject a, b, c;
    l.AddObject(4294967296LL, &a);
    l.AddObject(-1, &b);
    l.AddObject(2, &c);
    l.Sort();
    EXPECT_EQ(ValuesOf(l), (std::vector<qint64>{-1, 2, 4294967296LL}));
    EXPECT_EQ(l.GetObject(0), &b);
    EXPECT_EQ(l.GetObject(1), &c);
    EXPECT_EQ(l.GetObject(2), &a);
}

TEST(kvTypesIntList, SortOnASortedListDoesNothing) {
    TkvIntList l;
    l.SetSorted(true);
    l.Add(1);
    l.Add(2);
    int changes = 0;
    l.OnChange = [&](TkvIntList*) { ++changes; };
    l.Sort();
    // This descending comparison would give 2, 1 if it ran. A sorted list must refuse it, since
    // its searches depend on ascending order, and must send no change event either.
    l.CustomSort([](TkvIntList* L, int i, int j) { return L->Get(i) > L->Get(j) ? -1 : 1; });
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(ValuesOf(l), (std::vector<qint64>{1, 2}));
}

TEST(kvTypesIntList, CustomSortUsesTheComparison) {
    TkvIntList l;
    for (qint64 v : {3, 1, 4, 1, 5, 9, 2, 6})
        l.Add(v);
    // The comparison receives indexes, not values, and reads the items from the list itself. A
    // negative result puts the item at i first, so the larger value leads here.
    l.CustomSort([](TkvIntList* L, int i, int j) {
        const qint64 a = L->Get(i), b = L->Get(j);
        return a > b ? -1 : (a < b ? 1 : 0);
    });
    EXPECT_EQ(ValuesOf(l), (std::vector<qint64>{9, 6, 5, 4, 3, 2, 1, 1}));
}

TEST(kvTypesIntList, SortsALargeListWithManyEqualValues) {
    TkvIntList l;
    // Gives only the 13 values from -6 to 6 across 2000 items, so each occurs about 154 times; i =
    // 1 gives 7919 % 13 - 6 = -4.
    for (int i = 0; i < 2000; ++i)
        l.Add((i * 7919) % 13 - 6);
    l.Sort();
    for (int i = 1; i < l.GetCount(); ++i)
        ASSERT_LE(l.Get(i - 1), l.Get(i));
    EXPECT_EQ(l.GetCount(), 2000);
}

TEST(kvTypesIntList, IndexOutOfRangeRaisesListIndexError) {
    TkvIntList l;
    l.Add(1);
    // Just below the range, equal to the count, and far above it. Get, GetObject and PutObject
    // must all refuse these.
    for (int bad : {-1, 1, 100}) {
        try {
            l.Get(bad);
            FAIL() << "no exception for " << bad;
        } catch (const kv::EStringListError& e) {
            EXPECT_EQ(e.message(), QStringLiteral("List index Error"));
        }
        EXPECT_THROW(l.GetObject(bad), kv::EStringListError);
        EXPECT_THROW(l.PutObject(bad, nullptr), kv::EStringListError);
    }
}

// Each change outside an update sends one "changing" and then one "changed", and replacing only an
// object counts as a change. Between BeginUpdate and EndUpdate the two adds together lead to a
// single pair.
TEST(kvTypesIntList, NotifiesChangingAndChangedExceptWhileUpdating) {
    TkvIntList l;
    std::vector<std::string> events;
    l.OnChanging = [&](TkvIntList* s) {
        EXPECT_EQ(s, &l);
        events.push_back("changing");
    };
    l.OnChange = [&](TkvIntList*) { events.push_back("changed"); };
    l.Add(1);
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "changed"}));
    events.clear();
    QObject o;
    l.PutObject(0, &o);
    EXPECT_EQ(events.size(), 2u);
    events.clear();
    l.BeginUpdate();
    l.Add(2);
    l.Add(3);
    l.EndUpdate();
    EXPECT_EQ(events, (std::vector<std::string>{"changing", "changed"}));
    events.clear();
    l.Clear();
    EXPECT_EQ(events.size(), 2u);
    events.clear();
    l.Clear(); // empty: nothing
    EXPECT_TRUE(events.empty());
    // Clear gives the storage back as well, so the next Add starts growing from nothing.
    EXPECT_EQ(l.Capacity(), 0);
}

// Capacity grows only when an item no longer fits: by 4 up to a capacity of 8, by 16 above that,
// and by a quarter once it is above 64.
TEST(kvTypesIntList, GrowsByFourThenSixteenThenAQuarter) {
    TkvIntList l;
    l.Add(0);
    EXPECT_EQ(l.Capacity(), 4);
    // The fifth item finds the capacity of 4 used up and raises it to 8.
    for (int i = 1; i < 5; ++i)
        l.Add(i);
    EXPECT_EQ(l.Capacity(), 8);
    l.Add(5);
    l.Add(6);
    l.Add(7);
    l.Add(8); // capacity 8 full: grows by 4 (8 is not above 8)
    EXPECT_EQ(l.Capacity(), 12);
    while (l.GetCount() < 13)
        l.Add(0);
    EXPECT_EQ(l.Capacity(), 28); // 12 > 8: +16
    // The 29th, 45th and 61st items are the ones that trigger the three steps.
    while (l.GetCount() < 65)
        l.Add(0);
    // 28 -> 44 -> 60 -> 76
    EXPECT_EQ(l.Capacity(), 76);
    // Item 77 overflows 76, and a quarter of 76 is 19.
    while (l.GetCount() < 77)
        l.Add(0);
    EXPECT_EQ(l.Capacity(), 95); // 76 > 64: +19
}

// The layout is a 4-byte count followed by 8 bytes for each value, lowest byte first, without
// header or padding: 20 bytes for two values. Files already saved depend on it.
TEST(kvTypesIntList, SavesTheSpecifiedLittleEndianFormat) {
    TkvIntList l;
    l.Add(1);
    l.Add(2);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("list.bin"));
    l.SaveToFile(file);
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    EXPECT_EQ(bytes, QByteArray::fromHex("02000000"
                                         "0100000000000000"
                                         "0200000000000000"));
}

TEST(kvTypesIntList, LoadAppliesTheSortedAndDuplicatesRules) {
    TkvIntList src;
    for (qint64 v : {qint64(7), qint64(-2), qint64(7), qint64(1LL << 40)})
        src.Add(v);
    QBuffer buf;
    buf.open(QIODevice::ReadWrite);
    src.SaveToStream(buf);
    // Saving leaves the position at the end of the buffer, so it must go back before reading.
    buf.seek(0);

    TkvIntList sorted;
    sorted.SetSorted(true);
    sorted.Add(99); // cleared by the load
    // Loaded values go through the same rules as added ones: the second 7 is dropped and the rest
    // are put in order. The duplicates mode is not set here, so this also shows that a sorted list
    // ignores duplicates by default.
    sorted.LoadFromStream(buf);
    EXPECT_EQ(ValuesOf(sorted), (std::vector<qint64>{-2, 7, 1LL << 40}));

    buf.seek(0);
    TkvIntList plain;
    plain.LoadFromStream(buf);
    EXPECT_EQ(ValuesOf(plain), (std::vector<qint64>{7, -2, 7, 1LL << 40}));
}

// The first stream promises two values and holds one; the second ends inside the 4-byte count.
// Both are read errors, while a file that cannot be opened raises a different exception.
TEST(kvTypesIntList, ShortStreamsRaiseTheReadError) {
    TkvIntList l;
    QByteArray data = QByteArray::fromHex("020000000100000000000000"); // count 2, one value
    QBuffer buf(&data);
    buf.open(QIODevice::ReadOnly);
    EXPECT_THROW(l.LoadFromStream(buf), kv::EReadError);
    QByteArray tiny = QByteArray::fromHex("0200");
    QBuffer b2(&tiny);
    b2.open(QIODevice::ReadOnly);
    EXPECT_THROW(l.LoadFromStream(b2), kv::EReadError);
    EXPECT_THROW(l.LoadFromFile(QStringLiteral("/nonexistent/dir/list.bin")), kv::EFOpenError);
}

TEST(kvTypesIntList, RoundTripsThroughAFile) {
    TkvIntList l;
    for (qint64 v : {qint64(-5), qint64(0), qint64(123456789012345LL)})
        l.Add(v);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("l.bin"));
    l.SaveToFile(file);
    TkvIntList back;
    back.LoadFromFile(file);
    EXPECT_EQ(ValuesOf(back), ValuesOf(l));
}

// The list still holds an item when it dies, so a destructor that emptied it with the handler
// attached would call into the owner during destruction.
TEST(kvTypesIntList, DestructionClearsTheEventsFirst) {
    int calls = 0;
    {
        TkvIntList l;
        l.Add(1);
        l.OnChange = [&](TkvIntList*) { ++calls; };
    }
    EXPECT_EQ(calls, 0);
}

TEST(kvTypesStringList, DeleteFreesTheObjectOfTheLine) {
    kv::TkvStringList l;
    // A QPointer turns null when its object is deleted, which makes the freeing visible.
    QPointer<QObject> a = new QObject();
    QPointer<QObject> b = new QObject();
    l.AddObject(QStringLiteral("a"), a);
    l.Add(QStringLiteral("plain"));
    l.AddObject(QStringLiteral("b"), b);
    l.Delete(0);
    EXPECT_TRUE(a.isNull());
    EXPECT_FALSE(b.isNull());
    // "plain" has moved up to index 0.
    l.Delete(0); // no object: simply deleted
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.Get(0), QStringLiteral("b"));
    EXPECT_THROW(l.Delete(5), kv::EStringListError);
}

// Clear and the destructor each have to free the objects; c is added after Clear so that only the
// destructor can account for it.
TEST(kvTypesStringList, ClearAndDestructionFreeAllObjects) {
    QPointer<QObject> a = new QObject();
    QPointer<QObject> b = new QObject();
    QPointer<QObject> c = new QObject();
    {
        kv::TkvStringList l;
        l.AddObject(QStringLiteral("a"), a);
        l.AddObject(QStringLiteral("b"), b);
        l.Clear();
        EXPECT_TRUE(a.isNull());
        EXPECT_TRUE(b.isNull());
        EXPECT_EQ(l.Count(), 0);
        l.AddObject(QStringLiteral("c"), c);
    }
    EXPECT_TRUE(c.isNull());
}

TEST(kvTypesStringList, FindsNamesIgnoringCaseAndExtractsWithoutFreeing) {
    kv::TkvStringList l;
    auto* obj = new QObject();
    l.AddObject(QStringLiteral("actSave"), obj);
    l.Add(QStringLiteral("Key=Value=2"));
    EXPECT_EQ(l.IndexOf(QStringLiteral("ACTSAVE")), 0);
    EXPECT_EQ(l.IndexOfObject(obj), 0);
    EXPECT_EQ(l.IndexOfName(QStringLiteral("key")), 1);
    // The line is split at its first "=", so later ones belong to the value.
    EXPECT_EQ(l.GetValue(QStringLiteral("KEY")), QStringLiteral("Value=2"));
    EXPECT_EQ(l.GetName(1), QStringLiteral("Key"));
    // Every line ends with a line feed, the last one included.
    EXPECT_EQ(l.GetText(), QStringLiteral("actSave\nKey=Value=2\n"));
    // Extract removes the line but hands its object to the caller, who must delete it.
    QObject* taken = l.Extract(0);
    EXPECT_EQ(taken, obj);
    EXPECT_EQ(l.Count(), 1);
    delete taken;
}

// The markers cut this text into three parts. Each is trimmed, and the middle one, a single space,
// becomes empty and is dropped. GetText puts a marker between statements only, so the original
// spacing and empty parts do not come back.
TEST(kvTypesStatementList, SetTextSplitsAtMarkersAndDropsEmptyParts) {
    kv::TkvStatementList l;
    l.SetText(QStringLiteral("  SET NOCOUNT ON \n/*STMT*/ /*STMT*/\tSELECT 1 "));
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Get(0), QStringLiteral("SET NOCOUNT ON"));
    EXPECT_EQ(l.Get(1), QStringLiteral("SELECT 1"));
    EXPECT_EQ(l.GetText(), QStringLiteral("SET NOCOUNT ON/*STMT*/SELECT 1"));
    EXPECT_THROW(l.Get(2), kv::EStringListError);
}

TEST(kvTypesStatementList, EdgeTexts) {
    kv::TkvStatementList l;
    l.Add(QStringLiteral("old"));
    // SetText replaces the content, so the statement added before is gone even though the new text
    // is empty.
    l.SetText(QString());
    EXPECT_EQ(l.Count(), 0);
    EXPECT_EQ(l.GetText(), QString());
    l.SetText(QStringLiteral("/*STMT*/"));
    EXPECT_EQ(l.Count(), 0);
    l.SetText(QStringLiteral("one"));
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.GetText(), QStringLiteral("one"));
    l.SetText(QStringLiteral("/*STMT*/a/*STMT*/"));
    EXPECT_EQ(l.Count(), 1);
    EXPECT_EQ(l.Get(0), QStringLiteral("a"));
    l.SetText(QStringLiteral("a/*stmt*/b")); // the marker is case-sensitive
    EXPECT_EQ(l.Count(), 1);
}

TEST(kvTypesLangTextLog, AddAppendsEmptyItems) {
    kv::TkvLangTextLog log;
    EXPECT_EQ(log.Count(), 0);
    kv::TkvLangTextLogItem* item = log.Add();
    EXPECT_TRUE(item->ObjectID.isEmpty());
    EXPECT_EQ(item->LangID, 0);
    // Add returns the stored item itself, so filling it in place is enough for Item(0) to show the
    // values.
    item->ObjectID = QStringLiteral("ABC");
    item->LangID = 1029;
    item->NewShortText = QStringLiteral("Nový");
    log.Add();
    EXPECT_EQ(log.Count(), 2);
    EXPECT_EQ(log.Item(0)->ObjectID, QStringLiteral("ABC"));
    EXPECT_THROW(log.Item(2), kv::EStringListError);
    // The log can be passed as a plain QObject and recovered by a cast.
    QObject* asParam = &log;
    EXPECT_NE(dynamic_cast<kv::TkvLangTextLog*>(asParam), nullptr);
}

TEST(kvTypesFontSettings, OneInstanceWithTheInitialValues) {
    kv::TkvFontSettings* fs = kv::FontSettings();
    ASSERT_NE(fs, nullptr);
    EXPECT_EQ(fs, kv::FontSettings());
    // The initial values are read from a new object, because other code may already have changed
    // the shared one.
    kv::TkvFontSettings fresh;
    EXPECT_EQ(fresh.Charset, 238);
    EXPECT_EQ(fresh.Size, 8);
    EXPECT_EQ(fresh.CodePage, 0);
}

namespace {
class IMarker : public virtual kv::IInterface {
public:
    virtual int Answer() = 0;
};
class IOther : public virtual kv::IInterface {};
// Implements IMarker but not IOther, so one query succeeds and the other fails.
struct Target : kv::TkvInterfacedObject, IMarker {
    int Answer() override { return 42; }
};
// Two methods of the same signature, so that only the member pointer tells them apart.
struct Counter {
    int n = 0;
    void Inc(int d) { n += d; }
    void Dec(int d) { n -= d; }
};
} // namespace

TEST(kvTypesInterfacedObject, QueryInterfaceWithoutReferenceCounting) {
    Target t;
    IMarker* m = nullptr;
    EXPECT_TRUE(t.QueryInterface(m));
    EXPECT_EQ(m->Answer(), 42);
    // Starts non-null so the test can see the failed query reset it; it is never dereferenced.
    IOther* o = reinterpret_cast<IOther*>(&t);
    EXPECT_FALSE(t.QueryInterface(o));
    EXPECT_EQ(o, nullptr);
    // -1 stands for "not counted": these calls do not control the lifetime, so an object on the
    // stack can be queried.
    EXPECT_EQ(t._AddRef(), -1);
    EXPECT_EQ(t._Release(), -1);
}

TEST(kvTypesMethod, ComparesByObjectAndMember) {
    Counter a, b;
    using M = kv::Method<void(int)>;
    M inc(&a, &Counter::Inc);
    EXPECT_TRUE(inc == M(&a, &Counter::Inc));
    EXPECT_FALSE(inc == M(&b, &Counter::Inc));
    EXPECT_FALSE(inc == M(&a, &Counter::Dec));
    EXPECT_TRUE(M() == M());
    EXPECT_FALSE(static_cast<bool>(M()));
    inc(5);
    EXPECT_EQ(a.n, 5);
    int key = 0;
    // Lambdas cannot be compared, so the address given with them serves as identity: k1 equals k2
    // although their bodies differ.
    M k1(&key, [&](int d) { b.n += d; });
    M k2(&key, [](int) {});
    EXPECT_TRUE(k1 == k2);
    k1(3);
    EXPECT_EQ(b.n, 3);
}
