// Record filters and master-detail links.
#include "DataTestSupport.h"

#include "platform/data/DataSource.h"

#include <gtest/gtest.h>
#include <QSignalSpy>

using namespace kvdata;
using namespace kvdata::test;

namespace {

// Exercises record filters on a small people dataset, then links that dataset as the detail of a
// department list, and last checks what a DataSource passes on. A filter test installs
// onFilterRecord, turns filtering on and reads the surviving rows back through navigation, counts
// and searches. The master-detail fixture opens the master and sets the link before a test opens
// the detail, so the detail's first open already sees a current master row. From then on moving
// the master drives the detail.
TEST(Filter, HidesRejectedRecordsFromNavigationAndCounts) {
    People p;
    p.ds.open();
    p.ds.onFilterRecord = [](DataSet& ds) {
        // While the callback runs the dataset is in Filter state, and fieldByName() reads the
        // record being judged, not the current one.
        EXPECT_EQ(ds.state(), DataSetState::Filter);
        return ds.fieldByName("Active").asBoolean();
    };
    // Record 4 passes the filter itself, so the scroll counted below comes from switching the
    // filter and not from losing a hidden current record. The hook is set after this move to keep
    // it out of the count.
    p.ds.setRecNo(4);
    int scrolls = 0;
    p.ds.afterScroll = [&](DataSet&) { ++scrolls; };
    p.ds.setFiltered(true);
    EXPECT_EQ(scrolls, 1); // switching the filter goes to the first record
    EXPECT_EQ(p.names(), (QStringList{"Anna", "Carla", "Dieter"}));
    EXPECT_EQ(p.ds.recordCount(), 3);
    EXPECT_FALSE(p.ds.locate("Name", QString("bert")));
    EXPECT_TRUE(isNullValue(p.ds.lookup("ID", {2}, "Name")));
    p.ds.setFiltered(false);
    EXPECT_EQ(p.ds.recordCount(), 5);
}

TEST(Filter, AppliesToRowsFetchedLaterAndToAChangedCondition) {
    People p;
    // With a window of one row, open() gets the Dept 10 row first and has to go on fetching until
    // a Dept 20 row turns up.
    p.ds.setFetchWindow(1);
    QString dept = "20";
    // dept is captured by reference, so assigning it changes the condition; refilter() then
    // applies it to the rows.
    p.ds.onFilterRecord = [&](DataSet& ds) { return ds.fieldByName("Dept").asString() == dept; };
    p.ds.setFiltered(true);
    p.ds.open();
    EXPECT_EQ(p.ds.fieldByName("Name").asString(), "bert"); // fetched past the rejected first row
    EXPECT_EQ(p.names(), (QStringList{"bert", "Berta"}));
    dept = "10";
    p.ds.refilter();
    EXPECT_EQ(p.names(), (QStringList{"Anna", "Carla"}));
}

TEST(Filter, AnInsertedRecordStaysVisibleUntilTheNextRefilter) {
    People p;
    p.ds.onFilterRecord = [](DataSet& ds) { return ds.fieldByName("Dept").asInteger() == 10; };
    p.ds.setFiltered(true);
    p.ds.open();
    p.ds.append();
    p.ds.fieldByName("ID").setAsInteger(6);
    // Dept 99 fails the filter, yet the count goes from 2 to 3 after the post.
    p.ds.fieldByName("Dept").setAsInteger(99);
    p.ds.post();
    EXPECT_EQ(p.ds.recordCount(), 3);
    Bookmark newOne = p.ds.bookmark();
    p.ds.first();
    EXPECT_TRUE(p.ds.gotoBookmark(newOne));
    p.ds.refilter();
    EXPECT_EQ(p.ds.recordCount(), 2);
    EXPECT_FALSE(p.ds.gotoBookmark(newOne));
}

// Departments as master, people as detail linked on Dept.
class MasterDetail : public ::testing::Test {
protected:
    void SetUp() override {
        depts->columns = {makeColumn("DeptID", "int", 0, "Dept", true)};
        depts->rows = {{10}, {20}, {30}, {40}};
        master.setProvider(depts);
        master.open();
        // The master's field comes first, then the detail field that has to equal it.
        detail.ds.setMasterSource(&source, "DeptID", "Dept");
    }
    // Restarts at the first visible row and ends on the last, so a call moves the detail's cursor.
    QList<int> detailIds() {
        QList<int> ids;
        for (detail.ds.first(); !detail.ds.eof(); detail.ds.next())
            ids << detail.ds.fieldByName("ID").asInteger();
        return ids;
    }
    std::shared_ptr<VectorRowProvider> depts = std::make_shared<VectorRowProvider>();
    DataSet master{"Depts"};
    // Holds the address of master. Members are destroyed in reverse order, so the detail goes
    // before this source, and the source before the master.
    DataSource source{&master};
    People detail;
};

TEST_F(MasterDetail, DetailFollowsTheMastersCurrentRecord) {
    detail.ds.open();
    EXPECT_EQ(detailIds(), (QList<int>{1, 3}));
    master.next();
    EXPECT_EQ(detailIds(), (QList<int>{2, 5}));
    master.locate("DeptID", 40);
    EXPECT_TRUE(detail.ds.isEmpty());
    master.close();
    // A closed master leaves the detail empty rather than unrestricted.
    EXPECT_TRUE(detail.ds.isEmpty());
    master.open();
    EXPECT_EQ(detailIds(), (QList<int>{1, 3}));
}

TEST_F(MasterDetail, MasterScrollPostsThePendingDetailEdit) {
    detail.ds.open();
    detail.ds.edit();
    detail.ds.fieldByName("Name").setAsString("Anita");
    master.next();
    EXPECT_EQ(detail.ds.state(), DataSetState::Browse);
    ASSERT_EQ(detail.resolver->changes.size(), 1);
    // Index 1 is the Name column, the second one of the people rows.
    EXPECT_EQ(detail.resolver->changes[0].newValues[1].toString(), "Anita");
}

TEST_F(MasterDetail, ANewDetailRecordTakesTheMastersValues) {
    detail.ds.open();
    master.next();
    detail.ds.append();
    // The value comes from the link: no code here has assigned Dept yet.
    EXPECT_EQ(detail.ds.fieldByName("Dept").asInteger(), 20);
    detail.ds.fieldByName("ID").setAsInteger(6);
    detail.ds.post();
    // Leaving Dept 20 and coming back shows that the new row is matched by the link like the
    // fetched ones.
    master.prior();
    master.next();
    EXPECT_EQ(detailIds(), (QList<int>{2, 5, 6}));
}

TEST_F(MasterDetail, AnOwnerHookReloadsInsteadOfFiltering) {
    QList<QVariantList> calls;
    // Opening the detail does not call this hook: the first recorded value is 20, from the first
    // next(), not the master's starting 10.
    detail.ds.onMasterChange = [&](DataSet&, const QVariantList& values) { calls << values; };
    detail.ds.open();
    EXPECT_EQ(detail.ds.recordCount(), 5); // no local restriction
    master.next();
    master.next();
    master.edit(); // a state change with the same key does not call again
    master.cancel();
    master.close();
    ASSERT_EQ(calls.size(), 3);
    EXPECT_EQ(calls[0], QVariantList{20});
    EXPECT_EQ(calls[1], QVariantList{30});
    EXPECT_TRUE(calls[2].isEmpty()); // master closed
}

TEST(DataSourceSignals, ForwardStateAndDataChangesUnlessDisabled) {
    People p;
    DataSource src(&p.ds);
    QSignalSpy state(&src, &DataSource::stateChanged);
    QSignalSpy data(&src, &DataSource::dataChanged);
    QSignalSpy update(&src, &DataSource::updateData);
    p.ds.open();
    EXPECT_EQ(state.count(), 1);
    EXPECT_EQ(src.state(), DataSetState::Browse);
    data.clear();
    p.ds.next();
    EXPECT_EQ(data.count(), 1);
    // A null field stands for a change of the whole record; a change of one field carries that
    // field's pointer, as checked below.
    EXPECT_EQ(data.takeFirst().at(0).value<Field*>(), nullptr);
    src.edit(); // auto-edit
    EXPECT_TRUE(p.ds.isEditing());
    p.ds.fieldByName("Name").setAsString("B");
    ASSERT_GE(data.count(), 1);
    EXPECT_EQ(data.last().at(0).value<Field*>(), &p.ds.fieldByName("Name"));
    p.ds.post();
    EXPECT_EQ(update.count(), 1);

    src.setEnabled(false);
    // The dataset is still in Browse here; a disabled source reports Inactive in its place.
    EXPECT_EQ(src.state(), DataSetState::Inactive);
    // Cleared after disabling, so signals from the switch itself do not count.
    state.clear();
    data.clear();
    p.ds.next();
    p.ds.edit();
    EXPECT_EQ(state.count(), 0);
    EXPECT_EQ(data.count(), 0);
    src.autoEdit = false;
}

} // namespace
