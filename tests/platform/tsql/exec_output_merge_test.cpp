// OUTPUT inserted/deleted of INSERT, UPDATE and DELETE, to the client or INTO a
// table; MERGE with its three branches.
#include "exec_cases.h"

using namespace exectest;

namespace {

class OutputTest : public CaseTest {
protected:
    void SetUp() override {
        CaseTest::SetUp();
        run(QStringLiteral(
            "CREATE TABLE Item (itID int IDENTITY(1,1) NOT NULL PRIMARY KEY, itCode varchar(10) NOT "
            "NULL, itQty int, itDate datetime) "
            "CREATE TABLE ItemLog (logCode varchar(10) NOT NULL PRIMARY KEY, logQty int)"));
    }
};

} // namespace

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

TEST_F(OutputTest, OutputIntoATableKeepsTheRowsWithTheChange) {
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
