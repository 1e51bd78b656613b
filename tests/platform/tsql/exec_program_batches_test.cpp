// Whole batches in the shapes the program sends: the key-column lookup over the
// catalogue, APPLY over table functions, ;WITH pairs, table-variable
// intersections and copy-with-new-key batches.
#include "exec_fixture.h"
#include "platform/tsql/Runtime.h"

using namespace exectest;

namespace {

// Table functions reach SQLite on connections opened after they are registered.
void registerTableFunctions() {
    // The declared columns set the shape of each row the function gives: the lambda below has to
    // return its values in this order, type, priority, value, because a row carries no names of
    // its own.
    tsql::TableRoutineDef variance;
    variance.name = QStringLiteral("GetVariance");
    variance.argCount = 1;
    sqlclient::ColumnInfo type, prio, value;
    type.name = QStringLiteral("vType"), type.typeName = QStringLiteral("int");
    prio.name = QStringLiteral("vPriority"), prio.typeName = QStringLiteral("int");
    value.name = QStringLiteral("vValue"), value.typeName = QStringLiteral("float");
    variance.columns = {type, prio, value};
    // Two rows per node: their values follow the node number.
    variance.fn = [](tsql::RoutineContext&, const QVector<QVariant>& args) {
        // mid(1) drops the letter of the key, so 'C2' gives n = 2 and the rows {1, 2, 20.0} and
        // {2, 1, 200.0}. Type and priority run in opposite directions, which lets a test tell an
        // order by vPriority from the order in which the rows are made.
        const int n = args.value(0).toString().mid(1).toInt();
        return QVector<QVector<QVariant>>{{1, 2, n * 10.0}, {2, 1, n * 100.0}};
    };
    tsql::RoutineRegistry::instance().add(variance);
}

// Two small tables over which the batches below run, with GetVariance registered as a table
// function. Cir keys such as 'C1' double as the function's argument.
class ProgramBatchTest : public ExecTest {
protected:
    void SetUp() override {
        // Has to stay ahead of the base set-up: a connection opened before the registration would
        // not know GetVariance.
        registerTableFunctions();
        ExecTest::SetUp();
        // Link has a primary key of two columns, which the key lookup needs to show more than one
        // name in its list.
        run(QStringLiteral("CREATE TABLE Cir (cirId char(2) NOT NULL, cirCode varchar(10), cirGroup int, "
                           "CONSTRAINT PK_Cir PRIMARY KEY (cirId)) "
                           "CREATE TABLE Link (lnkA char(2) NOT NULL, lnkB char(2) NOT NULL, lnkKind int, "
                           "CONSTRAINT PK_Link PRIMARY KEY (lnkA, lnkB))"));
        // C1 and C2 share group 1 and C3 is alone in group 2. Both links start at C1, and their
        // kinds 5 and 6 let a filter such as kind > 5 pick just the link to C3.
        run(QStringLiteral("INSERT INTO Cir VALUES ('C1','one',1) INSERT INTO Cir VALUES ('C2','two',1) "
                           "INSERT INTO Cir VALUES ('C3','three',2) "
                           "INSERT INTO Link VALUES ('C1','C2',5) INSERT INTO Link VALUES ('C1','C3',6)"));
    }
};

// %1 takes the table name. For each index the cursor finds, @keys starts with the column at
// position 1, and the inner loop appends ';' and the next name until index_col returns NULL. For
// Link that is 'lnkA', then 'lnkA;lnkB', and position 3 ends the loop.
const char* kKeyFields =
    "declare @objname nvarchar(776)\r\ndeclare @keys nvarchar(2126)\r\ndeclare @indid smallint\r\n"
    "select @objname = N'%1'\r\nselect @keys = ''\r\ndeclare cur cursor local static for\r\n"
    "  select indid from sysindexes\r\n"
    "  where id = object_id(@objname) and indid > 0 and indid < 255 and (status & 64)=0 and (status & "
    "2048)<>0\r\n"
    "open cur\r\nfetch cur into @indid\r\nwhile @@fetch_status >= 0\r\nbegin\r\n"
    "  declare @i int, @thiskey nvarchar(131)\r\n  select @keys = index_col(@objname, @indid, 1), @i = 2\r\n"
    "  select @thiskey = index_col(@objname, @indid, @i)\r\n  while (@thiskey is not null )\r\n  begin\r\n"
    "    select @keys = @keys + ';' + @thiskey, @i = @i + 1\r\n"
    "    select @thiskey = index_col(@objname, @indid, @i)\r\n  end\r\n  fetch cur into @indid\r\nend\r\n"
    "deallocate cur\r\nselect @keys as keys";

} // namespace

