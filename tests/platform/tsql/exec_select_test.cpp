// Everyday SELECTs: values and column types as SQL Server reports them, and the
// built-ins, operators and literal forms the translation maps onto SQLite.
#include "exec_fixture.h"
#include "platform/tsql/Runtime.h"

using namespace exectest;

namespace {

// Three items whose codes mix upper and lower case: by bytes they would sort A-1, C-3, b-2, so an
// expected A-1, b-2, C-3 proves an order that ignores case.
class SelectTest : public ExecTest {
protected:
    void SetUp() override {
        ExecTest::SetUp();
        // One column for each kind of type the tests look at: fixed and variable text, whole and
        // floating numbers, bit, datetime and binary of open length. The column order matters,
        // since some tests reach columns of SELECT * by index.
        run(QStringLiteral("CREATE TABLE Item (itmID char(32) NOT NULL, itmCode varchar(15) NOT NULL, "
                           "itmName nvarchar(100) NULL, "
                           "itmQty int NULL, itmPrice float NULL, itmValid bit NOT NULL, itmDate datetime "
                           "NULL, itmBig bigint NULL, "
                           "itmData varbinary(MAX) NULL, CONSTRAINT PK_Item PRIMARY KEY (itmID))"));
        // The rows differ in what they leave NULL: b-2 has no quantity and no price and is the one
        // invalid item, and C-3 has no price and no date. Many expected values below rest on the
        // quantities 5, NULL and 7.
        run(QStringLiteral(
            "INSERT INTO Item VALUES ('AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1','A-1','Pump',5,1.5,1,'2020-01-31 "
            "13:05:07.250',"
            "5000000000,NULL) "
            "INSERT INTO Item (itmID,itmCode,itmName,itmQty,itmPrice,itmValid,itmDate) VALUES "
            "('AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA2','b-2','čerpadlo',NULL,NULL,0,'2020-02-01') "
            "INSERT Item (itmID,itmCode,itmName,itmQty,itmValid) VALUES "
            "('AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA3','C-3',"
            "'Valve',7,1)"));
    }
};

} // namespace

TEST_F(SelectTest, ValuesComeBackTypedByTheDeclaredType) {
    const auto rs =
        rows(QStringLiteral("SELECT itmID, itmQty, itmPrice, itmValid, itmDate, itmBig, itmName FROM Item "
                            "WHERE itmCode='A-1'"));
    ASSERT_EQ(rs.rows.size(), 1);
    const auto& r = rs.rows[0];
    EXPECT_EQ(r[0].typeId(), QMetaType::QString);
    EXPECT_EQ(r[0].toString().size(), 32);
    EXPECT_EQ(r[1].typeId(), QMetaType::Int);
    EXPECT_EQ(r[2].typeId(), QMetaType::Double);
    // A bit column comes back as a bool and not as the number 1.
    EXPECT_EQ(r[3].typeId(), QMetaType::Bool);
    EXPECT_TRUE(r[3].toBool());
    // The stored fraction .250 must survive the way into the table and back.
    EXPECT_EQ(r[4].toDateTime(), QDateTime(QDate(2020, 1, 31), QTime(13, 5, 7, 250)));
    // The value 5000000000 is above 2147483647, the largest 32-bit int, so a bigint read as int
    // would lose it.
    EXPECT_EQ(r[5].typeId(), QMetaType::LongLong);
    EXPECT_EQ(r[5].toLongLong(), 5000000000LL);
    EXPECT_EQ(r[6].toString(), QStringLiteral("Pump"));
}

