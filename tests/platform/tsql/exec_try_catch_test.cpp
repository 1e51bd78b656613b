// Error handling: TRY ... CATCH with the ERROR_*() functions, RAISERROR and its
// formatting, THROW, @@ERROR, XACT_STATE() and SET XACT_ABORT, and which errors
// end the statement, the batch or the transaction.
#include "exec_cases.h"
#include <QElapsedTimer>

using namespace exectest;

namespace {

class TryCatchTest : public CaseTest {
protected:
    void SetUp() override {
        CaseTest::SetUp();
        run(QStringLiteral("CREATE TABLE T (tID int NOT NULL PRIMARY KEY, tName varchar(20))"));
        run(QStringLiteral("INSERT INTO T VALUES (1, 'one')"));
    }
    QString keys() { return column(QStringLiteral("SELECT tID FROM T ORDER BY tID")); }
};

} // namespace

TEST_F(TryCatchTest, CatchSeesTheErrorThroughTheErrorFunctions) {
    const std::vector<Case> cases = {
        {"BEGIN TRY INSERT INTO T VALUES (1, 'dup') END TRY BEGIN CATCH SELECT ERROR_NUMBER(), "
         "ERROR_SEVERITY(), "
         "ERROR_STATE(), ERROR_PROCEDURE() END CATCH",
         "2627|16|1|NULL"},
        // ERROR_LINE is the line of the failing statement in the batch.
        {"SELECT 1\nBEGIN TRY\n  SELECT 2\n  RAISERROR('late', 16, 3)\nEND TRY\nBEGIN CATCH\n  SELECT "
         "ERROR_LINE(), "
         "ERROR_STATE(), ERROR_MESSAGE()\nEND CATCH",
         "1 / 2 / 4|3|late"},
        // The rest of the TRY block is skipped; the batch goes on after the CATCH block.
        {"BEGIN TRY RAISERROR('a', 16, 1) SELECT 'skipped' END TRY BEGIN CATCH SELECT 'caught' END CATCH "
         "SELECT "
         "'after'",
         "caught / after"},
        // Without an error the CATCH block does not run.
        {"BEGIN TRY SELECT 'fine' END TRY BEGIN CATCH SELECT 'caught' END CATCH", "fine"},
        // Outside a CATCH block the functions give NULL, also after one ended.
        {"SELECT ERROR_NUMBER(), ERROR_MESSAGE(), ERROR_LINE()", "NULL|NULL|NULL"},
        {"BEGIN TRY RAISERROR('a', 16, 1) END TRY BEGIN CATCH END CATCH SELECT ERROR_NUMBER()", "NULL"},
        // A nested TRY inside CATCH: the inner error while its CATCH runs, then the outer one again.
        {"BEGIN TRY RAISERROR('outer', 16, 1) END TRY BEGIN CATCH BEGIN TRY RAISERROR('inner', 16, 2) END "
         "TRY "
         "BEGIN CATCH SELECT ERROR_MESSAGE(), ERROR_STATE() END CATCH SELECT ERROR_MESSAGE(), ERROR_STATE() "
         "END "
         "CATCH",
         "inner|2 / outer|1"},
        // An error inside IF and a block inside TRY is caught as well.
        {"BEGIN TRY IF 1 = 1 BEGIN INSERT INTO T VALUES (1, 'dup') END END TRY BEGIN CATCH SELECT "
         "ERROR_NUMBER() "
         "END CATCH",
         "2627"},
        // @@ERROR: the error number in the CATCH block's first statement, 0 after a statement that worked.
        {"BEGIN TRY RAISERROR('a', 16, 1) END TRY BEGIN CATCH SELECT @@ERROR END CATCH", "50000"},
        {"BEGIN TRY INSERT INTO T VALUES (1, 'dup') END TRY BEGIN CATCH SELECT 1 SELECT @@ERROR END CATCH",
         "1 / 0"},
        // An error in the CATCH block goes to the client.
        {"BEGIN TRY RAISERROR('a', 16, 1) END TRY BEGIN CATCH INSERT INTO T VALUES (1, 'dup') END CATCH",
         "error 2627"},
        // BREAK and CONTINUE cross TRY blocks; the loop goes on after a caught error.
        {"DECLARE @i int = 0, @s varchar(20) = '' WHILE @i < 6 BEGIN SET @i = @i + 1 IF @i = 2 CONTINUE IF "
         "@i = 5 "
         "BREAK BEGIN TRY IF @i = 3 RAISERROR('x', 16, 1) SET @s = @s + CONVERT(varchar(5), @i) END TRY "
         "BEGIN "
         "CATCH SET @s = @s + 'c' END CATCH END SELECT @s",
         "1c4"},
    };
    expectCases(cases);
}

