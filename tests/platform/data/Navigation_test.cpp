// Walking, positions, bookmarks and bound-control suppression.
#include "DataTestSupport.h"

#include <gtest/gtest.h>

using namespace kvdata;
using namespace kvdata::test;

namespace {

// Moves a cursor over the five people rows and checks where it lands, by this ID and by recNo(),
// which counts from 1 and is 0 when there is no row. The bookmark and refresh tests change rows
// through the dataset, or behind its back in the provider, to tell a record that is still loaded
// from one that has to be found again. The control tests attach a link that logs event kinds, and
// detach it before it goes out of scope because the dataset was given its address.
int id(DataSet& ds) {
    return ds.fieldByName("ID").asInteger();
}

TEST(Navigation, WalksWithBofAndEof) {
    People p;
    p.ds.open();
    EXPECT_TRUE(p.ds.bof());
    EXPECT_FALSE(p.ds.eof());
    QList<int> ids;
    while (!p.ds.eof()) {
        ids << id(p.ds);
        p.ds.next();
    }
    EXPECT_EQ(ids, (QList<int>{1, 2, 3, 4, 5}));
    EXPECT_EQ(id(p.ds), 5); // Next past the end stays on the last record
    p.ds.prior();
    EXPECT_EQ(id(p.ds), 4);
    EXPECT_FALSE(p.ds.eof());
    // The result is the signed distance really moved: from row 4 only three rows lie before, so
    // -10 becomes -3.
    EXPECT_EQ(p.ds.moveBy(-10), -3);
    EXPECT_TRUE(p.ds.bof());
    EXPECT_EQ(id(p.ds), 1);
    EXPECT_EQ(p.ds.moveBy(3), 3);
    EXPECT_EQ(p.ds.recNo(), 4);
    p.ds.setRecNo(2);
    EXPECT_EQ(id(p.ds), 2);
    p.ds.last();
    EXPECT_TRUE(p.ds.eof());
    EXPECT_EQ(p.ds.recNo(), 5);
}

TEST(Navigation, EmptyDataSetIsBofAndEof) {
    People p;
    p.provider->rows.clear();
    EXPECT_TRUE(p.ds.isEmpty()); // closed counts as empty
    p.ds.open();
    EXPECT_TRUE(p.ds.isEmpty());
    EXPECT_TRUE(p.ds.bof() && p.ds.eof());
    EXPECT_EQ(p.ds.recNo(), 0);
    EXPECT_EQ(p.ds.moveBy(1), 0);
    // With no current record a field reads as Null instead of throwing.
    EXPECT_TRUE(p.ds.fieldByName("Name").isNull());
}

TEST(Bookmarks, SurviveInsertsDeletesAndFetches) {
    People p;
    p.ds.setFetchWindow(2);
    p.ds.open();
    // The count covers the rows fetched so far, here one window of two.
    EXPECT_EQ(p.ds.recordCount(), 2);
    p.ds.setRecNo(2);
    const Bookmark bert = p.ds.bookmark();
    p.ds.first();
    p.ds.insert(); // before Anna
    p.ds.fieldByName("ID").setAsInteger(0);
    p.ds.post();
    p.ds.last(); // fetches the rest
    // The IDs are now 0, 1, 2, 3, 4, 5 and the last goes. Deleting row 2 then removes ID 1 and
    // leaves 0, 2, 3, 4, so the bookmarked record is second again.
    p.ds.deleteRecord();
    p.ds.setRecNo(2);
    p.ds.deleteRecord(); // Anna
    ASSERT_TRUE(p.ds.gotoBookmark(bert));
    EXPECT_EQ(p.ds.fieldByName("Name").asString(), "bert");
    EXPECT_EQ(p.ds.recNo(), 2);

    p.ds.deleteRecord(); // bert
    EXPECT_FALSE(p.ds.bookmarkValid(bert));
    const int before = p.ds.recNo();
    EXPECT_FALSE(p.ds.gotoBookmark(bert));
    EXPECT_EQ(p.ds.recNo(), before);
}

TEST(Bookmarks, AfterAReopenTheKeyFindsTheRecordOrFails) {
    People p;
    p.ds.setKeyFields("ID");
    p.ds.open();
    p.ds.setRecNo(4);
    const Bookmark dieter = p.ds.bookmark();
    p.ds.close();
    // The remaining IDs are 2, 3, 4, 5. The bookmark's old position 4 would now give ID 5, so
    // landing on row 3 proves the search by key.
    p.provider->rows.removeAt(0);
    p.ds.open();
    ASSERT_TRUE(p.ds.gotoBookmark(dieter));
    EXPECT_EQ(p.ds.fieldByName("Name").asString(), "Dieter");
    EXPECT_EQ(p.ds.recNo(), 3);

    p.ds.close();
    p.provider->rows.removeAt(2); // Dieter is gone
    p.ds.open();
    // A missing key does not fall back to the old position; the cursor stays on row 1, where
    // open() put it.
    EXPECT_FALSE(p.ds.gotoBookmark(dieter));
    EXPECT_EQ(p.ds.recNo(), 1);
}

TEST(Bookmarks, WithoutKeyFieldsAReopenUsesThePosition) {
    People p;
    p.ds.open();
    p.ds.setRecNo(3);
    const Bookmark third = p.ds.bookmark();
    p.ds.close();
    p.ds.open();
    ASSERT_TRUE(p.ds.gotoBookmark(third));
    EXPECT_EQ(p.ds.recNo(), 3);
}

TEST(Refresh, KeepsTheCurrentRecordByKeyOrGoesFirst) {
    People p;
    p.ds.setKeyFields("ID");
    p.ds.open();
    p.ds.setRecNo(3);
    p.provider->rows.removeAt(0);
    // After the removal index 1 holds ID 3, the record that was current.
    p.provider->rows[1][1] = QString("Carla II");
    p.ds.refresh();
    EXPECT_EQ(p.ds.fieldByName("Name").asString(), "Carla II");
    EXPECT_EQ(p.ds.recNo(), 2);
    p.provider->rows.removeAt(1);
    p.ds.refresh();
    // ID 3 has gone as well, so there is no key to return to and the refresh ends on the first of
    // IDs 2, 4 and 5.
    EXPECT_EQ(p.ds.recNo(), 1);
    EXPECT_EQ(p.ds.recordCount(), 3);
}

// Counts what a bound control hears.
struct LinkCounter : DataLink {
    void dataEvent(DataSet&, const DataEvent& e) override { kinds.append(e.kind); }
    QList<DataEvent::Kind> kinds;
};

TEST(Controls, DisabledControlsHearOneUpdateWhenTheOutermostEnableEnds) {
    People p;
    p.ds.open();
    LinkCounter link;
    p.ds.addLink(&link);
    p.ds.disableControls();
    // The calls nest: two disables need two enables, and the first enable below must stay silent.
    p.ds.disableControls();
    while (!p.ds.eof()) {
        p.ds.edit();
        p.ds.fieldByName("Salary").setAsFloat(1);
        // Each post returns the dataset to Browse, the state it was in when controls were
        // disabled, so no StateChange is owed at the end.
        p.ds.post();
        p.ds.next();
    }
    p.ds.enableControls();
    EXPECT_TRUE(link.kinds.isEmpty());
    EXPECT_TRUE(p.ds.controlsDisabled());
    p.ds.enableControls();
    EXPECT_EQ(link.kinds, QList<DataEvent::Kind>{DataEvent::Kind::DataSetChange});
    EXPECT_FALSE(p.ds.controlsDisabled());
    p.ds.removeLink(&link);
}

TEST(Controls, EnableAfterNothingHappenedIsSilentAndStateChangesAreReported) {
    People p;
    p.ds.open();
    LinkCounter link;
    p.ds.addLink(&link);
    p.ds.disableControls();
    p.ds.enableControls();
    EXPECT_TRUE(link.kinds.isEmpty());
    p.ds.disableControls();
    // The edit is left open, so the state differs from the one at disabling and is reported ahead
    // of the data change.
    p.ds.edit();
    p.ds.enableControls();
    EXPECT_EQ(link.kinds,
              (QList<DataEvent::Kind>{DataEvent::Kind::StateChange, DataEvent::Kind::DataSetChange}));
    p.ds.removeLink(&link);
}

} // namespace