TEST_F(SelectTest, ColumnsDescribeTypesSizesBaseAndKey) {
    // OVER_COUNT is an alias given without AS right after COUNT(*), so it must not be taken for
    // the start of an OVER clause.
    const auto rs =
        rows(QStringLiteral("SELECT I.itmID, itmCode AS Code, itmData, COUNT(*) OVER_COUNT FROM Item I "
                            "GROUP BY I.itmID, itmCode, itmData"));
    ASSERT_EQ(rs.columns.size(), 4);
    EXPECT_EQ(rs.columns[0].typeName, QStringLiteral("char"));
    EXPECT_EQ(rs.columns[0].size, 32);
    EXPECT_TRUE(rs.columns[0].isKey);
    // The base table is the real name, although the query reaches the column through the alias I.
    EXPECT_EQ(rs.columns[0].baseTable, QStringLiteral("Item"));
    EXPECT_EQ(rs.columns[0].baseColumn, QStringLiteral("itmID"));
    EXPECT_EQ(rs.columns[1].name, QStringLiteral("Code"));
    EXPECT_EQ(rs.columns[1].typeName, QStringLiteral("varchar"));
    EXPECT_FALSE(rs.columns[1].isKey);
    // The column is declared NOT NULL, and neither the alias nor the grouping changes that.
    EXPECT_FALSE(rs.columns[1].nullable);
    EXPECT_EQ(rs.columns[2].typeName, QStringLiteral("varbinary"));
    // A length of MAX is reported as -1.
    EXPECT_EQ(rs.columns[2].size, -1);
    EXPECT_EQ(rs.columns[3].name, QStringLiteral("OVER_COUNT"));
    EXPECT_EQ(rs.columns[3].typeName, QStringLiteral("int"));
}

TEST_F(SelectTest, StarKeepsDeclaredTypesThroughDerivedTables) {
    // The types have to pass through two stars and a derived table. Filtering on itmValid<>0
    // leaves A-1 and C-3, and the descending order puts C-3 first.
    const auto rs =
        rows(QStringLiteral("SELECT TOP 2 * FROM (SELECT * FROM Item WHERE itmValid<>0) VudodIrudi "
                            "ORDER BY VudodIrudi.[itmCode] DESC"));
    ASSERT_EQ(rs.columns.size(), 9);
    // Indexes 5 and 6 follow the order in CREATE TABLE: itmValid and itmDate.
    EXPECT_EQ(rs.columns[5].typeName, QStringLiteral("bit"));
    EXPECT_EQ(rs.columns[6].typeName, QStringLiteral("datetime"));
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.rows[0][1].toString(), QStringLiteral("C-3"));
    EXPECT_EQ(rs.rows[1][5].typeId(), QMetaType::Bool);
}

TEST_F(SelectTest, ConvertAndCastToBitMakeBooleanColumns) {
    // The first and third columns hold the same CASE, once converted to bit and once as it is, so
    // the difference in their reported types comes from the conversion alone.
    const auto rs = rows(QStringLiteral(
        "SELECT CONVERT(bit, CASE WHEN itmQty > 5 THEN 1 ELSE 0 END) AS Big, CAST(itmQty AS bit) AS HasQty, "
        "CASE WHEN itmQty > 5 THEN 1 ELSE 0 END AS Plain FROM Item ORDER BY itmCode"));
    EXPECT_EQ(rs.columns[0].typeName, QStringLiteral("bit"));
    EXPECT_EQ(rs.columns[1].typeName, QStringLiteral("bit"));
    EXPECT_EQ(rs.columns[2].typeName, QStringLiteral("int"));
    ASSERT_EQ(rs.rows.size(), 3);
    // Rows come in the order A-1, b-2, C-3 with the quantities 5, NULL and 7: 5 > 5 is false and 7
    // > 5 is true.
    EXPECT_EQ(rs.rows[0][0], QVariant(false));
    EXPECT_EQ(rs.rows[2][0], QVariant(true));
    EXPECT_TRUE(rs.rows[1][1].isNull()); // CAST(NULL AS bit) stays NULL
    EXPECT_EQ(rs.rows[0][2].typeId(), QMetaType::Int);
}

