// Batches: several statements, variables, control flow, cursors, table
// variables, EXEC and the @@ variables; openCursor over the first result set.
#include "exec_fixture.h"
#include "platform/tsql/Runtime.h"

using namespace exectest;

namespace {

class BatchTest : public ExecTest {
protected:
    void SetUp() override {
        ExecTest::SetUp();
        run(QStringLiteral(
            "CREATE TABLE Ver (verID char(2) NOT NULL PRIMARY KEY, ver_docID char(2), verNo int, "
            "verDate datetime) "
            "CREATE TABLE Doc (docID char(2) NOT NULL PRIMARY KEY, docCurr int)"));
        // In key order the verNo values are 10, 30, 20 and 1, so sorting by key and by number give
        // different results. V4 belongs to D2, which has no row in Doc, so Doc holds a single row
        // and can be read without a filter.
        run(QStringLiteral(
            "INSERT INTO Doc VALUES ('D1', 0) "
            "INSERT INTO Ver VALUES ('V1','D1',10,'2020-01-01') INSERT INTO Ver VALUES ('V2','D1',30,NULL) "
            "INSERT INTO Ver VALUES ('V3','D1',20,NULL) INSERT INTO Ver VALUES ('V4','D2',1,NULL)"));
    }
};

} // namespace

TEST_F(BatchTest, CursorLoopRenumbersTheRowsItReads) {
    // The loop changes verNo, the very column the cursor is ordered by, and the changes must not
    // disturb its walk. The rows come as V1, V3, V2 and get 1, 2 and 3.
    run(QStringLiteral(
        "BEGIN  DECLARE    @id char(2),    @cnt int  DECLARE Cur CURSOR FAST_FORWARD FOR    SELECT verID    "
        "FROM Ver "
        "WHERE ver_docID='D1'    ORDER BY verNo  OPEN Cur  FETCH NEXT FROM Cur INTO @id  SET @cnt=0  "
        "WHILE @@FETCH_STATUS = 0  BEGIN    SET @cnt=@cnt+1    UPDATE Ver SET verNo=@cnt WHERE verID=@id    "
        "FETCH NEXT FROM Cur INTO @id  END  UPDATE Doc SET docCurr=@cnt WHERE docID='D1'  CLOSE Cur  "
        "DEALLOCATE Cur END"));
    // Listed by key this is V1 1, V2 3, V3 2, and V4 keeps its 1 because it belongs to another
    // document.
    EXPECT_EQ(column(QStringLiteral("SELECT verNo FROM Ver ORDER BY verID")), QStringLiteral("1,3,2,1"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT docCurr FROM Doc")).toInt(), 3);
}

TEST_F(BatchTest, VariablesAreCaseInsensitiveAndTyped) {
    // Every variable is read in another case or after a conversion: verNo 30 gives 31, the text
    // becomes a datetime and 5 becomes a true bit.
    const auto rs = rows(QStringLiteral("DECLARE @resId char(2), @n int, @d datetime, @b bit SELECT "
                                        "@resID=verID, @N=verNo FROM Ver WHERE verNo=30 "
                                        "SET @d='2020-01-01' SET @b=5 SELECT @RESID, @n + 1, @d, @b"));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("V2"));
    EXPECT_EQ(rs.rows[0][1].toInt(), 31);
    EXPECT_EQ(rs.rows[0][2].toDateTime(), QDateTime(QDate(2020, 1, 1), QTime(0, 0)));
    // The column type comes from the variable's declaration, not from the text assigned to it.
    EXPECT_EQ(rs.columns[2].typeName, QStringLiteral("datetime"));
    EXPECT_EQ(rs.rows[0][3], QVariant(true));
    // A date variable compares with a date column.
    EXPECT_EQ(scalar(QStringLiteral(
                         "DECLARE @d datetime SET @d='2020-01-01' SELECT verID FROM Ver WHERE verDate=@d"))
                  .toString(),
              QStringLiteral("V1"));
}

TEST_F(BatchTest, AssigningSelectReturnsNoRowsAndKeepsTheLastRow) {
    // Four rows are read and each overwrites @v, so V4, the last in ORDER BY order, remains. The
    // only result set is the one from the final select.
    const auto r =
        run(QStringLiteral("DECLARE @v char(2) SELECT @v=verID FROM Ver ORDER BY verID SELECT @v AS v"));
    ASSERT_EQ(r.resultSets.size(), 1);
    EXPECT_EQ(r.resultSets[0].rows[0][0].toString(), QStringLiteral("V4"));
    EXPECT_EQ(r.resultSets[0].columns[0].name, QStringLiteral("v"));
}

TEST_F(BatchTest, AssigningSelectAccumulatesRowByRowInItsOrder) {
    struct Case {
        const char* batch;
        const char* expected;
    };
    // In the running total the D1 rows come as 10, 20 and 30, so @t goes 10, 30, 60, and @n copies
    // the new value each time. In the counter case @i is raised before the CASE looks at it, so V3
    // is the first row to see a value above 2.
    const Case cases[] = {
        // Concatenation in ORDER BY order, not in the table's (key) order.
        {"DECLARE @s varchar(100) SET @s='' SELECT @s = @s + verID + ';' FROM Ver ORDER BY verNo DESC "
         "SELECT @s",
         "V2;V3;V1;V4;"},
        // A running total with a filter; the next item of the row sees the new value.
        {"DECLARE @t int, @n int SET @t=0 SET @n=0 SELECT @t = @t + verNo, @n = @t FROM Ver "
         "WHERE ver_docID='D1' ORDER BY verNo SELECT CONVERT(varchar(10),@t) + '/' + CONVERT(varchar(10),@n)",
         "60/60"},
        // A counter without any column, and a CASE over the accumulated value.
        {"DECLARE @i int, @m varchar(20) SET @i=0 SET @m='' SELECT @i = @i + 1, @m = CASE WHEN @i > 2 "
         "THEN @m + verID ELSE @m END FROM Ver ORDER BY verID SELECT @m + ':' + CONVERT(varchar(5),@i)",
         "V3V4:4"},
        // Over grouped rows; no row leaves the variable as it was.
        {"DECLARE @s varchar(50) SET @s='-' SELECT @s = @s + ver_docID FROM Ver GROUP BY ver_docID "
         "ORDER BY ver_docID DESC SELECT @s = @s + verID FROM Ver WHERE verNo > 100 SELECT @s",
         "-D2D1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(scalar(QString::fromUtf8(c.batch)).toString(), QString::fromUtf8(c.expected)) << c.batch;
    // An assigning select returns no rows to the client but still sets @@ROWCOUNT to the number it
    // read.
    EXPECT_EQ(scalar(QStringLiteral("DECLARE @s varchar(50) SET @s='' SELECT @s = @s + verID FROM Ver "
                                    "ORDER BY verID SELECT @@ROWCOUNT"))
                  .toInt(),
              4);
}

TEST_F(BatchTest, ResultSetsInOrderAndRowsAffectedOfTheLastChange) {
    // The update touches the three versions of D1, and the select after it must not overwrite that
    // count.
    const auto r = run(
        QStringLiteral("SELECT 1 AS a UPDATE Ver SET verNo=verNo WHERE ver_docID='D1' SELECT 'x' AS b, 2"));
    ASSERT_EQ(r.resultSets.size(), 2);
    EXPECT_EQ(r.resultSets[0].columns[0].name, QStringLiteral("a"));
    EXPECT_EQ(r.resultSets[1].rows[0][0].toString(), QStringLiteral("x"));
    // An expression without an alias gives a column with an empty name.
    EXPECT_EQ(r.resultSets[1].columns[1].name, QString());
    EXPECT_EQ(r.rowsAffected, 3);
}

TEST_F(BatchTest, IfElseRowCountAndExists) {
    // @@ROWCOUNT describes the statement just before it, so the test has to follow the select
    // directly. 99 matches no version, while 20 matches V3.
    const QString batch = QStringLiteral("DECLARE @v char(2) SELECT @v=verID FROM Ver WHERE verNo=%1 IF "
                                         "@@ROWCOUNT = 0 SELECT 'none' ELSE SELECT @v");
    EXPECT_EQ(scalar(batch.arg(99)).toString(), QStringLiteral("none"));
    EXPECT_EQ(scalar(batch.arg(20)).toString(), QStringLiteral("V3"));
    // There is no version of D3, so the condition holds and the only row of Doc is deleted.
    run(QStringLiteral(
        "IF NOT EXISTS(SELECT * FROM Ver WHERE ver_docID='D3') DELETE FROM Doc WHERE docID='D1'"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Doc")).toInt(), 0);
}

TEST_F(BatchTest, WhileWithBreakContinueAndReturn) {
    // Even values skip the addition. 1, 3, 5 and 7 are added, 8 is skipped as even, and 9 is the
    // value that reaches BREAK.
    EXPECT_EQ(
        scalar(QStringLiteral("DECLARE @i int, @s int SET @i=0 SET @s=0 WHILE @i < 10 BEGIN SET @i=@i+1 "
                              "IF @i % 2 = 0 CONTINUE IF @i > 7 BREAK SET @s=@s+@i END SELECT @s"))
            .toInt(),
        1 + 3 + 5 + 7);
    const auto r = run(QStringLiteral("SELECT 1 RETURN SELECT 2"));
    EXPECT_EQ(r.resultSets.size(), 1);
}

TEST_F(BatchTest, TableVariablesLiveForTheBatch) {
    // The three D1 versions are copied in, V1 is deleted because its 10 is below 20, and the
    // others become 21 and 31. Ordered by No, V3 comes first.
    const auto rs =
        rows(QStringLiteral("DECLARE @table TABLE(ID char(2), No int) INSERT INTO @table SELECT verID, verNo "
                            "FROM Ver WHERE ver_docID='D1' "
                            "DELETE FROM @table WHERE ID NOT IN (SELECT verID FROM Ver WHERE verNo >= 20) "
                            "UPDATE @table SET No = No + 1 SELECT * FROM @table ORDER BY No"));
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("V3"));
    EXPECT_EQ(rs.rows[1][1].toInt(), 31);
    EXPECT_EQ(rs.columns[0].typeName, QStringLiteral("char"));
    // A declaration inside a loop declares once: the rows stay.
    EXPECT_EQ(scalar(QStringLiteral("DECLARE @i int SET @i=0 WHILE @i < 3 BEGIN DECLARE @t TABLE(n int) "
                                    "INSERT INTO @t VALUES (@i) SET @i=@i+1 END SELECT COUNT(*) FROM @t"))
                  .toInt(),
              3);
    // The same batch again: the table variable was dropped and is made anew.
    EXPECT_EQ(rows(QStringLiteral("DECLARE @table TABLE(ID char(2)) SELECT COUNT(*) FROM @table"))
                  .rows[0][0]
                  .toInt(),
              0);
}

TEST_F(BatchTest, SessionOptionsAndTransactionCountTests) {
    run(QStringLiteral("SET QUOTED_IDENTIFIER ON"));
    run(QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED;\r\n\r\nSELECT 1"));
    // With no transaction open the condition is false, so neither COMMIT nor ROLLBACK runs and the
    // count stays at 0.
    run(QStringLiteral("IF @@TRANCOUNT > 0 COMMIT"));
    run(QStringLiteral("IF @@TRANCOUNT > 0 ROLLBACK"));
    EXPECT_EQ(db->transactionCount(), 0);
}

TEST_F(BatchTest, ExecCallsARegisteredProcedureWithPositionalArguments) {
    tsql::ProcedureDef def;
    def.name = QStringLiteral("BumpVersions");
    // Arguments arrive by position: args[0] is the document and args[1] the amount. The procedure
    // runs its own statement through the context and returns rows by adding a result set to out,
    // here with the number of arguments.
    def.fn = [](tsql::RoutineContext& ctx, const QVector<QVariant>& args, sqlclient::BatchResult& out) {
        ctx.execute(QStringLiteral("UPDATE Ver SET verNo = verNo + %1 WHERE ver_docID = '%2'")
                        .arg(args[1].toInt())
                        .arg(args[0].toString()));
        sqlclient::ResultSet rs;
        sqlclient::ColumnInfo done;
        done.name = QStringLiteral("Done");
        done.typeName = QStringLiteral("int");
        rs.columns.append(done);
        rs.rows.append({QVariant(args.size())});
        out.resultSets.append(rs);
    };
    // The registry is a single shared instance, so the procedure is not confined to this test's
    // connection.
    tsql::RoutineRegistry::instance().add(def);
    // The procedure was registered without a schema and is called with dbo. in front. The variable
    // is declared as @doc and passed as @DOC.
    const auto r = run(QStringLiteral("DECLARE @doc char(2) SET @doc='D2' EXEC dbo.BumpVersions @DOC, 5"));
    ASSERT_EQ(r.resultSets.size(), 1);
    EXPECT_EQ(r.resultSets[0].rows[0][0].toInt(), 2);
    // V4 is the only version of D2, so its 1 becomes 6.
    EXPECT_EQ(scalar(QStringLiteral("SELECT verNo FROM Ver WHERE verID='V4'")).toInt(), 6);
    // 2812 is SQL Server's number for a stored procedure that was not found.
    EXPECT_EQ(errorOf(QStringLiteral("EXEC dbo.NoSuchProcedure 1")), 2812);
}

TEST_F(BatchTest, UndeclaredVariableIsACompileErrorThatRunsNothing) {
    // The update stands before the faulty select, yet it must not run: the whole batch is checked
    // for undeclared variables first.
    EXPECT_EQ(errorOf(QStringLiteral("UPDATE Doc SET docCurr=5 SELECT @nothere")), 137);
    EXPECT_EQ(scalar(QStringLiteral("SELECT docCurr FROM Doc")).toInt(), 0);
}

TEST_F(BatchTest, OpenCursorStepsTheFirstResultAndRunsTheRestAfterIt) {
    // The two updates mark how far the batch has run: docCurr is 1 while rows are being stepped
    // and 2 once they have ended.
    auto cur = db->openCursor(QStringLiteral(
        "UPDATE Doc SET docCurr=1 SELECT verID, verNo FROM Ver ORDER BY verID UPDATE Doc SET docCurr=2"));
    ASSERT_NE(cur, nullptr);
    EXPECT_EQ(scalar(QStringLiteral("SELECT docCurr FROM Doc")).toInt(), 1); // ran before the rows
    ASSERT_EQ(cur->columns().size(), 2);
    EXPECT_EQ(cur->columns()[1].typeName, QStringLiteral("int"));
    QVector<QVariant> row;
    ASSERT_TRUE(cur->fetch(row));
    EXPECT_EQ(row[0].toString(), QStringLiteral("V1"));
    // The same statement text while the cursor steps: a statement of its own.
    EXPECT_EQ(rows(QStringLiteral("SELECT verID, verNo FROM Ver ORDER BY verID")).rows.size(), 4);
    // Starts at 1 for the row already fetched above.
    int n = 1;
    while (!cur->atEnd() && cur->fetch(row))
        ++n;
    EXPECT_EQ(n, 4);
    EXPECT_FALSE(cur->fetch(row));
    EXPECT_TRUE(cur->atEnd());
    EXPECT_EQ(scalar(QStringLiteral("SELECT docCurr FROM Doc")).toInt(), 2); // ran when the rows ended
    // A batch without a result set has nothing to step, so there is no cursor.
    EXPECT_EQ(db->openCursor(QStringLiteral("UPDATE Doc SET docCurr=3")), nullptr);
}

TEST_F(BatchTest, ClosingACursorEarlyFinishesTheBatch) {
    auto cur = db->openCursor(QStringLiteral("SELECT verID FROM Ver UPDATE Doc SET docCurr=7"));
    QVector<QVariant> row;
    ASSERT_TRUE(cur->fetch(row));
    // Only one of four rows has been read. Closing skips the rest of the rows but not the rest of
    // the batch, so the update after the select still runs.
    cur->close();
    EXPECT_EQ(scalar(QStringLiteral("SELECT docCurr FROM Doc")).toInt(), 7);
    // Rows from inside a block come materialised.
    auto inner = db->openCursor(QStringLiteral("IF 1=1 BEGIN SELECT verID FROM Ver WHERE verNo=30 END"));
    ASSERT_NE(inner, nullptr);
    ASSERT_TRUE(inner->fetch(row));
    EXPECT_EQ(row[0].toString(), QStringLiteral("V2"));
    EXPECT_FALSE(inner->fetch(row));
}

// The text reaches the handler and is also kept in the batch result, so a caller may use either.
TEST_F(BatchTest, PrintGoesToTheMessageHandler) {
    QStringList seen;
    db->onMessage = [&](const sqlclient::ServerMessage& m) { seen << m.text; };
    const auto r = run(QStringLiteral("PRINT 'hello ' + 'there'"));
    EXPECT_EQ(seen, QStringList{QStringLiteral("hello there")});
    ASSERT_EQ(r.messages.size(), 1);
}

TEST_F(BatchTest, ScriptsSplitAtGoLinesAndVariablesKeepTheirLength) {
    // GO counts in either case when it stands alone on a line. The parts run one after another,
    // and their result sets are gathered in one result. The value abcdef is cut to the three
    // characters of its variable.
    const auto r = run(QStringLiteral("UPDATE Doc SET docCurr=4\r\nGO\r\nSELECT docCurr FROM Doc\r\ngo\r\n"
                                      "DECLARE @c varchar(3) SET @c='abcdef' SELECT @c"));
    ASSERT_EQ(r.resultSets.size(), 2);
    EXPECT_EQ(r.resultSets[0].rows[0][0].toInt(), 4);
    EXPECT_EQ(r.resultSets[1].rows[0][0].toString(), QStringLiteral("abc"));
    QString msg;
    // 195 is SQL Server's number for a function name it does not recognise.
    EXPECT_EQ(errorOf(QStringLiteral("SELECT NoSuchFunction(1)"), &msg), 195);
}

TEST_F(BatchTest, ARoutinesOwnErrorReachesTheClientAsAServerError) {
    tsql::ProcedureDef failing;
    failing.name = QStringLiteral("FailingProc");
    failing.fn = [](tsql::RoutineContext&, const QVector<QVariant>&, sqlclient::BatchResult&) {
        // Not an SqlError: the engine has to turn the routine's own exception into one, with
        // number 50000 and the text unchanged.
        throw kvp::Exception(QStringLiteral("The node cannot be deleted."));
    };
    tsql::RoutineRegistry::instance().add(failing);
    QString msg;
    EXPECT_EQ(
        errorOf(QStringLiteral("UPDATE Doc SET docCurr=9 EXEC FailingProc UPDATE Doc SET docCurr=10"), &msg),
        50000);
    EXPECT_EQ(msg, QStringLiteral("The node cannot be deleted."));
    // The update before the call stays in force and the one after it never runs, so the value is 9
    // and not 0 or 10.
    EXPECT_EQ(scalar(QStringLiteral("SELECT docCurr FROM Doc")).toInt(), 9);
}
