// Foreign keys: checked on both sides as SQL Server checks them (547), switched
// off and on by NOCHECK/CHECK CONSTRAINT, re-validated by WITH CHECK, and kept
// in step with the tables they join.
#include "exec_fixture.h"
#include <QTemporaryDir>

using namespace exectest;

namespace {

// Parent A is referenced and B is not, so the cases can test both kinds of delete. The keys are
// char(4) and padded with blanks, which the row check trims. The batches and expected messages
// below rely on the name FK_C_P.
const char* kSchema = "CREATE TABLE P (pID char(4) NOT NULL PRIMARY KEY, pName varchar(20)) "
                      "CREATE TABLE C (cID int NOT NULL PRIMARY KEY, c_pID char(4) NULL, "
                      "CONSTRAINT FK_C_P FOREIGN KEY (c_pID) REFERENCES P (pID)) "
                      "INSERT INTO P VALUES ('A', 'a'), ('B', 'b') INSERT INTO C VALUES (1, 'A')";

// On the child side the message names the parent table and its key column. The tests compare the
// whole text, including the database name that openConnection sets.
const char* kInsertConflict =
    "The INSERT statement conflicted with the FOREIGN KEY constraint \"FK_C_P\". The "
    "conflict occurred in database \"Didizivuraz\", table \"dbo.P\", column 'pID'.";
const char* kUpdateConflict =
    "The UPDATE statement conflicted with the FOREIGN KEY constraint \"FK_C_P\". The "
    "conflict occurred in database \"Didizivuraz\", table \"dbo.P\", column 'pID'.";
const char* kAlterConflict =
    "The ALTER TABLE statement conflicted with the FOREIGN KEY constraint \"FK_C_P\". "
    "The conflict occurred in database \"Didizivuraz\", table \"dbo.P\", column 'pID'.";
// When a change to the parent breaks the key, the wording becomes REFERENCE constraint, and the
// table and column named are the child's.
const char* kDeleteConflict =
    "The DELETE statement conflicted with the REFERENCE constraint \"FK_C_P\". The "
    "conflict occurred in database \"Didizivuraz\", table \"dbo.C\", column 'c_pID'.";
const char* kKeyUpdateConflict =
    "The UPDATE statement conflicted with the REFERENCE constraint \"FK_C_P\". The "
    "conflict occurred in database \"Didizivuraz\", table \"dbo.C\", column 'c_pID'.";

// One batch run on a fresh copy of the schema, with the error and the state it must leave behind.
struct Case {
    // Becomes part of the test's name, so it must be unique and use only letters, digits or
    // underscores.
    const char* name;
    const char* batch;
    const char* message;   // the 547 the batch raises; nullptr when it succeeds
    const char* rowsAfter; // "cID:c_pID" of C, then "|", then the pIDs of P
    // Transactions still open after the batch; cases that leave it out expect 0.
    int openTransactions = 0;
};

// A failing statement does not stop the batch. In WithCheckRevalidatesAndLeavesTheKeyOff the ALTER
// fails on the orphan Z, yet the next INSERT runs and stores Y because the key is still off. With
// plain CHECK the key comes on without looking at Z, so Z stays and Y is refused. In the
// transaction case row 3 fails, rows 2 and 4 stay, and the transaction remains open.
const Case kCases[] = {
    {"InsertOrphan", "INSERT INTO C VALUES (2, 'Z')", kInsertConflict, "1:A|A,B"},
    {"InsertWithParentInAnyCase", "INSERT INTO C VALUES (2, 'b')", nullptr, "1:A,2:b|A,B"},
    {"NullKeyNeedsNoParent", "INSERT INTO C VALUES (2, NULL)", nullptr, "1:A,2:NULL|A,B"},
    {"OneOrphanFailsTheWholeStatement", "INSERT INTO C VALUES (2, 'B'), (3, 'Z')", kInsertConflict,
     "1:A|A,B"},
    {"UpdateToOrphan", "UPDATE C SET c_pID = 'Z'", kUpdateConflict, "1:A|A,B"},
    {"UpdateToAnotherParent", "UPDATE C SET c_pID = 'B'", nullptr, "1:B|A,B"},
    {"DeleteReferencedParent", "DELETE FROM P WHERE pID = 'A'", kDeleteConflict, "1:A|A,B"},
    {"DeleteUnreferencedParent", "DELETE FROM P WHERE pID = 'B'", nullptr, "1:A|A"},
    {"UpdateReferencedParentKey", "UPDATE P SET pID = 'Q' WHERE pID = 'A'", kKeyUpdateConflict, "1:A|A,B"},
    {"UpdateParentKeyInCaseOnly", "UPDATE P SET pID = 'a' WHERE pID = 'A'", nullptr, "1:A|a,B"},
    {"UpdateParentOtherColumn", "UPDATE P SET pName = 'z'", nullptr, "1:A|A,B"},
    {"NocheckAllowsOrphans",
     "ALTER TABLE C NOCHECK CONSTRAINT ALL INSERT INTO C VALUES (2, 'Z') DELETE FROM P", nullptr, "1:A,2:Z|"},
    {"CheckTurnsChecksOnWithoutRevalidating",
     "ALTER TABLE C NOCHECK CONSTRAINT FK_C_P INSERT INTO C VALUES (2, 'Z') "
     "ALTER TABLE C CHECK CONSTRAINT ALL INSERT INTO C VALUES (3, 'Y')",
     kInsertConflict, "1:A,2:Z|A,B"},
    {"WithCheckRevalidatesAndLeavesTheKeyOff",
     "ALTER TABLE C NOCHECK CONSTRAINT ALL INSERT INTO C VALUES (2, 'Z') "
     "ALTER TABLE C WITH CHECK CHECK CONSTRAINT ALL INSERT INTO C VALUES (3, 'Y')",
     kAlterConflict, "1:A,2:Z,3:Y|A,B"},
    {"WithCheckOnValidRows",
     "ALTER TABLE C NOCHECK CONSTRAINT ALL ALTER TABLE C WITH CHECK CHECK CONSTRAINT ALL "
     "INSERT INTO C VALUES (2, 'Z')",
     kInsertConflict, "1:A|A,B"},
    {"ErrorInATransactionEndsOnlyItsStatement",
     "BEGIN TRANSACTION INSERT INTO C VALUES (2, 'B') INSERT INTO C VALUES (3, 'Z') INSERT INTO C VALUES (4, "
     "'A')",
     kInsertConflict, "1:A,2:B,4:A|A,B", 1},
};

// ExecTest's SetUp runs for each case, so every batch starts in a new database.
class ForeignKeyCases : public ExecTest, public ::testing::WithParamInterface<Case> {};

} // namespace