TEST_F(SelectTest, NumericConversionsRoundOrTruncateAsSqlServerDoes) {
    // Conversion to decimal and money rounds to the scale, here two and four places, while
    // conversion to int cuts the fraction off. Division follows the operands: 7 / 2 stays a whole
    // number, and 7 / 2.0 does not.
    const auto rs = rows(
        QStringLiteral("SELECT CAST(2.345 AS decimal(10,2)), CONVERT(int, 1.7), CONVERT(money, 1.23456), "
                       "CONVERT(float, 7), 7 / 2, 7 / 2.0"));
    const auto& r = rs.rows[0];
    EXPECT_DOUBLE_EQ(r[0].toDouble(), 2.35);
    // Precision and scale are those written in the CAST, not worked out from the value.
    EXPECT_EQ(rs.columns[0].precision, 10);
    EXPECT_EQ(rs.columns[0].scale, 2);
    EXPECT_EQ(r[1].toInt(), 1);
    EXPECT_DOUBLE_EQ(r[2].toDouble(), 1.2346);
    EXPECT_EQ(rs.columns[2].typeName, QStringLiteral("money"));
    EXPECT_EQ(r[3].typeId(), QMetaType::Double);
    EXPECT_EQ(r[4].toInt(), 3);
    EXPECT_DOUBLE_EQ(r[5].toDouble(), 3.5);
}

TEST_F(SelectTest, TextComparesCaseAndTrailingBlankInsensitively) {
    // The literal differs from the stored 'b-2' in case and by two trailing blanks, and SQL Server
    // ignores both in an equality.
    EXPECT_EQ(column(QStringLiteral("SELECT itmCode FROM Item WHERE itmCode = 'B-2  '")),
              QStringLiteral("b-2"));
    // Č lies outside ASCII, and SQLite's built-in NOCASE folds just the ASCII letters, so this
    // match needs a wider case folding.
    EXPECT_EQ(column(QStringLiteral("SELECT itmCode FROM Item WHERE itmName = N'ČERPADLO'")),
              QStringLiteral("b-2"));
    EXPECT_EQ(
        column(QStringLiteral("SELECT itmCode FROM Item WHERE itmCode IN ('a-1','C-3') ORDER BY itmCode")),
        QStringLiteral("A-1,C-3"));
    EXPECT_EQ(column(QStringLiteral("SELECT itmCode FROM Item ORDER BY itmCode")),
              QStringLiteral("A-1,b-2,C-3"));
    EXPECT_EQ(column(QStringLiteral("SELECT itmCode FROM Item WHERE UPPER(itmName)=UPPER('čerpadlo')")),
              QStringLiteral("b-2"));
}

TEST_F(SelectTest, ComputedTextSortsAndGroupsCaseInsensitively) {
    // In SQLite a computed expression does not take over the collation of its column and would
    // sort by bytes, so the case-insensitive order has to be asked for on the expression itself.
    EXPECT_EQ(column(QStringLiteral("SELECT itmCode + '' AS c FROM Item ORDER BY c")),
              QStringLiteral("A-1,b-2,C-3"));
    EXPECT_EQ(column(QStringLiteral("SELECT itmCode FROM Item ORDER BY itmCode + 'x' DESC")),
              QStringLiteral("C-3,b-2,A-1"));
    // 'a' and 'A' fall into one group, which gives a single count of 2. A grouping by bytes would
    // give 1,1.
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT COUNT(*) FROM (SELECT 'a' AS k UNION ALL SELECT 'A') X GROUP BY k + ''")),
              QStringLiteral("2"));
}

TEST_F(SelectTest, LikeUsesTsqlClassesCaseInsensitively) {
    // Bracket classes are T-SQL: SQLite's own LIKE would look for the characters '[ab]' as they
    // stand. The class must match the capital A too.
    EXPECT_EQ(column(QStringLiteral("SELECT itmCode FROM Item WHERE itmCode LIKE '[ab]-%' ORDER BY itmCode")),
              QStringLiteral("A-1,b-2"));
    // NOT LIKE 'p%' must drop 'Pump' despite its capital letter.
    EXPECT_EQ(column(QStringLiteral("SELECT itmCode FROM Item WHERE itmName NOT LIKE 'p%' ORDER BY itmCode")),
              QStringLiteral("b-2,C-3"));
    EXPECT_EQ(column(QStringLiteral("SELECT itmCode FROM Item WHERE itmName LIKE 'ČER%'")),
              QStringLiteral("b-2"));
}

