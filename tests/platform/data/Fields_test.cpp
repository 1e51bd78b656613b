// Field values, conversions, texts and hooks.
#include "DataTestSupport.h"

#include "platform/data/DataError.h"
#include "platform/data/FieldFormat.h"
#include "platform/data/FieldTypes.h"

#include <gtest/gtest.h>

using namespace kvdata;
using namespace kvdata::test;

namespace {

// A one-row dataset with one column per kind, all Null, opened and in edit.
class FieldValues : public ::testing::Test {
protected:
    // The row takes its width from the column list, so a column added above gets its Null without
    // another change. The dataset is left in edit because assigning to a field in browse state
    // raises.
    void SetUp() override {
        provider->columns = {
            makeColumn("S", "varchar", 5), makeColumn("I", "int"),   makeColumn("SI", "smallint"),
            makeColumn("B", "bit"),        makeColumn("F", "float"), makeColumn("D", "datetime"),
            makeColumn("L", "bigint"),     makeColumn("M", "text"),  makeColumn("BL", "varbinary", 100)};
        provider->rows = {Row(provider->columns.size(), null())};
        ds.setProvider(provider);
        ds.open();
        ds.edit();
    }
    Field& f(const char* name) { return ds.fieldByName(name); }
    std::shared_ptr<VectorRowProvider> provider = std::make_shared<VectorRowProvider>();
    DataSet ds{"Values"};
};

TEST_F(FieldValues, NullReadsAsEmptyZeroFalseAndTheZeroDate) {
    for (const char* name : {"S", "I", "SI", "B", "F", "D", "L", "M", "BL"}) {
        // Names the field in a failure message, which the loop would otherwise hide.
        SCOPED_TRACE(name);
        EXPECT_TRUE(f(name).isNull());
        EXPECT_EQ(f(name).asString(), "");
        EXPECT_EQ(f(name).asInteger(), 0);
        EXPECT_EQ(f(name).asFloat(), 0.0);
        EXPECT_FALSE(f(name).asBoolean());
        // This date is day zero of the serial dates, so it matches asFloat() returning 0.
        EXPECT_EQ(f(name).asDateTime(), QDateTime(QDate(1899, 12, 30), QTime(0, 0)));
    }
}

// One text assignment: the field, the text, the value it must store and the text it must read back
// as.
struct TextCase {
    const char* field;
    const char* text;
    QVariant stored; // invalid: the assignment must raise ConversionError
    const char* readBack;
};

// Joins the open dataset of FieldValues with a test parameter, so each case starts on a fresh row
// of Nulls.
class TextAssignment : public FieldValues, public ::testing::WithParamInterface<TextCase> {};

TEST_P(TextAssignment, ConvertsToTheFieldsKind) {
    const TextCase& c = GetParam();
    // An invalid QVariant marks a text that must be refused. It is not the same as null(), which
    // marks a text that is accepted and clears the field.
    if (!c.stored.isValid()) {
        EXPECT_THROW(f(c.field).setAsString(c.text), ConversionError);
        EXPECT_TRUE(f(c.field).isNull()); // the old value stays
        return;
    }
    f(c.field).setAsString(c.text);
    EXPECT_EQ(f(c.field).value(), c.stored);
    EXPECT_EQ(f(c.field).asString(), QString(c.readBack));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TextAssignment,
    ::testing::Values(TextCase{"S", "abcdefgh", QString("abcde"), "abcde"}, // cut to size
                      TextCase{"S", "", QString(""), ""},                   // '' stays ''
                      TextCase{"I", "1901", 1901, "1901"}, TextCase{"I", " 7 ", 7, "7"},
                      TextCase{"I", "", null(), ""}, // '' clears numbers
                      TextCase{"I", "x1", QVariant(), ""}, TextCase{"SI", "2", 2, "2"},
                      TextCase{"SI", "TRUE", 1, "1"}, TextCase{"SI", "false", 0, "0"},
                      TextCase{"SI", "yes", QVariant(), ""},
                      TextCase{"SI", "40000", QVariant(), ""}, // out of range
                      TextCase{"B", "true", true, "True"}, TextCase{"B", "False", false, "False"},
                      TextCase{"B", "1", true, "True"}, TextCase{"B", "maybe", QVariant(), ""},
                      TextCase{"F", "2.5", 2.5, "2.5"}, TextCase{"F", "abc", QVariant(), ""},
                      TextCase{"L", "9000000000", qlonglong(9000000000LL), "9000000000"},
                      TextCase{"D", "2024-03-05 10:20:30", QDateTime(QDate(2024, 3, 5), QTime(10, 20, 30)),
                               "2024-03-05 10:20:30"},
                      TextCase{"D", "2024-03-05", QDateTime(QDate(2024, 3, 5), QTime(0, 0)), "2024-03-05"},
                      TextCase{"D", "32.13.2024", QVariant(), ""},
                      TextCase{"M", "line1\r\nline2", QString("line1\r\nline2"), "line1\r\nline2"}));

TEST_F(FieldValues, SerialDatesConvertBothWays) {
    // The whole part counts days from 1899-12-30 and the fraction is the time of day: day 45000 is
    // 2023-03-15 and .5 is noon.
    f("D").setAsFloat(45000.5);
    EXPECT_EQ(f("D").asDateTime(), QDateTime(QDate(2023, 3, 15), QTime(12, 0)));
    EXPECT_DOUBLE_EQ(f("D").asFloat(), 45000.5);
    f("F").setAsDateTime(QDateTime(QDate(2003, 1, 1), QTime(6, 0)));
    // 2003-01-01 is day 37622, and six hours are a quarter of a day.
    EXPECT_DOUBLE_EQ(f("F").asFloat(), 37622.25);
}

TEST_F(FieldValues, SmallIntServesAsBoolean) {
    f("SI").setAsBoolean(true);
    EXPECT_EQ(f("SI").asInteger(), 1);
    // A number other than 1 also reads as true; writing true stores 1.
    f("SI").setAsInteger(5);
    EXPECT_TRUE(f("SI").asBoolean());
    f("SI").setAsBoolean(false);
    EXPECT_EQ(f("SI").value(), QVariant(0));
}

TEST_F(FieldValues, BlobBytesRoundTrip) {
    // The length is given because the data starts with a zero byte, where a constructor that looks
    // for the end of the text would stop.
    const QByteArray bytes("\x00\x01\xff", 3);
    f("BL").setAsBytes(bytes);
    EXPECT_EQ(f("BL").asBytes(), bytes);
    EXPECT_EQ(f("BL").displayText(), "(BLOB)");
}

TEST_F(FieldValues, DisplayAndEditFormats) {
    f("F").setAsFloat(1234.5);
    f("F").setDisplayFormat("#,##0.00");
    f("F").setEditFormat("0.###");
    // The display format adds the thousands separator and pads to two decimals. The edit format's
    // # places drop unused digits, and asString() follows neither the separator nor the padding.
    EXPECT_EQ(f("F").displayText(), "1,234.50");
    EXPECT_EQ(f("F").text(), "1234.5");
    EXPECT_EQ(f("F").asString(), "1234.5");
    f("D").setAsDateTime(QDateTime(QDate(2024, 3, 5), QTime(7, 9)));
    // Minutes are written nn, because mm means the month, as the next format shows.
    f("D").setDisplayFormat("hh:nn");
    EXPECT_EQ(f("D").displayText(), "07:09");
    f("D").setDisplayFormat("dd.mm.yyyy");
    EXPECT_EQ(f("D").displayText(), "05.03.2024");
    f("B").setAsBoolean(false);
    // The text for true stands before the semicolon and the text for false after it.
    f("B").setDisplayFormat("Ja;Nein");
    EXPECT_EQ(f("B").displayText(), "Nein");
}

TEST_F(FieldValues, TextHooksReplaceConversions) {
    Field& i = f("I");
    // One hook serves both texts: the flag is true for displayText() and false for text().
    i.onGetText = [](Field& fld, QString& text, bool display) {
        text = (display ? "#" : "e") + QString::number(fld.asInteger());
    };
    // The hook drops the first character and stores ten times the rest, so "#4" becomes 40. It
    // writes through setAsInteger, since setText would call the hook again.
    i.onSetText = [](Field& fld, const QString& text) { fld.setAsInteger(text.mid(1).toInt() * 10); };
    EXPECT_TRUE(i.hasGetTextHandler());
    i.setText("#4");
    EXPECT_EQ(i.asInteger(), 40);
    EXPECT_EQ(i.displayText(), "#40");
    EXPECT_EQ(i.text(), "e40");
}

TEST_F(FieldValues, OnChangeFiresOnEveryAssignmentEvenUnchanged) {
    int changes = 0;
    f("I").onChange = [&](Field&) { ++changes; };
    f("I").setAsInteger(3);
    f("I").setAsInteger(3);
    f("I").clear();
    // Both assignments of 3 count, and so does clear(), so a handler that cares about real changes
    // must compare values itself.
    EXPECT_EQ(changes, 3);
}

TEST_F(FieldValues, OnValidateSeesTheNewValueAndCanRefuseIt) {
    f("I").setAsInteger(1);
    int changes = 0;
    f("I").onChange = [&](Field&) { ++changes; };
    // While the hook runs the field already reads as the proposed value, so it can test
    // asInteger() directly.
    f("I").onValidate = [](Field& fld) {
        if (fld.asInteger() < 0) throw DataSetError("negative");
    };
    EXPECT_THROW(f("I").setAsInteger(-5), DataSetError);
    // The exception reaches the caller, the field falls back to 1 and onChange is not called.
    EXPECT_EQ(f("I").asInteger(), 1);
    EXPECT_EQ(changes, 0);
    f("I").setAsInteger(5);
    EXPECT_EQ(f("I").asInteger(), 5);
}

TEST_F(FieldValues, AssignmentsNeedEditStateAndAWritableField) {
    // Cancel returns the dataset to browse, where the assignment must fail even though the field
    // is writable.
    ds.cancel();
    EXPECT_THROW(f("I").setAsInteger(1), DataSetError);
    ds.edit();
    f("I").setReadOnly(true);
    // The dataset is in edit again, so this time the read-only flag alone causes the refusal.
    EXPECT_THROW(f("I").setAsInteger(1), DataSetError);
}

TEST(Fields, FoundByNameIgnoringCase) {
    People p;
    p.ds.open();
    // Both spellings lead to the same field object, not to equal copies.
    EXPECT_EQ(p.ds.findField("name"), &p.ds.fieldByName("NAME"));
    // findField answers null for an unknown name, while fieldByName raises an error that names it.
    EXPECT_EQ(p.ds.findField("missing"), nullptr);
    try {
        p.ds.fieldByName("missing");
        FAIL();
    } catch (const DataSetError& e) {
        EXPECT_EQ(e.message(), "Field 'missing' not found");
    }
    EXPECT_EQ(p.ds.fieldByName("Salary").dataType(), FieldType::Currency);
    EXPECT_EQ(p.ds.fieldByName("Salary").displayText(), "1,200.50");
    EXPECT_EQ(p.ds.fieldByName("Name").index(), 1);
}

TEST(Fields, OldValueFollowsTheState) {
    People p;
    p.ds.open();
    Field& name = p.ds.fieldByName("Name");
    EXPECT_EQ(name.oldValue().toString(), "Anna"); // browse: the value itself
    p.ds.edit();
    name.setAsString("Anne");
    EXPECT_EQ(name.oldValue().toString(), "Anna");
    EXPECT_EQ(name.newValue().toString(), "Anne");
    p.ds.post();
    // Posting makes the new value the old one: there is no pending edit left to compare with.
    EXPECT_EQ(name.oldValue().toString(), "Anne");
    p.ds.append();
    name.setAsString("New");
    // An appended record has no stored row behind it, so its old value is Null even after an
    // assignment.
    EXPECT_TRUE(isNullValue(name.oldValue()));
}

TEST(Fields, PersistentFieldsBindByNameAndMissingColumnsFailTheOpen) {
    People p;
    // The dataset takes ownership, and the returned reference is used after the open. The names
    // differ in case from the columns Name and ID and still bind.
    auto& name = p.ds.addField(std::make_unique<StringField>(30), "NAME");
    auto& id = p.ds.addField(std::make_unique<IntegerField>(), "id");
    p.ds.open();
    EXPECT_EQ(p.ds.fieldCount(), 2); // extra result columns are not fields
    EXPECT_EQ(name.asString(), "Anna");
    EXPECT_EQ(id.asInteger(), 1);
    p.ds.close();
    EXPECT_EQ(p.ds.fieldCount(), 2); // persistent fields outlive a close

    // The people table has no such column. The open must fail as a whole and leave the dataset
    // inactive instead of opening with an unbound field.
    p.ds.addField(std::make_unique<IntegerField>(), "TreeLevelId");
    EXPECT_THROW(p.ds.open(), DataSetError);
    EXPECT_FALSE(p.ds.isActive());
}

TEST(Fields, DefaultFieldsAreMadePerOpenAndDroppedAtClose) {
    People p;
    p.ds.open();
    EXPECT_EQ(p.ds.fieldCount(), 5);
    p.ds.close();
    // Fields made by the open go away with the close, so a reference to one must not be kept
    // across it; persistent fields differ in this.
    EXPECT_EQ(p.ds.fieldCount(), 0);
    EXPECT_THROW(p.ds.fieldByName("ID"), DataSetError);
}

} // namespace
