// DDL: tables with SQL Server types in the catalogue, IDENTITY keys, indexes,
// ALTER TABLE, views and the audit-log trigger template.
#include "exec_fixture.h"
#include "platform/tsql/Runtime.h"

using namespace exectest;

namespace {

// Puts the two functions the audit trigger calls into the process-wide registry. Call it before
// opening the connection that is to use them.
void registerAuditFunctions(bool active) {
    tsql::ScalarRoutineDef log;
    log.name = QStringLiteral("IsLogActive");
    log.argCount = 1;
    log.resultType = QStringLiteral("int");
    // The flag is captured by value because the registry keeps the function after this call has
    // returned. The argument, a table name, does not affect the answer.
    log.fn = [active](tsql::RoutineContext&, const QVector<QVariant>&) { return QVariant(active ? 1 : 0); };
    tsql::RoutineRegistry::instance().add(log);
    tsql::ScalarRoutineDef host;
    host.name = QStringLiteral("GetHostName");
    host.argCount = 0;
    host.resultType = QStringLiteral("varchar");
    // The same length as the logHost column that receives the value in the audit test.
    host.resultSize = 128;
    host.fn = [](tsql::RoutineContext&, const QVector<QVariant>&) {
        return QVariant(QStringLiteral("host1"));
    };
    tsql::RoutineRegistry::instance().add(host);
}

// The trigger tells its two events apart by the inserted table: an update fills it and gives 'U',
// a delete leaves it empty and gives 'D'. Both copy the old values from deleted. Inserts are not
// among its events and leave no log row.
const char* kAuditTrigger =
    "CREATE TRIGGER TL_Part ON [Part] \r\nFOR UPDATE, DELETE \r\nAS \r\nBEGIN \r\n  DECLARE @LogType "
    "char(1); \r\n"
    "  IF dbo.IsLogActive('Part') = 1 \r\n  BEGIN \r\n    IF (SELECT COUNT(*) FROM inserted) > 0 \r\n"
    "      SET @LogType = 'U' \r\n    ELSE \r\n      SET @LogType = 'D' \r\n"
    "    INSERT INTO [LOG_Part] ([logType],[logDate],[logHost],[parID],[parName])\r\n"
    "    SELECT @LogType,GETDATE(),dbo.GetHostName(),[parID],[parName] FROM deleted \r\n  END \r\nEND";

} // namespace

