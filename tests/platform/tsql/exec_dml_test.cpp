// INSERT/UPDATE/DELETE forms and APPLY, with expected rows as SQL Server gives them.
#include "exec_fixture.h"

using namespace exectest;

namespace {

// Every test starts from the same three small tables in a new in-memory database, so a test may
// change or delete rows freely.
class DmlTest : public ExecTest {
protected:
    void SetUp() override {
        ExecTest::SetUp();
        // Node.nod_grpID and Lang.lngID are plain columns with no foreign key, so tests can delete
        // nodes or groups in any order.
        run(QStringLiteral(
            "CREATE TABLE Node (nodID char(2) NOT NULL PRIMARY KEY, nodName varchar(20), nod_grpID int, "
            "nodLevel int) "
            "CREATE TABLE Grp (grpID int NOT NULL PRIMARY KEY, grpName varchar(20), grpLevel int) "
            "CREATE TABLE Lang (lngID char(2) NOT NULL, lngNo int NOT NULL, lngText varchar(30), lngShort "
            "varchar(5), "
            "CONSTRAINT PK_Lang PRIMARY KEY (lngID, lngNo))"));
        // The gaps in the data matter. N3 has no group and no Lang rows, which separates inner
        // from outer joins and CROSS from OUTER APPLY. Group levels run 2, 1, 3 against ids 1, 2,
        // 3, so ordering by level differs from ordering by id. N2's only text has a NULL lngShort.
        run(QStringLiteral(
            "INSERT INTO Grp VALUES (1,'one',2) INSERT INTO Grp VALUES (2,'two',1) INSERT INTO Grp VALUES "
            "(3,'three',3) "
            "INSERT INTO Node VALUES ('N1','first',1,1) INSERT INTO Node VALUES ('N2','second',2,2) "
            "INSERT INTO Node VALUES ('N3','third',NULL,3) "
            "INSERT INTO Lang VALUES ('N1',1,'Erste','E'), ('N1',2,'First','F'), ('N2',1,'Zweite',NULL)"));
    }
};

} // namespace

TEST_F(DmlTest, UpdateFromWithTheTargetRepeatedInFrom) {
    // N1 and N2 take the names of groups 1 and 2. N3 has a NULL group, finds no join partner and
    // keeps 'third'.
    run(QStringLiteral(
        "UPDATE Node SET nodName=grpName FROM Node INNER JOIN Grp ON grpID=nod_grpID WHERE grpLevel<3"));
    EXPECT_EQ(column(QStringLiteral("SELECT nodName FROM Node ORDER BY nodID")),
              QStringLiteral("one,two,third"));
    // Target by alias, qualified SET column, self-join through another alias.
    run(QStringLiteral(
        "UPDATE L SET [L].lngShort = S.lngShort FROM Lang L INNER JOIN Lang S ON S.lngID=L.lngID "
        "AND S.lngNo=2 WHERE L.lngNo=1"));
    // N1's first text takes 'F' from its second. N2 has no text number 2 to join, so its NULL
    // stays and shows as '-'.
    EXPECT_EQ(column(QStringLiteral("SELECT ISNULL(lngShort,'-') FROM Lang ORDER BY lngID, lngNo")),
              QStringLiteral("F,F,-"));
}

TEST_F(DmlTest, UpdateFromWithTheTargetSecondAndAlsoJoinedUnderAnAlias) {
    // Rows 2 and 3 both belong to user 2, but only row 2 shares its node with a row of user 1.
    run(QStringLiteral(
        "CREATE TABLE Def (defID int NOT NULL PRIMARY KEY, def_nodID char(2), defUser int, defValue "
        "varchar(10)) INSERT INTO Def VALUES (1, 'N1', 1, 'a'), (2, 'N1', 2, NULL), (3, 'N2', 2, NULL)"));
    // Def is the table being updated and Other is a separate read of the same table, so the two
    // defUser conditions apply to different rows. Row 2 finds row 1 through Other and gets N1's
    // name; row 3 finds nothing for N2 and stays NULL.
    run(QStringLiteral(
        "UPDATE Def SET [Def].defValue = [Node].[nodName] FROM Node INNER JOIN Def ON "
        "[Node].nodID=[Def].def_nodID INNER JOIN Def As Other ON Other.def_nodID=Def.def_nodID AND "
        "Other.defUser=1 WHERE Def.defUser=2"));
    EXPECT_EQ(column(QStringLiteral("SELECT ISNULL(defValue, '-') FROM Def ORDER BY defID")),
              QStringLiteral("a,first,-"));
}