TEST_F(ProgramBatchTest, KeyFieldsBatchListsThePrimaryKeyColumns) {
    EXPECT_EQ(scalar(QString::fromLatin1(kKeyFields).arg(QStringLiteral("Link"))).toString(),
              QStringLiteral("lnkA;lnkB"));
    EXPECT_EQ(scalar(QString::fromLatin1(kKeyFields).arg(QStringLiteral("Cir"))).toString(),
              QStringLiteral("cirId"));
    // An unknown table has no object id, so the cursor finds no row, the loop body is skipped and
    // @keys keeps its starting value. Null and empty QStrings compare equal, so this check accepts
    // either.
    EXPECT_EQ(scalar(QString::fromLatin1(kKeyFields).arg(QStringLiteral("NoTable"))).toString(), QString());
}

TEST_F(ProgramBatchTest, ApplyOverATableFunction) {
    // SELECT * FROM f(correlated): one row per function row.
    EXPECT_EQ(
        column(QStringLiteral("SELECT C.cirId, F.vValue FROM Cir C OUTER APPLY(SELECT * FROM dbo.GetVariance("
                              "C.cirId)) F WHERE C.cirGroup=1 ORDER BY C.cirId, F.vValue"),
               1),
        QStringLiteral("10,100,20,200"));
    // TOP 1 * ... WHERE ... ORDER BY: the first row by that order.
    const auto rs = rows(
        QStringLiteral("SELECT C.cirCode, F.* FROM Cir C OUTER APPLY(SELECT TOP 1 * FROM "
                       "dbo.GetVariance(C.cirId) WHERE vType IN(1,2) "
                       "ORDER BY (CASE WHEN vValue < 0 THEN 0 ELSE 1 END), vPriority) F ORDER BY C.cirId"));
    // OUTER APPLY with TOP 1 gives one row for each of the three Cir rows.
    ASSERT_EQ(rs.rows.size(), 3);
    EXPECT_EQ(rs.columns.size(), 4);
    // No value is negative, so the CASE is 1 for both function rows and vPriority decides: the row
    // with priority 1 wins, and its vType is 2.
    EXPECT_EQ(rs.rows[0][1].toInt(), 2);
    // The third row is C3, so n = 3 and the winning value is 3 * 100.
    EXPECT_DOUBLE_EQ(rs.rows[2][3].toDouble(), 300.0);
    EXPECT_EQ(rs.columns[3].typeName, QStringLiteral("float"));
    // A plain FROM of the function, with a variable argument.
    EXPECT_EQ(column(QStringLiteral("DECLARE @c char(2) SET @c='C2' SELECT vValue FROM dbo.GetVariance(@c) "
                                    "ORDER BY vPriority")),
              QStringLiteral("200,20"));
}

TEST_F(ProgramBatchTest, TwoWithStatementsInOneBatch) {
    // Both CTEs are called IdSet but differ in their columns, so each name must end with its own
    // statement. The first statement copies the link of kind 6 as ('X3', 'copy', 6), and the
    // second finds that new row and sets its group to 9.
    run(QStringLiteral(";WITH IdSet(cId, kind) AS (SELECT lnkB, lnkKind FROM Link WHERE lnkA='C1') INSERT "
                       "INTO Cir (cirId, cirCode, "
                       "cirGroup) SELECT 'X' + RIGHT(cId, 1), 'copy', kind FROM IdSet WHERE kind > 5 "
                       ";WITH IdSet(cId) AS (SELECT cirId FROM Cir WHERE cirCode='copy') UPDATE Cir SET "
                       "cirGroup=9 WHERE cirId IN "
                       "(SELECT cId FROM IdSet)"));
    // A 9 here, not the 6 that was inserted, shows that the UPDATE ran after the INSERT and saw
    // its row.
    EXPECT_EQ(column(QStringLiteral("SELECT cirId + ':' + CONVERT(varchar(10), cirGroup) FROM Cir WHERE "
                                    "cirCode='copy'")),
              QStringLiteral("X3:9"));
}

