// The factory chooses the connection by host name and hands it out unopened.
#include "platform/sqlfactory/ConnectionFactory.h"
#include <gtest/gtest.h>

namespace {

// First the host test alone, then the connection made from it. Letter case does not matter for the
// word, and the file: and :memory: forms count by their beginning.
TEST(SqlClientFactory, HostNamesTheEngine) {
    EXPECT_TRUE(sqlclient::isEmbeddedHost(QStringLiteral("embedded")));
    EXPECT_TRUE(sqlclient::isEmbeddedHost(QStringLiteral("Embedded")));
    EXPECT_TRUE(sqlclient::isEmbeddedHost(QStringLiteral("file:/tmp/x.sqlite")));
    EXPECT_TRUE(sqlclient::isEmbeddedHost(QStringLiteral(":memory:")));
    EXPECT_TRUE(sqlclient::isEmbeddedHost(QStringLiteral(":memory:shared")));
    EXPECT_FALSE(sqlclient::isEmbeddedHost(QStringLiteral("SRV01\\SQLEXPRESS")));
    // Starts with the letters of file but has no colon, so it is an ordinary server name.
    EXPECT_FALSE(sqlclient::isEmbeddedHost(QStringLiteral("filesrv")));
    EXPECT_FALSE(sqlclient::isEmbeddedHost(QString()));
    sqlclient::ConnectParams p;
    p.host = QStringLiteral("dbserver");
    const auto conn = sqlclient::createConnection(p);
    ASSERT_NE(conn, nullptr);
    EXPECT_EQ(conn->serverKind(), "mssql");
    EXPECT_FALSE(conn->isOpen());
    // Nothing has been opened, so the test needs no server; execute has to throw instead of
    // connecting by itself.
    EXPECT_THROW(conn->execute(QStringLiteral("SELECT 1")), sqlclient::SqlError);

    p.host = QStringLiteral(":memory:");
    const auto embedded = sqlclient::createConnection(p);
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(embedded->serverKind(), "embedded");
    embedded->open(p);
    // value(0) gives a default when an entry is absent, so an empty result would compare as 0 with
    // 42 and fail the check without reading out of range.
    EXPECT_EQ(
        embedded->execute(QStringLiteral("SELECT 6 * 7")).resultSets.value(0).rows.value(0).value(0).toInt(),
        42);
}
} // namespace
