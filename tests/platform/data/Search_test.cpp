// Locate, Lookup, lookup fields and calculated fields.
#include "DataTestSupport.h"

#include "platform/data/DataError.h"
#include "platform/data/FieldTypes.h"

#include <gtest/gtest.h>

using namespace kvdata;
using namespace kvdata::test;

namespace {

// Finds records by field values, first with a table of locate() cases, then through lookup(),
// lookup fields and calculated fields. Where a search fails, the cursor is expected to stay put,
// and lookup() should not move it even when it succeeds. The fixture adds its lookup and
// calculated fields before opening, and its tests edit both datasets to see the derived values
// follow. The last part uses a provider that hands out a growing share of its rows, so a search
// has to ask for more before it may give up.
struct LocateCase {
    const char* fields;
    QVariantList values;
    LocateOptions options;
    int expectedId; // 0: not found
};

class Locate : public ::testing::TestWithParam<LocateCase> {};

// Each case starts on row 2, so a failed search must still show ID 2. The returned flag is checked
// on its own, because the cases that expect ID 2 end on the starting row as well.
TEST_P(Locate, FindsTheFirstMatchingRecordOrStays) {
    People p;
    p.ds.open();
    p.ds.setRecNo(2);
    const LocateCase& c = GetParam();
    const bool found = p.ds.locate(c.fields, c.values, c.options);
    EXPECT_EQ(found, c.expectedId != 0);
    EXPECT_EQ(p.ds.fieldByName("ID").asInteger(), found ? c.expectedId : 2);
}

// Field names are separated by semicolons and paired with the values in order, and one record has
// to match them all. Dept 10 with Active false finds nothing, since both Dept 10 people are
// active. PartialKey compares only the beginning of the text, which lets "Ber" pass over ID 2 and
// stop at ID 5.
const LocateCase kLocateCases[] = {
    {"Name", {QString("Carla")}, {}, 3},
    {"Name", {QString("carla")}, {}, 0}, // case-sensitive by default
    {"Name", {QString("carla")}, LocateOption::CaseInsensitive, 3},
    {"Name", {QString("Ber")}, {}, 0},                       // whole value by default
    {"Name", {QString("Ber")}, LocateOption::PartialKey, 5}, // "bert" is lower case
    {"Name", {QString("ber")}, LocateOption::PartialKey | LocateOption::CaseInsensitive, 2},
    {"ID", {4}, {}, 4},
    {"id", {QString("4")}, {}, 4},   // text key on a number
    {"Salary", {QVariant()}, {}, 3}, // Null finds Null
    {"Salary", {1500}, {}, 4},
    {"Dept;Active", {20, false}, {}, 2},
    {"Dept;Active", {10, false}, {}, 0},
    {"Active;Name", {true, QString("dieter")}, LocateOption::CaseInsensitive, 4},
};

INSTANTIATE_TEST_SUITE_P(Options, Locate, ::testing::ValuesIn(kLocateCases));

TEST(LocateErrors, KeyCountMustMatchAndFieldsMustExist) {
    People p;
    p.ds.open();
    // Two fields with one value is a caller's mistake and throws, unlike a search that merely
    // finds nothing.
    EXPECT_THROW(p.ds.locate("ID;Name", QVariantList{1}), DataSetError);
    EXPECT_THROW(p.ds.locate("Nope", QVariant(1)), DataSetError);
}

TEST(Lookup, ReturnsValuesWithoutMovingTheCursor) {
    People p;
    p.ds.open();
    p.ds.setRecNo(2);
    int scrolls = 0;
    p.ds.afterScroll = [&](DataSet&) { ++scrolls; };
    // One result field gives the bare value; several give a list in the order they are named, as
    // in the next check.
    EXPECT_EQ(p.ds.lookup("ID", {4}, "Name").toString(), "Dieter");
    EXPECT_EQ(p.ds.lookup("Dept;Active", {20, false}, "Name;ID").toList(),
              (QVariantList{QString("bert"), 2}));
    EXPECT_TRUE(isNullValue(p.ds.lookup("ID", {42}, "Name")));
    EXPECT_EQ(p.ds.recNo(), 2);
    EXPECT_EQ(scrolls, 0);
    // The index follows changes of the looked-up dataset.
    p.ds.edit();
    p.ds.fieldByName("Name").setAsString("Bertram");
    p.ds.post();
    EXPECT_EQ(p.ds.lookup("ID", {2}, "Name").toString(), "Bertram");
    // Deletes record 2, which is still current because the lookups did not move the cursor.
    p.ds.deleteRecord();
    EXPECT_TRUE(isNullValue(p.ds.lookup("ID", {2}, "Name")));
}

// Departments looked up by the people's Dept, and a calculated yearly salary.
class LookupAndCalc : public ::testing::Test {
protected:
    void SetUp() override {
        depts->columns = {makeColumn("DeptID", "int", 0, "Dept", true),
                          makeColumn("Title", "varchar", 20, "Dept")};
        depts->rows = {{10, QString("Maintenance")}, {20, QString("Stores")}};
        deptDs.setProvider(depts);
        // The data fields are created by hand from the provider's columns, as the two derived
        // fields are added to the same set before the dataset is opened.
        for (const auto& c : people.provider->columns)
            people.ds.addField(FieldFactory::create(fieldDefFromColumn(c)));
        // After the name come the key field in people, the dataset to search, the key field there
        // and the field to return.
        deptName = &people.ds.addLookupField(std::make_unique<StringField>(20), "DeptName", "Dept", &deptDs,
                                             "DeptID", "Title");
        yearly = &people.ds.addCalculatedField(std::make_unique<FloatField>(), "Yearly");
        people.ds.onCalcFields = [this](DataSet& ds) {
            ++calcRuns;
            EXPECT_EQ(ds.state(), DataSetState::CalcFields);
            // With a Null salary nothing is assigned, and Yearly then reads as Null.
            if (!ds.fieldByName("Salary").isNull())
                ds.fieldByName("Yearly").setAsFloat(ds.fieldByName("Salary").asFloat() * 12);
        };
    }
    std::shared_ptr<VectorRowProvider> depts = std::make_shared<VectorRowProvider>();
    DataSet deptDs{"Depts"};
    People people;
    Field* deptName = nullptr;
    Field* yearly = nullptr;
    // Counts the runs of the hook, to show when calculation happens.
    int calcRuns = 0;
};

TEST_F(LookupAndCalc, LookupFieldsReadTheLookupDataSetsCurrentContents) {
    people.ds.open(); // opens the closed lookup dataset too
    EXPECT_TRUE(deptDs.isActive());
    EXPECT_EQ(deptName->asString(), "Maintenance");
    people.ds.setRecNo(4); // Dept 30 has no row
    EXPECT_TRUE(deptName->isNull());
    people.ds.setRecNo(2);
    EXPECT_EQ(deptName->asString(), "Stores");
    // Only the department list is changed from here on; people stays on record 2 and is not
    // refreshed, so the new title has to be read live.
    deptDs.locate("DeptID", 20);
    deptDs.edit();
    deptDs.fieldByName("Title").setAsString("Warehouse");
    deptDs.post();
    EXPECT_EQ(deptName->asString(), "Warehouse");
    EXPECT_EQ(deptDs.recNo(), 2); // lookups never move the list
    EXPECT_THROW(deptName->setAsString("x"), DataSetError);
    // Editing the key field changes the looked-up text.
    people.ds.edit();
    // The new key is still only in the edit buffer, yet the lookup already uses it. After the
    // cancel Dept is 20 again.
    people.ds.fieldByName("Dept").setAsInteger(10);
    EXPECT_EQ(deptName->asString(), "Maintenance");
    people.ds.cancel();
}

TEST_F(LookupAndCalc, CalculatedFieldsFollowFetchesAndEdits) {
    people.ds.open();
    EXPECT_EQ(calcRuns, 5); // once per fetched record
    EXPECT_DOUBLE_EQ(yearly->asFloat(), 1200.5 * 12);
    people.ds.setRecNo(3);
    EXPECT_TRUE(yearly->isNull());
    people.ds.edit();
    // Assigning a source field recalculates at once, before the post: 100 * 12 gives 1200. The
    // cancel brings back the Null salary and with it the Null yearly value.
    people.ds.fieldByName("Salary").setAsFloat(100);
    EXPECT_DOUBLE_EQ(yearly->asFloat(), 1200.0);
    people.ds.cancel();
    EXPECT_TRUE(yearly->isNull());
    EXPECT_EQ(people.ds.state(), DataSetState::Browse);
    // Calculated values are never handed to the resolver.
    people.ds.edit();
    people.ds.fieldByName("Salary").setAsFloat(1);
    people.ds.post();
    ASSERT_EQ(people.resolver->changes.size(), 1);
    // Five is the number of the provider's columns; DeptName and Yearly are left out.
    EXPECT_EQ(people.resolver->changes[0].newValues.size(), 5);
}

TEST_F(LookupAndCalc, LocateCanUseALookupField) {
    people.ds.open();
    // The search compares the looked-up text. "Stores" belongs to Dept 20, and the first person
    // there has ID 2.
    ASSERT_TRUE(people.ds.locate("DeptName", QString("stores"), LocateOption::CaseInsensitive));
    EXPECT_EQ(people.ds.fieldByName("ID").asInteger(), 2);
}

} // namespace

