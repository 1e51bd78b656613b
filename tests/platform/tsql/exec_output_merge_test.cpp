// OUTPUT inserted/deleted of INSERT, UPDATE and DELETE, to the client or INTO a
// table; MERGE with its three branches.
#include "exec_cases.h"

using namespace exectest;

namespace {

// Outcomes are compared as text: | between columns, ; between rows and a spaced slash between
// result sets.
class OutputTest : public CaseTest {
protected:
    void SetUp() override {
        CaseTest::SetUp();
        // The key on logCode is there to be violated: a second log row with the same code is what
        // makes an OUTPUT INTO fail.
        run(QStringLiteral(
            "CREATE TABLE Item (itID int IDENTITY(1,1) NOT NULL PRIMARY KEY, itCode varchar(10) NOT "
            "NULL, itQty int, itDate datetime) "
            "CREATE TABLE ItemLog (logCode varchar(10) NOT NULL PRIMARY KEY, logQty int)"));
    }
};

} // namespace

// The statements build on each other, so their order is part of the test. The inserts number a, b,
// c and d from 1 to 4, the updates then set b to 20 and a to 0, and so itQty = 4 picks out d alone
// for the DELETE. Adding or moving a row shifts the identity values expected further down.
TEST_F(OutputTest, OutputReturnsTheRowsAsWritten) {
    expectCases({
        // INSERT: inserted holds the new rows, identity and defaults included.
        {"INSERT INTO Item (itCode, itQty) OUTPUT inserted.itID, inserted.itCode, inserted.itQty VALUES "
         "('a', 1), "
         "('b', 2)",
         "1|a|1;2|b|2"},
        {"INSERT INTO Item (itCode, itQty, itDate) OUTPUT inserted.* VALUES ('c', 3, '2024-02-29')",
         "3|c|3|2024-02-29T00:00:00.000"},
        {"INSERT INTO Item (itCode, itQty) OUTPUT inserted.itCode + '!' AS x SELECT 'd', 4 SELECT "
         "SCOPE_IDENTITY(), "
         "@@ROWCOUNT",
         "d! / 4|1"},
        // UPDATE: deleted has the values before, inserted after; expressions may mix them.
        {"UPDATE Item SET itQty = itQty * 10 OUTPUT deleted.itQty AS was, inserted.itQty AS now, "
         "inserted.itQty - "
         "deleted.itQty AS diff WHERE itCode = 'b'",
         "2|20|18"},
        {"UPDATE I SET itQty = 0 OUTPUT deleted.itCode, deleted.itQty, inserted.itQty FROM Item I WHERE "
         "I.itCode = "
         "'a'",
         "a|1|0"},
        // DELETE: deleted holds the removed rows.
        {"DELETE FROM Item OUTPUT deleted.itID, deleted.itCode WHERE itQty = 4", "4|d"},
        {"DELETE FROM Item OUTPUT deleted.* WHERE 1 = 0", ""},
        {"SELECT itCode FROM Item ORDER BY itID", "a;b;c"},
        // A table variable as the target.
        {"DECLARE @t TABLE (a int, b varchar(5)) INSERT INTO @t OUTPUT inserted.b, inserted.a VALUES (5, "
         "'five')",
         "five|5"},
        // Only the pseudo tables of the statement exist.
        {"INSERT INTO Item (itCode) OUTPUT deleted.itCode VALUES ('x')", "error 4104"},
    });
}

// Rows sent INTO a table do not go to the client, so the first result set is that of the SELECT
// that follows, and a lone INSERT answers with nothing. A table variable ends with its batch,
// which is why @log and @gone are read in the statement that fills them.
TEST_F(OutputTest, OutputIntoATableKeepsTheRowsWithTheChange) {
    // The UPDATE takes b from 2 to 3 and c from 3 to 4. The code d is logged with 7 first, so
    // logging it again with 8 breaks the key of ItemLog; no other item has the quantity 8, so a
    // count of 0 proves that the insert was undone.
    expectCases({
        {"INSERT INTO Item (itCode, itQty) VALUES ('a', 1), ('b', 2), ('c', 3)", ""},
        {"DECLARE @log TABLE (id int, code varchar(10), was int, now int) UPDATE Item SET itQty = itQty + 1 "
         "OUTPUT "
         "inserted.itID, inserted.itCode, deleted.itQty, inserted.itQty INTO @log WHERE itQty >= 2 SELECT "
         "@@ROWCOUNT SELECT * FROM @log ORDER BY id",
         "2 / 2|b|2|3;3|c|3|4"},
        {"DECLARE @gone TABLE (code varchar(10)) DELETE FROM Item OUTPUT deleted.itCode INTO @gone (code) "
         "WHERE "
         "itCode = 'a' SELECT code FROM @gone",
         "a"},
        {"INSERT INTO Item (itCode, itQty) OUTPUT inserted.itCode, inserted.itQty INTO ItemLog (logCode, "
         "logQty) "
         "VALUES ('d', 7)",
         ""},
        {"SELECT logCode, logQty FROM ItemLog", "d|7"},
        // When the OUTPUT INTO fails, the change fails with it.
        {"INSERT INTO Item (itCode, itQty) OUTPUT inserted.itCode, inserted.itQty INTO ItemLog VALUES ('d', "
         "8)",
         "error 2627"},
        {"SELECT COUNT(*) FROM Item WHERE itQty = 8", "0"},
    });
}