TEST_F(SelectTest, PlusConcatenatesTextAddsNumbersAndPropagatesNull) {
    // The meaning of + depends on the operand types: text is joined and numbers are added. The
    // CONVERT makes the quantity text first, so that 'Pump' and 5 join to 'Pump5'.
    const auto rs = rows(QStringLiteral("SELECT itmCode + ' - ' + itmName, itmQty + 1, itmCode + itmName, "
                                        "itmName + CONVERT(varchar(10), itmQty), "
                                        "'a' + NULL FROM Item ORDER BY itmCode"));
    EXPECT_EQ(rs.rows[0][0].toString(), QStringLiteral("A-1 - Pump"));
    EXPECT_EQ(rs.rows[0][1].toInt(), 6);
    EXPECT_EQ(rs.rows[0][2].toString(), QStringLiteral("A-1Pump"));
    EXPECT_EQ(rs.rows[0][3].toString(), QStringLiteral("Pump5"));
    // The second row is b-2, whose quantity is NULL, so adding 1 gives NULL as well.
    EXPECT_TRUE(rs.rows[1][1].isNull());
    EXPECT_TRUE(rs.rows[1][3].isNull()); // NULL operand: NULL result (CONCAT_NULL_YIELDS_NULL)
    // The rule holds for a bare NULL literal too, which has no column type to tell what kind of +
    // is meant.
    EXPECT_TRUE(rs.rows[0][4].isNull());
    EXPECT_EQ(rs.columns[0].typeName, QStringLiteral("varchar"));
}

TEST_F(SelectTest, DateLiteralsInAnyFormatterFormCompareWithStoredDates) {
    // Date-only, seconds without leading zeros, and the stored form all match.
    EXPECT_EQ(column(QStringLiteral("SELECT itmCode FROM Item WHERE itmDate = '2020-02-01'")),
              QStringLiteral("b-2"));
    // '13:5:7' has to be read as 13:05:07.000, which is below the stored 13:05:07.250. Compared as
    // plain text it would sort after it, because '5' is greater than '0', and the row would be
    // lost.
    EXPECT_EQ(column(QStringLiteral("SELECT itmCode FROM Item WHERE itmDate >= '2020-01-31 13:5:7' AND "
                                    "itmDate < '2020-01-31 13:05:08.000'")),
              QStringLiteral("A-1"));
    // The date-only literal means midnight. A-1 is dated 13:05 that day, so its lower bound is
    // already past the literal. The date of b-2 is later still, but the IN half finds it. C-3 has
    // a NULL date and passes neither half.
    EXPECT_EQ(
        column(QStringLiteral("SELECT itmCode FROM Item WHERE '2020-01-31' BETWEEN itmDate AND '2020-12-31' "
                              "OR itmDate IN ('2020-02-01')")),
        QStringLiteral("b-2"));
}