TEST_F(DmlTest, UpdateFromKeepsOuterJoinedTargetRows) {
    const auto r =
        run(QStringLiteral("UPDATE Node SET nodLevel=ISNULL(grpLevel, 0) FROM Node LEFT JOIN Grp ON "
                           "grpID=nod_grpID"));
    // N3 has no matching group but still counts as an updated row, because the LEFT JOIN keeps it.
    EXPECT_EQ(r.rowsAffected, 3);
    // N1 gets level 2 from group 1, N2 gets level 1 from group 2, and N3 gets the 0 from ISNULL.
    EXPECT_EQ(column(QStringLiteral("SELECT nodLevel FROM Node ORDER BY nodID")), QStringLiteral("2,1,0"));
}

TEST_F(DmlTest, UpdateFromACteOnly) {
    // FROM names only the CTE, so the condition ID=nodID is what ties it to the updated table. Src
    // yields 10, 20 and 30; Lvl > 10 rules out N1, which keeps level 1.
    run(QStringLiteral(
        "WITH Src(ID, Lvl) AS (SELECT nodID, nodLevel * 10 FROM Node) UPDATE Node SET nodLevel=Lvl "
        "FROM Src WHERE ID=nodID AND Lvl > 10"));
    EXPECT_EQ(column(QStringLiteral("SELECT nodLevel FROM Node ORDER BY nodID")), QStringLiteral("1,20,30"));
}

