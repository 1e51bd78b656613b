/*
 * Checks the text side of a database update without touching a database: the short text form of
 * update numbers, the splitting of a change script into items, and the SQL text built from values
 * and names. The script tests load one text and then read the parsed items by index, so their
 * asserts depend on the order of the items in it. A second load replaces the items of the first.
 */
#include "orvex/kvAxScript.h"
#include "orvex/kvAxSql.h"
#include "orvex/kvOrvexUpdateNo.h"

#include <gtest/gtest.h>

using namespace orvex;

TEST(UpdateNo, TextFormRoundTripsAndMalformedTextIsZero) {
    // The number becomes two bytes, high byte first, in Base64 without padding: 1 is 00 01 and
    // gives AAE, 258 is 0x0102 and gives AQI.
    EXPECT_EQ(EncodeUpdateNo(1), QStringLiteral("AAE"));
    EXPECT_EQ(EncodeUpdateNo(258), QStringLiteral("AQI"));
    for (int n : {0, 1, 255, 256, 4711, 65534, 65535})
        EXPECT_EQ(DecodeUpdateNo(EncodeUpdateNo(quint16(n))), n);
    // Two bytes take exactly three characters, so shorter, longer and padded texts decode to 0. As
    // 0 is a valid number too, the result alone does not tell a caller which it was.
    for (const char* bad : {"", "A", "AAAA", "!!!", "AAE="})
        EXPECT_EQ(DecodeUpdateNo(QLatin1String(bad)), 0) << bad;
    EXPECT_TRUE(MatchesUpdateNo(7, 65535));
    EXPECT_TRUE(MatchesUpdateNo(7, 7));
    EXPECT_FALSE(MatchesUpdateNo(7, 8));
}

TEST(ChangeScript, ItemsHeadersAndPhases) {
    TkvAxScript s;
    s.LoadFromText(QStringLiteral("/*# RunAt=0 #*/\r\nUPDATE A SET x=1\r\n/*##*/\r\n"
                                  "/*# runat=1;RunFor=ORG1 #*/\r\n  UPDATE B\r\n\r\n  SET y=2\r\n /*##*/ \r\n"
                                  "/*# RunAt=1;RunFor=ORG2 #*/ UPDATE C SET z=3\r\n/*##*/\r\n"
                                  "/*# RunAt=2 #*/ SELECT 1\r\n/*##*/\r\n"
                                  "no header\r\n/*##*/\r\n"
                                  "/*##*/\r\n"
                                  "trailing statement without separator"),
                   QStringLiteral("ORG1"));
    ASSERT_EQ(s.Count(), 6); // the empty item between two separators counts, the tail does not
    EXPECT_EQ(s.Item(0).Text, QStringLiteral("UPDATE A SET x=1"));
    EXPECT_TRUE(s.Item(0).Enabled);
    // The outer blanks and the empty line inside are dropped, while the indent of the second line
    // stays.
    EXPECT_EQ(s.Item(1).Text, QStringLiteral("UPDATE B\r\n  SET y=2"));
    EXPECT_EQ(s.Item(1).RunAt, 1);
    EXPECT_TRUE(s.Item(1).Enabled);
    EXPECT_FALSE(s.Item(2).Enabled); // another organisation
    EXPECT_EQ(s.Item(3).RunAt, 2);
    EXPECT_FALSE(s.Item(4).Enabled); // no header
    EXPECT_TRUE(s.HasBeforeItems());
    EXPECT_TRUE(s.HasAfterItems());
}

TEST(ChangeScript, BlankAfterSemicolonKeepsRunFor) {
    TkvAxScript s;
    s.LoadFromText(QStringLiteral("/*# RunAt=1; RunFor=ORG2 #*/\nDELETE FROM X\n/*##*/\n"),
                   QStringLiteral("ORG1"));
    ASSERT_EQ(s.Count(), 1);
    EXPECT_EQ(s.Item(0).RunFor, QStringLiteral("ORG2"));
    EXPECT_FALSE(s.Item(0).Enabled); // runs for ORG2 only, not for every organisation
    EXPECT_FALSE(s.HasAfterItems());
    s.LoadFromText(QStringLiteral("/*# RunAt=1; RunFor=ORG2 #*/\nDELETE FROM X\n/*##*/\n"), QString());
    EXPECT_TRUE(s.Item(0).Enabled); // a target without organisation runs everything
}

TEST(ChangeScript, ShortText) {
    TkvAxScriptItem item;
    item.Text = QStringLiteral("UPDATE X SET Y=1");
    EXPECT_EQ(item.ShortText(), QStringLiteral("UPDATE X SET Y=1..."));
    item.Text = QStringLiteral("UPDATE\tTABLE_X\r\nSET Y = 123456789");
    // The tab and the line break each become one space before the cut after 19 characters. The
    // dots follow even a text that was short enough to stay whole.
    EXPECT_EQ(item.ShortText(), QStringLiteral("UPDATE TABLE_X SET ..."));
}

TEST(SqlLiterals, ConditionsAreBuiltFromLiteralsAndQuotedNames) {
    EXPECT_EQ(EqualsLiteral(QString(), kKindMsSql), QStringLiteral("=''")); // matches empty keys
    EXPECT_EQ(EqualsLiteral(Null(), kKindMsSql), QStringLiteral(" IS NULL"));
    EXPECT_EQ(EqualsLiteral(QStringLiteral("O'Brien 100%"), kKindMsSql), QStringLiteral("='O''Brien 100%'"));
    EXPECT_EQ(EqualsLiteral(true, kKindMsSql), QStringLiteral("=1"));
    EXPECT_EQ(EqualsLiteral(qint64(42), kKindMsSql), QStringLiteral("=42"));
    EXPECT_EQ(EqualsLiteral(2.5, kKindMsSql), QStringLiteral("=2.5"));
    EXPECT_EQ(QuoteName(QStringLiteral("a]b; DROP"), kKindMsSql), QStringLiteral("[a]]b; DROP]"));
    EXPECT_EQ(QuoteName(QStringLiteral("_Forms"), kKindOracle), QStringLiteral("\"_Forms\""));
    EXPECT_EQ(KeyCondition(QStringLiteral("a;b"), QVariantList{QStringLiteral("x"), 3}, kKindMsSql),
              QStringLiteral("[a]='x' AND [b]=3"));
    // A single null stands for the whole key, so both columns are compared with NULL.
    EXPECT_EQ(KeyCondition(QStringLiteral("a;b"), Null(), kKindMsSql),
              QStringLiteral("[a] IS NULL AND [b] IS NULL"));
    EXPECT_EQ(KeyText(QVariantList{QStringLiteral("x"), 3}), QStringLiteral("x, 3"));
    EXPECT_EQ(DateLiteral(kKindMsSql, QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5))),
              QStringLiteral("'2024-01-02T03:04:05.000'"));
}
