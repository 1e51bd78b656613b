// Transactions with SQL Server's nesting, and errors: their numbers, what they
// stop, and that nothing is left half-written.
#include "exec_fixture.h"
#include "platform/tsql/ParseError.h"

using namespace exectest;

namespace {

// Each test starts with the single row 1, 'one', and no open transaction, so the expected counts
// and levels can be followed from there.
class TransactionTest : public ExecTest {
protected:
    void SetUp() override {
        ExecTest::SetUp();
        // The key and the unique index are separate on purpose of the numbers: a duplicate accID
        // gives 2627 and a duplicate accName 2601. The constraint is named because its name
        // appears in the message.
        run(QStringLiteral(
            "CREATE TABLE Acc (accID int NOT NULL, accName varchar(10) NOT NULL, accRef int NULL, "
            "CONSTRAINT PK_Accounts PRIMARY KEY (accID)) CREATE UNIQUE INDEX IX_AccName ON Acc (accName)"));
        run(QStringLiteral("INSERT INTO Acc VALUES (1, 'one', NULL)"));
    }
    // Includes the row from SetUp, so 1 means that nothing was added.
    int count() { return scalar(QStringLiteral("SELECT COUNT(*) FROM Acc")).toInt(); }
};

} // namespace

TEST_F(TransactionTest, BeginNestsCommitCommitsAtZeroRollbackUndoesAll) {
    run(QStringLiteral("BEGIN TRANSACTION"));
    // The first BEGIN came in a batch of its own and is still open here, so this one raises the
    // level from 1 to 2.
    run(QStringLiteral("BEGIN TRAN INSERT INTO Acc VALUES (2, 'two', NULL)"));
    // The connection's own counter and @@TRANCOUNT have to agree.
    EXPECT_EQ(db->transactionCount(), 2);
    EXPECT_EQ(scalar(QStringLiteral("SELECT @@TRANCOUNT")).toInt(), 2);
    // At level 2 a COMMIT only lowers the count; row 2 still depends on the outer transaction.
    run(QStringLiteral("COMMIT"));
    EXPECT_EQ(db->transactionCount(), 1);
    // A ROLLBACK goes to zero from any depth and takes row 2 with it.
    run(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(db->transactionCount(), 0);
    EXPECT_EQ(count(), 1); // the inner COMMIT committed nothing
    run(QStringLiteral(
        "BEGIN TRANSACTION INSERT INTO Acc VALUES (3, 'three', NULL) IF @@TRANCOUNT > 0 COMMIT"));
    // Row 1 and row 3: this COMMIT ran at level 1, so it was a real one.
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(errorOf(QStringLiteral("COMMIT")), 3902);
    EXPECT_EQ(errorOf(QStringLiteral("ROLLBACK")), 3903);
}

TEST_F(TransactionTest, ErrorInsideATransactionLeavesItOpen) {
    run(QStringLiteral("BEGIN TRANSACTION INSERT INTO Acc VALUES (2, 'two', NULL)"));
    // Outside TRY and with XACT_ABORT off, a duplicate key undoes only its own statement, so the
    // level below is still 1 and row 2 waits for the ROLLBACK.
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO Acc VALUES (1, 'dup', NULL)")), 2627);
    EXPECT_EQ(db->transactionCount(), 1);
    run(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK"));
    EXPECT_EQ(count(), 1); // nothing of the failed transaction stays
}

TEST_F(TransactionTest, ConstraintErrorsCarrySqlServerNumbers) {
    QString msg;
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO Acc VALUES (1, 'x', NULL)"), &msg), 2627);
    EXPECT_EQ(msg, QStringLiteral(
                       "Violation of PRIMARY KEY constraint 'PK_Accounts'. Cannot insert duplicate key in "
                       "object 'dbo.Acc'."));
    // Key 5 is free, so only the index on accName can refuse the row; 'ONE' equals 'one' because
    // names compare without regard to case.
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO Acc VALUES (5, 'ONE', NULL)")),
              2601); // unique index, KV_CI
    // accName is left out and has no default, so it would be NULL in a NOT NULL column.
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO Acc (accID) VALUES (6)"), &msg), 515);
    EXPECT_TRUE(msg.contains(QStringLiteral("accName"))) << msg.toStdString();
    EXPECT_EQ(errorOf(QStringLiteral("SELECT * FROM NoSuchTable"), &msg), 208);
    EXPECT_EQ(msg, QStringLiteral("Invalid object name 'NoSuchTable'."));
    EXPECT_EQ(errorOf(QStringLiteral("SELECT noSuchColumn FROM Acc"), &msg), 207);
    EXPECT_EQ(msg, QStringLiteral("Invalid column name 'noSuchColumn'."));
}

TEST_F(TransactionTest, AStatementErrorLetsTheBatchGoOnABatchErrorStopsIt) {
    // A duplicate key ends only its statement (SQL Server goes on), the error still reaches the caller.
    EXPECT_EQ(errorOf(QStringLiteral(
                  "INSERT INTO Acc VALUES (1, 'dup', NULL) INSERT INTO Acc VALUES (4, 'four', NULL)")),
              2627);
    // Row 1 and row 4; the second INSERT ran after the first one failed.
    EXPECT_EQ(count(), 2);
    // An invalid object ends the batch: what follows does not run.
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO Acc VALUES (5, 'five', NULL) SELECT * FROM Missing "
                                     "INSERT INTO Acc VALUES (6, 'six', NULL)")),
              208);
    // Row 5 stays although its batch failed, because without a transaction each statement commits
    // by itself. Row 6 stood after the failing SELECT and never ran.
    EXPECT_EQ(column(QStringLiteral("SELECT accID FROM Acc ORDER BY accID")), QStringLiteral("1,4,5"));
    try { // the failing statement's line and offset
        db->execute(QStringLiteral("SELECT 1\r\nSELECT 2\r\n  SELECT * FROM Missing"));
        // Without this the test would pass when no error is thrown at all.
        ADD_FAILURE() << "no error";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_EQ(e.line(), 3);
        // Offsets count from zero and include both characters of \r\n: two lines of 10, then two
        // spaces, put the SELECT at 22. Lines count from one.
        EXPECT_EQ(e.position(), 22);
    }
    // @@ERROR sees the failed statement.
    EXPECT_EQ(errorOf(QStringLiteral("DECLARE @e int INSERT INTO Acc VALUES (1, 'x', NULL) SET @e=@@ERROR "
                                     "INSERT INTO Acc VALUES (7, 'e' + CONVERT(varchar(10), @e), NULL)")),
              2627);
    // The name is built from @e, so 'e2627' shows both that SET read the number right after the
    // failure and that the batch went on.
    EXPECT_EQ(scalar(QStringLiteral("SELECT accName FROM Acc WHERE accID=7")).toString(),
              QStringLiteral("e2627"));
}