TEST_F(DmlTest, DeleteWithoutFromInsertWithoutIntoAndDeleteJoin) {
    run(QStringLiteral("DELETE Node WHERE nodID='N3'"));
    run(QStringLiteral("INSERT Grp (grpID, grpName) VALUES (9, 'nine')"));
    EXPECT_EQ(column(QStringLiteral("SELECT nodID FROM Node ORDER BY nodID")), QStringLiteral("N1,N2"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT grpName FROM Grp WHERE grpID=9")).toString(),
              QStringLiteral("nine"));
    // Only the table behind alias L loses rows; Node is just read. Both N1 texts match the node
    // named 'first' and go.
    run(QStringLiteral("DELETE L FROM Lang L INNER JOIN Node ON nodID=L.lngID WHERE nodName='first'"));
    // One row is left, so no ORDER BY is needed for a fixed answer.
    EXPECT_EQ(column(QStringLiteral("SELECT lngID FROM Lang")), QStringLiteral("N2"));
}

TEST_F(DmlTest, InsertSelectNormalisesDateLiteralsForDateColumns) {
    run(QStringLiteral("CREATE TABLE Ev (evID int NOT NULL PRIMARY KEY, evDate datetime)"));
    // The UPDATE aims at evID 3, which does not exist yet, so it must run without error and change
    // nothing. The second literal has one-digit minutes and seconds, which must come back padded
    // as 13:05:07.
    run(QStringLiteral(
        "INSERT INTO Ev (evID, evDate) SELECT 1, '2000-01-01 00:00:00' INSERT INTO Ev VALUES (2, "
        "'2020-01-31 13:5:7') UPDATE Ev SET evDate='2021-03-04' WHERE evID=3"));
    // Style 121 writes the date, time and milliseconds in 23 characters, so a value stored as the
    // raw input text would show up as a difference.
    EXPECT_EQ(column(QStringLiteral("SELECT CONVERT(varchar(23), evDate, 121) FROM Ev ORDER BY evID")),
              QStringLiteral("2000-01-01 00:00:00.000,2020-01-31 13:05:07.000"));
    // A text variable or a day count written into a datetime column is stored as a date too.
    run(QStringLiteral("DECLARE @t varchar(20) SET @t='2021-2-3 4:5:6' UPDATE Ev SET evDate=@t WHERE evID=1 "
                       "INSERT INTO Ev VALUES (3, 1)"));
    // Day 0 is 1900-01-01, so the number 1 reads back as 1900-01-02.
    EXPECT_EQ(column(QStringLiteral("SELECT CONVERT(varchar(23), evDate, 121) FROM Ev ORDER BY evID")),
              QStringLiteral("2021-02-03 04:05:06.000,2020-01-31 13:05:07.000,1900-01-02 00:00:00.000"));
}

TEST_F(DmlTest, OuterApplyCorrelatedTopOneByOrder) {
    // The lowest-level group whose level is at least the node's level, per node.
    const auto rs =
        rows(QStringLiteral("SELECT N.nodID, G.grpName, G.grpLevel FROM Node N OUTER APPLY (SELECT TOP 1 "
                            "grpName, grpLevel FROM Grp "
                            "WHERE grpLevel >= N.nodLevel ORDER BY grpLevel) G ORDER BY N.nodID"));
    ASSERT_EQ(rs.rows.size(), 3);
    // N1 has level 1, and all three groups reach it; the lowest is 'two' at level 1. N2 at level 2
    // gets 'one', and N3 at level 3 gets 'three'. Taking the first group by id would give N1 'one'
    // instead.
    EXPECT_EQ(rs.rows[0][1].toString(), QStringLiteral("two"));
    EXPECT_EQ(rs.rows[1][1].toString(), QStringLiteral("one"));
    EXPECT_EQ(rs.rows[2][1].toString(), QStringLiteral("three"));
    // A column that comes out of the applied query keeps its declared type.
    EXPECT_EQ(rs.columns[2].typeName, QStringLiteral("int"));
}

TEST_F(DmlTest, ApplyOfAnUnknownFunctionNamesTheFunction) {
    // Correlated or not, TOP 1 or all rows: the missing function is the invalid object.
    for (const char* q :
         {"SELECT N.nodID FROM Node N OUTER APPLY (SELECT TOP 1 * FROM dbo.NoSuchRows(N.nodID)) X",
          "SELECT N.nodID FROM Node N CROSS APPLY (SELECT * FROM dbo.NoSuchRows(N.nodID)) X",
          "SELECT N.nodID FROM Node N OUTER APPLY (SELECT TOP 1 * FROM dbo.NoSuchRows(1)) X"}) {
        QString message;
        // 208 is SQL Server's number for an invalid object name. The query is streamed because the
        // three variants share this check.
        EXPECT_EQ(errorOf(QLatin1String(q), &message), 208) << q;
        EXPECT_TRUE(message.contains(QLatin1String("NoSuchRows"))) << message.toStdString();
    }
}

TEST_F(DmlTest, CrossApplyDropsRowsWithoutAMatchOuterKeepsThem) {
    // %1 takes CROSS or OUTER, so both runs differ in that word alone.
    const QString q =
        QStringLiteral("SELECT N.nodID FROM Node N %1 APPLY (SELECT TOP 1 lngText FROM Lang WHERE "
                       "lngID=N.nodID ORDER BY lngNo DESC) L ORDER BY N.nodID");
    // N3 has no Lang rows, so its applied query is empty and CROSS drops it.
    EXPECT_EQ(column(q.arg(QStringLiteral("CROSS"))), QStringLiteral("N1,N2"));
    EXPECT_EQ(column(q.arg(QStringLiteral("OUTER"))), QStringLiteral("N1,N2,N3"));
    // ORDER BY lngNo DESC makes TOP 1 pick N1's text number 2, 'First'. L.* covers only the
    // applied query's columns, here lngText.
    EXPECT_EQ(
        column(QStringLiteral("SELECT L.* FROM Node N CROSS APPLY (SELECT TOP 1 lngText FROM Lang WHERE "
                              "lngID=N.nodID ORDER BY lngNo DESC) L ORDER BY N.nodID")),
        QStringLiteral("First,Zweite"));
}

// Sorting by L.lngText as well as nodID is needed because N1 appears twice and its two rows would
// otherwise have no fixed order.
TEST_F(DmlTest, CorrelatedApplyWithoutTopGivesEveryMatchingRow) {
    // Outer apply: a node with two texts gives two rows, one without texts one row of NULLs.
    EXPECT_EQ(
        column(QStringLiteral("SELECT N.nodID + ':' + ISNULL(L.lngText, '-') FROM Node N OUTER APPLY (SELECT "
                              "lngText FROM Lang WHERE lngID=N.nodID) L ORDER BY N.nodID, L.lngText")),
        QStringLiteral("N1:Erste,N1:First,N2:Zweite,N3:-"));
    // N1 gives two rows, N2 one and N3 none, so the total is 3.
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM Node N CROSS APPLY (SELECT * FROM Lang WHERE "
                                    "lngID=N.nodID AND lngNo>=1) L")),
              QStringLiteral("3"));
    // Names inside the applied query resolve there first (nodID is also a column outside).
    run(QStringLiteral(
        "CREATE TABLE Tag (nodID char(2), tag varchar(5)) INSERT INTO Tag VALUES ('N2', 'x')"));
    EXPECT_EQ(column(QStringLiteral("SELECT N.nodID FROM Node N CROSS APPLY (SELECT tag FROM Tag WHERE "
                                    "Tag.nodID=N.nodID AND nodID='N2') T")),
              QStringLiteral("N2"));
}

