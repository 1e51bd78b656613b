// money and decimal(p,s): values kept at the column's scale, sums and products
// exact at the result's scale, and result columns typed with precision and scale.
#include "exec_fixture.h"

using namespace exectest;

namespace {

// Each test opens its own in-memory database and starts with an empty Price table, so tests can
// reuse prcID 1 without seeing each other's rows.
class DecimalTest : public ExecTest {
protected:
    void SetUp() override {
        // The base SetUp must come first because it opens the connection that run() uses.
        ExecTest::SetUp();
        run(QStringLiteral("CREATE TABLE Price (prcID int NOT NULL PRIMARY KEY, prcAmount money NULL, "
                           "prcRate decimal(9,3) NULL, prcQty decimal(10,2) NULL)"));
    }
    // A value as SQL Server shows it: the type's scale in full.
    QString text(const QString& batch) { return scalar(batch).toString(); }
};

} // namespace

TEST_F(DecimalTest, ValuesAreStoredAtTheColumnsScale) {
    // Each literal has more decimals than its column, so storing it has to round. The second
    // INSERT reads back the stored 2.001, not the literal 2.0005, and the UPDATE then replaces row
    // 2's NULL amount and its NULL rate.
    run(QStringLiteral("INSERT INTO Price VALUES (1, 1.23456, 2.0005, 1.005) "
                       "INSERT INTO Price (prcID, prcQty) SELECT 2, prcRate FROM Price WHERE prcID = 1 "
                       "UPDATE Price SET prcAmount = 0.00005, prcRate = -2.0005 WHERE prcID = 2"));
    const auto rs = rows(QStringLiteral("SELECT prcAmount, prcRate, prcQty FROM Price ORDER BY prcID"));
    // The assertion ends the test here on a wrong count, before the lines below index into missing
    // rows.
    ASSERT_EQ(rs.rows.size(), 2);
    EXPECT_EQ(rs.rows[0][0].toDouble(), 1.2346);
    EXPECT_EQ(rs.rows[0][1].toDouble(), 2.001); // half away from zero
    EXPECT_EQ(rs.rows[0][2].toDouble(), 1.01);
    EXPECT_EQ(rs.rows[1][0].toDouble(), 0.0001);
    EXPECT_EQ(rs.rows[1][1].toDouble(), -2.001);
    EXPECT_EQ(rs.rows[1][2].toDouble(), 2.0); // 2.001 into decimal(10,2)
    // The stored value must also compare as 1.01 inside the engine, not just read back that way.
    // Row 2 holds 2.00, so exactly one row matches.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Price WHERE prcQty = 1.01")).toInt(), 1);
    // Text that is no number is refused, not stored.
    QString message;
    // errorOf returns 0 for success, so this accepts any error number; the text checked next pins
    // down which error it is.
    EXPECT_NE(errorOf(QStringLiteral("UPDATE Price SET prcQty = 'abc' WHERE prcID = 1"), &message), 0);
    EXPECT_EQ(message, QStringLiteral("Error converting data type varchar to numeric."));
    // The refused UPDATE must leave the earlier value in place.
    EXPECT_EQ(scalar(QStringLiteral("SELECT prcQty FROM Price WHERE prcID = 1")).toDouble(), 1.01);
    // Variables keep their declared scale too.
    EXPECT_EQ(scalar(QStringLiteral("DECLARE @m money, @d decimal(5,1) SET @m = 1.23456 SET @d = 2.25 "
                                    "SELECT @m + @d"))
                  .toDouble(),
              3.5346);
}

