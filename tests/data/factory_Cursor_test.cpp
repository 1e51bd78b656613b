// The factory's cursor: the factory learns once when it is finished, by reading to the end or by
// closing, and what was not read is gone.
#include "data/mssql/kvFactoryCursor.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

class CountingCursor : public sqlclient::Cursor {
public:
    explicit CountingCursor(int rows, int* closes) : m_rows(rows), m_closes(closes) {
        sqlclient::ColumnInfo column;
        column.name = QStringLiteral("n");
        column.typeName = QStringLiteral("int");
        m_columns.append(column);
    }
    const QVector<sqlclient::ColumnInfo>& columns() const override { return m_columns; }
    bool fetch(QVector<QVariant>& row) override {
        if (m_next >= m_rows) return false;
        row = {QVariant(++m_next)};
        return true;
    }
    bool atEnd() const override { return m_next >= m_rows; }
    void close() override { ++*m_closes; }

private:
    QVector<sqlclient::ColumnInfo> m_columns;
    int m_rows;
    int m_next = 0;
    int* m_closes;
};

} // namespace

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
