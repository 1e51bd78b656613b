/*
 * Checks Jet SQL handling at two levels. The first test compares the text returned by
 * rewriteJetSql, while the fixture-based test runs Jet-style statements through
 * StagingDatabase::query on five fixed rows and compares the ids returned.
 */
#include "platform/jet/JetSql.h"
#include "platform/jet/StagingDatabase.h"

#include <gtest/gtest.h>

namespace {

// Dates are read month first: #1/2/2024 3:4:5# becomes 2 January, zero-padded, and a literal
// without a time gets midnight. The quoted form loses its # signs but keeps one pair of quotes.
TEST(JetSql, DateLiteralsBareAndQuoted) {
    EXPECT_EQ(
        jet::rewriteJetSql(QStringLiteral("SELECT * FROM T WHERE d>=#1/2/2024 3:4:5# AND e<'#12/31/1999#'"))
            .sql,
        QStringLiteral("SELECT * FROM T WHERE d>='2024-01-02 03:04:05.000' AND e<'1999-12-31 00:00:00.000'"));
    // A "#" inside a text or bracketed name stays.
    EXPECT_EQ(jet::rewriteJetSql(QStringLiteral("SELECT '#1#', [a#b] FROM T")).sql,
              QStringLiteral("SELECT '#1#', [a#b] FROM T"));
}

class StagedSql : public ::testing::Test {
protected:
    // Runs before each TEST_F on a new fixture object, so the table is always created in an empty
    // database.
    void SetUp() override {
        db.createTable(QStringLiteral("_ItemRepository"),
                       {{QStringLiteral("iryID"), jet::ColumnType::Text},
                        {QStringLiteral("iryCode"), jet::ColumnType::Text},
                        {QStringLiteral("iry_otgID"), jet::ColumnType::Text}});
        const QStringList cols{QStringLiteral("iryID"), QStringLiteral("iryCode"),
                               QStringLiteral("iry_otgID")};
        auto add = [&](const char* id, const char* code, const char* group) {
            db.insertRow(QStringLiteral("_ItemRepository"), cols,
                         {QString::fromLatin1(id), QString::fromLatin1(code), QString::fromLatin1(group)});
        };
        // Code A has a row inside and outside DESIGN, B has two outside it, and C has only DESIGN.
        add("I1", "A", "G1");
        add("I2", "A", "DESIGN");
        add("I3", "B", "G1");
        add("I4", "B", "G2");
        add("I5", "C", "DESIGN");
    }
    // Reads just the first result column, so a query must put the id there; SELECT * does so
    // because iryID is created first.
    QStringList ids(const QString& sql) {
        QStringList out;
        for (const auto& r : db.query(sql).rows)
            out << r[0].toString();
        return out;
    }
    jet::StagingDatabase db;
};

TEST_F(StagedSql, TopWithTiesIifAndBracketedJoins) {
    // The IIF key is 0 outside DESIGN and 1 inside, so DESIGN rows sort last. For A, I1 gets 0 and
    // I2 gets 1, leaving I1.
    const QString top = QStringLiteral(
        "SELECT TOP 1 * FROM [_ItemRepository] WHERE iryCode=%1 AND iry_otgID IN('G1','G2','DESIGN') "
        "ORDER BY IIF(iry_otgID='DESIGN', 1, 0)");
    EXPECT_EQ(ids(top.arg(QStringLiteral("'A'"))), QStringList{QStringLiteral("I1")});
    EXPECT_EQ(ids(top.arg(QStringLiteral("'b'"))),
              (QStringList{QStringLiteral("I3"), QStringLiteral("I4")})); // a tie
    // With no other group present, the DESIGN row is still returned.
    EXPECT_EQ(ids(top.arg(QStringLiteral("'C'"))), QStringList{QStringLiteral("I5")});
    EXPECT_EQ(db.query(top.arg(QStringLiteral("'A'"))).columns.size(), 3); // hidden order columns dropped
    // C holds only I4, which fixes B to I4; A then matches each row with code B, giving I3 and I4.
    EXPECT_EQ(ids(QStringLiteral("SELECT A.iryID FROM ([_ItemRepository] A INNER JOIN [_ItemRepository] B ON "
                                 "A.iryCode=B.iryCode) INNER JOIN (SELECT X.* FROM [_ItemRepository] X WHERE "
                                 "X.iry_otgID='G2') C ON B.iryID=C.iryID ORDER BY A.iryID")),
              (QStringList{QStringLiteral("I3"), QStringLiteral("I4")}));
}

} // namespace
