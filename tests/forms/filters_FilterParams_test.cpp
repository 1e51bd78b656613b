// Asked filter rows and dataset parameters: proposed values, answers put into the condition as
// literals, and rows whose column left the dataset.
#include "tests/forms/FormsFixture.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "forms/filters/kvFilterParams.h"

using namespace kv;
using namespace kv::filters;

namespace {

class FilterParams : public kvtest::FormsFixture {
protected:
    QList<FilterColumn> Columns() const {
        return {{QStringLiteral("usgLoginName"), QStringLiteral("Login"), kvdata::FieldType::String, {}},
                {QStringLiteral("usgType"), QStringLiteral("Type"), kvdata::FieldType::Integer, {}}};
    }
    static FilterRow Asked(int ANumber, const QString& AColumn, const QString& AOp,
                           const QString& ARowOper = {}) {
        FilterRow r;
        r.Row = ANumber;
        r.Column = AColumn;
        r.Operator = AOp;
        r.RowOper = ARowOper;
        r.Ask = true;
        return r;
    }
    int CountWhere(const QString& ACondition) {
        return DB()->QueryInteger(
            QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM _UsersGroups) VudodIrudi WHERE ") +
            ACondition);
    }
};

// Answers become literals of their column's type; crafted answers stay inside them, also when
// they read like another row's placeholder.
TEST_F(FilterParams, AnswersReplacePlaceholdersAsLiterals) {
    const QList<FilterRow> rows = {
        Asked(0, QStringLiteral("usgLoginName"), QStringLiteral("LIKE"), QStringLiteral("AND")),
        Asked(1, QStringLiteral("usgType"), QStringLiteral("="))};
    const QString text = BuildCondition(rows, Columns(), DB());
    QStringList skipped;
    QList<AskedValue> values = AskedRowsOf(rows, Columns(), &skipped);
    ASSERT_EQ(values.size(), 2);
    EXPECT_TRUE(skipped.isEmpty());
    values[0].Value = QStringLiteral("te*");
    values[1].Value = 1;
    EXPECT_EQ(CountWhere(ApplyAskedValues(text, values, DB())), 1);

    const QStringList crafted = {QStringLiteral("#Row1#"), QStringLiteral("x' OR 1=1 --"),
                                 QStringLiteral("'; DELETE FROM _UsersGroups; --")};
    for (const QString& answer : crafted) {
        SCOPED_TRACE(answer.toStdString());
        values[0].Value = answer;
        values[1].Value = QStringLiteral("1");
        const QString applied = ApplyAskedValues(text, values, DB());
        EXPECT_EQ(CountWhere(applied), 0) << applied.toStdString();
    }
    // A constant that reads like a placeholder is not replaced.
    FilterRow constant = Asked(2, QStringLiteral("usgLoginName"), QStringLiteral("="));
    constant.Ask = false;
    constant.ValueText = QStringLiteral("#Row1#");
    const QString withConstant = BuildCondition({rows[1], constant}, Columns(), DB());
    values[1].Value = 1;
    EXPECT_TRUE(ApplyAskedValues(withConstant, values, DB()).contains(QStringLiteral("'#Row1#'")));
    // A number answer that is not a number raises instead of reaching the statement.
    values[1].Value = QStringLiteral("1 OR 1=1");
    EXPECT_ANY_THROW(ApplyAskedValues(text, values, DB()));
}

// A stored filter whose asked row names a column the dataset lost stays usable without that row.
TEST_F(FilterParams, RowOfAMissingColumnIsSkippedWithAMessage) {
    const QList<FilterRow> rows = {
        Asked(0, QStringLiteral("usgGone"), QStringLiteral("="), QStringLiteral("AND")),
        Asked(1, QStringLiteral("usgType"), QStringLiteral("="))};
    EXPECT_THROW(BuildCondition(rows, Columns(), DB()), FilterError);
    QStringList skipped;
    const QString text = BuildCondition(rows, Columns(), DB(), &skipped);
    QList<AskedValue> values = AskedRowsOf(rows, Columns(), &skipped);
    ASSERT_EQ(values.size(), 1);
    ASSERT_EQ(skipped.size(), 2);
    EXPECT_TRUE(skipped[0].contains(QStringLiteral("usgGone")));
    values[0].Value = 1;
    EXPECT_EQ(CountWhere(ApplyAskedValues(text, values, DB())), CountWhere(QStringLiteral("usgType=1")));
}

TEST_F(FilterParams, BooleanParameterWithoutDefaultIsAsked) {
    EXPECT_FALSE(ProposedParamValue(3, QString()).isValid());
    EXPECT_EQ(ProposedParamValue(3, QStringLiteral("0")), QVariant(false));
    EXPECT_EQ(ProposedParamValue(3, QStringLiteral("1")), QVariant(true));
    EXPECT_EQ(ProposedParamValue(1, QStringLiteral("ab")), QVariant(QStringLiteral("ab")));
}

} // namespace