TEST_P(ForeignKeyCases, RaiseSqlServersErrorAndKeepTheRows) {
    const Case& c = GetParam();
    run(QString::fromUtf8(kSchema));
    QString message;
    // The batch may run further statements after the failing one before the error reaches the
    // caller, so the row check below is needed even when the number is right.
    const int number = errorOf(QString::fromUtf8(c.batch), &message);
    if (c.message) {
        EXPECT_EQ(number, 547);
        EXPECT_EQ(message, QString::fromUtf8(c.message));
    } else {
        // On an unexpected error, the message tells which rule refused the batch.
        EXPECT_EQ(number, 0) << message.toStdString();
    }
    EXPECT_EQ(db->transactionCount(), c.openTransactions);
    // This runs on the same connection, so it also sees rows of a transaction left open. The text
    // 'NULL' just fits the char(4) that ISNULL takes from c_pID. An empty P leaves nothing after
    // the bar, as in "1:A,2:Z|".
    EXPECT_EQ(column(QStringLiteral("SELECT CAST(cID AS varchar(10)) + ':' + RTRIM(ISNULL(c_pID, 'NULL')) "
                                    "FROM C ORDER BY cID")) +
                  u'|' + column(QStringLiteral("SELECT RTRIM(pID) FROM P ORDER BY pID")),
              QString::fromUtf8(c.rowsAfter));
}

