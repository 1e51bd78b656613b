// sp_executesql: a text run as a batch of its own, with typed parameters passed
// by position or by name and OUTPUT parameters copied back.
#include "exec_cases.h"

using namespace exectest;

namespace {

class DynamicSqlTest : public CaseTest {
protected:
    void SetUp() override {
        CaseTest::SetUp();
        run(QStringLiteral("CREATE TABLE T (tID int NOT NULL PRIMARY KEY, tName varchar(20)) "
                           "INSERT INTO T VALUES (1, 'one') INSERT INTO T VALUES (2, 'two')"));
    }
};

} // namespace

TEST_F(DynamicSqlTest, ParametersArePassedByNameOrPositionAndTyped) {
    expectCases({
        {"EXEC sp_executesql N'SELECT 5'", "5"},
        {"EXEC sp_executesql N'SELECT @a + 1, @b', N'@a int, @b nvarchar(10)', @a = 1, @b = N'x'", "2|x"},
        {"EXEC sp_executesql N'SELECT @b, @a', N'@a int, @b nvarchar(10)', @b = N'y', @a = 3", "y|3"},
        {"EXECUTE dbo.sp_executesql N'SELECT @a * 2', N'@a int', 21", "42"},
        {"DECLARE @sql nvarchar(200) = N'SELECT tName FROM T WHERE tID = @id', @p nvarchar(50) = N'@id int' "
         "EXEC sp_executesql @sql, @p, @id = 2",
         "two"},
        // Values take the parameter's type: a varchar(3) keeps three characters, a decimal its scale.
        {"EXEC sp_executesql N'SELECT @s, @d', N'@s varchar(3), @d decimal(5,2)', 'abcdef', 1.239",
         "abc|1.24"},
        // OUTPUT parameters come back only when the call says OUTPUT too.
        {"DECLARE @n int EXEC sp_executesql N'SELECT @c = COUNT(*) FROM T', N'@c int OUTPUT', @c = @n OUTPUT "
         "SELECT @n",
         "2"},
        {"DECLARE @n int = 7 EXEC sp_executesql N'SET @c = 99', N'@c int OUTPUT', @c = @n SELECT @n", "7"},
        {"DECLARE @a int, @b varchar(10) EXEC sp_executesql N'SET @x = 10 SET @y = ''ten''', N'@x int OUT, "
         "@y "
         "varchar(10) OUTPUT', @a OUTPUT, @b OUTPUT SELECT @a, @b",
         "10|ten"},
        // The text writes, and the caller's @@ROWCOUNT tells of its last statement.
        {"EXEC sp_executesql N'UPDATE T SET tName = @n WHERE tID = @id', N'@n varchar(20), @id int', 'uno', "
         "1 "
         "SELECT @@ROWCOUNT",
         "1"},
        {"SELECT tName FROM T WHERE tID = 1", "uno"},
        // The caller's variables are not the text's.
        {"DECLARE @x int = 1 EXEC sp_executesql N'SELECT @x'", "error 137"},
    });
}

TEST_F(DynamicSqlTest, ErrorsAreSqlServers) {
    expectCases({
        {"EXEC sp_executesql 'SELECT 1'", "error 214"},
        {"EXEC sp_executesql N'SELECT @a', '@a int', 1", "error 214"},
        {"EXEC sp_executesql N'SELECT @a', N'@a int'", "error 8178"},
        {"EXEC sp_executesql N'SELECT @a', N'@a int', @b = 1", "error 8145"},
        {"DECLARE @v int EXEC sp_executesql N'SELECT @a', N'@a int', @a = @v OUTPUT", "error 8162"},
        {"EXEC sp_executesql N'SELECT @a', N'@a int', 1, 2", "error 8144"},
        {"EXEC sp_executesql N'SELEC 1'", "error 102"},
        // Errors inside the text reach the caller's CATCH block, with the text's line.
        {"BEGIN TRY EXEC sp_executesql N'SELECT 1\nINSERT INTO T VALUES (1, ''dup'')' END TRY BEGIN CATCH "
         "SELECT "
         "ERROR_NUMBER(), ERROR_LINE() END CATCH",
         "1 / 2627|2"},
        {"BEGIN TRY EXEC sp_executesql N'SELEC 1' END TRY BEGIN CATCH SELECT ERROR_NUMBER() END CATCH",
         "102"},
        // ERROR_MESSAGE() reads the caller's error inside a CATCH block's dynamic SQL.
        {"BEGIN TRY RAISERROR('outer', 16, 1) END TRY BEGIN CATCH EXEC sp_executesql N'SELECT "
         "ERROR_MESSAGE()' END "
         "CATCH",
         "outer"},
        // Other procedures take their arguments by position only.
        {"EXEC dbo.NoSuchProc @a = 1", "error 40000"},
    });
}