TEST_F(SelectTest, BuiltInFunctionsMapToSqlServerMeaning) {
    // One row, A-1, feeds all the functions, so each index in the checks below is a position in
    // this list.
    const auto rs = rows(QStringLiteral(
        "SELECT ISNULL(itmQty, 0), LEFT(itmCode, 1), RIGHT(itmCode, 1), SUBSTRING(itmName, 2, 2), LEN('ab  "
        "'), "
        "CHARINDEX('M', itmName), REPLACE(itmCode, '-', ''), LTRIM('  x'), RTRIM('x  '), ROUND(2.567, 2), "
        "FLOOR(2.7), CEILING(2.1), ABS(-3), YEAR(itmDate), MONTH(itmDate), DAY(itmDate), "
        "CONVERT(varchar(23), itmDate, 121), COALESCE(itmQty, itmBig, -1) FROM Item WHERE itmCode='A-1'"));
    const auto& r = rs.rows[0];
    EXPECT_EQ(r[0].toInt(), 5);
    EXPECT_EQ(r[1].toString(), QStringLiteral("A"));
    EXPECT_EQ(r[2].toString(), QStringLiteral("1"));
    // Positions count from 1: two characters of 'Pump' from the second are 'um'.
    EXPECT_EQ(r[3].toString(), QStringLiteral("um"));
    // LEN does not count trailing blanks, so 'ab' with two blanks has the length 2, where SQLite's
    // length() would say 4.
    EXPECT_EQ(r[4].toInt(), 2);
    EXPECT_EQ(r[5].toInt(), 3); // case-insensitive
    EXPECT_EQ(r[6].toString(), QStringLiteral("A1"));
    EXPECT_EQ(r[7].toString(), QStringLiteral("x"));
    EXPECT_EQ(r[8].toString(), QStringLiteral("x"));
    EXPECT_DOUBLE_EQ(r[9].toDouble(), 2.57);
    EXPECT_DOUBLE_EQ(r[10].toDouble(), 2.0);
    EXPECT_DOUBLE_EQ(r[11].toDouble(), 3.0);
    EXPECT_EQ(r[12].toInt(), 3);
    EXPECT_EQ(r[13].toInt(), 2020);
    EXPECT_EQ(r[14].toInt(), 1);
    EXPECT_EQ(r[15].toInt(), 31);
    // Style 121 writes year, month and day first and keeps the milliseconds, so the text has all
    // 23 characters of the varchar(23).
    EXPECT_EQ(r[16].toString(), QStringLiteral("2020-01-31 13:05:07.250"));
    // COALESCE takes the first value that is not NULL, the quantity 5, and does not get to the
    // bigint.
    EXPECT_EQ(r[17].toInt(), 5);
}

