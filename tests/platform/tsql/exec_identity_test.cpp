// Identity values: SCOPE_IDENTITY() per batch, @@IDENTITY per connection (a
// trigger's insert included), IDENT_CURRENT per table, SET IDENTITY_INSERT.
#include "exec_cases.h"
#include "platform/tsql/ConnectionHooks.h"

using namespace exectest;

namespace {

class IdentityTest : public CaseTest {
protected:
    void SetUp() override {
        CaseTest::SetUp();
        run(QStringLiteral(
            "CREATE TABLE Ord (ordID int IDENTITY(1,1) NOT NULL PRIMARY KEY, ordName varchar(20)) "
            "CREATE TABLE Audit (audID int IDENTITY(1,1) NOT NULL PRIMARY KEY, aud_ordID int) "
            "CREATE TABLE Plain (pID char(2) NOT NULL PRIMARY KEY)"));
        run(QStringLiteral(
            "INSERT INTO Audit (aud_ordID) VALUES (0) INSERT INTO Audit (aud_ordID) VALUES (0)"));
        run(QStringLiteral(
            "CREATE TRIGGER TI_Ord ON Ord FOR INSERT AS INSERT INTO Audit (aud_ordID) SELECT ordID "
            "FROM inserted"));
    }
};

} // namespace

TEST_F(IdentityTest, ScopeIdentityAndIdentityTellTheBatchFromItsTriggers) {
    expectCases({
        {"SELECT SCOPE_IDENTITY(), IDENT_CURRENT('Ord'), IDENT_CURRENT('Audit')", "NULL|1|2"},
        // The trigger's insert into Audit is @@IDENTITY's; the batch's own is SCOPE_IDENTITY's.
        {"INSERT INTO Ord (ordName) VALUES ('a') SELECT SCOPE_IDENTITY(), @@IDENTITY, IDENT_CURRENT('Ord'), "
         "IDENT_CURRENT('dbo.Audit')",
         "1|3|1|3"},
        // A new batch is a new scope; @@IDENTITY stays with the connection.
        {"SELECT SCOPE_IDENTITY(), @@IDENTITY", "NULL|3"},
        // An insert into a table without identity leaves @@IDENTITY NULL, SCOPE_IDENTITY() as it was.
        {"INSERT INTO Ord (ordName) VALUES ('b') INSERT INTO Plain VALUES ('p1') SELECT SCOPE_IDENTITY(), "
         "@@IDENTITY",
         "2|NULL"},
        // Several rows: the last one's; no row: the value stays.
        {"INSERT INTO Ord (ordName) SELECT 'x' UNION ALL SELECT 'y' INSERT INTO Ord (ordName) SELECT ordName "
         "FROM "
         "Ord WHERE 1 = 0 SELECT SCOPE_IDENTITY()",
         "4"},
        {"DECLARE @id int INSERT INTO Ord (ordName) VALUES ('v') SET @id = SCOPE_IDENTITY() SELECT ordName "
         "FROM "
         "Ord WHERE ordID = @id",
         "v"},
        // Dynamic SQL is a scope of its own.
        {"EXEC sp_executesql N'INSERT INTO Ord (ordName) VALUES (''dyn'') SELECT SCOPE_IDENTITY()' SELECT "
         "SCOPE_IDENTITY(), @@IDENTITY",
         "6 / NULL|8"},
        // A table variable's identity column.
        {"DECLARE @t TABLE (id int IDENTITY(1,1), v varchar(5)) INSERT INTO @t (v) VALUES ('a') INSERT INTO "
         "@t (v) "
         "VALUES ('b') SELECT SCOPE_IDENTITY(), COUNT(*) FROM @t",
         "2|2"},
        {"SELECT IDENT_CURRENT('Plain'), IDENT_CURRENT('NoSuchTable'), IDENT_CURRENT(NULL)",
         "NULL|NULL|NULL"},
    });
}