TEST_F(TryCatchTest, RaiserrorFormatsAndRaisesBySeverity) {
    const std::vector<Case> cases = {
        {"BEGIN TRY RAISERROR('Order %s has %d lines (%5d|%-4s|%05d|%x|%X|%o|%.2s|%i|%u|%%)', 16, 1, "
         "N'WO-1', 3, "
         "42, 'ab', -7, 255, 255, 8, 'xyz', -3, 4) END TRY BEGIN CATCH SELECT ERROR_MESSAGE(), "
         "ERROR_NUMBER() END "
         "CATCH",
         "Order WO-1 has 3 lines (   42|ab  |-0007|ff|FF|10|xy|-3|4|%)|50000"},
        // '*' takes the width from the arguments; '#' prefixes octal and hexadecimal.
        {"BEGIN TRY RAISERROR('[%*d] [%#x] [%#o] [%+d] [%-*s]', 16, 1, 4, 7, 255, 8, 5, 3, 'a') END TRY "
         "BEGIN CATCH "
         "SELECT ERROR_MESSAGE() END CATCH",
         "[   7] [0xff] [010] [+5] [a  ]"},
        // NULL and missing arguments print as (null); a variable holds the format.
        {"DECLARE @f nvarchar(50) = N'v=%s/%d/%s' BEGIN TRY RAISERROR(@f, 16, 1, NULL, NULL) END TRY BEGIN "
         "CATCH "
         "SELECT ERROR_MESSAGE() END CATCH",
         "v=(null)/(null)/(null)"},
        // Severity and state as given; a negative state becomes 1.
        {"BEGIN TRY RAISERROR('s', 11, 200) END TRY BEGIN CATCH SELECT ERROR_SEVERITY(), ERROR_STATE() END "
         "CATCH",
         "11|200"},
        {"BEGIN TRY RAISERROR('s', 18, -5) END TRY BEGIN CATCH SELECT ERROR_SEVERITY(), ERROR_STATE() END "
         "CATCH",
         "18|1"},
        // Severity 10 or less is a message: no CATCH, @@ERROR 0 (50000 WITH SETERROR).
        {"BEGIN TRY RAISERROR('info', 10, 1) SELECT 'went on', @@ERROR END TRY BEGIN CATCH SELECT 'caught' "
         "END "
         "CATCH",
         "went on|0"},
        {"RAISERROR('info', 0, 1) WITH SETERROR SELECT @@ERROR", "50000"},
        // Outside TRY a severity-16 RAISERROR ends nothing: the batch goes on, the client gets the error.
        {"RAISERROR('bad', 16, 1) INSERT INTO T VALUES (9, 'nine')", "error 50000"},
        {"SELECT COUNT(*) FROM T WHERE tID = 9", "1"},
        // SQL Server's refusals.
        {"RAISERROR('%d', 16, 1, 'text')", "error 2786"},
        {"RAISERROR('%s', 16, 1, 5)", "error 2786"},
        {"RAISERROR('x', 19, 1)", "error 2754"},
        {"RAISERROR(50000, 16, 1)", "error 2732"},
        {"RAISERROR(50001, 16, 1)", "error 18054"},
        {"RAISERROR('x', 16)", "error 102"},
    };
    expectCases(cases);
    const auto r = run(QStringLiteral("RAISERROR('info %d of %s', 5, 1, 7, 'x') WITH NOWAIT"));
    ASSERT_EQ(r.messages.size(), 1);
    EXPECT_EQ(r.messages[0].text, QStringLiteral("info 7 of x"));
    EXPECT_EQ(r.messages[0].severity, 5);
    QString message;
    EXPECT_EQ(errorOf(QStringLiteral("RAISERROR('Row %d failed', 16, 1, 12)"), &message), 50000);
    EXPECT_EQ(message, QStringLiteral("Row 12 failed"));
}