TEST_F(SelectTest, DateArithmeticAndTheStartOfTodayIdiom) {
    // A datetime converted to float is a count of days whose fraction is the time of day. FLOOR
    // drops that fraction, and converting back gives midnight of today, or of tomorrow when 1 is
    // added.
    const auto rs = rows(QStringLiteral(
        "SELECT DATEADD(dd, 1, itmDate), DATEADD(s, -70, itmDate), DATEDIFF(dd, itmDate, '2020-02-10'), "
        "itmDate + 1, CONVERT(datetime, FLOOR(CONVERT(float, GETDATE()))), "
        "CONVERT(datetime, FLOOR(CONVERT(float, GETDATE())) + 1), GETDATE(), DATEPART(hh, itmDate) "
        "FROM Item WHERE itmCode='A-1'"));
    const auto& r = rs.rows[0];
    // January 31 plus one day crosses into February, and the time of day stays as it was.
    EXPECT_EQ(r[0].toDateTime(), QDateTime(QDate(2020, 2, 1), QTime(13, 5, 7, 250)));
    // Seventy seconds before 13:05:07.250 is 13:03:57.250, so both the minutes and the seconds
    // have to borrow.
    EXPECT_EQ(r[1].toDateTime(), QDateTime(QDate(2020, 1, 31), QTime(13, 3, 57, 250)));
    // DATEDIFF counts the midnights crossed, not full days: from January 31 at 13:05 to February
    // 10 at 00:00 is less than ten times 24 hours but gives 10.
    EXPECT_EQ(r[2].toInt(), 10);
    EXPECT_EQ(r[3].toDateTime(), QDateTime(QDate(2020, 2, 1), QTime(13, 5, 7, 250)));
    EXPECT_EQ(r[4].toDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_EQ(r[5].toDateTime(), QDateTime(QDate::currentDate().addDays(1), QTime(0, 0)));
    // The query and this check read the clock at different moments, so a difference of up to five
    // seconds in either direction passes.
    EXPECT_LE(qAbs(r[6].toDateTime().secsTo(QDateTime::currentDateTime())), 5);
    EXPECT_EQ(r[7].toInt(), 13);
    // Columns 2 and 7 are left out because DATEDIFF and DATEPART return numbers.
    for (int i : {0, 1, 3, 4, 5, 6})
        EXPECT_EQ(rs.columns[i].typeName, QStringLiteral("datetime")) << i;
}

TEST_F(SelectTest, NewIdGivesDistinctKeysOfThirtyTwoHexDigits) {
    // A GUID as text has 36 characters, four of them hyphens, so 32 remain. The same expression
    // stands twice in one row and still has to be evaluated twice, or the two keys would be equal.
    const auto rs = rows(QStringLiteral("SELECT REPLACE(NEWID(),'-',''), REPLACE(NEWID(),'-','')"));
    const QString a = rs.rows[0][0].toString(), b = rs.rows[0][1].toString();
    EXPECT_EQ(a.size(), 32);
    EXPECT_NE(a, b);
    // SQL Server writes the hex digits of a GUID as capitals.
    EXPECT_EQ(a, a.toUpper());
}

TEST_F(SelectTest, SubqueriesTopUnionAndAggregates) {
    // TOP 1 has to apply after the ORDER BY inside the subquery, so that the highest code and not
    // just some row is chosen.
    EXPECT_EQ(column(QStringLiteral("SELECT itmCode FROM Item WHERE itmID=(SELECT TOP 1 itmID FROM Item "
                                    "ORDER BY itmCode DESC)")),
              QStringLiteral("C-3"));
    // ORDER BY 1 sorts the whole union by its first column, not just the second SELECT.
    EXPECT_EQ(
        column(QStringLiteral("SELECT itmCode FROM Item WHERE itmValid=1 UNION SELECT 'zzz' ORDER BY 1")),
        QStringLiteral("A-1,C-3,zzz"));
    EXPECT_EQ(column(QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM Item) X")), QStringLiteral("3"));
    // Index 2 is the SUM: 5 + 7 = 12, with the NULL quantity of b-2 left out.
    EXPECT_EQ(column(QStringLiteral("SELECT MAX(itmQty), MIN(itmCode), SUM(itmQty) FROM Item"), 2),
              QStringLiteral("12"));
    // Item.itmQty inside the subquery means the outer row, since the inner table goes by I2. No
    // quantity is greater than NULL, so b-2 would pass NOT EXISTS as well, and the last condition
    // is there to drop it.
    EXPECT_EQ(column(QStringLiteral("SELECT itmCode FROM Item WHERE NOT EXISTS(SELECT * FROM Item I2 WHERE "
                                    "I2.itmQty > Item.itmQty) AND itmQty IS NOT NULL")),
              QStringLiteral("C-3"));
}

// Without GROUP BY the filtered rows form one group, even when there are none, so the subquery has
// a row exactly when the SUM is 0. The three filters give 1 + 1 = 2, then 0, then NULL, and the
// outer CASE turns them into 1, 0 and 1.
TEST_F(SelectTest, HavingOverANonAggregateListInsideExists) {
    // SQL Server accepts SELECT * ... HAVING SUM(...) without GROUP BY inside EXISTS.
    const QString q =
        QStringLiteral("SELECT CASE WHEN NOT EXISTS(SELECT * FROM Item WHERE %1 "
                       "HAVING SUM(CASE WHEN itmValid=1 THEN 1 ELSE 0 END) = 0) THEN 1 ELSE 0 END");
    EXPECT_EQ(scalar(q.arg(QStringLiteral("itmQty > 1"))).toInt(), 1);      // valid rows: no group passes
    EXPECT_EQ(scalar(q.arg(QStringLiteral("itmCode = 'b-2'"))).toInt(), 0); // only an invalid row: it passes
    EXPECT_EQ(scalar(q.arg(QStringLiteral("itmQty > 100"))).toInt(), 1);    // no rows: SUM is NULL
}

TEST_F(SelectTest, NestedJoinOnOnIsParenthesised) {
    run(QStringLiteral(
        "CREATE TABLE Pair (parID char(32) NOT NULL PRIMARY KEY, par_itmID char(32), parNote varchar(10))"));
    run(QStringLiteral("INSERT INTO Pair VALUES ('P1','AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA1','n1')"));
    // Two ON clauses in a row mean that P and B are joined first and A is joined to that result.
    // SQLite expects each ON right after its own join, so the inner pair has to be put in
    // parentheses.
    EXPECT_EQ(column(QStringLiteral("SELECT A.itmCode FROM Item A INNER JOIN Pair P INNER JOIN Item B ON "
                                    "B.itmID=P.par_itmID ON A.itmID=P.par_itmID")),
              QStringLiteral("A-1"));
    const auto rs = rows(QStringLiteral("SELECT A.itmCode, P.parID FROM Item A LEFT JOIN Pair P ON "
                                        "P.par_itmID=A.itmID ORDER BY A.itmCode"));
    EXPECT_EQ(rs.rows[0][1].toString(), QStringLiteral("P1"));
    // The second row is b-2, which no Pair refers to.
    EXPECT_TRUE(rs.rows[1][1].isNull());
    EXPECT_FALSE(rs.columns[0].nullable);
    EXPECT_TRUE(rs.columns[1].nullable); // NOT NULL in its table, but on the outer join's side
}

TEST_F(SelectTest, CatalogueViewsAnswerUnderTheirSqlServerNames) {
    // The table name is written in lower case and must still match Item. As an int, itmQty passes
    // by the first half of the OR, with a precision and a scale of 0.
    EXPECT_EQ(scalar(QStringLiteral(
                         "SELECT COUNT(*) FROM INFORMATION_SCHEMA.COLUMNS WHERE COLUMN_NAME='itmQty' AND "
                         "TABLE_NAME='item' AND ((NUMERIC_PRECISION IS NOT NULL AND NUMERIC_SCALE=0) OR "
                         "DATA_TYPE='bit')"))
                  .toInt(),
              1);
    // Just the user's table may show up: whatever SQLite or the translation keeps for itself must
    // stay out of sysobjects.
    EXPECT_EQ(column(QStringLiteral("SELECT name FROM sysobjects WHERE xtype='U' ORDER BY name")),
              QStringLiteral("Item"));
    EXPECT_EQ(scalar(QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM INFORMATION_SCHEMA.COLUMNS WHERE "
                                    "TABLE_NAME='Item' AND COLUMN_NAME='itmData'"))
                  .toInt(),
              -1);
}

TEST_F(SelectTest, CollationWrapperOrdersByTheValueItself) {
    // The sort key is a subquery over a function with a three-part name, fed the code as binary.
    // The rows must still come in case-insensitive text order, since the order of the bytes would
    // put C-3 before b-2.
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT itmCode FROM Item ORDER BY (SELECT value FROM KV_Czech.dbo.ChangeCollation("
                  "CAST(itmCode AS varbinary(MAX))))")),
              QStringLiteral("A-1,b-2,C-3"));
}