// An aggregate without GROUP BY returns one row even when nothing matches. That is why CROSS APPLY
// keeps N3 here, with a count of 0, although it drops N3 when the applied query selects plain
// rows.
TEST_F(DmlTest, ApplyOfAnAggregateExpressionsAndUncorrelatedQueries) {
    EXPECT_EQ(
        column(QStringLiteral("SELECT C.Cnt FROM Node N CROSS APPLY (SELECT COUNT(*) AS Cnt FROM Lang WHERE "
                              "lngID=N.nodID) C ORDER BY N.nodID")),
        QStringLiteral("2,1,0"));
    // The applied query has no FROM and so yields one row per node, computed from the outer row:
    // levels 3, 2 and 1 give 6, 4 and 2.
    EXPECT_EQ(
        column(QStringLiteral("SELECT X.Twice FROM Node N OUTER APPLY (SELECT N.nodLevel * 2 AS Twice) X "
                              "ORDER BY X.Twice DESC")),
        QStringLiteral("6,4,2"));
    // The trailing 1 makes column() read the second result column, grpName. The applied query does
    // not depend on the node, so its single row repeats for all three.
    EXPECT_EQ(
        column(QStringLiteral("SELECT N.nodID, G.grpName FROM Node N CROSS APPLY (SELECT grpName FROM Grp "
                              "WHERE grpID=2) G ORDER BY N.nodID"),
               1),
        QStringLiteral("two,two,two"));
}

TEST_F(DmlTest, UpdateWithOuterApply) {
    // The applied query exposes only grpName, so the unqualified lngID in WHERE is the updated
    // table's own column and limits the change to N2's one text.
    run(QStringLiteral(
        "UPDATE Lang SET lngText=S.grpName FROM Lang OUTER APPLY (SELECT grpName FROM Grp WHERE "
        "grpID=3) S WHERE lngID='N2'"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT lngText FROM Lang WHERE lngID='N2'")).toString(),
              QStringLiteral("three"));
}

TEST_F(DmlTest, RecursiveCteWithoutTheRecursiveKeyword) {
    // The condition n < 4 tests the row being extended, not the new one: 3 still produces 4, and 4
    // produces nothing, which ends the recursion.
    EXPECT_EQ(column(QStringLiteral("WITH R(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM R WHERE n < 4) "
                                    "SELECT n FROM R")),
              QStringLiteral("1,2,3,4"));
}
