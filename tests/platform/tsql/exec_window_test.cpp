// Window functions and TOP as SQL Server answers them: each case a statement
// and the rows it gives (first column, joined by ",") or its error number.
#include "exec_fixture.h"

using namespace exectest;

namespace {

// An empty expected string stands for a statement that gives no rows, as in the TOP 0 cases, while
// an error case is written as the word and the number, such as "error 4112".
struct Case {
    const char* sql;
    const char* expected; // column 0 of every row joined by ",", or "error N"
};

class WindowTest : public ExecTest {
protected:
    // The base SetUp comes first because run() needs what the fixture prepares. The rows are
    // chosen for their edges: jobs 2 and 3 tie at cost 30, jobs 5 and 8 tie at 20, and 'MECH'
    // differs from 'mech' only in case. The expected rows count both spellings as one department,
    // so mech has five jobs, elec three and civil two. Changing a row here changes the answers in
    // all three tests.
    void SetUp() override {
        ExecTest::SetUp();
        run(QStringLiteral(
            "CREATE TABLE Job (jobID int NOT NULL PRIMARY KEY, jobDept varchar(10), jobCost money, "
            "jobHours int) "
            "INSERT INTO Job VALUES (1, 'mech', 10, 5), (2, 'mech', 30, 7), (3, 'MECH', 30, 2), "
            "(4, 'elec', 5, 1), (5, 'elec', 20, 4), (6, 'civil', 40, 8), (7, 'mech', 15, 3), "
            "(8, 'elec', 20, 6), (9, 'civil', 1, 9), (10, 'mech', 50, 10)"));
    }
    void expectAll(const Case* cases, size_t n) {
        // The lambda captures this so that each statement runs through column() against the table
        // made in SetUp.
        expectAnswers(cases, n, [this](const QString& sql) { return column(sql); });
    }
};

} // namespace

TEST_F(WindowTest, RankingAndAggregatesOverPartitions) {
    // Sorted by cost, the values are 1, 5, 10, 15, 20, 20, 30, 30, 40, 50. RANK leaves gaps after
    // ties (5, 5, 7, 7, 9) and DENSE_RANK does not (5, 5, 6, 6, 7). NTILE(3) deals ten rows out as
    // 4, 3 and 3. The window sees only rows that pass WHERE, so MAX OVER () for job 1 is 10 and
    // not 50. The average of the int hours 8 and 9 is cut to 8.
    const Case cases[] = {
        {"SELECT ROW_NUMBER() OVER (ORDER BY jobCost DESC, jobID) FROM Job ORDER BY jobID",
         "8,3,4,9,5,2,7,6,10,1"},
        {"SELECT jobID FROM (SELECT jobID, ROW_NUMBER() OVER (PARTITION BY jobDept ORDER BY jobCost DESC, "
         "jobID) "
         "AS n FROM Job) X WHERE n = 1 ORDER BY jobID",
         "5,6,10"},
        {"SELECT RANK() OVER (ORDER BY jobCost) FROM Job ORDER BY jobID", "3,7,7,2,5,9,4,5,1,10"},
        {"SELECT DENSE_RANK() OVER (ORDER BY jobCost) FROM Job ORDER BY jobID", "3,6,6,2,5,7,4,5,1,8"},
        {"SELECT NTILE(3) OVER (ORDER BY jobID) FROM Job ORDER BY jobID", "1,1,1,1,2,2,2,3,3,3"},
        {"SELECT COUNT(*) OVER (PARTITION BY jobDept) FROM Job ORDER BY jobID", "5,5,5,3,3,2,5,3,2,5"},
        {"SELECT SUM(jobHours) OVER (PARTITION BY jobDept ORDER BY jobID) FROM Job WHERE jobDept = 'elec' "
         "ORDER BY jobID",
         "1,5,11"},
        {"SELECT SUM(jobHours) OVER (ORDER BY jobID ROWS BETWEEN 1 PRECEDING AND CURRENT ROW) FROM Job "
         "WHERE jobID <= 4 ORDER BY jobID",
         "5,12,9,3"},
        {"SELECT AVG(jobHours) OVER (PARTITION BY jobDept) FROM Job WHERE jobDept = 'civil'", "8,8"},
        {"SELECT MAX(jobCost) OVER () FROM Job WHERE jobID = 1", "10"},
        {"SELECT MIN(jobID) FROM Job GROUP BY jobDept ORDER BY RANK() OVER (ORDER BY SUM(jobHours) DESC)",
         "1,6,4"},
        {"SELECT ROW_NUMBER() OVER () FROM Job", "error 4112"},
        {"SELECT RANK() FROM Job", "error 10753"},
        {"SELECT ROW_NUMBER() OVER (ORDER BY 1) FROM Job", "error 5308"},
        {"SELECT COUNT(DISTINCT jobDept) OVER () FROM Job", "error 10759"},
        {"SELECT GETDATE() OVER (ORDER BY jobID) FROM Job", "error 4113"},
        {"SELECT RANK() OVER (ORDER BY jobID ROWS UNBOUNDED PRECEDING) FROM Job", "error 10752"},
        {"SELECT SUM(jobHours) OVER (ORDER BY jobID RANGE BETWEEN 1 PRECEDING AND CURRENT ROW) FROM Job",
         "error 4194"},
        {"SELECT jobID FROM Job WHERE ROW_NUMBER() OVER (ORDER BY jobID) = 1", "error 4108"},
    };
    expectAll(cases, std::size(cases));
}