TEST_F(TransactionTest, AFailedMultiRowStatementWritesNothing) {
    // The duplicate comes last, so two good rows have to be undone with it.
    EXPECT_EQ(errorOf(QStringLiteral(
                  "INSERT INTO Acc VALUES (10, 'ten', NULL), (11, 'eleven', NULL), (1, 'd', NULL)")),
              2627);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(errorOf(QStringLiteral("UPDATE Acc SET accName = NULL")), 515);
    EXPECT_EQ(scalar(QStringLiteral("SELECT accName FROM Acc")).toString(), QStringLiteral("one"));
}

TEST_F(TransactionTest, MalformedSqlReportsAPositionAndRunsNothing) {
    try {
        // The INSERT is valid by itself, but the whole batch is parsed before any of it runs.
        db->execute(QStringLiteral("INSERT INTO Acc VALUES (2, 'two', NULL) SELECT FROM WHERE"));
        ADD_FAILURE() << "no error";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_EQ(e.number(), 102);
        // The second statement starts at offset 40, so the position must point well past the start
        // of the batch.
        EXPECT_GT(e.position(), 30);
    }
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(errorOf(QStringLiteral("SELECT 'unclosed")), 105);
}

TEST_F(TransactionTest, RolledBackDdlLeavesNoTableAndNoCatalogueRows) {
    run(QStringLiteral("BEGIN TRANSACTION CREATE TABLE Temp1 (a int) INSERT INTO Temp1 VALUES (1)"));
    // Inside the transaction the new table can be used at once.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Temp1")).toInt(), 1);
    run(QStringLiteral("ROLLBACK"));
    EXPECT_EQ(errorOf(QStringLiteral("SELECT * FROM Temp1")), 208);
    // The catalogue is asked separately, since its rows must go together with the table.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_NAME='Temp1'"))
            .toInt(),
        0);
}