TEST_F(SelectTest, OptionHintAndDboPrefixesAreAccepted) {
    // FAST 10 is a hint for the query plan and does not limit the rows, so both valid items come
    // back.
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT itmCode FROM dbo.Item WHERE itmValid<>0 ORDER BY itmCode OPTION(FAST 10)")),
              QStringLiteral("A-1,C-3"));
}

TEST_F(SelectTest, JoinFormsCommentsAndSetOperations) {
    // Comment markers (nested too) mean nothing; parenthesised and comma joins are plain joins.
    EXPECT_EQ(column(QStringLiteral(
                  "/*STMT*/SELECT /* a /* nested */ b */ A.itmCode FROM ((Item A INNER JOIN Item B ON "
                  "B.itmID=A.itmID) INNER JOIN Item C ON C.itmID=B.itmID) WHERE A.itmQty=7")),
              QStringLiteral("C-3"));
    // The comma gives each pair of rows, and the WHERE brings them down to equal ids. The one
    // invalid item remains.
    EXPECT_EQ(
        column(QStringLiteral("SELECT A.itmCode FROM Item A, Item B WHERE A.itmID=B.itmID AND B.itmValid=0")),
        QStringLiteral("b-2"));
    // UNION ALL keeps repeated rows: three from the first SELECT and the one of C-3 from the
    // second. The bits print as true and false because they are bools here as well.
    EXPECT_EQ(column(QStringLiteral(
                  "SELECT itmValid FROM Item UNION ALL SELECT itmValid FROM Item WHERE itmQty=7")),
              QStringLiteral("true,false,true,true"));
    // Two of the three items are valid, and DISTINCT makes them one row, with false sorted before
    // true.
    EXPECT_EQ(column(QStringLiteral("SELECT DISTINCT itmValid FROM Item ORDER BY itmValid")),
              QStringLiteral("false,true"));
    // The keep-key order puts one row first, the rest by code.
    EXPECT_EQ(column(QStringLiteral(
                         "SELECT * FROM (SELECT itmID, itmCode FROM Item) VudodIrudi ORDER BY (CASE WHEN "
                         "VudodIrudi.itmID='AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA3' THEN 0 ELSE 1 END),itmCode"),
                     1),
              QStringLiteral("C-3,A-1,b-2"));
}