namespace {

// Each test starts from the same three stock rows and compares the whole table afterwards, so rows
// that a MERGE should have left alone are checked too.
class MergeTest : public CaseTest {
protected:
    void SetUp() override {
        CaseTest::SetUp();
        // stQty is NOT NULL so that an insert branch can be made to fail with 515, while stNote
        // may be left out and then reads NULL.
        run(QStringLiteral("CREATE TABLE Stock (stID int NOT NULL PRIMARY KEY, stQty int NOT NULL, stNote "
                           "varchar(20)) "
                           "INSERT INTO Stock VALUES (1, 10, 'a') INSERT INTO Stock VALUES (2, 20, 'b') "
                           "INSERT INTO Stock VALUES (3, 30, 'c')"));
    }
    // Sorted by key, because the order in which MERGE writes its rows must not affect the
    // comparison.
    QString stock() { return outcome(QStringLiteral("SELECT stID, stQty, stNote FROM Stock ORDER BY stID")); }
};

} // namespace

// Which branch a row takes is settled before anything is written. Stock 1 matches and becomes 10 +
// 5 = 15, source row 4 is inserted, and stocks 2 and 3 have no source row and are deleted: four
// rows in @@ROWCOUNT. Were the new row 4 looked at again, it would match its own source row and
// grow to 80.
TEST_F(MergeTest, ThreeBranchesDecideOnTheRowsAsTheyWere) {
    expectCases({
        {"MERGE INTO Stock AS t USING (SELECT 1 AS id, 5 AS qty UNION ALL SELECT 4, 40) AS s ON t.stID = "
         "s.id "
         "WHEN MATCHED THEN UPDATE SET stQty = t.stQty + s.qty WHEN NOT MATCHED BY TARGET THEN INSERT (stID, "
         "stQty, "
         "stNote) VALUES (s.id, s.qty, 'new') WHEN NOT MATCHED BY SOURCE THEN DELETE; SELECT @@ROWCOUNT",
         "4"},
    });
    EXPECT_EQ(stock(), QStringLiteral("1|15|a;4|40|new"));
    // A matched row deleted does not make its source row "not matched".
    expectCases(
        {{"MERGE Stock USING (SELECT 1 AS id UNION ALL SELECT 9) s ON Stock.stID = s.id WHEN MATCHED THEN "
          "DELETE WHEN NOT MATCHED THEN INSERT VALUES (s.id, 0, NULL);",
          ""}});
    // Stock 4 has no source row but stays, as this MERGE has no branch for that case. Looking for
    // source row 1 again after the delete would have added 1|0|NULL.
    EXPECT_EQ(stock(), QStringLiteral("4|40|new;9|0|NULL"));
}

TEST_F(MergeTest, BranchConditionsVariablesAndSources) {
    run(QStringLiteral("CREATE TABLE Incoming (inID int, inQty int) INSERT INTO Incoming VALUES (1, 0) "
                       "INSERT INTO Incoming VALUES (2, 7)"));
    // The first branch whose condition holds takes the row.
    expectCases(
        {{"MERGE Stock t USING Incoming s ON t.stID = s.inID WHEN MATCHED AND s.inQty = 0 THEN DELETE "
          "WHEN MATCHED THEN UPDATE SET stQty = s.inQty, stNote = 'upd' WHEN NOT MATCHED BY SOURCE AND "
          "t.stQty > 25 THEN UPDATE SET stNote = 'gone';",
          ""}});
    // Row 1 meets s.inQty = 0 and is deleted, so the later update branch does not see it. Row 2
    // fails that condition and falls through to the update with 7. Row 3 has no incoming row and
    // 30 is above 25, so only its note changes.
    EXPECT_EQ(stock(), QStringLiteral("2|7|upd;3|30|gone"));
    // A table variable as the source, a variable in the values.
    expectCases(
        {{"DECLARE @bonus int = 100 DECLARE @src TABLE (id int, q int) INSERT INTO @src VALUES (3, 1) "
          "INSERT INTO @src VALUES (5, 2) MERGE Stock USING @src AS s ON Stock.stID = s.id WHEN MATCHED THEN "
          "UPDATE SET stQty = s.q + @bonus WHEN NOT MATCHED THEN INSERT (stID, stQty) VALUES (s.id, s.q * "
          "@bonus);",
          ""}});
    // Row 3 gets 1 + 100 = 101 and keeps its note, row 5 is new with 2 * 100 = 200 and no note,
    // and row 2 is untouched because no branch covers it.
    EXPECT_EQ(stock(), QStringLiteral("2|7|upd;3|101|gone;5|200|NULL"));
}