TEST_F(DecimalTest, SumsAndProductsAreExactAtTheResultsScale) {
    QString batch;
    // 0.1 has no exact binary form: adding ten doubles of 0.1 gives 0.9999999999999999, and 0.1 +
    // 0.2 gives 0.30000000000000004. The exact comparisons below therefore fail if the engine adds
    // in floating point.
    for (int i = 1; i <= 10; ++i)
        batch += QStringLiteral("INSERT INTO Price VALUES (%1, 0.1, 1.1, 3.3) ").arg(i);
    run(batch);
    const auto rs = rows(QStringLiteral("SELECT SUM(prcAmount), SUM(prcQty), AVG(prcAmount), "
                                        "MAX(prcQty * prcRate), MIN(prcAmount + 0.2) FROM Price"));
    const auto& r = rs.rows[0];
    EXPECT_EQ(r[0].toDouble(), 1.0);
    EXPECT_EQ(r[1].toDouble(), 33.0);
    EXPECT_EQ(r[2].toDouble(), 0.1);
    EXPECT_EQ(r[3].toDouble(), 3.63);
    EXPECT_EQ(r[4].toDouble(), 0.3);
    // HAVING without GROUP BY treats the table as one group. A true condition gives one row
    // holding the count 10; a false one, as in the next check, gives no row at all rather than a
    // count of 0.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Price HAVING SUM(prcAmount) = 1")).toInt(), 10);
    EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM Price HAVING SUM(prcAmount) <> 1")).rows.size(), 0);
    // Every prcQty is exactly 3.3, so a stored value even slightly above it would wrongly match
    // here.
    EXPECT_EQ(
        scalar(QStringLiteral("SELECT COUNT(*) FROM Price WHERE prcAmount = 5 OR prcQty > 3.3")).toInt(), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Price WHERE prcAmount * 3 = 0.3")).toInt(), 10);
    // An integral value in a money column still divides as a decimal.
    run(QStringLiteral("UPDATE Price SET prcAmount = 5 WHERE prcID = 1"));
    // Integer division would give 2 here.
    EXPECT_EQ(scalar(QStringLiteral("SELECT prcAmount / 2 FROM Price WHERE prcID = 1")).toDouble(), 2.5);
}

TEST_F(DecimalTest, ResultColumnsCarryTheirDecimalType) {
    // As a double, 2.675 lies just below its decimal value and would round to 2.67, so the 2.68
    // expected below needs decimal rounding.
    run(QStringLiteral("INSERT INTO Price VALUES (1, 2.5, 2.675, 7.25)"));
    // One expression over the single Price row, with the type name, precision, scale and value its
    // result column must have.
    struct Case {
        const char* expr;
        const char* type;
        int precision, scale;
        double value;
    };
    // Precision and scale follow from the operands, decimal(10,2) and decimal(9,3). The sum needs
    // 8 whole digits, 3 decimals and one digit for a carry: 12,3. The product needs 10 + 9 + 1
    // digits and 2 + 3 decimals: 20,5. ROUND changes the value but keeps the column's type, while
    // FLOOR and CEILING of a decimal drop the scale to 0. A float operand makes the result float,
    // reported with 0,0.
    const Case cases[] = {
        {"prcAmount", "money", 19, 4, 2.5},
        {"prcQty", "decimal", 10, 2, 7.25},
        {"SUM(prcQty)", "decimal", 38, 2, 7.25},
        {"SUM(prcAmount)", "money", 19, 4, 2.5},
        {"prcAmount * 2", "money", 19, 4, 5.0},
        {"prcQty + prcRate", "decimal", 12, 3, 9.925},
        {"prcQty * prcRate", "decimal", 20, 5, 19.39375},
        {"ROUND(prcRate, 2)", "decimal", 9, 3, 2.68},
        {"ROUND(prcQty, 1)", "decimal", 10, 2, 7.3},
        {"FLOOR(prcQty)", "decimal", 10, 0, 7.0},
        {"CEILING(prcQty)", "decimal", 10, 0, 8.0},
        {"FLOOR(prcAmount)", "money", 19, 4, 2.0},
        {"CAST(prcRate AS decimal(5,2))", "decimal", 5, 2, 2.68},
        {"1.50", "numeric", 3, 2, 1.5},
        {"prcAmount % 2", "money", 19, 4, 0.5},
        {"prcQty * CAST(2 AS float)", "float", 0, 0, 14.5},
        {"COALESCE(prcAmount, 0)", "money", 19, 4, 2.5},
    };
    for (const Case& c : cases) {
        const auto rs = rows(QStringLiteral("SELECT %1 FROM Price").arg(QLatin1String(c.expr)));
        // The expression is streamed into each check because all cases share these lines. A wrong
        // row count ends the whole test, while a mismatch below lets the remaining cases run.
        ASSERT_EQ(rs.rows.size(), 1) << c.expr;
        EXPECT_EQ(rs.columns[0].typeName, QLatin1String(c.type)) << c.expr;
        EXPECT_EQ(rs.columns[0].precision, c.precision) << c.expr;
        EXPECT_EQ(rs.columns[0].scale, c.scale) << c.expr;
        EXPECT_EQ(rs.rows[0][0].toDouble(), c.value) << c.expr;
    }
}

TEST_F(DecimalTest, TextFormsShowTheScale) {
    // The amount is above 1000 so that style 1 has a thousands comma to show, and the whole number
    // 7 shows that zeros are filled in up to the scale.
    run(QStringLiteral("INSERT INTO Price VALUES (1, 1234.5, 2.5, 7)"));
    // money converts with two decimals; a decimal with all of its scale.
    EXPECT_EQ(text(QStringLiteral("SELECT CONVERT(varchar(20), prcAmount) FROM Price")),
              QStringLiteral("1234.50"));
    EXPECT_EQ(text(QStringLiteral("SELECT CONVERT(varchar(20), prcAmount, 2) FROM Price")),
              QStringLiteral("1234.5000"));
    EXPECT_EQ(text(QStringLiteral("SELECT CONVERT(varchar(20), prcAmount, 1) FROM Price")),
              QStringLiteral("1,234.50"));
    EXPECT_EQ(text(QStringLiteral("SELECT CAST(prcRate AS varchar(20)) FROM Price")),
              QStringLiteral("2.500"));
    EXPECT_EQ(text(QStringLiteral("SELECT 'Qty ' + CONVERT(varchar(10), prcQty) FROM Price")),
              QStringLiteral("Qty 7.00"));
}
