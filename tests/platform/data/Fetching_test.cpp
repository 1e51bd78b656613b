// Rows arrive on demand: opening a huge result reads only the first window.
#include "DataTestSupport.h"

#include <gtest/gtest.h>

using namespace kvdata;
using namespace kvdata::test;

namespace {

// Checks how many rows a dataset reads from its provider, and when. The large-result tests open a
// million generated rows with a window of 100 and watch the provider's rowsRead counter while the
// dataset moves, searches or jumps to the end. The cursor tests do the same over a fake SQL cursor
// that also counts how often it is opened and closed.
constexpr qint64 kMillion = 1000000;

class BigResult : public ::testing::Test {
protected:
    void SetUp() override {
        ds.setProvider(provider);
        // The window must be set before open(), which already reads the first one.
        ds.setFetchWindow(100);
        ds.open();
    }
    std::shared_ptr<GeneratedRowProvider> provider = generatedProvider(kMillion);
    DataSet ds{"Big"};
};

TEST_F(BigResult, OpeningReadsOnlyTheFirstWindow) {
    EXPECT_EQ(provider->rowsRead, 100);
    // The count is what was fetched until everything is read.
    EXPECT_EQ(ds.recordCount(), 100);
    EXPECT_FALSE(ds.isFullyLoaded());
    EXPECT_EQ(ds.fieldByName("Name").asString(), "Row 1");
}

TEST_F(BigResult, MovingPastTheFetchedRowsReadsTheNextWindow) {
    // Record 100 is the last one fetched, so standing on it reads nothing; the next() below
    // crosses the edge and brings in rows 101 to 200.
    ds.setRecNo(100);
    EXPECT_EQ(provider->rowsRead, 100);
    ds.next();
    EXPECT_EQ(ds.fieldByName("ID").asInteger(), 101);
    EXPECT_EQ(provider->rowsRead, 200);
    ds.setRecNo(1050);
    EXPECT_EQ(ds.fieldByName("ID").asInteger(), 1050);
    // Reaching record 1050 in windows of 100 ends at 1100 rows read; the bound leaves one window
    // to spare.
    EXPECT_LT(provider->rowsRead, 1200);
    // fetchMore returns the number of rows it added.
    EXPECT_EQ(ds.fetchMore(10), 10);
}

TEST_F(BigResult, LocateReadsOnlyUntilTheRecordIsFound) {
    ASSERT_TRUE(ds.locate("Name", QString("Row 5000")));
    EXPECT_EQ(ds.recNo(), 5000);
    // The search stops near the match, so the count may pass 5000 by less than two windows.
    EXPECT_LT(provider->rowsRead, 5200);
    EXPECT_FALSE(ds.isFullyLoaded());
}

TEST_F(BigResult, LastReadsEverything) {
    ds.last();
    EXPECT_TRUE(ds.isFullyLoaded());
    EXPECT_EQ(ds.recordCount(), kMillion);
    EXPECT_EQ(ds.fieldByName("ID").asInteger(), kMillion);
    EXPECT_EQ(provider->rowsRead, kMillion);
    EXPECT_EQ(ds.fetchMore(), 0);
}

TEST(Fetching, RefreshStartsOverWithTheFirstWindow) {
    auto provider = generatedProvider(1000);
    DataSet ds("Small");
    ds.setProvider(provider);
    ds.setFetchWindow(10);
    ds.open();
    ds.fetchAll();
    EXPECT_EQ(ds.recordCount(), 1000);
    // Clearing the counter after the full load leaves just the rows that refresh() reads.
    provider->rowsRead = 0;
    ds.refresh();
    EXPECT_EQ(provider->rowsRead, 10);
    EXPECT_EQ(ds.recordCount(), 10);
    EXPECT_FALSE(ds.isFullyLoaded());
}

} // namespace

#include "platform/data/SqlCursorRowProvider.h"

namespace {

// A client cursor over fixed rows that counts what is read and closed.
class FakeCursor : public sqlclient::Cursor {
public:
    // The counters are references to the test's variables, so they can still be read once the
    // provider has let go of the cursor.
    FakeCursor(int rows, int& fetched, int& closed) : m_rows(rows), m_fetched(fetched), m_closed(closed) {
        m_columns = {kvdata::makeColumn("N", "int")};
    }
    const QVector<sqlclient::ColumnInfo>& columns() const override { return m_columns; }
    bool fetch(QVector<QVariant>& row) override {
        if (m_next >= m_rows) return false;
        // Counting up before the store makes the values run from 1 to m_rows.
        row = {++m_next};
        ++m_fetched;
        return true;
    }
    // True as soon as the last row is handed out, without waiting for a fetch that fails.
    bool atEnd() const override { return m_next >= m_rows; }
    void close() override {
        ++m_closed;
        // Moving to the end makes a later fetch return false.
        m_next = m_rows;
    }

private:
    QVector<sqlclient::ColumnInfo> m_columns;
    int m_rows, m_next = 0;
    int& m_fetched;
    int& m_closed;
};

TEST(SqlCursorProvider, ReadsTheCursorOnDemandAndClosesItWithTheDataSet) {
    int opens = 0, fetched = 0, closed = 0;
    // The provider gets a factory instead of a cursor, because each open needs a fresh one;
    // reopening below raises opens to 2.
    auto provider = std::make_shared<kvdata::SqlCursorRowProvider>([&] {
        ++opens;
        return std::make_unique<FakeCursor>(1000, fetched, closed);
    });
    kvdata::DataSet ds("Sql");
    ds.setProvider(provider);
    ds.setFetchWindow(20);
    ds.open();
    EXPECT_EQ(opens, 1);
    EXPECT_EQ(fetched, 20);
    EXPECT_EQ(ds.fieldByName("N").dataType(), kvdata::FieldType::Integer);
    ds.close();
    EXPECT_EQ(closed, 1); // unread rows dropped
    ds.open();
    ds.last();
    EXPECT_EQ(opens, 2);
    EXPECT_EQ(ds.fieldByName("N").asInteger(), 1000);
    EXPECT_TRUE(ds.isFullyLoaded());
}

TEST(SqlCursorProvider, AStatementWithoutRowsOpensEmpty) {
    // A null cursor stands for a statement without a result set: the open succeeds with no rows
    // and no fields.
    auto provider = std::make_shared<kvdata::SqlCursorRowProvider>([] { return nullptr; });
    kvdata::DataSet ds("NoRows");
    ds.setProvider(provider);
    ds.open();
    EXPECT_TRUE(ds.isEmpty());
    EXPECT_EQ(ds.fieldCount(), 0);
}

} // namespace