namespace {

// The first `limit` of 500 numbered rows; loadMore reopens the dataset with
// twice as many until all are handed out.
class LimitedProvider : public RowProvider {
public:
    // The rows are rebuilt from the limit in force, so a changed limit shows only after a reopen.
    std::unique_ptr<RowReader> open() override {
        m_rows.columns = {makeColumn("ID", "int", 0, "T", true), makeColumn("Name", "varchar", 20, "T")};
        m_rows.rows.clear();
        for (int i = 1; i <= qMin(limit, kRows); ++i)
            m_rows.rows.append({i, QStringLiteral("Row %1").arg(i)});
        return m_rows.open();
    }
    // Returns false once the limit covers all rows, which ends the caller's search. Otherwise the
    // limit has to be raised before the reopen, because open() reads it. The reopen replaces the
    // loaded rows, so a caller must find its place again afterwards.
    bool loadMore(DataSet& ds) override {
        if (limit >= kRows) return false;
        limit *= 2;
        ++reloads;
        ds.close();
        ds.open();
        return true;
    }
    static constexpr int kRows = 500;
    int limit = 64;
    int reloads = 0;

private:
    VectorRowProvider m_rows;
};

TEST(LimitedLists, LocateLookupAndBookmarksReachPastTheLoadedRows) {
    auto provider = std::make_shared<LimitedProvider>();
    DataSet ds("Limited");
    ds.setProvider(provider);
    ds.setKeyFields("ID");
    ds.open();
    ASSERT_TRUE(ds.locate("ID", 300));
    EXPECT_EQ(ds.fieldByName("Name").asString(), "Row 300");
    // The limit starts at 64 and 256 rows do not reach ID 300, hence the third doubling.
    EXPECT_EQ(provider->reloads, 3); // 128, 256, 512
    // The limit is already 512 of 500 rows, so nothing more can be loaded and the cursor keeps its
    // record.
    EXPECT_FALSE(ds.locate("ID", 999));
    EXPECT_EQ(ds.fieldByName("ID").asInteger(), 300);

    // Back to a short list; it takes effect with the reopen below.
    provider->limit = 64;
    provider->reloads = 0;
    ds.close();
    ds.open();
    EXPECT_EQ(ds.lookup("ID", {200}, "Name").toString(), "Row 200");
    // ID 200 is within 256 rows, so the lookup needs 128 and then 256.
    EXPECT_EQ(provider->reloads, 2);
    EXPECT_TRUE(isNullValue(ds.lookup("ID", {999}, "Name")));

    // A bookmark of an earlier open: by its key, and by position without key fields.
    ASSERT_TRUE(ds.locate("ID", 450));
    const Bookmark far = ds.bookmark();
    // Only 64 rows are loaded after this reopen, so the bookmark can be reached only by loading
    // more.
    provider->limit = 64;
    ds.close();
    ds.open();
    ASSERT_TRUE(ds.gotoBookmark(far));
    EXPECT_EQ(ds.fieldByName("ID").asInteger(), 450);
    // Without key fields only the position is left. Row 450 has ID 450, so both ways lead to the
    // same record.
    ds.setKeyFields(QString());
    provider->limit = 64;
    ds.close();
    ds.open();
    ASSERT_TRUE(ds.gotoBookmark(far));
    EXPECT_EQ(ds.fieldByName("ID").asInteger(), 450);
}

} // namespace
