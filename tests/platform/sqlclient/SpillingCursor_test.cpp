// The cursor that takes in its unread rows before another statement runs on a
// one-statement-at-a-time connection.
#include "platform/sqlclient/SpillingCursor.h"

#include "common/CountingCursor.h"

#include <gtest/gtest.h>

using namespace sqlclient;

using kvtest::CountingCursor;

// The counting cursor hands out 1 to 5. One row is fetched straight from it and the other four
// after the spill, so the join between live and stored rows is covered.
TEST(SpillingCursor, SpilledRowsAreServedInOrderAndTheLinkIsFreedOnce) {
    int closes = 0, done = 0;
    SpillingCursor c(std::make_unique<CountingCursor>(5, &closes), [&done](SpillingCursor*) { ++done; });
    QVector<QVariant> row;
    ASSERT_TRUE(c.fetch(row));
    EXPECT_EQ(row.value(0).toInt(), 1);
    c.spill();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(c.columns().size(), 1); // still described after the link is freed
    QList<int> rest;
    while (c.fetch(row))
        rest << row.value(0).toInt();
    EXPECT_EQ(rest, (QList<int>{2, 3, 4, 5}));
    EXPECT_TRUE(c.atEnd());
    // The spill has already closed the inner cursor and told the owner, so this close must do
    // neither again.
    c.close();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(done, 1);
}

TEST(SpillingCursor, ClosingDropsUnreadRows) {
    int closes = 0, done = 0;
    {
        // The inner scope destroys the cursor before the counters are read, so a second close or
        // call from the destructor would show as 2.
        SpillingCursor c(std::make_unique<CountingCursor>(3, &closes), [&done](SpillingCursor*) { ++done; });
        c.spill();
        c.close();
        QVector<QVariant> row;
        EXPECT_FALSE(c.fetch(row));
    }
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(done, 1);
}

TEST(SpillingCursor, AReleasedCursorNoLongerCallsItsOwner) {
    int closes = 0, done = 0;
    {
        SpillingCursor c(std::make_unique<CountingCursor>(2, &closes), [&done](SpillingCursor*) { ++done; });
        // After release the inner cursor is still closed once by the end of the scope, but the
        // callback stays silent.
        c.release();
    }
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(done, 0);
}