// The lambda names each test after its case; without it gtest would number them.
INSTANTIATE_TEST_SUITE_P(Cases, ForeignKeyCases, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST_F(ExecTest, AddedForeignKeyValidatesUnlessWithNocheckAndIsDroppedWithItsTable) {
    // Row (2, 9) has no parent, so a validating ADD CONSTRAINT must fail on it.
    run(QStringLiteral(
        "CREATE TABLE P (pID int NOT NULL PRIMARY KEY) CREATE TABLE C (cID int NOT NULL, c_pID int) "
        "INSERT INTO P VALUES (1) INSERT INTO C VALUES (1, 1), (2, 9)"));
    QString message;
    EXPECT_EQ(
        errorOf(QStringLiteral("ALTER TABLE C ADD CONSTRAINT FK_C_P FOREIGN KEY (c_pID) REFERENCES P (pID)"),
                &message),
        547);
    EXPECT_TRUE(message.startsWith(u"The ALTER TABLE statement conflicted")) << message.toStdString();
    // The failed ALTER must not leave the constraint registered; the same name is added again
    // next.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM sysreferences")).toInt(), 0);

    // WITH NOCHECK accepts the existing orphan 9, but new rows are still checked, as the refused 8
    // shows.
    run(QStringLiteral(
        "ALTER TABLE C WITH NOCHECK ADD CONSTRAINT FK_C_P FOREIGN KEY (c_pID) REFERENCES P (pID)"));
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO C VALUES (3, 8)")), 547);
    // A rebuilt child (ALTER COLUMN) keeps the checks on both sides.
    run(QStringLiteral("ALTER TABLE C ALTER COLUMN c_pID bigint NULL"));
    EXPECT_EQ(errorOf(QStringLiteral("INSERT INTO C VALUES (3, 8)")), 547);
    // Row (1, 1) still references parent 1, so the parent side must refuse the delete.
    EXPECT_EQ(errorOf(QStringLiteral("DELETE FROM P")), 547);
    // Dropping the constraint, then the child, frees the parent.
    run(QStringLiteral("ALTER TABLE C DROP CONSTRAINT FK_C_P INSERT INTO C VALUES (3, 8)"));
    // The orphans 8 and 9 have to go first, because this ADD CONSTRAINT validates existing rows.
    // Row (1, 1) stays, so the new key protects parent 1 again.
    run(QStringLiteral("DELETE FROM C WHERE c_pID <> 1 "
                       "ALTER TABLE C ADD CONSTRAINT FK_C_P2 FOREIGN KEY (c_pID) REFERENCES P (pID)"));
    EXPECT_EQ(errorOf(QStringLiteral("DELETE FROM P")), 547);
    // If dropping C left its check behind on P, the DELETE would raise an error and fail the test
    // here.
    run(QStringLiteral("DROP TABLE C DELETE FROM P"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM P")).toInt(), 0);
}

TEST_F(ExecTest, DeclaredReferentialActionsAreCarriedOut) {
    // Cascaded declares actions for both delete and update, Nulled only for delete.
    run(QStringLiteral(
        "CREATE TABLE P (pID int NOT NULL PRIMARY KEY) "
        "CREATE TABLE Cascaded (id int NOT NULL PRIMARY KEY, pID int REFERENCES P (pID) ON DELETE CASCADE ON "
        "UPDATE "
        "CASCADE) "
        "CREATE TABLE Nulled (id int NOT NULL PRIMARY KEY, pID int, CONSTRAINT FK_Nulled FOREIGN KEY (pID) "
        "REFERENCES P (pID) ON DELETE SET NULL) "
        "INSERT INTO P VALUES (1), (2) INSERT INTO Cascaded VALUES (1, 1), (2, 2) INSERT INTO Nulled VALUES "
        "(1, 1)"));
    // Key 2 is referenced only from Cascaded. Nulled has no update action, so changing key 1
    // instead would run into its reference.
    run(QStringLiteral("UPDATE P SET pID = 5 WHERE pID = 2"));
    EXPECT_EQ(column(QStringLiteral("SELECT pID FROM Cascaded ORDER BY id")), QStringLiteral("1,5"));
    // A single delete triggers both actions: Cascaded loses its row 1, while Nulled keeps its row
    // with a NULL key.
    run(QStringLiteral("DELETE FROM P WHERE pID = 1"));
    EXPECT_EQ(column(QStringLiteral("SELECT id FROM Cascaded")), QStringLiteral("2"));
    EXPECT_EQ(column(QStringLiteral("SELECT pID FROM Nulled")), QStringLiteral("NULL"));
}

TEST(ForeignKeyFile, ADatabaseWrittenWithoutTheChecksGetsThemWhenOpened) {
    // The database must be a file because its contents have to outlive the first connection. The
    // directory is declared before the connections, so it is destroyed after them.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString host = QStringLiteral("file:") + dir.filePath(QStringLiteral("fk.sqlite"));
    {
        // The inner scope closes this connection before the file is opened again below.
        auto db = openConnection(host);
        db->execute(QString::fromUtf8(kSchema));
        // constid is the number that appears in the name of the key's insert trigger, so it is
        // read here rather than assumed.
        const auto rs = db->execute(QStringLiteral("SELECT constid FROM sysreferences")).resultSets;
        ASSERT_EQ(rs.size(), 1);
        ASSERT_EQ(rs[0].rows.size(), 1);
        // As a database written before the checks were enforced: no insert check.
        db->executeNative(
            QStringLiteral("DROP TRIGGER \"__kv_fk%1$insert\"").arg(rs[0].rows[0][0].toLongLong()));
        // With the trigger gone the orphan is accepted; if it were still checked, this line would
        // throw and fail the test.
        db->execute(QStringLiteral("INSERT INTO C VALUES (2, 'Z')"));
    }
    // Opening the file again has to put the missing insert check back, with no statement asking
    // for it.
    auto db = openConnection(host);
    try {
        db->execute(QStringLiteral("INSERT INTO C VALUES (3, 'Z')"));
        // Reached only when no error was raised, which would otherwise let the test pass
        // unnoticed.
        ADD_FAILURE() << "the orphan was inserted";
    } catch (const sqlclient::SqlError& e) {
        EXPECT_EQ(e.number(), 547);
    }
    // Rows written before are not checked until WITH CHECK is asked for.
    EXPECT_EQ(db->execute(QStringLiteral("SELECT COUNT(*) FROM C")).resultSets[0].rows[0][0].toInt(), 2);
}