TEST_F(IdentityTest, IdentityInsertAllowsExplicitValuesOnlyWhenOn) {
    expectCases({
        {"INSERT INTO Ord (ordID, ordName) VALUES (50, 'x')", "error 544"},
        // 544 ends its statement only.
        {"INSERT INTO Ord (ordID, ordName) VALUES (50, 'x') INSERT INTO Plain VALUES ('p3')", "error 544"},
        {"SELECT COUNT(*) FROM Plain", "1"},
        {"SET IDENTITY_INSERT Ord ON INSERT INTO Ord (ordID, ordName) VALUES (50, 'fifty') SET "
         "IDENTITY_INSERT Ord "
         "OFF SELECT SCOPE_IDENTITY(), IDENT_CURRENT('Ord')",
         "50|50"},
        // The next generated value follows the highest.
        {"INSERT INTO Ord (ordName) VALUES ('after') SELECT SCOPE_IDENTITY()", "51"},
        // A lower explicit value does not move the current one.
        {"SET IDENTITY_INSERT dbo.Ord ON INSERT INTO Ord (ordID, ordName) VALUES (20, 'low') SET "
         "IDENTITY_INSERT "
         "Ord OFF SELECT IDENT_CURRENT('Ord')",
         "51"},
        // While ON the value must be given, through a column list.
        {"SET IDENTITY_INSERT Ord ON INSERT INTO Ord (ordName) VALUES ('x')", "error 545"},
        {"INSERT INTO Ord VALUES (60, 'x')", "error 8101"},
        // One table at a time per connection.
        {"SET IDENTITY_INSERT Audit ON", "error 8107"},
        {"SET IDENTITY_INSERT Ord OFF SET IDENTITY_INSERT Audit ON SET IDENTITY_INSERT Audit OFF SELECT 1",
         "1"},
        {"SET IDENTITY_INSERT Plain ON", "error 8106"},
        {"SET IDENTITY_INSERT NoSuchTable ON", "error 1088"},
        {"UPDATE Ord SET ordID = 5 WHERE ordID = 1", "error 8102"},
        {"SELECT ordID FROM Ord ORDER BY ordID", "20;50;51"},
    });
}

TEST_F(IdentityTest, IdentityColumnOfATableWithoutAKeyNumbersItsRows) {
    expectCases({
        {"CREATE TABLE NoKey (nkID int IDENTITY(10,1) NOT NULL, nkName varchar(10))", ""},
        {"INSERT INTO NoKey (nkName) VALUES ('a') INSERT INTO NoKey (nkName) VALUES ('b') SELECT "
         "SCOPE_IDENTITY()",
         "11"},
        // Rebuilt by ALTER COLUMN, the table goes on numbering.
        {"ALTER TABLE NoKey ALTER COLUMN nkName varchar(20)", ""},
        {"INSERT INTO NoKey (nkName) VALUES ('c') SELECT nkID, nkName FROM NoKey ORDER BY nkID",
         "10|a;11|b;12|c"},
        {"INSERT INTO NoKey (nkID, nkName) VALUES (5, 'x')", "error 544"},
    });
}

// @@IDENTITY shares SQLite's one update hook with other listeners of the
// connection (the routines' memos): each is told of every row.
TEST_F(IdentityTest, IdentityKeepsCountingBesideAnotherRowListener) {
    struct Count {
        int rows = 0;
        static void told(void* self, int, const char*, const char*, long long) {
            ++static_cast<Count*>(self)->rows;
        }
    } count;
    tsql::addRowChangeListener(db->handle(), &Count::told, &count);
    tsql::addRowChangeListener(db->handle(), &Count::told, &count); // once is enough
    expectCases({{"INSERT INTO Ord (ordName) VALUES ('a') SELECT @@IDENTITY", "3"}});
    EXPECT_EQ(count.rows, 2); // the row and its trigger's row
    tsql::removeRowChangeListener(db->handle(), &Count::told, &count);
    expectCases({{"INSERT INTO Ord (ordName) VALUES ('b') SELECT @@IDENTITY", "4"}});
    EXPECT_EQ(count.rows, 2);
}