TEST_F(WindowTest, TopForms) {
    // A percentage is rounded up to whole rows: 25 percent of ten is 2.5, which gives 3. WITH TIES
    // goes on past the limit while the sort key equals that of the last row taken, so TOP 3 by
    // cost ends at job 2 with cost 30 and also brings job 3. Without ORDER BY there is no key to
    // compare, hence error 1062.
    const Case cases[] = {
        {"SELECT TOP 3 jobID FROM Job ORDER BY jobCost DESC, jobID", "10,6,2"},
        {"SELECT TOP (2) jobID FROM Job ORDER BY jobID", "1,2"},
        {"DECLARE @n int SET @n = 4 SELECT TOP (@n) jobID FROM Job ORDER BY jobID", "1,2,3,4"},
        {"SELECT TOP (1 + 1) jobID FROM Job ORDER BY jobID DESC", "10,9"},
        {"SELECT TOP 0 jobID FROM Job", ""},
        {"SELECT TOP 2 WITH TIES jobID FROM Job ORDER BY jobCost DESC", "10,6"},
        {"SELECT TOP 3 WITH TIES jobID FROM Job ORDER BY jobCost DESC", "10,6,2,3"},
        {"SELECT COUNT(*) FROM (SELECT TOP 1 WITH TIES jobDept FROM Job ORDER BY jobDept DESC) X", "5"},
        {"SELECT TOP 25 PERCENT jobID FROM Job ORDER BY jobID", "1,2,3"},
        {"SELECT TOP 10 PERCENT jobID FROM Job ORDER BY jobID", "1"},
        {"SELECT TOP (100) PERCENT jobID FROM Job WHERE jobID < 3 ORDER BY jobID", "1,2"},
        {"SELECT TOP 0 PERCENT jobID FROM Job", ""},
        {"SELECT TOP 30 PERCENT WITH TIES jobID FROM Job ORDER BY jobCost DESC", "10,6,2,3"},
        {"SELECT TOP 2 WITH TIES jobID FROM Job", "error 1062"},
        {"SELECT TOP 101 PERCENT jobID FROM Job", "error 1031"},
        {"DECLARE @n int SET @n = -1 SELECT TOP (@n) jobID FROM Job", "error 1014"},
        {"SELECT TOP (1.5) jobID FROM Job", "error 1060"},
        {"SELECT jobID FROM Job ORDER BY jobID OFFSET 2 ROWS", "error 102"},
    };
    expectAll(cases, std::size(cases));
}

TEST_F(WindowTest, TopInUpdateAndDelete) {
    // The update has no order, so the test counts changed rows and does not ask which ones. No job
    // starts with zero hours, so the count of 2 comes from this statement alone.
    run(QStringLiteral("UPDATE TOP (2) Job SET jobHours = 0 WHERE jobDept = 'elec'"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM Job WHERE jobHours = 0")), QStringLiteral("2"));
    // Half of the two civil jobs is one row.
    run(QStringLiteral("UPDATE TOP (50) PERCENT Job SET jobCost = 0 WHERE jobDept = 'civil'"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM Job WHERE jobCost = 0")), QStringLiteral("1"));
    // Five jobs match here, since 'MECH' counts as 'mech', so three deletions leave two.
    const auto deleted = run(QStringLiteral("DELETE TOP (3) FROM Job WHERE jobDept = 'mech'"));
    EXPECT_EQ(deleted.rowsAffected, 3);
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM Job WHERE jobDept = 'mech'")), QStringLiteral("2"));
    // Seven rows remain at this point, and 10 percent of seven is 0.7, rounded up to one, which
    // leaves six.
    run(QStringLiteral("DELETE TOP (10) PERCENT Job"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM Job")), QStringLiteral("6"));
    // SELECT takes TOP 2 without parentheses, but UPDATE requires them, so the bare number is a
    // syntax error.
    EXPECT_EQ(errorOf(QStringLiteral("UPDATE TOP 2 Job SET jobHours = 1")), 102);
    EXPECT_EQ(errorOf(QStringLiteral("DELETE TOP (1) Job FROM Job J WHERE J.jobID = 1")), 102);
}