// Every statement here must leave Stock as it was, so a single look at the table at the end covers
// them all, and a case added here must fail as well.
TEST_F(MergeTest, ErrorsAreSqlServersAndUndoTheWholeStatement) {
    // Error 10713 comes from the missing semicolon alone, which MERGE requires at its end; the
    // other statements carry one so that they reach the error they are meant for.
    expectCases({
        // A target row matching two source rows.
        {"MERGE Stock t USING (SELECT 1 AS id UNION ALL SELECT 1) s ON t.stID = s.id WHEN MATCHED THEN "
         "UPDATE SET "
         "stQty = 0;",
         "error 8672"},
        {"MERGE Stock t USING (SELECT 1 AS id) s ON t.stID = s.id WHEN MATCHED THEN DELETE", "error 10713"},
        // The insert branch fails (NULL into NOT NULL): the update branch is undone with it.
        {"MERGE Stock t USING (SELECT 1 AS id, 99 AS qty UNION ALL SELECT 7, NULL) s ON t.stID = s.id WHEN "
         "MATCHED "
         "THEN UPDATE SET stQty = s.qty WHEN NOT MATCHED THEN INSERT (stID, stQty) VALUES (s.id, s.qty);",
         "error 515"},
        {"BEGIN TRY MERGE Stock t USING (SELECT 7 AS id) s ON t.stID = s.id WHEN NOT MATCHED THEN INSERT "
         "(stID) "
         "VALUES (s.id); END TRY BEGIN CATCH SELECT ERROR_NUMBER() END CATCH",
         "515"},
        {"MERGE Stock t USING NoSuchTable s ON t.stID = s.id WHEN MATCHED THEN DELETE;", "error 208"},
        {"MERGE NoSuchTable t USING Stock s ON t.stID = s.stID WHEN MATCHED THEN DELETE;", "error 208"},
    });
    // Had the update branch survived the failed insert, row 1 would read 99 here.
    EXPECT_EQ(stock(), QStringLiteral("1|10|a;2|20|b;3|30|c"));
}

// Tag starts empty, so both source rows are inserted as 1 and 2, and SCOPE_IDENTITY() must give
// the last, 2. The test opens a connection of its own because it needs none of the stock rows.
TEST(MergeIdentity, InsertBranchSetsScopeIdentity) {
    auto db = openConnection();
    db->execute(QStringLiteral(
        "CREATE TABLE Tag (tagID int IDENTITY(1,1) NOT NULL PRIMARY KEY, tagName varchar(10))"));
    const auto r = db->execute(QStringLiteral(
        "MERGE Tag USING (SELECT 'x' AS n UNION ALL SELECT 'y') s ON Tag.tagName = s.n WHEN NOT "
        "MATCHED THEN INSERT (tagName) VALUES (s.n); SELECT SCOPE_IDENTITY()"));
    // ASSERT rather than EXPECT: the next line indexes the first result set and must not run
    // without one. The MERGE adds no set, so the only one belongs to the SELECT.
    ASSERT_EQ(r.resultSets.size(), 1);
    EXPECT_EQ(r.resultSets[0].rows[0][0].toInt(), 2);
    try {
        // No tag has the number 5, so the row goes to the insert branch, which names the identity
        // column and must be refused with 544, as a plain INSERT is.
        db->execute(QStringLiteral("MERGE Tag USING (SELECT 5 AS id) s ON Tag.tagID = s.id WHEN NOT MATCHED "
                                   "THEN INSERT (tagID) VALUES (s.id);"));
        // Reached only when execute() did not throw; without it a MERGE that was accepted would
        // pass unnoticed.
        ADD_FAILURE() << "an explicit identity value needs IDENTITY_INSERT";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_EQ(e.number(), 544);
    }
}
