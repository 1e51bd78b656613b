// The viewer's text work: statement lists, typed value texts, key texts and tree statements.
#include "core/util/kvTypes.h"
#include "forms/viewer/kvViewerText.h"

#include <gtest/gtest.h>

using namespace kv::viewer;

// The marker stays at the end of the head, so head and statement joined give the input again.
// Without a marker the whole text is the statement; with the marker at the very end the statement
// is empty.
TEST(ViewerText, StatementListSplitsAtTheMarker) {
    QString head, sql;
    SplitStatementList(QStringLiteral("SELECT 1"), head, sql);
    EXPECT_TRUE(head.isEmpty());
    EXPECT_EQ(sql, QStringLiteral("SELECT 1"));
    SplitStatementList(QStringLiteral("DECLARE @a int/*END_STMT_LIST*/SELECT @a"), head, sql);
    EXPECT_EQ(head, QStringLiteral("DECLARE @a int/*END_STMT_LIST*/"));
    EXPECT_EQ(sql, QStringLiteral("SELECT @a"));
    SplitStatementList(QStringLiteral("SET NOCOUNT ON/*END_STMT_LIST*/"), head, sql);
    EXPECT_TRUE(sql.isEmpty());
}

// The prefix letter is read in either case, and both comma and point serve as the decimal sign. An
// unknown letter or a missing prefix gives false, and the value is then not looked at.
TEST(ViewerText, TypedValueTexts) {
    struct Case {
        QString Text;
        bool Typed;
        QVariant Value;
    };
    const QList<Case> cases = {
        {QStringLiteral("(n)1,5"), true, 1.5}, {QStringLiteral("(n)1.5"), true, 1.5},
        {QStringLiteral("(N)7"), true, 7},     {QStringLiteral("(s)abc"), true, QStringLiteral("abc")},
        {QStringLiteral("(x)7"), false, {}},   {QStringLiteral("docName"), false, {}},
    };
    for (const Case& c : cases) {
        QVariant value;
        EXPECT_EQ(ParseTypedValue(c.Text, value), c.Typed) << c.Text.toStdString();
        if (c.Typed) {
            // QVariant compares numbers by value, so the expected 7 does not settle which numeric
            // type the parser returns.
            EXPECT_EQ(value, c.Value) << c.Text.toStdString();
        }
    }
}

// Text is quoted with its inner quotes doubled, numbers stay bare and null becomes the SQL word.
TEST(ViewerText, KeyTextsAndMasterFieldNames) {
    EXPECT_EQ(KeyValueText(QStringLiteral("It's")), QStringLiteral("'It''s'"));
    EXPECT_EQ(KeyValueText(42), QStringLiteral("42"));
    EXPECT_EQ(KeyValueText(kv::Null()), QStringLiteral("NULL"));
    // The markers are found in either case, and the names come in the order of the text with
    // repeats kept, so ordID is listed twice.
    EXPECT_EQ(MasterFieldNames(QStringLiteral("a=#MDST_ordID# AND b=#mdst_x# OR #MDST_ordID#")),
              (QStringList{QStringLiteral("ordID"), QStringLiteral("x"), QStringLiteral("ordID")}));
    // The entry is found although its name is written in the other case and has a space before the
    // equals sign.
    EXPECT_EQ(EntryValue(SplitEntries(QStringLiteral("A =1;TreeParentFilter= AND p%s")), QStringLiteral("a")),
              QStringLiteral("1"));
}

// The statement becomes the body of a common table expression, where SQL Server allows ORDER BY
// only together with TOP or the like. A plain outer ORDER BY is therefore cut off, one that
// decides which TOP rows are taken stays, and one inside parentheses is left alone.
TEST(ViewerText, TreeStatementsAreWrappedOrRefusedClearly) {
    TkvTreeStatement s =
        SplitTreeStatement(QStringLiteral("SELECT a FROM t ORDER BY a"), QStringLiteral("L"));
    EXPECT_EQ(s.Select, QStringLiteral("SELECT a FROM t"));
    s = SplitTreeStatement(QStringLiteral("SELECT TOP 5 a FROM t ORDER BY a"), QStringLiteral("L"));
    EXPECT_EQ(s.Select, QStringLiteral("SELECT TOP 5 a FROM t ORDER BY a"));
    s = SplitTreeStatement(QStringLiteral("SELECT a FROM (SELECT TOP 1 a FROM t ORDER BY a) x"),
                           QStringLiteral("L"));
    EXPECT_EQ(s.Select, QStringLiteral("SELECT a FROM (SELECT TOP 1 a FROM t ORDER BY a) x"));
    // A WITH cannot stand inside another expression's body, so the statement's own expressions are
    // split off and put into the same list before OrigQuery, which may refer only to those named
    // ahead of it.
    s = SplitTreeStatement(QStringLiteral("WITH c AS (SELECT 1 a) SELECT a FROM c ORDER BY a"),
                           QStringLiteral("L"));
    EXPECT_EQ(s.Ctes, QStringLiteral("c AS (SELECT 1 a)"));
    EXPECT_EQ(
        WrapTreeStatement(s, QStringLiteral(" SELECT * FROM OrigQuery")),
        QStringLiteral("WITH c AS (SELECT 1 a),OrigQuery AS (SELECT a FROM c) SELECT * FROM OrigQuery"));
    // A batch with a DECLARE, two statements in a row and a statement that is no SELECT must all
    // throw. The message has to carry the level name given as second argument.
    for (const char* bad : {"DECLARE @x int SELECT @x", "SELECT 1 SELECT 2", "UPDATE t SET a=1"}) {
        try {
            SplitTreeStatement(QString::fromLatin1(bad), QStringLiteral("Machines"));
            ADD_FAILURE() << bad;
        } catch (const kv::Exception& e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("'Machines'"))) << e.message().toStdString();
        }
    }
    // The second SELECT belongs to the UNION, so this is one statement, unlike the refused SELECT
    // 1 SELECT 2.
    s = SplitTreeStatement(QStringLiteral("SELECT a FROM t UNION SELECT b FROM u"), QStringLiteral("L"));
    EXPECT_EQ(s.Select, QStringLiteral("SELECT a FROM t UNION SELECT b FROM u"));
}