TEST_F(SelectTest, XmlCastIsTheTextAndDatesAddAsDayCounts) {
    EXPECT_EQ(scalar(QStringLiteral("SELECT CAST(itmName AS xml) FROM Item WHERE itmCode='A-1'")).toString(),
              QStringLiteral("Pump"));
    // To date: the day alone; to text without a style: SQL Server's default style.
    const auto conv =
        rows(QStringLiteral("SELECT CAST(itmDate AS date), CONVERT(varchar(30), itmDate) FROM Item "
                            "WHERE itmCode='A-1'"));
    EXPECT_EQ(conv.rows[0][0].toDateTime(), QDateTime(QDate(2020, 1, 31), QTime(0, 0)));
    EXPECT_EQ(conv.columns[0].typeName, QStringLiteral("date"));
    // The default style drops the seconds and pads the hour to two places, which is why two blanks
    // stand before 1:05PM.
    EXPECT_EQ(conv.rows[0][1].toString(), QStringLiteral("Jan 31 2020  1:05PM"));
    // Dates subtract to a date after 1900-01-01, a number of days subtracts days.
    const auto diff =
        rows(QStringLiteral("SELECT CONVERT(float, itmDate - CONVERT(datetime, '2020-01-31')), itmDate - 1 "
                            "FROM Item WHERE itmCode='b-2'"));
    // Midnight of February 1 less midnight of January 31 is one day, that is the date 1900-01-02,
    // and as a float it reads 1.0.
    EXPECT_DOUBLE_EQ(diff.rows[0][0].toDouble(), 1.0);
    EXPECT_EQ(diff.rows[0][1].toDateTime(), QDateTime(QDate(2020, 1, 31), QTime(0, 0)));
    // A time of day is a date on 1900-01-01: adding it adds the hours.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT itmDate + CONVERT(datetime, '1900-01-01 01:30:00') FROM Item WHERE "
                              "itmCode='b-2'"))
            .toDateTime(),
        QDateTime(QDate(2020, 2, 1), QTime(1, 30)));
}

TEST_F(SelectTest, SchemaScalarFunctionsByTheirBareName) {
    tsql::ScalarRoutineDef twice;
    twice.name = QStringLiteral("TwiceOf");
    twice.argCount = 1;
    // The declared result type is where the column's type name comes from, as the last check of
    // this test shows. SQLite itself would give no SQL Server type for a function call.
    twice.resultType = QStringLiteral("int");
    twice.fn = [](tsql::RoutineContext&, const QVector<QVariant>& a) {
        return QVariant(a.value(0).toInt() * 2);
    };
    tsql::RoutineRegistry::instance().add(twice);
    db = openConnection(); // functions reach SQLite when a connection opens
    // The table is made through the new connection, the one that knows TwiceOf.
    run(QStringLiteral("CREATE TABLE N (n int) INSERT INTO N VALUES (4)"));
    // The function is registered by its bare name and called with the dbo prefix, both in the
    // select list and in the WHERE: 4 doubled is 8, so the one row passes.
    const auto rs = rows(QStringLiteral("SELECT dbo.TwiceOf(n) AS t FROM N WHERE dbo.TwiceOf(n) = 8"));
    ASSERT_EQ(rs.rows.size(), 1);
    EXPECT_EQ(rs.rows[0][0].toInt(), 8);
    EXPECT_EQ(rs.columns[0].typeName, QStringLiteral("int"));
}