TEST_F(TryCatchTest, TheUsualTransactionTemplateRollsBackAndReportsTheError) {
    const QString batch = QStringLiteral(
        "BEGIN TRAN;\nBEGIN TRY\n  INSERT INTO T VALUES (2, 'two');\n  INSERT INTO T VALUES (1, 'dup');\n  "
        "COMMIT;\nEND TRY\nBEGIN CATCH\n  IF @@TRANCOUNT > 0 ROLLBACK;\n  DECLARE @m nvarchar(4000) = "
        "ERROR_MESSAGE(), @s int = ERROR_SEVERITY(), @st int = ERROR_STATE();\n  RAISERROR(@m, @s, "
        "@st);\nEND "
        "CATCH;");
    QString message;
    EXPECT_EQ(errorOf(batch, &message), 50000);
    EXPECT_TRUE(message.startsWith(QStringLiteral("Violation of PRIMARY KEY constraint")))
        << message.toStdString();
    EXPECT_EQ(keys(), QStringLiteral("1"));
    EXPECT_EQ(outcome(QStringLiteral("SELECT @@TRANCOUNT")), QStringLiteral("0"));
}

TEST_F(TryCatchTest, ThrowRaisesAndReraises) {
    const std::vector<Case> cases = {
        {"BEGIN TRY THROW 50001, 'thrown', 5 END TRY BEGIN CATCH SELECT ERROR_NUMBER(), ERROR_MESSAGE(), "
         "ERROR_SEVERITY(), ERROR_STATE() END CATCH",
         "50001|thrown|16|5"},
        {"DECLARE @n int = 60000, @m nvarchar(50) = N'from variables' BEGIN TRY THROW @n, @m, 1 END TRY "
         "BEGIN "
         "CATCH SELECT ERROR_NUMBER(), ERROR_MESSAGE() END CATCH",
         "60000|from variables"},
        // A bare THROW in CATCH re-raises the error as it was, to the outer TRY or to the client.
        {"BEGIN TRY BEGIN TRY INSERT INTO T VALUES (1, 'dup') END TRY BEGIN CATCH THROW END CATCH END TRY "
         "BEGIN "
         "CATCH SELECT ERROR_NUMBER(), ERROR_STATE() END CATCH",
         "2627|1"},
        {"BEGIN TRY RAISERROR('r', 16, 7) END TRY BEGIN CATCH SELECT 'handled'; THROW; END CATCH",
         "error 50000"},
        // THROW outside TRY ends the batch (RAISERROR does not).
        {"THROW 50002, 'stop', 1; INSERT INTO T VALUES (8, 'eight')", "error 50002"},
        {"SELECT COUNT(*) FROM T WHERE tID = 8", "0"},
        {"THROW", "error 10704"},
        {"THROW 49999, 'low', 1", "error 35100"},
        {"THROW 50000, 'state', 256", "error 35101"},
        // The statement before THROW needs its semicolon, as in SQL Server.
        {"SELECT 1 THROW 50001, 'x', 1", "error 102"},
    };
    expectCases(cases);
}

TEST_F(TryCatchTest, ErrorsEndTheStatementTheBatchOrTheTransaction) {
    // A constraint violation ends its statement only: the rest of the batch and the transaction go on.
    EXPECT_EQ(
        outcome(QStringLiteral("BEGIN TRAN INSERT INTO T VALUES (5, 'five') INSERT INTO T VALUES (1, 'dup') "
                               "INSERT INTO T VALUES (6, 'six') COMMIT")),
        QStringLiteral("error 2627"));
    EXPECT_EQ(keys(), QStringLiteral("1,5,6"));
    EXPECT_EQ(outcome(QStringLiteral("SELECT @@TRANCOUNT")), QStringLiteral("0"));
    // With XACT_ABORT ON the same error ends the batch and rolls the transaction back.
    EXPECT_EQ(
        outcome(QStringLiteral("SET XACT_ABORT ON BEGIN TRAN INSERT INTO T VALUES (7, 'seven') INSERT INTO T "
                               "VALUES (1, 'dup') INSERT INTO T VALUES (8, 'eight') COMMIT")),
        QStringLiteral("error 2627"));
    EXPECT_EQ(keys(), QStringLiteral("1,5,6"));
    EXPECT_EQ(outcome(QStringLiteral("SELECT @@TRANCOUNT")), QStringLiteral("0"));
    // The setting stays with the connection until it is turned off.
    EXPECT_EQ(outcome(QStringLiteral("INSERT INTO T VALUES (1, 'dup') INSERT INTO T VALUES (9, 'nine')")),
              QStringLiteral("error 2627"));
    EXPECT_EQ(keys(), QStringLiteral("1,5,6"));
    run(QStringLiteral("SET XACT_ABORT OFF"));
    // A conversion failure ends the batch and rolls the transaction back even without XACT_ABORT.
    EXPECT_EQ(
        outcome(QStringLiteral("BEGIN TRAN INSERT INTO T VALUES (7, 'seven') SELECT CONVERT(int, 'abc') "
                               "INSERT INTO T VALUES (8, 'eight')")),
        QStringLiteral("error 245"));
    EXPECT_EQ(keys(), QStringLiteral("1,5,6"));
    EXPECT_EQ(outcome(QStringLiteral("SELECT @@TRANCOUNT")), QStringLiteral("0"));
    // Inside TRY it dooms the transaction instead.
    EXPECT_EQ(
        outcome(QStringLiteral("BEGIN TRAN BEGIN TRY SELECT CONVERT(int, 'abc') END TRY BEGIN CATCH SELECT "
                               "ERROR_NUMBER(), XACT_STATE() ROLLBACK END CATCH")),
        QStringLiteral("245|-1"));
}

