// The order of a dataset's events per operation, and what a failed post leaves.
#include "DataTestSupport.h"

#include "platform/data/DataError.h"

#include <gtest/gtest.h>

using namespace kvdata;
using namespace kvdata::test;

namespace {

// One row of the table below: setup brings the dataset into its starting state, operation is the
// call under test, and expected lists the events of that call in order, separated by spaces. An
// empty expected text means that no event may be logged.
struct OrderCase {
    const char* name;
    std::function<void(DataSet&)> setup;
    std::function<void(DataSet&)> operation;
    const char* expected;
};

// A row needs a callable even with nothing to prepare, since calling an empty std::function
// throws.
void noSetup(DataSet&) {}

class EventOrder : public ::testing::TestWithParam<OrderCase> {};

TEST_P(EventOrder, FollowsThePlatformOrder) {
    People p;
    EventLog log(p.ds);
    const OrderCase& c = GetParam();
    // The open case has to start from a closed dataset. The std::string makes this a comparison of
    // text and not of pointers.
    if (c.name != std::string("open")) p.ds.open();
    c.setup(p.ds);
    // Taking the log empties it, so the events of opening and setup stay out of the comparison.
    log.take();
    c.operation(p.ds);
    EXPECT_EQ(log.take(), QString(c.expected));
}

// Cancelling an edit stays on its record and ends without AfterScroll, while cancelling an insert
// drops the new record and scrolls. A failed locate has already announced the move, so
// BeforeScroll stands alone, whereas next at the end logs nothing.
const OrderCase kOrderCases[] = {
    {"open", noSetup, [](DataSet& ds) { ds.open(); }, "BeforeOpen state:browse AfterOpen AfterScroll"},
    {"close", noSetup, [](DataSet& ds) { ds.close(); }, "BeforeClose state:inactive AfterClose"},
    {"insert", noSetup, [](DataSet& ds) { ds.insert(); },
     "BeforeInsert BeforeScroll state:insert OnNewRecord AfterInsert AfterScroll"},
    {"append", noSetup, [](DataSet& ds) { ds.append(); },
     "BeforeInsert BeforeScroll state:insert OnNewRecord AfterInsert AfterScroll"},
    {"edit", noSetup, [](DataSet& ds) { ds.edit(); }, "BeforeEdit state:edit AfterEdit"},
    {"post edit",
     [](DataSet& ds) {
         ds.edit();
         ds.fieldByName("Name").setAsString("X");
     },
     [](DataSet& ds) { ds.post(); }, "BeforePost state:browse AfterPost"},
    {"post insert",
     [](DataSet& ds) {
         ds.append();
         ds.fieldByName("ID").setAsInteger(9);
     },
     [](DataSet& ds) { ds.post(); }, "BeforePost state:browse AfterPost"},
    {"cancel edit", [](DataSet& ds) { ds.edit(); }, [](DataSet& ds) { ds.cancel(); },
     "BeforeCancel state:browse AfterCancel"},
    {"cancel insert", [](DataSet& ds) { ds.insert(); }, [](DataSet& ds) { ds.cancel(); },
     "BeforeCancel state:browse AfterCancel AfterScroll"},
    {"delete", noSetup, [](DataSet& ds) { ds.deleteRecord(); },
     "BeforeDelete BeforeScroll AfterDelete AfterScroll"},
    {"delete while inserting", [](DataSet& ds) { ds.insert(); }, [](DataSet& ds) { ds.deleteRecord(); },
     "BeforeCancel state:browse AfterCancel AfterScroll"},
    {"next", noSetup, [](DataSet& ds) { ds.next(); }, "BeforeScroll AfterScroll"},
    {"next at eof", [](DataSet& ds) { ds.last(); }, [](DataSet& ds) { ds.next(); }, ""},
    {"last", noSetup, [](DataSet& ds) { ds.last(); }, "BeforeScroll AfterScroll"},
    {"refresh", noSetup, [](DataSet& ds) { ds.refresh(); }, "BeforeRefresh AfterRefresh AfterScroll"},
    {"next posts a modified record",
     [](DataSet& ds) {
         // Assigning a field marks the record as modified, and that decides what moving away does:
         // here next posts, and in the following case, without an assignment, it cancels.
         ds.edit();
         ds.fieldByName("Name").setAsString("X");
     },
     [](DataSet& ds) { ds.next(); }, "BeforePost state:browse AfterPost BeforeScroll AfterScroll"},
    {"next cancels an unmodified record", [](DataSet& ds) { ds.edit(); }, [](DataSet& ds) { ds.next(); },
     "BeforeCancel state:browse AfterCancel BeforeScroll AfterScroll"},
    {"insert posts the pending edit first",
     [](DataSet& ds) {
         ds.edit();
         ds.fieldByName("Name").setAsString("X");
     },
     [](DataSet& ds) { ds.insert(); },
     "BeforePost state:browse AfterPost BeforeInsert BeforeScroll state:insert OnNewRecord AfterInsert "
     "AfterScroll"},
    {"locate found", noSetup, [](DataSet& ds) { ds.locate("ID", 3); }, "BeforeScroll AfterScroll"},
    {"locate not found", noSetup, [](DataSet& ds) { ds.locate("ID", 99); }, "BeforeScroll"},
};

INSTANTIATE_TEST_SUITE_P(Operations, EventOrder, ::testing::ValuesIn(kOrderCases), [](const auto& info) {
    std::string n = info.param.name;
    // Test names may hold letters, digits and underscores, so "next at eof" becomes next_at_eof.
    // The cast is needed because isalnum is undefined for negative char values.
    for (char& c : n)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return n;
});

TEST(DataSetEvents, EditOnAnEmptyDataSetInserts) {
    People p;
    p.provider->rows.clear();
    EventLog log(p.ds);
    p.ds.open();
    EXPECT_EQ(log.take(), "BeforeOpen state:browse AfterOpen"); // no scroll into nothing
    // With no record to edit, edit goes the whole way of an insert, OnNewRecord included.
    p.ds.edit();
    EXPECT_TRUE(p.ds.isInserting());
    EXPECT_EQ(log.take(), "BeforeInsert BeforeScroll state:insert OnNewRecord AfterInsert AfterScroll");
}

TEST(DataSetEvents, NewRecordHandlerRunsInInsertStateAndDoesNotMarkModified) {
    People p;
    // A default set here belongs to the new record and is no change by the user. If it marked the
    // record as modified, first() below would post the record instead of dropping it.
    p.ds.onNewRecord = [](DataSet& ds) {
        ASSERT_TRUE(ds.isInserting());
        ds.fieldByName("Active").setAsBoolean(true);
    };
    p.ds.open();
    p.ds.append();
    EXPECT_TRUE(p.ds.fieldByName("Active").asBoolean());
    EXPECT_FALSE(p.ds.isModified());
    // Leaving an untouched new record drops it.
    p.ds.first();
    EXPECT_EQ(p.ds.recordCount(), 5);
    EXPECT_TRUE(p.resolver->changes.isEmpty());
}

TEST(DataSetEvents, EndingInsertIsSetWhilePostAndCancelOfAnInsertRun) {
    People p;
    QStringList seen;
    p.ds.open();
    // The flag is read inside the handlers because it is set just while the insert is being ended.
    // Posting and cancelling an insert each give 1, posting an edit gives 0.
    p.ds.afterPost = [&](DataSet& ds) { seen << QString("post:%1").arg(ds.isEndingInsert()); };
    p.ds.afterCancel = [&](DataSet& ds) { seen << QString("cancel:%1").arg(ds.isEndingInsert()); };
    p.ds.append();
    p.ds.fieldByName("ID").setAsInteger(7);
    p.ds.post();
    p.ds.insert();
    p.ds.cancel();
    p.ds.edit();
    p.ds.fieldByName("Name").setAsString("Y");
    p.ds.post();
    EXPECT_EQ(seen.join(' '), "post:1 cancel:1 post:0");
    EXPECT_FALSE(p.ds.isEndingInsert());
    EXPECT_FALSE(p.ds.isPosting());
}

TEST(DataSetEvents, PostRunsInsideTheOwnersTransaction) {
    People p;
    EventLog log(p.ds);
    // The hook receives the whole post as a function and has to call it. AfterPost comes before
    // the commit, so an error thrown there can still undo the write.
    p.ds.postTransaction = [&](const std::function<void()>& body) {
        log.entries << "begin";
        body();
        log.entries << "commit";
    };
    p.ds.open();
    p.ds.edit();
    p.ds.fieldByName("Name").setAsString("X");
    log.take();
    p.ds.post();
    EXPECT_EQ(log.take(), "begin BeforePost state:browse AfterPost commit");
}

// --- failed posts --------------------------------------------------------------

class FailedPost : public ::testing::Test {
protected:
    // Leaves record 2 with the stored name bert and the unsaved name Changed. expectStillEditing
    // checks for these two values, so a change here must be made there too.
    void SetUp() override {
        p.ds.open();
        p.ds.setRecNo(2);
        p.ds.edit();
        p.ds.fieldByName("Name").setAsString("Changed");
    }
    // The old value is checked along with the new one, because a later post hands both to the
    // resolver.
    void expectStillEditing() {
        EXPECT_TRUE(p.ds.isEditing());
        EXPECT_EQ(p.ds.fieldByName("Name").asString(), "Changed");
        EXPECT_EQ(p.ds.fieldByName("Name").oldValue().toString(), "bert");
        EXPECT_TRUE(p.ds.isModified());
        EXPECT_FALSE(p.ds.isPosting());
    }
    People p;
};

TEST_F(FailedPost, AWriteErrorKeepsTheRecordInEditStateWithItsValues) {
    // A text in failWith makes the resolver throw it as an error until the text is cleared. The
    // failed attempt is not recorded, so changes holds one entry after the second post.
    p.resolver->failWith = "deadlock";
    EXPECT_THROW(p.ds.post(), std::runtime_error);
    expectStillEditing();
    // Fixing the cause and posting again writes the same values.
    p.resolver->failWith.clear();
    p.ds.post();
    ASSERT_EQ(p.resolver->changes.size(), 1);
    EXPECT_EQ(p.resolver->changes[0].newValues[1].toString(), "Changed");
}

TEST_F(FailedPost, AnAbortInBeforePostKeepsEditState) {
    // BeforePost fires ahead of the resolver, so an abort there leaves no recorded change.
    p.ds.beforePost = [](DataSet&) { throw kvp::Abort(); };
    EXPECT_THROW(p.ds.post(), kvp::Abort);
    expectStillEditing();
    EXPECT_TRUE(p.resolver->changes.isEmpty());
}

TEST_F(FailedPost, AnAfterPostFailureReturnsToEditStateWithTheUsersValues) {
    bool rolledBack = false;
    p.ds.postTransaction = [&](const std::function<void()>& body) {
        try {
            body();
        } catch (...) {
            rolledBack = true;
            throw;
        }
    };
    // The re-read row differs; the restored record must show what the user had.
    p.resolver->refreshWith = [](Row& row) { row[1] = QString("FromServer"); };
    EventLog log(p.ds);
    // This takes the place of the handler the log installed above, so AfterPost is missing from
    // the expected events. The state reaches browse before the failure and returns to edit after
    // it.
    p.ds.afterPost = [](DataSet&) { throw kvdata::DataSetError("after post failed"); };
    EXPECT_THROW(p.ds.post(), kvdata::DataSetError);
    EXPECT_TRUE(rolledBack);
    expectStillEditing();
    EXPECT_EQ(log.take(), "BeforePost state:browse state:edit");
}

TEST_F(FailedPost, AFailedInsertKeepsInsertStateAndTheNewRecord) {
    // SetUp left a modified edit pending, which append would post first, so it is cancelled here.
    p.ds.cancel();
    p.ds.append();
    p.ds.fieldByName("ID").setAsInteger(6);
    p.resolver->failWith = "duplicate key";
    EXPECT_THROW(p.ds.post(), std::runtime_error);
    EXPECT_TRUE(p.ds.isInserting());
    EXPECT_EQ(p.ds.fieldByName("ID").asInteger(), 6);
    EXPECT_EQ(p.ds.recordCount(), 6);
}

TEST_F(FailedPost, PostErrorHandlerCanRetryOrAbort) {
    int calls = 0;
    p.resolver->failWith = "busy";
    p.ds.onPostError = [&](DataSet&, const std::exception& e) {
        EXPECT_STREQ(e.what(), "busy");
        // The first call leaves the error in place, so the retry fails and the handler is asked
        // again; the second call clears it. That makes three attempts for two calls.
        if (++calls == 2) p.resolver->failWith.clear();
        return PostErrorAction::Retry;
    };
    p.ds.post();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(p.ds.state(), DataSetState::Browse);

    p.ds.edit();
    p.ds.fieldByName("Name").setAsString("Again");
    p.resolver->failWith = "busy";
    // With this answer the caller gets kvp::Abort in place of the resolver's error, and the record
    // stays in edit state.
    p.ds.onPostError = [](DataSet&, const std::exception&) { return PostErrorAction::Abort; };
    EXPECT_THROW(p.ds.post(), kvp::Abort);
    EXPECT_TRUE(p.ds.isEditing());
}

TEST_F(FailedPost, ARequiredFieldWithoutValueRefusesThePost) {
    p.ds.fieldByName("Name").setRequired(true);
    p.ds.fieldByName("Name").clear();
    try {
        p.ds.post();
        FAIL() << "post accepted a missing required value";
    } catch (const DataSetError& e) {
        EXPECT_EQ(e.message(), "Field 'Name' must have a value");
    }
    EXPECT_TRUE(p.ds.isEditing());
}

TEST(DataSetEditing, ReadOnlyDataSetRefusesChanges) {
    People p;
    p.ds.setReadOnly(true);
    p.ds.open();
    EXPECT_THROW(p.ds.edit(), DataSetError);
    EXPECT_THROW(p.ds.append(), DataSetError);
    EXPECT_THROW(p.ds.deleteRecord(), DataSetError);
    EXPECT_EQ(p.ds.state(), DataSetState::Browse);
}

TEST(DataSetEditing, CloseDropsPendingEditsWithoutCancelEvents) {
    People p;
    EventLog log(p.ds);
    p.ds.open();
    p.ds.edit();
    p.ds.fieldByName("Name").setAsString("lost");
    log.take();
    p.ds.close();
    EXPECT_EQ(log.take(), "BeforeClose state:inactive AfterClose");
    // Reopening shows the stored rows again, so Anna proves that the edit was dropped and not
    // posted.
    p.ds.open();
    EXPECT_EQ(p.ds.fieldByName("Name").asString(), "Anna");
}

TEST(DataSetEditing, PostHandsTheResolverOldNewAndAssignedValues) {
    People p;
    p.ds.open();
    p.ds.setRecNo(3);
    p.ds.edit();
    p.ds.fieldByName("Salary").setAsFloat(2000);
    p.ds.post();
    p.ds.append();
    p.ds.fieldByName("ID").setAsInteger(6);
    p.ds.fieldByName("Name").setAsString("Fritz");
    p.ds.post();
    ASSERT_EQ(p.resolver->changes.size(), 2);
    const RowChange& upd = p.resolver->changes[0];
    EXPECT_EQ(upd.kind, RowChange::Kind::Update);
    EXPECT_TRUE(isNullValue(upd.oldValues[3]));
    EXPECT_EQ(upd.newValues[3].toDouble(), 2000.0);
    EXPECT_EQ(upd.oldValues[0].toInt(), 3);
    const RowChange& ins = p.resolver->changes[1];
    EXPECT_EQ(ins.kind, RowChange::Kind::Insert);
    // The bits follow the field index: ID and Name were set and the third field was not, so the
    // resolver can tell a field left alone from one set to null.
    EXPECT_TRUE(ins.assigned.testBit(0));
    EXPECT_TRUE(ins.assigned.testBit(1));
    EXPECT_FALSE(ins.assigned.testBit(2));
    EXPECT_TRUE(isNullValue(ins.oldValues[1]));
    // The posted record stays where it was appended.
    EXPECT_EQ(p.ds.recNo(), 6);
    EXPECT_EQ(p.ds.recordCount(), 6);
}

TEST(DataSetEditing, PostKeepsTheReReadRow) {
    People p;
    // Stands for a server that changes the row while it is written. The dataset takes over the
    // changed row, and after the post the new name also counts as the old value.
    p.resolver->refreshWith = [](Row& row) { row[4] = 99; };
    p.ds.open();
    p.ds.edit();
    p.ds.fieldByName("Name").setAsString("Anne");
    p.ds.post();
    EXPECT_EQ(p.ds.fieldByName("Dept").asInteger(), 99);
    EXPECT_EQ(p.ds.fieldByName("Name").oldValue().toString(), "Anne");
}

TEST(DataSetEditing, DeleteMovesToTheNextRecordOrThePreviousAtTheEnd) {
    People p;
    p.ds.open();
    // Of the IDs 1 to 5, deleting 2 leaves the cursor on 3. Deleting 5 finds no record behind it,
    // so the cursor falls back to 4.
    p.ds.setRecNo(2);
    p.ds.deleteRecord();
    EXPECT_EQ(p.ds.fieldByName("ID").asInteger(), 3);
    p.ds.last();
    p.ds.deleteRecord();
    EXPECT_EQ(p.ds.fieldByName("ID").asInteger(), 4);
    EXPECT_EQ(p.ds.recordCount(), 3);
    ASSERT_EQ(p.resolver->changes.size(), 2);
    EXPECT_EQ(p.resolver->changes[1].kind, RowChange::Kind::Delete);
    EXPECT_EQ(p.resolver->changes[1].oldValues[0].toInt(), 5);
}

TEST(DataSetEditing, AFailedDeleteKeepsTheRecord) {
    People p;
    p.ds.open();
    p.resolver->failWith = "referenced";
    // The record may leave the dataset only once the resolver has accepted the delete; here the
    // count stays 5 and the cursor stays on ID 1.
    EXPECT_THROW(p.ds.deleteRecord(), std::runtime_error);
    EXPECT_EQ(p.ds.recordCount(), 5);
    EXPECT_EQ(p.ds.fieldByName("ID").asInteger(), 1);
}

TEST(DataSetEditing, CancelledInsertReturnsToThePreviousRecord) {
    People p;
    p.ds.open();
    p.ds.setRecNo(3);
    // The new record takes position 6 behind the five others, yet cancel goes back to 3, where
    // append was called. The later insert takes position 3 itself, and cancelling it makes ID 3
    // current again.
    p.ds.append();
    EXPECT_EQ(p.ds.recNo(), 6);
    p.ds.cancel();
    EXPECT_EQ(p.ds.recNo(), 3);
    EXPECT_EQ(p.ds.recordCount(), 5);
    p.ds.insert(); // before the current record
    EXPECT_EQ(p.ds.recNo(), 3);
    p.ds.cancel();
    EXPECT_EQ(p.ds.fieldByName("ID").asInteger(), 3);
}

} // namespace