TEST_F(ExecTest, CreateTableRecordsSqlServerTypesAndKeys) {
    run(QStringLiteral(
        "CREATE TABLE [Part] (parID char(32) NOT NULL, parName nvarchar(50) NULL, parQty decimal(18,4), "
        "parNote varchar(MAX), parFlag bit NOT NULL DEFAULT 0, parWhen datetime DEFAULT GETDATE(), "
        "CONSTRAINT PK_Part PRIMARY KEY CLUSTERED (parID))"));
    const auto rs =
        rows(QStringLiteral("SELECT COLUMN_NAME, DATA_TYPE, CHARACTER_MAXIMUM_LENGTH, NUMERIC_PRECISION, "
                            "NUMERIC_SCALE, IS_NULLABLE FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                            "TABLE_NAME='Part' ORDER BY ORDINAL_POSITION"));
    ASSERT_EQ(rs.rows.size(), 6);
    EXPECT_EQ(rs.rows[0][1].toString(), QStringLiteral("char"));
    EXPECT_EQ(rs.rows[0][2].toInt(), 32);
    EXPECT_EQ(rs.rows[0][5].toString(), QStringLiteral("NO"));
    // Row 2 is parQty, decimal(18,4): precision 18, scale 4.
    EXPECT_EQ(rs.rows[2][3].toInt(), 18);
    EXPECT_EQ(rs.rows[2][4].toInt(), 4);
    // varchar(MAX) has no fixed length and is shown as -1, as in SQL Server.
    EXPECT_EQ(rs.rows[3][2].toInt(), -1);
    // Defaults apply, text columns compare under KV_CI.
    run(QStringLiteral("INSERT INTO Part (parID, parName) VALUES ('K1', 'Bolt')"));
    // 'BOLT ' must find 'Bolt': case and the trailing blank do not count.
    const auto r = rows(QStringLiteral("SELECT parFlag, parWhen FROM Part WHERE parName='BOLT '")).rows;
    ASSERT_EQ(r.size(), 1);
    EXPECT_EQ(r[0][0], QVariant(false));
    // The default is the time of the insert; five seconds allow for a slow run between it and this
    // check.
    EXPECT_LE(qAbs(r[0][1].toDateTime().secsTo(QDateTime::currentDateTime())), 5);
    // 2714 is SQL Server's error for a name that is already taken.
    EXPECT_EQ(errorOf(QStringLiteral("CREATE TABLE Part (x int)")), 2714);
}

TEST_F(ExecTest, IdentityKeyNumbersRowsItself) {
    run(QStringLiteral("CREATE TABLE LOG_X (logID integer IDENTITY (1, 1) not null, logType char(1), "
                       "logDate datetime, CONSTRAINT PK_LOG_X PRIMARY KEY clustered (logID) )"));
    run(QStringLiteral("INSERT INTO LOG_X (logType, logDate) VALUES ('U', GETDATE()) "
                       "INSERT INTO LOG_X (logType) VALUES ('D')"));
    EXPECT_EQ(column(QStringLiteral("SELECT logID FROM LOG_X ORDER BY logID")), QStringLiteral("1,2"));
    // Numbering must begin at the declared seed. SQLite by itself starts an empty table at 1, so
    // 100 and 101 show that the seed was applied.
    run(QStringLiteral("CREATE TABLE Seeded (id int IDENTITY(100, 1) NOT NULL PRIMARY KEY, v int) "
                       "INSERT INTO Seeded (v) VALUES (1) INSERT INTO Seeded (v) VALUES (2)"));
    EXPECT_EQ(column(QStringLiteral("SELECT id FROM Seeded ORDER BY id")), QStringLiteral("100,101"));
    const auto rs = rows(QStringLiteral("SELECT logID FROM LOG_X"));
    // The column was declared as integer and is reported under SQL Server's base name int.
    EXPECT_EQ(rs.columns[0].typeName, QStringLiteral("int"));
    // The key was declared in a constraint clause of the table, yet it is flagged on the column.
    EXPECT_TRUE(rs.columns[0].isKey);
}

TEST_F(ExecTest, IndexesAreNamedPerTableAndDroppedAsTableDotIndex) {
    run(QStringLiteral("CREATE TABLE A (x int, y varchar(5)) CREATE TABLE B (x int)"));
    // SQLite wants index names unique in the whole database, SQL Server only within a table. Two
    // indexes named IX_1 must therefore live side by side.
    run(QStringLiteral("CREATE UNIQUE INDEX [IX_1] ON A (y) CREATE INDEX IX_1 ON B (x DESC)"));
    // 'A ' equals 'a' in the index because case and trailing blanks are ignored. 2601 is the error
    // of a unique index; a key constraint gives 2627 instead.
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO A VALUES (1, 'a') INSERT INTO A VALUES (2, 'A ')")), 2601);
    run(QStringLiteral("DROP INDEX A.IX_1"));
    run(QStringLiteral("INSERT INTO A VALUES (2, 'A ')"));
    // One row is from the failed batch, whose first INSERT stays in force, and one from the insert
    // after the index was dropped.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM A")).toInt(), 2);
    EXPECT_EQ(errorOf(QStringLiteral("DROP INDEX A.IX_1")), 3701);
    // Dropping A's IX_1 must leave the index of the same name on B in the catalogue.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM sysindexes WHERE id=object_id('B') AND name='IX_1'"))
            .toInt(),
        1);
}

TEST_F(ExecTest, AlterTableAddDropAndAlterColumn) {
    run(QStringLiteral(
        "CREATE TABLE T (id int NOT NULL PRIMARY KEY, a varchar(10)) INSERT INTO T VALUES (1, 'x')"));
    run(QStringLiteral("ALTER TABLE T ADD b int"));
    // T already has a row, so a NOT NULL column can be added only with a default, which that row
    // takes.
    run(QStringLiteral("ALTER TABLE T ADD c varchar(5) NOT NULL DEFAULT 'd'"));
    run(QStringLiteral("ALTER TABLE T DROP COLUMN b"));
    // SQLite's own ADD COLUMN refuses a default that is not constant when the table has rows, so
    // GETDATE() cannot simply be passed on to it.
    run(QStringLiteral(
        "ALTER TABLE T ADD stamp datetime NOT NULL DEFAULT GETDATE()")); // rows get the default
    // A NULL stamp would not pass the comparison, so 1 shows that the old row was filled.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T WHERE stamp > '2000-01-01'")).toInt(), 1);
    run(QStringLiteral("ALTER TABLE T DROP COLUMN stamp"));
    // The audit check's batch: the column's type differs, so it is altered.
    run(QStringLiteral("DECLARE  @type varchar(128),  @length1 int,  @length2 int,  @scale1 int,  @scale2 "
                       "int SET @length1=COALESCE(50,0) "
                       "SET @scale1=COALESCE(0,0) SELECT @type=DATA_TYPE,  "
                       "@length2=COALESCE(CHARACTER_MAXIMUM_LENGTH,NUMERIC_PRECISION,0), "
                       " @scale2=COALESCE(NUMERIC_SCALE,0) FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                       "TABLE_NAME='T' AND COLUMN_NAME='a' "
                       "IF @type<>'varchar' OR @length1<>@length2 OR @scale1<>@scale2  ALTER TABLE [T] ALTER "
                       "COLUMN [a] varchar(50)"));
    const auto rs = rows(QStringLiteral("SELECT * FROM T"));
    // id, a and c remain; b and stamp were dropped.
    ASSERT_EQ(rs.columns.size(), 3);
    // In the batch above the type is varchar on both sides and both scales are 0, but 50 differs
    // from the stored length 10, so the ALTER branch runs.
    EXPECT_EQ(rs.columns[1].size, 50);
    EXPECT_EQ(rs.columns[2].name, QStringLiteral("c"));
    EXPECT_EQ(rs.rows[0][1].toString(), QStringLiteral("x"));
    EXPECT_EQ(rs.rows[0][2].toString(), QStringLiteral("d"));
    EXPECT_TRUE(rs.columns[0].isKey); // the key survives the rebuild
    // The key must still be enforced, not just reported: c has its default, so the repeated id is
    // the one conflict.
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO T (id) VALUES (1)")), 2627);
    // As in SQL Server, an indexed column cannot be dropped.
    run(QStringLiteral("CREATE INDEX IX_c ON T (c)"));
    EXPECT_EQ(errorOf(QStringLiteral("ALTER TABLE T DROP COLUMN c")), 4922);
    // The refused drop must leave the table with all its columns.
    EXPECT_EQ(rows(QStringLiteral("SELECT * FROM T")).columns.size(), 3);
}

TEST_F(ExecTest, ViewsAndDropTable) {
    run(QStringLiteral(
        "CREATE TABLE T (id int, v varchar(3)) INSERT INTO T VALUES (1, 'a') INSERT INTO T VALUES (2, 'b')"));
    run(QStringLiteral(
        "CREATE VIEW VT AS SELECT TOP 1 id, CONVERT(bit, id - 1) AS Flag FROM T ORDER BY id DESC"));
    // TOP 1 with id DESC inside the view picks row 2 of the two.
    EXPECT_EQ(scalar(QStringLiteral("SELECT id FROM VT")).toInt(), 2);
    // The view still names T, and as in SQL Server a plain view does not stop its table from being
    // dropped.
    run(QStringLiteral("DROP TABLE T"));
    EXPECT_EQ(errorOf(QStringLiteral("DROP TABLE T")), 3701);
    // The name must leave the catalogue too, not just SQLite's schema.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sysobjects WHERE name='T'")).toInt(), 0);
}

TEST_F(ExecTest, AuditTriggerTemplateLogsUpdatesAndDeletes) {
    registerAuditFunctions(true); // routines reach SQLite on the connections opened after
    db = openConnection();
    run(QStringLiteral("CREATE TABLE [Part] (parID char(2) NOT NULL PRIMARY KEY, parName varchar(20))"));
    run(QStringLiteral(
        "CREATE TABLE LOG_Part (logID integer IDENTITY (1, 1) not null, logType char(1), logDate datetime, "
        "logHost varchar(128), parID char(2), parName varchar(20), CONSTRAINT PK_LOG_Part PRIMARY KEY "
        "clustered (logID) )"));
    EXPECT_NE(errorOf(QStringLiteral("DROP TRIGGER TL_Part")), 0); // the program ignores this error
    run(QString::fromLatin1(kAuditTrigger));
    run(QStringLiteral("INSERT INTO Part VALUES ('P1', 'old') INSERT INTO Part VALUES ('P2', 'gone')"));
    // Each statement fires the trigger for itself, so the update is logged before the delete and
    // logID gives that order.
    run(QStringLiteral("UPDATE Part SET parName='new' WHERE parID='P1' DELETE FROM Part WHERE parID='P2'"));
    const auto rs =
        rows(QStringLiteral("SELECT logType, parID, parName, logHost, logDate FROM LOG_Part ORDER BY logID"));
    ASSERT_EQ(rs.rows.size(), 2);
    // The log holds 'old', the name before the update, because the trigger reads deleted.
    EXPECT_EQ(rs.rows[0][0].toString() + rs.rows[0][1].toString() + rs.rows[0][2].toString(),
              QStringLiteral("UP1old"));
    EXPECT_EQ(rs.rows[1][0].toString() + rs.rows[1][1].toString() + rs.rows[1][2].toString(),
              QStringLiteral("DP2gone"));
    EXPECT_EQ(rs.rows[0][3].toString(), QStringLiteral("host1"));
    EXPECT_TRUE(rs.rows[0][4].toDateTime().isValid());
    // Disabled triggers do not log; enabled again they do.
    run(QStringLiteral("ALTER TABLE Part DISABLE TRIGGER ALL UPDATE Part SET parName='x'"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG_Part")).toInt(), 2);
    run(QStringLiteral("ALTER TABLE Part ENABLE TRIGGER ALL UPDATE Part SET parName='y'"));
    // Part holds only P1 by now, so the update to 'y' adds one row: 2 + 1 = 3. The change to 'x'
    // made while disabled is not logged afterwards.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG_Part")).toInt(), 3);
    run(QStringLiteral("DROP TRIGGER TL_Part UPDATE Part SET parName='z'"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM LOG_Part")).toInt(), 3);
}

TEST_F(ExecTest, ForeignKeysAreRecordedAndToggledByCheckConstraint) {
    run(QStringLiteral(
        "CREATE TABLE P (pID int NOT NULL PRIMARY KEY) CREATE TABLE C (cID int NOT NULL PRIMARY KEY, "
        "c_pID int, CONSTRAINT FK_C_P FOREIGN KEY (c_pID) REFERENCES P (pID))"));
    // A constraint is an object of its own: sysreferences gives its id, sysobjects its name.
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM sysreferences R INNER JOIN sysobjects O ON R.constid=O.id "
                         "WHERE O.name='FK_C_P'"))
                  .toInt(),
              1);
    run(QStringLiteral("ALTER TABLE C NOCHECK CONSTRAINT ALL"));
    // The first CHECK belongs to WITH CHECK and asks for the existing rows to be tested, the
    // second switches the constraint on. Here it is named, while the line above addresses ALL;
    // both forms must be accepted.
    run(QStringLiteral("ALTER TABLE C WITH CHECK CHECK CONSTRAINT FK_C_P"));
}

TEST_F(ExecTest, InsertTriggerJoinsInsertedRows) {
    run(QStringLiteral(
        "CREATE TABLE Doc (docID char(2) NOT NULL PRIMARY KEY, docNo int, docStamp varchar(10)) "
        "CREATE TABLE DocCount (cnt int)"));
    // The trigger only updates the counter, so a row must exist for it to change.
    run(QStringLiteral("INSERT INTO DocCount VALUES (0)"));
    run(QStringLiteral(
        "CREATE TRIGGER TI_Doc ON Doc FOR INSERT AS BEGIN UPDATE Doc SET docStamp='new' FROM Doc "
        "INNER JOIN inserted i ON i.docID=Doc.docID WHERE i.docNo > 1 "
        "UPDATE DocCount SET cnt = cnt + (SELECT COUNT(*) FROM inserted) END"));
    // Both rows meet the trigger's join with inserted. D1 has docNo 1, fails docNo > 1 and keeps a
    // NULL stamp, shown as '-'; D2 passes and gets 'new'. The counter goes from 0 to 2.
    run(QStringLiteral("INSERT INTO Doc (docID, docNo) VALUES ('D1', 1), ('D2', 2)"));
    EXPECT_EQ(column(QStringLiteral("SELECT ISNULL(docStamp, '-') FROM Doc ORDER BY docID")),
              QStringLiteral("-,new"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT cnt FROM DocCount")).toInt(), 2);
}