TEST_F(TryCatchTest, XactStateTellsACommittableFromADoomedTransaction) {
    const std::vector<Case> cases = {
        {"SELECT XACT_STATE()", "0"},
        {"BEGIN TRAN SELECT XACT_STATE() ROLLBACK", "1"},
        // Without XACT_ABORT a caught error leaves the transaction committable.
        {"BEGIN TRAN BEGIN TRY INSERT INTO T VALUES (2, 'two') INSERT INTO T VALUES (1, 'dup') END TRY BEGIN "
         "CATCH SELECT XACT_STATE() END CATCH COMMIT SELECT @@TRANCOUNT",
         "1 / 0"},
        {"SELECT COUNT(*) FROM T WHERE tID = 2", "1"},
        // With XACT_ABORT ON it is doomed: only a rollback is allowed.
        {"SET XACT_ABORT ON BEGIN TRAN BEGIN TRY INSERT INTO T VALUES (3, 'three') INSERT INTO T VALUES (1, "
         "'dup') END TRY BEGIN CATCH SELECT XACT_STATE() IF XACT_STATE() = -1 ROLLBACK SELECT XACT_STATE(), "
         "@@TRANCOUNT END CATCH",
         "-1 / 0|0"},
        {"SELECT COUNT(*) FROM T WHERE tID = 3", "0"},
        {"BEGIN TRAN BEGIN TRY INSERT INTO T VALUES (1, 'dup') END TRY BEGIN CATCH INSERT INTO T VALUES (4, "
         "'four') END CATCH",
         "error 3930"},
        {"SELECT @@TRANCOUNT", "0"},
        {"BEGIN TRAN BEGIN TRY INSERT INTO T VALUES (1, 'dup') END TRY BEGIN CATCH COMMIT END CATCH",
         "error 3930"},
        // A doomed transaction still open at the end of the batch is rolled back with error 3998.
        {"BEGIN TRAN BEGIN TRY INSERT INTO T VALUES (4, 'four') INSERT INTO T VALUES (1, 'dup') END TRY "
         "BEGIN "
         "CATCH SELECT 'handled' END CATCH",
         "error 3998"},
        {"SELECT @@TRANCOUNT, COUNT(*) FROM T WHERE tID = 4", "0|0"},
        // RAISERROR dooms nothing, even with XACT_ABORT ON.
        {"BEGIN TRAN BEGIN TRY RAISERROR('soft', 16, 1) END TRY BEGIN CATCH SELECT XACT_STATE() END CATCH "
         "ROLLBACK",
         "1"},
    };
    expectCases(cases);
}

TEST_F(TryCatchTest, WaitforDelayWaitsWithinItsBound) {
    QElapsedTimer timer;
    timer.start();
    EXPECT_EQ(outcome(QStringLiteral("WAITFOR DELAY '00:00:00.080' SELECT 1")), QStringLiteral("1"));
    EXPECT_GE(timer.elapsed(), 80);
    const std::vector<Case> cases = {
        {"DECLARE @d datetime = '1900-01-01 00:00:00.010' WAITFOR DELAY @d SELECT 2", "2"},
        {"WAITFOR DELAY '25:00'", "error 148"},
        {"WAITFOR DELAY 'soon'", "error 148"},
        {"WAITFOR DELAY '01:00:00'", "error 40000"}, // the engine does not block a connection that long
        {"WAITFOR TIME '23:00'", "error 102"},
    };
    expectCases(cases);
}
