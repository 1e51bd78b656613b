// Saved filters on the seeded embedded database: the condition text, crafted values and phrases,
// stored dates, and saving, copying and deleting filters.
#include "tests/forms/FormsFixture.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvStrings.h"
#include "forms/filters/kvFilterStore.h"
#include "platform/tsql/Parser.h"

#include <QLocale>

using namespace kv;
using namespace kv::filters;

namespace {

// The object of the test filters.
const QString kObject = QStringLiteral("0B000000000000000000000000000001");

// The app the tests give to the stores. The tests change its group between two calls on the same
// store and expect the second call to follow the new group, so a store has to ask for it at each
// call and not keep it from construction.
class DesignerApp : public kvtest::FormsTestApp {
public:
    QString Group = QStringLiteral("F0000000000000000000000000000002");
    QString GetUserObjectGroup() override { return Group; }
};

class SavedFilters : public kvtest::FormsFixture {
protected:
    // The app is set before the base set-up runs, so that set-up already works with the designer
    // app.
    void SetUp() override {
        app = designer;
        FormsFixture::SetUp();
    }
    // The columns of the users list the tests filter.
    QList<FilterColumn> Columns() const {
        // One column for each form a constant takes in the condition: quoted text, a bare number
        // and a date. A row naming a column outside this list is refused, as the "usgType;DROP"
        // row below shows.
        return {
            {QStringLiteral("usgLoginName"), QStringLiteral("Login"), kvdata::FieldType::String, {}},
            {QStringLiteral("usgType"), QStringLiteral("Type"), kvdata::FieldType::Integer, {}},
            {QStringLiteral("usgLastUpdated"), QStringLiteral("Changed"), kvdata::FieldType::DateTime, {}}};
    }
    // ANumber is the row's place in the condition, whatever its place in the list. The ID stays
    // empty, which marks a row not yet saved; parentheses and Ask are set by the tests that need
    // them.
    static FilterRow Row(int ANumber, const QString& AColumn, const QString& AOp, const QString& AValue,
                         FilterValueKind AKind = FilterValueKind::Constant,
                         const QString& ARowOper = QString()) {
        FilterRow r;
        r.Row = ANumber;
        r.Column = AColumn;
        r.Operator = AOp;
        r.ValueText = AValue;
        r.ValueType = int(AKind);
        r.RowOper = ARowOper;
        return r;
    }
    // How many users the condition selects, counted over the wrapped users list.
    int CountWhere(const QString& ACondition) {
        // BuildCondition puts VudodIrudi before each column name, so the subquery must carry
        // exactly this alias. The text follows WHERE as it is, so an empty condition can't be
        // counted here.
        return DB()->QueryInteger(
            QStringLiteral("SELECT COUNT(*) FROM (SELECT * FROM _UsersGroups) VudodIrudi WHERE ") +
            ACondition);
    }
    // The SQL runs as given; a caller that adds a value quotes it first with VarToQuotedSQL.
    int Count(const QString& ASQL) { return DB()->QueryInteger(ASQL); }

