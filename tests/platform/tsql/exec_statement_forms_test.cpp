// Statement forms beyond the program's own: SELECT ... INTO, EXCEPT and
// INTERSECT, nested WHILE with BREAK/CONTINUE, LOCAL FAST_FORWARD cursors,
// PIVOT and UNPIVOT.
#include "exec_cases.h"

using namespace exectest;

namespace {

// A table of three rows, of which just the first has a due date, for batches checked as pairs of
// SQL and expected text.
class StatementFormsTest : public CaseTest {
protected:
    void SetUp() override {
        CaseTest::SetUp();
        run(QStringLiteral(
            "CREATE TABLE T (tID int NOT NULL PRIMARY KEY, tName varchar(20), tDue datetime) "
            "INSERT INTO T VALUES (1, 'one', '2024-01-31') INSERT INTO T VALUES (2, 'two', NULL) "
            "INSERT INTO T VALUES (3, 'three', NULL)"));
    }
};

} // namespace

TEST_F(StatementFormsTest, SelectIntoCreatesTheTableFromTheQuery) {
    // Each case is a batch and its expected result as text: '|' between columns, ';' between rows,
    // NULL spelled out, and 'error' with the number for a batch that must fail. The order of the
    // cases matters, since later ones read Copy2 or fail because it already exists. A computed
    // column without a name fails too, and a query without rows still creates its table.
    expectCases({
        {"SELECT tID, tName INTO #copy FROM T WHERE tID > 1 SELECT * FROM #copy ORDER BY tID",
         "2|two;3|three"},
        {"SELECT tID AS id, tName AS label, tDue, CONVERT(decimal(10,2), tID) AS amount INTO Copy2 FROM T "
         "SELECT "
         "@@ROWCOUNT",
         "3"},
        // The columns keep the query's SQL Server types.
        {"SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, NUMERIC_SCALE FROM "
         "INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME = 'Copy2' ORDER BY ORDINAL_POSITION",
         "id|int|NULL|10|0;label|varchar|20|NULL|NULL;tDue|datetime|NULL|NULL|NULL;amount|decimal|NULL|10|2"},
        {"SELECT tDue FROM Copy2 WHERE id = 1", "2024-01-31T00:00:00.000"},
        {"SELECT * INTO Copy2 FROM T", "error 2714"},
        {"SELECT tID + 1 INTO Copy3 FROM T", "error 1038"},
        {"SELECT * INTO Copy4 FROM T WHERE 1 = 0 SELECT COUNT(*) FROM Copy4", "0"},
        {"SELECT tName INTO Copy5 FROM T WHERE tID = 1 UNION ALL SELECT 'extra' SELECT tName FROM Copy5 "
         "ORDER BY "
         "tName",
         "extra;one"},
    });
}

TEST_F(StatementFormsTest, SetOperationsLoopsAndCursors) {
    // UNION ALL and EXCEPT run from left to right, and EXCEPT drops duplicates, so 1 and 1 end as
    // a single 1. In the loop case each outer pass skips @j = 1, counts @j = 2 and breaks at 3, so
    // three passes give @n = 3. In the cursor case the -1 of the fetch past the last row outlives
    // CLOSE and DEALLOCATE.
    expectCases({
        {"SELECT tID FROM T EXCEPT SELECT 2 ORDER BY tID", "1;3"},
        {"SELECT tID FROM T INTERSECT SELECT 2", "2"},
        {"SELECT 1 UNION ALL SELECT 1 EXCEPT SELECT 2", "1"},
        // BREAK and CONTINUE act on the innermost loop.
        {"DECLARE @i int = 0, @j int, @n int = 0 WHILE @i < 3 BEGIN SET @i = @i + 1 SET @j = 0 WHILE 1 = 1 "
         "BEGIN "
         "SET @j = @j + 1 IF @j > 2 BREAK IF @j = 1 CONTINUE SET @n = @n + 1 END END SELECT @i, @j, @n",
         "3|3|3"},
        {"DECLARE @id int, @s varchar(50) = '' DECLARE c CURSOR LOCAL FAST_FORWARD FOR SELECT tID FROM T "
         "ORDER BY "
         "tID DESC OPEN c FETCH NEXT FROM c INTO @id WHILE @@FETCH_STATUS = 0 BEGIN SET @s = @s + "
         "CONVERT(varchar(5), "
         "@id) FETCH NEXT FROM c INTO @id END CLOSE c DEALLOCATE c SELECT @s, @@FETCH_STATUS",
         "321|-1"},
    });
}

TEST_F(StatementFormsTest, PivotAndUnpivotTurnRowsAndColumns) {
    // The data holds the cases that matter: two pump rows in 2024 to be added up, a seal whose one
    // quantity is NULL, and a meter with a NULL month.
    run(QStringLiteral(
        "CREATE TABLE Sales (slYear int, slPart varchar(10), slQty int) "
        "INSERT INTO Sales VALUES (2023, 'pump', 5) INSERT INTO Sales VALUES (2023, 'valve', 3) "
        "INSERT INTO Sales VALUES (2024, 'pump', 7) INSERT INTO Sales VALUES (2024, 'pump', 1) "
        "INSERT INTO Sales VALUES (2024, 'seal', NULL) "
        "CREATE TABLE Meter (mID int, mJan int, mFeb int) INSERT INTO Meter VALUES (1, 10, NULL) "
        "INSERT INTO Meter VALUES (2, 20, 30)"));
    // Seal keeps its row although both its sums are NULL, and pump adds 7 + 1 = 8 for 2024. COUNT
    // gives 0 where SUM would give NULL, and parts outside the IN list, such as seal there, are
    // not counted. UNPIVOT yields the column names as text, so mFeb sorts before mJan. The last
    // two cases fail on an unknown column and on the missing alias after PIVOT.
    expectCases({
        {"SELECT slPart, [2023], [2024] FROM (SELECT slPart, slYear, slQty FROM Sales) s PIVOT (SUM(slQty) "
         "FOR "
         "slYear IN ([2023], [2024])) p ORDER BY slPart",
         "pump|5|8;seal|NULL|NULL;valve|3|NULL"},
        // The other columns group the rows; COUNT counts the rows of each value.
        {"SELECT * FROM (SELECT slYear, slPart FROM Sales) s PIVOT (COUNT(slPart) FOR slPart IN ([pump], "
         "[valve])) "
         "AS p ORDER BY slYear",
         "2023|1|1;2024|2|0"},
        {"SELECT p.slYear, p.pump, p.seal FROM Sales PIVOT (MAX(slQty) FOR slPart IN (pump, seal)) p ORDER "
         "BY "
         "p.slYear",
         "2023|5|NULL;2024|7|NULL"},
        // UNPIVOT leaves the NULLs out.
        {"SELECT mID, mon, val FROM Meter UNPIVOT (val FOR mon IN (mJan, mFeb)) u ORDER BY mID, mon",
         "1|mJan|10;2|mFeb|30;2|mJan|20"},
        {"SELECT * FROM Sales PIVOT (SUM(nope) FOR slYear IN ([2023])) p", "error 207"},
        {"SELECT * FROM Sales PIVOT (SUM(slQty) FOR slYear IN ([2023]))", "error 102"},
    });
}
