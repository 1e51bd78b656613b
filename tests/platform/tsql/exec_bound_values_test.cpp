// Values bound in place of a statement's stand-in literals: the same text serves every row,
// the values arrive as they are (no quoting, no text read back), of the kind of their literal.
#include "exec_fixture.h"
#include "platform/tsql/TranslationCache.h"

using namespace exectest;

namespace {

class BoundValuesTest : public ExecTest {
protected:
    void SetUp() override {
        ExecTest::SetUp();
        run(QStringLiteral(
            "CREATE TABLE T (id int NOT NULL PRIMARY KEY, name varchar(20) NULL, qty float NULL, "
            "due datetime NULL, big bigint NULL)"));
    }
    static inline const QString kInsert =
        QStringLiteral("INSERT INTO T (id,name,qty,due,big) VALUES (0,'',0E0,'',2147483648)");
};

} // namespace

TEST_F(BoundValuesTest, EachRowTakesItsValuesInTheOrderOfTheStandIns) {
    ASSERT_TRUE(db->bindsLiteralValues());
    const struct {
        QVector<QVariant> values;
        const char* shown;
    } cases[] = {
        {{1, QStringLiteral("it's"), 2.5, QStringLiteral("2024-03-05 10:20:30.000"), qint64(5000000000)},
         "1|it's|2.5|2024-03-05T10:20:30.000|5000000000"},
        {{2, QStringLiteral("x'); DROP TABLE T --"), 0.125, QStringLiteral("20240306"), 7},
         "2|x'); DROP TABLE T --|0.125|2024-03-06T00:00:00.000|7"},
        // Other kinds are read as the literal's: text for '', a whole number for 0.
        {{QStringLiteral("3"), 42, QStringLiteral("1.5"), QStringLiteral("2024-03-07"), QStringLiteral("8")},
         "3|42|1.5|2024-03-07T00:00:00.000|8"},
    };
    for (const auto& c : cases)
        db->executeWithValues(kInsert, c.values);
    QStringList shown;
    for (const auto& row : rows(QStringLiteral("SELECT id,name,qty,due,big FROM T ORDER BY id")).rows) {
        QStringList cells;
        for (const QVariant& v : row)
            cells << (v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODateWithMs)
                                                         : v.toString());
        shown << cells.join(u'|');
    }
    QStringList expected;
    for (const auto& c : cases)
        expected << QString::fromUtf8(c.shown);
    EXPECT_EQ(shown, expected);
    // The key of a row bound as well, where and set alike.
    db->executeWithValues(QStringLiteral("UPDATE T SET name='' WHERE id=0"), {QStringLiteral("renamed"), 2});
    EXPECT_EQ(scalar(QStringLiteral("SELECT name FROM T WHERE id=2")).toString(), QStringLiteral("renamed"));
    const auto read = db->executeWithValues(QStringLiteral("SELECT name FROM T WHERE id=0"), {1});
    ASSERT_EQ(read.resultSets.size(), 1);
    EXPECT_EQ(read.resultSets[0].rows.value(0).value(0).toString(), QStringLiteral("it's"));
}

TEST_F(BoundValuesTest, ValuesThatDoNotFitTheLiteralsAreRefused) {
    // One value too few, one too many, and a literal written into the SQL (TOP) with nothing to bind.
    EXPECT_THROW(db->executeWithValues(kInsert, {1, QStringLiteral("a"), 1.0, QStringLiteral("20240101")}),
                 sqlclient::SqlError);
    EXPECT_THROW(db->executeWithValues(QStringLiteral("DELETE FROM T WHERE id=0"), {1, 2}),
                 sqlclient::SqlError);
    EXPECT_THROW(db->executeWithValues(QStringLiteral("SELECT TOP 1 name FROM T WHERE id=0"), {1}),
                 sqlclient::SqlError);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM T")).toInt(), 0);
}
