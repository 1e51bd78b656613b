// The factory's cursor: the factory learns once when it is finished, by reading to the end or by
// closing, and what was not read is gone.
#include "data/mssql/kvFactoryCursor.h"

#include "common/CountingCursor.h"

#include <gtest/gtest.h>

using namespace kv;

using kvtest::CountingCursor;

TEST(FactoryCursor, ReadingToTheEndFreesTheLinkOnce) {
    int closes = 0, done = 0;
    TkvFactoryCursor c(std::make_unique<CountingCursor>(3, &closes), [&done](TkvFactoryCursor*) { ++done; });
    QVector<QVariant> row;
    QList<int> read;
    while (c.fetch(row))
        read << row.value(0).toInt();
    EXPECT_EQ(read, (QList<int>{1, 2, 3}));
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(c.columns().size(), 1); // still described after the link is freed
    EXPECT_TRUE(c.atEnd());
    c.close();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(done, 1);
}

TEST(FactoryCursor, ClosingDropsUnreadRows) {
    int closes = 0, done = 0;
    {
        TkvFactoryCursor c(std::make_unique<CountingCursor>(3, &closes),
                           [&done](TkvFactoryCursor*) { ++done; });
        QVector<QVariant> row;
        ASSERT_TRUE(c.fetch(row));
        c.close();
        EXPECT_FALSE(c.fetch(row));
    }
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(done, 1);
}