TEST_F(ProgramBatchTest, TableVariableIntersectionOverTheFunction) {
    const QString prefix = QStringLiteral("DECLARE @table TABLE(ID int)");
    const QString first =
        QStringLiteral("\r\nINSERT INTO @table(ID) SELECT vType FROM dbo.GetVariance('%1')");
    // Deleting what is NOT IN the next set leaves the intersection. The subquery must yield no
    // NULL, since NOT IN over a list with a NULL is not true for any row and nothing would be
    // deleted.
    const QString next = QStringLiteral("\r\nDELETE FROM @table WHERE ID NOT IN (SELECT vPriority FROM "
                                        "dbo.GetVariance('%1') WHERE vPriority=2)");
    // C1 puts 1 and 2 into @table. The priorities of C2 filtered to 2 leave the set {2}, so 1 is
    // deleted and 2 stays.
    EXPECT_EQ(column(prefix + first.arg(QStringLiteral("C1")) + next.arg(QStringLiteral("C2")) +
                     QStringLiteral("\r\nSELECT * FROM @table")),
              QStringLiteral("2"));
    // The same insert without the DELETE keeps both rows, which shows that the DELETE made the
    // difference above. The batch declares @table anew, because a table variable lives for one
    // batch.
    EXPECT_EQ(
        scalar(prefix + first.arg(QStringLiteral("C1")) + QStringLiteral("\r\nSELECT COUNT(*) FROM @table"))
            .toInt(),
        2);
}

// The new two-character key starts with "N", so it can never meet the fixture's "C" keys.
TEST_F(ProgramBatchTest, CopyWithANewKeyThenConditionalInsert) {
    // NEWID() is read once into @id, so both INSERTs build the same key from its first character.
    // Calling it in each INSERT could give two different keys, and the join below would find
    // nothing. The IF governs just the one INSERT after it, which runs because C2 has the code
    // 'two'.
    run(QStringLiteral(
        "DECLARE @id char(32) SELECT @id=REPLACE(NEWID(),'-','') INSERT INTO Link (lnkA, lnkB, lnkKind) "
        "SELECT "
        "'N' + LEFT(@id, 1), lnkB, lnkKind FROM Link WHERE lnkA='C1' AND lnkB='C2' IF (SELECT cirCode FROM "
        "Cir "
        "WHERE "
        "cirId='C2') IS NOT NULL INSERT INTO Cir (cirId, cirCode) VALUES ('N' + LEFT(@id, 1), 'new')"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Link L INNER JOIN Cir C ON C.cirId=L.lnkA WHERE "
                                    "C.cirCode='new' AND L.lnkB='C2'"))
                  .toInt(),
              1);
}

TEST_F(ProgramBatchTest, InsertExecAndIntersect) {
    tsql::ProcedureDef codes;
    codes.name = QStringLiteral("ListCodes");
    // The procedure runs its query through the context and appends the result sets to its output,
    // which is where INSERT ... EXEC gets its rows. With the argument 1 it lists the codes of
    // group 1.
    codes.fn = [](tsql::RoutineContext& ctx, const QVector<QVariant>& args, sqlclient::BatchResult& out) {
        out.resultSets +=
            ctx.execute(QStringLiteral("SELECT cirCode FROM Cir WHERE cirGroup=%1").arg(args[0].toInt()))
                .resultSets;
    };
    // No connection is reopened after this: EXEC finds a procedure registered late, while
    // functions have to be known when a connection opens.
    tsql::RoutineRegistry::instance().add(codes);
    EXPECT_EQ(column(QStringLiteral("DECLARE @t TABLE(code varchar(10)) INSERT INTO @t EXEC ListCodes 1 "
                                    "SELECT code FROM @t ORDER BY code")),
              QStringLiteral("one,two"));
    // Group 1 holds C1 and C2, and lnkB holds C2 and C3, so C2 is the one key in both.
    EXPECT_EQ(
        column(QStringLiteral("SELECT cirId FROM Cir WHERE cirGroup=1 INTERSECT SELECT lnkB FROM Link")),
        QStringLiteral("C2"));
}