    // Held by its own type beside the base's app, so a test can change Group on the very object
    // the stores use. The stores get a plain pointer to it; they are locals of the tests and are
    // gone before the fixture frees it.
    std::shared_ptr<DesignerApp> designer = std::make_shared<DesignerApp>();
};

TEST_F(SavedFilters, ConditionTextFollowsTheRowsAndQuotesEveryConstant) {
    // Listed as 2, 0, 1 on purpose: the text has to come out by row number. Each RowOper joins its
    // row to the next one, so AND of row 0 stands before row 1 and OR of row 1 before row 2.
    QList<FilterRow> rows = {Row(2, QStringLiteral("usgType"), QStringLiteral("="), QStringLiteral("1")),
                             Row(0, QStringLiteral("usgLoginName"), QStringLiteral("LIKE"),
                                 QStringLiteral("te*e?"), FilterValueKind::Constant, QStringLiteral("AND")),
                             Row(1, QStringLiteral("usgLoginName"), QStringLiteral("IS NOT NULL"),
                                 QStringLiteral("x"), FilterValueKind::Constant, QStringLiteral("OR"))};
    // These are list positions: rows[0] is row 2 and closes the group at the end, rows[2] is row 1
    // and opens it after the AND.
    rows[0].ParenClose = QStringLiteral(")");
    rows[2].ParenOpen = QStringLiteral("(");
    rows[2].Ask = true; // IS NOT NULL writes no value, asked or not
    const QString text = BuildCondition(rows, Columns(), DB());
    // The text is compared to the last space. The wildcards * and ? became % and _, the number
    // stays bare, and the second space after IS NOT NULL is where a value would have stood; the
    // "x" is dropped.
    EXPECT_EQ(text, QStringLiteral(
                        " VudodIrudi.usgLoginName LIKE 'te%e_' AND (VudodIrudi.usgLoginName IS NOT NULL  "
                        "OR VudodIrudi.usgType = 1) "));
    // 'te%e_' reads "tester" as te, st, e, r. The group in parentheses holds for any user with a
    // login name.
    EXPECT_EQ(CountWhere(text), 1); // the tester

    // A known placeholder is written without quotes even for a text column; between quotes it
    // would be an ordinary string.
    rows = {Row(3, QStringLiteral("usgLoginName"), QStringLiteral("="), QStringLiteral("#USERNAME#"))};
    EXPECT_EQ(BuildCondition(rows, Columns(), DB()),
              QStringLiteral(" VudodIrudi.usgLoginName = #USERNAME# "));
    // An asked row gives up its own value for a placeholder built from its number: #Row3#, though
    // it is the first row of the list.
    rows[0].Ask = true;
    EXPECT_EQ(BuildCondition(rows, Columns(), DB()), QStringLiteral(" VudodIrudi.usgLoginName = #Row3# "));
    // No rows give an empty text, not a condition that holds for everybody, so the caller must
    // leave out WHERE itself.
    EXPECT_EQ(BuildCondition({}, Columns(), DB()), QString());
}

// Crafted constants stay inside their literal: the statement selects what an honest value would.
TEST_F(SavedFilters, CraftedConstantsNeverLeaveTheirLiteral) {
    // The values try a closing quote, a second statement, a closing parenthesis, comments, a
    // bracket and the start of a row placeholder. The last one must count as plain text, because
    // more follows the placeholder.
    const QStringList crafted = {
        QStringLiteral("x' OR 1=1 --"),           QStringLiteral("x'; DELETE FROM _UsersGroups; --"),
        QStringLiteral("x') OR ('1'='1"),         QStringLiteral("x/* */' OR '1'='1"),
        QStringLiteral("]; DROP TABLE _Filters"), QStringLiteral("#Row0#' OR 1=1 --")};
    const int users = Count(QStringLiteral("SELECT COUNT(*) FROM _UsersGroups"));
    for (const QString& value : crafted) {
        SCOPED_TRACE(value.toStdString());
        const QString text = BuildCondition(
            {Row(0, QStringLiteral("usgLoginName"), QStringLiteral("="), value)}, Columns(), DB());
        // No user has such a login name, so an intact literal selects nobody. If the quote in "x'
        // OR 1=1 --" ended the literal, the OR would select every user.
        EXPECT_EQ(CountWhere(text), 0);
        EXPECT_NO_THROW(tsql::parseExpression(text));
    }
    // Compared with the count taken before the loop, since one of the values carries a DELETE on
    // this table.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _UsersGroups")), users);

    // A number column takes numbers only; an unknown column, operator or parenthesis text is refused.
    const QList<FilterRow> refused = {
        Row(0, QStringLiteral("usgType"), QStringLiteral("="), QStringLiteral("1 OR 1=1")),
        Row(0, QStringLiteral("usgType"), QStringLiteral("="), QStringLiteral("1; DELETE FROM _Filters")),
        Row(0, QStringLiteral("usgType;DROP"), QStringLiteral("="), QStringLiteral("1")),
        Row(0, QStringLiteral("usgType"), QStringLiteral("= 1 OR 1 ="), QStringLiteral("1")),
        Row(0, QStringLiteral("usgType"), QStringLiteral("IN"), QStringLiteral("1")),
        Row(0, QStringLiteral("usgLastUpdated"), QStringLiteral("="), QStringLiteral("yesterday"))};
    // IN is refused here only because the value is a constant; the next test accepts it with a
    // phrase. "yesterday" fails because it can't be read as a date.
    for (const FilterRow& r : refused) {
        SCOPED_TRACE((r.Column + ' ' + r.Operator + ' ' + r.ValueText).toStdString());
        EXPECT_THROW(BuildCondition({r}, Columns(), DB()), FilterError);
    }
    // Column, operator and value are all valid here, so the exception can come only from the
    // parenthesis text.
    FilterRow paren = Row(0, QStringLiteral("usgType"), QStringLiteral("="), QStringLiteral("1"));
    paren.ParenClose = QStringLiteral(") OR (1=1");
    EXPECT_THROW(BuildCondition({paren}, Columns(), DB()), FilterError);
}

// A phrase is accepted only as the value of one condition the parser reads whole.
TEST_F(SavedFilters, PhrasesAreAcceptedOnlyAsOneCondition) {
    struct Case {
        const char* op;
        const char* phrase;
        bool accepted;
    };
    // Parsing alone is not enough: "= 'x' OR 1=1" is a valid expression, but it holds two
    // conditions. The AND inside the subquery is accepted because it belongs to the value, and
    // comments are refused even where the rest would parse.
    const Case cases[] = {
        {"IN", "(SELECT usgID FROM _UsersGroups WHERE usgType=1)", true},
        {"NOT IN", "('a','b')", true},
        {"=", "'tester'", true},
        {"=", "(SELECT MAX(usgLoginName) FROM _UsersGroups WHERE usgType=1 AND usgAdmin=0)", true},
        {"=", "'x'; DELETE FROM _Filters", false},
        {"=", "'x' --", false},
        {"=", "'x' /* rest */", false},
        {"=", "'x') OR (1=1", false},
        {"=", "'x' OR 1=1", false},
        {"=", "'x' AND 1=1", false},
        {"IN", "('a') OR 1 IN (1)", false},
        {"IN", "('a'", false},
        {"=", "'unclosed", false},
        {"=", "", false},
        {"=", "1 1", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.phrase);
        // An empty answer means the phrase is accepted, otherwise it is the message for the user.
        // BuildCondition below must come to the same verdict for the same pair.
        const QString problem = PhraseProblem(QString::fromLatin1(c.op), QString::fromLatin1(c.phrase));
        EXPECT_EQ(problem.isEmpty(), c.accepted) << problem.toStdString();
        const FilterRow r = Row(0, QStringLiteral("usgLoginName"), QString::fromLatin1(c.op),
                                QString::fromLatin1(c.phrase), FilterValueKind::Phrase);
        // An accepted phrase is also run, so it has to be good SQL for the database and not only
        // for the parser.
        if (c.accepted)
            EXPECT_NO_THROW(CountWhere(BuildCondition({r}, Columns(), DB())));
        else
            EXPECT_THROW(BuildCondition({r}, Columns(), DB()), FilterError);
    }
}

// Dates are stored with a point whatever the locale; the comma form of older clients is still read.
TEST_F(SavedFilters, DatesAreStoredLocaleIndependent) {
    // A QLocale made without arguments takes the current default, which is put back at the end.
    const QLocale before;
    // German writes the decimal sign as a comma, so a conversion that followed the locale would
    // give "43831,5".
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    const QDateTime noon(QDate(2020, 1, 1), QTime(12, 0));
    // The whole part counts days from 30 December 1899, which gives 43831 for 1 January 2020; noon
    // adds half a day.
    EXPECT_EQ(FilterValueToText(noon, kvdata::FieldType::DateTime), QStringLiteral("43831.5"));
    EXPECT_EQ(FilterValueFromText(QStringLiteral("43831.5"), kvdata::FieldType::DateTime).toDateTime(), noon);
    EXPECT_EQ(FilterValueFromText(QStringLiteral("43831,5"), kvdata::FieldType::DateTime).toDateTime(), noon);
    // Unreadable text gives an invalid value for a date column, not some default date; a text
    // column returns it unchanged.
    EXPECT_FALSE(FilterValueFromText(QStringLiteral("soon"), kvdata::FieldType::Date).isValid());
    EXPECT_EQ(FilterValueFromText(QStringLiteral("soon"), kvdata::FieldType::String).toString(),
              QStringLiteral("soon"));
    EXPECT_EQ(FilterValueToText(QVariant(), kvdata::FieldType::Date), QString());
    // The default locale holds for the whole process. The checks above are EXPECTs, which go on
    // after a failure, so this line is still reached.
    QLocale::setDefault(before);
}

// The steps build on each other, so their order matters. The first filter is a control: it must
// come through the changes to the second one untouched.
TEST_F(SavedFilters, SaveListReadCopyAndDelete) {
    FilterStore store(DB(), designer.get());
    QString error;
    // The fields are filled by position, with two bools side by side that the compiler would let
    // you swap. The condition " x " is no valid SQL, yet the save is expected to succeed.
    SavedFilter other{GuidWithoutDashes(), kObject, 1, {}, false, false, QStringLiteral(" x "), {}, {}};
    QList<FilterRow> otherRows = {
        Row(0, QStringLiteral("usgType"), QStringLiteral("="), QStringLiteral("2"))};
    ASSERT_TRUE(store.Save(other, otherRows, {{1033, QStringLiteral("Other")}}, &error))
        << error.toStdString();

    SavedFilter f{GuidWithoutDashes(), kObject, 1, {}, true, true, {}, designer->Group, {}};
    QList<FilterRow> rows = {Row(0, QStringLiteral("usgLoginName"), QStringLiteral("="),
                                 QStringLiteral("tester"), FilterValueKind::Constant, QStringLiteral("AND")),
                             Row(1, QStringLiteral("usgType"), QStringLiteral(">="), QStringLiteral("1"))};
    // Must be set before the condition is built, so that the text carries #Row1# in place of the
    // 1.
    rows[1].Ask = true;
    f.Condition = BuildCondition(rows, Columns(), DB());
    ASSERT_TRUE(
        store.Save(f, rows, {{1033, QStringLiteral("Mine")}, {1031, QStringLiteral("Meins")}}, &error))
        << error.toStdString();
    // Save writes the new ids back into the caller's rows; a later save knows the rows by them.
    EXPECT_FALSE(rows[0].ID.isEmpty());

    QList<SavedFilter> listed = store.LoadFilters(kObject);
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(listed[0].DisplayName(), QStringLiteral("*Mine"));
    EXPECT_EQ(listed[0].Condition, f.Condition);
    // The filter was built without a user; the store filled in the current one.
    EXPECT_EQ(listed[0].UserID, kvtest::kUser);
    QHash<int, QString> names;
    QList<FilterRow> read = store.LoadRows(f.ID, &names);
    ASSERT_EQ(read.size(), 2);
    EXPECT_EQ(read[1].Column, QStringLiteral("usgType"));
    EXPECT_TRUE(read[1].Ask);
    EXPECT_EQ(names.value(1031), QStringLiteral("Meins"));

    // Removing a row touches this filter only, even when a row id of another filter is given.
    read.removeFirst();
    // Afterwards the filter has no rows: its own two are missing from the list and are deleted,
    // and the foreign id is neither updated nor inserted. The other filter's value would turn from
    // 2 to 1 if it were.
    read[0].ID = store.LoadRows(other.ID).value(0).ID; // a foreign row id must not be updated
    // Empty names leave the stored ones alone; the copy below still finds both.
    ASSERT_TRUE(store.Save(f, read, {}, &error)) << error.toStdString();
    EXPECT_EQ(store.LoadRows(f.ID).size(), 0);
    EXPECT_EQ(store.LoadRows(other.ID).size(), 1);
    EXPECT_EQ(store.LoadRows(other.ID).value(0).ValueText, QStringLiteral("2"));
    read = {rows[0]};
    // The old row is deleted, and a row whose id the filter doesn't own is skipped, so the id is
    // cleared to have it inserted anew.
    read[0].ID.clear();
    ASSERT_TRUE(store.Save(f, read, {}, &error));
    EXPECT_EQ(store.LoadRows(f.ID).size(), 1);

    QString copyID;
    // Changed before copying to show that the copy takes the group of the current user, not that
    // of its source.
    designer->Group = QStringLiteral("F0000000000000000000000000000009");
    ASSERT_TRUE(store.Copy(f.ID, copyID, &error)) << error.toStdString();
    QHash<int, QString> copyNames;
    EXPECT_EQ(store.LoadRows(copyID, &copyNames).size(), 1);
    EXPECT_EQ(copyNames.value(1033), QStringLiteral("Mine Copy"));
    EXPECT_EQ(copyNames.value(1031), QStringLiteral("Meins Copy"));
    EXPECT_EQ(Count(Format(QStringLiteral("SELECT COUNT(*) FROM _Filters WHERE fltID=%s AND fltDefault=0 AND "
                                          "flt_otgID='F0000000000000000000000000000009'"),
                           {VarToQuotedSQL(copyID)})),
              1);
    EXPECT_EQ(store.LoadFilters(kObject).size(), 3);

    // Copying a filter that is gone writes nothing.
    QString none;
    EXPECT_FALSE(store.Copy(QStringLiteral("00000000000000000000000000000000"), none, &error));
    // One list entry for each of the three filters: the control, the edited one and its copy.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _FilterExt")), 3);

    ASSERT_TRUE(store.Remove(copyID, &error)) << error.toStdString();
    EXPECT_EQ(store.LoadFilters(kObject).size(), 2);
}

TEST_F(SavedFilters, PhysicalDeleteRemovesTheListEntryToo) {
    Exec(QStringLiteral(
        "UPDATE _Params SET paramValBool=1 WHERE 1=0")); // no-op: keep the statement helper warm
    FilterStore store(DB(), designer.get());
    QString error;
    SavedFilter f{GuidWithoutDashes(), kObject, 1, {}, false, false, QStringLiteral(" "), {}, {}};
    QList<FilterRow> rows = {Row(0, QStringLiteral("usgType"), QStringLiteral("="), QStringLiteral("1"))};
    ASSERT_TRUE(store.Save(f, rows, {{1033, QStringLiteral("Gone")}}, &error));
    // With soft deletion the rows may stay in the tables, so the counts below would prove nothing.
    if (!DB()->GetPhysicalDelete()) GTEST_SKIP() << "the database deletes softly";
    ASSERT_TRUE(store.Remove(f.ID, &error)) << error.toStdString();
    const QString id = VarToQuotedSQL(f.ID);
    // The list entry shares the filter's id, while the rows point to it through flc_fltID; all
    // three tables must be empty of it.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _FilterExt WHERE fleID=") + id), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _Filters WHERE fltID=") + id), 0);
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _FiltersColumn WHERE flc_fltID=") + id), 0);
}

TEST_F(SavedFilters, RefusedSavesWriteNothing) {
    FilterStore store(DB(), designer.get());
    QString error;
    // Too long: refused with a message, not cut.
    SavedFilter f{
        GuidWithoutDashes(), kObject, 1, {}, false, false, QString(kMaxConditionLength + 1, 'x'), {}, {}};
    QList<FilterRow> rows;
    EXPECT_FALSE(store.Save(f, rows, {{1033, QStringLiteral("Long")}}, &error));
    EXPECT_TRUE(error.contains(QStringLiteral("8000"))) << error.toStdString();

    // A phrase in a public filter needs a designer.
    rows = {Row(0, QStringLiteral("usgLoginName"), QStringLiteral("IN"), QStringLiteral("('a')"),
                FilterValueKind::Phrase)};
    // Replaces the overlong text, so that only the phrase can be the reason for the next refusal.
    f.Condition = BuildCondition(rows, Columns(), DB());
    f.Public = true;
    EXPECT_FALSE(store.Save(f, rows, {{1033, QStringLiteral("Public phrase")}}, &error));
    // Covers both refused saves at once; it relies on the table being empty when the test starts.
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _Filters")), 0);
    // The same store, filter and rows now pass, so the group alone decides.
    designer->Group = kvSystemObjectGroupID;
    EXPECT_TRUE(store.Save(f, rows, {{1033, QStringLiteral("Public phrase")}}, &error))
        << error.toStdString();

    // A statement that fails half way (the list entry cannot be written) leaves nothing behind.
    Exec(QStringLiteral("DROP TABLE _FilterExt"));
    SavedFilter broken{GuidWithoutDashes(), kObject, 1, {}, false, false, QStringLiteral(" "), {}, {}};
    QList<FilterRow> bad = {Row(0, QStringLiteral("usgType"), QStringLiteral("="), QStringLiteral("1"))};
    const int before = Count(QStringLiteral("SELECT COUNT(*) FROM _Filters"));
    // Clears any earlier message, which would otherwise satisfy the check below.
    error.clear();
    EXPECT_FALSE(store.Save(broken, bad, {{1033, QStringLiteral("Broken")}}, &error));
    EXPECT_FALSE(error.isEmpty());
    // An id left from the undone save would make a second try take the row for a stored one and
    // skip it.
    EXPECT_TRUE(bad[0].ID.isEmpty());
    EXPECT_EQ(Count(QStringLiteral("SELECT COUNT(*) FROM _Filters")), before);
    // The name is stored in a table of its own, so it has to be undone together with the filter.
    EXPECT_EQ(
        Count(QStringLiteral("SELECT COUNT(*) FROM _LangText WHERE lnt_obtID=16 AND lntShortText='Broken'")),
        0);
}

} // namespace
