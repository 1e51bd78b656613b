// Record rules of the dataset component: key numbering, auto-fill, default
// values, required Booleans and the mandatory check, on the fake back end.
#include "data/dataset/kvDataSet.h"
#include "data/dataset/kvEntityExtender.h"
#include "platform/data/DataError.h"
#include "tests/data/db_TestSupport.h"
#include "tests/data/kvDataSet_Fakes.h"

#include <gtest/gtest.h>

using namespace kv;
using namespace kvtest;
using namespace kvtest::dsfake;

namespace {

// Exercises the rules that the dataset component applies to a record on its way from append to
// post. Auto-fill and default values act when the insert starts; key numbering, auto-fill again,
// the Boolean default and the mandatory check act during the post. The tests set fields between
// those two moments to tell the steps apart. The fake back end records statements in a log and
// supplies the MAX value, so numbering and its transaction can be checked by order.
const QString kItems = QStringLiteral("SELECT * FROM Item");

// Each column also carries the table name Item. Passing false for nullable makes the field
// required, which the tests rely on for Flag.
sqlclient::ColumnInfo Col(const QString& name, const QString& type, int size = 0, bool nullable = true) {
    sqlclient::ColumnInfo c = kvdata::makeColumn(name, type, size, QStringLiteral("Item"));
    c.nullable = nullable;
    return c;
}

// One row is enough, since the tests mostly append to it or edit it. Make() uses key mode 0 by
// default; the numbering tests pass 2, which gives the component a numbering rule for ID in table
// Item.
class DataSetRules : public ::testing::Test {
protected:
    void SetUp() override {
        const QVariant null = kvdata::nullValue();
        factory.tables.insert(kItems,
                              FakeTable{{Col(QStringLiteral("ID"), QStringLiteral("int")),
                                         Col(QStringLiteral("Name"), QStringLiteral("varchar"), 50),
                                         Col(QStringLiteral("Code"), QStringLiteral("varchar"), 40),
                                         Col(QStringLiteral("Flag"), QStringLiteral("bit"), 0, false),
                                         Col(QStringLiteral("LangID"), QStringLiteral("int")),
                                         Col(QStringLiteral("Stamp"), QStringLiteral("datetime")),
                                         Col(QStringLiteral("Source"), QStringLiteral("varchar"), 20)},
                                        {{1, QStringLiteral("first"), QStringLiteral("A"), true, 3, null,
                                          QStringLiteral("src")}}});
    }
    std::unique_ptr<TkvDataSet> Make(quint8 AKeyMode = 0) {
        return std::make_unique<TkvDataSet>(kItems, QStringLiteral("ID"), true, AKeyMode,
                                            QStringLiteral("Item"), true, &factory);
    }
    // The log without the opens.
    QStringList Statements() const {
        QStringList result;
        // The prefix ends with a space, so only lines of the form "open ..." are dropped; a line
        // beginning with "open-empty" would stay in the result.
        for (const QString& line : factory.log)
            if (!line.startsWith(QStringLiteral("open "))) result << line;
        return result;
    }
    static kvdata::Field& F(TkvDataSet& ds, const char* name) {
        return ds.GetDataSet()->fieldByName(QLatin1String(name));
    }

    FakeServices services;
    FakeFactory factory;
};

// A maximum of 41 gives 42, and a null maximum, which SQL returns for an empty table, gives 1. The
// read comes after BEGIN and before the insert, so both belong to one transaction. With 21 typed
// in, the MAX line disappears but BEGIN and COMMIT remain.
TEST_F(DataSetRules, NumberedKeyIsMaxPlusOneReadInsideThePostsTransaction) {
    struct Case {
        bool maxIsNull;
        int max;
        QVariant typed; // the number the user gave the new record, if any
        int expected;
    };
    const QStringList numbered{QStringLiteral("BEGIN"), QStringLiteral("SELECT MAX([ID]) FROM [Item]"),
                               QStringLiteral("write insert"), QStringLiteral("COMMIT")};
    for (const Case& c :
         {Case{true, 0, QVariant(), 1}, Case{false, 41, QVariant(), 42}, Case{false, 41, 21, 21}}) {
        factory.log.clear();
        factory.maxIsNull = c.maxIsNull;
        factory.maxValue = c.max;
        auto ds = Make(2);
        ds->GetDataSet()->open();
        ds->GetDataSet()->append();
        F(*ds, "Flag").setValue(false);
        if (c.typed.isValid()) F(*ds, "ID").setValue(c.typed);
        ds->GetDataSet()->post();
        EXPECT_EQ(F(*ds, "ID").asInteger(), c.expected);
        QStringList expected = numbered;
        if (c.typed.isValid()) expected.removeAt(1); // a typed number is not replaced
        EXPECT_EQ(Statements(), expected);
    }
}

// The same key mode as above, yet an edit keeps ID 1 and logs just the update, with no BEGIN, MAX
// or COMMIT around it.
TEST_F(DataSetRules, EditedRecordIsNotNumberedAndNeedsNoTransaction) {
    auto ds = Make(2);
    ds->GetDataSet()->open();
    factory.log.clear();
    ds->GetDataSet()->edit();
    F(*ds, "Name").setValue(QStringLiteral("renamed"));
    ds->GetDataSet()->post();
    EXPECT_EQ(F(*ds, "ID").asInteger(), 1);
    EXPECT_EQ(Statements(), QStringList({QStringLiteral("write update")}));
}

// An error while reading the maximum must not be taken for a null maximum. The post raises,
// nothing is written, the transaction ends in ROLLBACK, and the record stays in insert state with
// a null key, so the user's input is not lost.
TEST_F(DataSetRules, FailingMaxQueryStopsThePostInsteadOfNumberingZero) {
    factory.queryFails = true;
    auto ds = Make(2);
    ds->GetDataSet()->open();
    ds->GetDataSet()->append();
    factory.log.clear();
    EXPECT_THROW(ds->GetDataSet()->post(), kv::Exception);
    EXPECT_TRUE(ds->GetDataSet()->isInserting());
    EXPECT_TRUE(F(*ds, "ID").isNull());
    EXPECT_FALSE(Statements().contains(QStringLiteral("write insert")));
    EXPECT_EQ(Statements().last(), QStringLiteral("ROLLBACK"));
}

// Make(2) has already added a rule, so each SetKey() must replace it. This holds for the same
// field and for a different field and table; two rules would number the record twice.
TEST_F(DataSetRules, SetKeyReplacesTheNumberingRuleInsteadOfDoublingIt) {
    auto ds = Make(2);
    ds->SetKey(QStringLiteral("ID"), 2, QStringLiteral("Item"));
    ASSERT_EQ(ds->AutoIncRules().size(), 1u);
    ds->SetKey(QStringLiteral("Code"), 2, QStringLiteral("Other"));
    ASSERT_EQ(ds->AutoIncRules().size(), 1u);
    EXPECT_EQ(ds->AutoIncRules()[0].TableName, QStringLiteral("Other"));
    EXPECT_EQ(ds->AutoIncRules()[0].FieldName, QStringLiteral("Code"));
    EXPECT_EQ(ds->KeyFieldName(), QStringLiteral("Code"));
}

// Kind 0 gives a 32-character text, 1 the given value, 2 the value of the field it names, 3 the
// number 7 here, and 4 and 5 the current time. A prefilled X survives kinds 0 and 1, but kind 2
// replaces it with S2. Likewise the old time survives kind 4 and is replaced by kind 5.
TEST_F(DataSetRules, AutoFillKindsFillNullFieldsAndOnlyKindsTwoAndFiveOverwrite) {
    const QDateTime old(QDate(2001, 2, 3), QTime(4, 5, 6));
    struct Case {
        const char* field;
        quint8 kind;
        QVariant value;
        QVariant prefill;  // written after the insert started; Null clears
        QVariant expected; // Unassigned: checked below
    };
    const QVariant null = kvdata::nullValue();
    const Case cases[] = {
        {"Code", 0, QVariant(), null, QVariant()},
        {"Code", 0, QVariant(), QStringLiteral("X"), QStringLiteral("X")},
        {"Code", 1, QStringLiteral("V"), null, QStringLiteral("V")},
        {"Code", 1, QStringLiteral("V"), QStringLiteral("X"), QStringLiteral("X")},
        {"Code", 2, QStringLiteral("Source"), QStringLiteral("X"), QStringLiteral("S2")},
        {"LangID", 3, QVariant(), null, 7},
        {"LangID", 3, QVariant(), 5, 5},
        {"Stamp", 4, QVariant(), old, old},
        {"Stamp", 5, QVariant(), old, QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " kind " << int(c.kind));
        // Taken one second early, so a stamp that loses its fraction of a second still does not
        // compare as older than the start.
        const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
        auto ds = Make();
        ds->SetAutoFill(QLatin1String(c.field), c.kind, c.value, false);
        ds->GetDataSet()->open();
        ds->GetDataSet()->append();
        // Written after append(), so it overrides whatever the insert already filled in. When it
        // is null, the value found after the post must come from the rules being applied again
        // there.
        F(*ds, c.field).setValue(c.prefill);
        // Set after the insert started, so finding S2 in Code proves that kind 2 copies at post
        // time.
        F(*ds, "Source").setValue(QStringLiteral("S2"));
        F(*ds, "Flag").setValue(true);
        ds->GetDataSet()->post();
        const QVariant got = F(*ds, c.field).value();
        // Kind 0 is tested first because its unset expectation would otherwise fall into the time
        // branch. In that branch the 2001 prefill would fail the comparison.
        if (c.kind == 0 && c.expected.isNull())
            EXPECT_EQ(got.toString().size(), 32);
        else if (!c.expected.isValid())
            EXPECT_GE(got.toDateTime(), start);
        else
            EXPECT_EQ(got, c.expected);
    }
}

TEST_F(DataSetRules, AutoFillAppliesWhenTheInsertStartsAndSetsVisibility) {
    auto ds = Make();
    // The last argument is the field's visibility. The second call for Code replaces both the
    // value and the visibility, so two rules are left for the two fields, and Code ends up hidden
    // with V.
    ds->SetAutoFill(QStringLiteral("Code"), 1, QStringLiteral("first"), true);
    ds->SetAutoFill(QStringLiteral("Code"), 1, QStringLiteral("V"), false); // replaces, not appends
    ds->SetAutoFill(QStringLiteral("Name"), 1, QStringLiteral("N"), true);
    ds->HiddenFields = QStringLiteral("Source;LangID");
    ASSERT_EQ(ds->AutoFillRules().size(), 2u);
    ds->GetDataSet()->open();
    EXPECT_FALSE(F(*ds, "ID").isVisible()); // the key is hidden
    EXPECT_FALSE(F(*ds, "Code").isVisible());
    EXPECT_TRUE(F(*ds, "Name").isVisible());
    EXPECT_FALSE(F(*ds, "Source").isVisible());
    EXPECT_FALSE(F(*ds, "LangID").isVisible());
    ds->GetDataSet()->append();
    // Read before any post, so the value must have been filled in when the insert began.
    EXPECT_EQ(F(*ds, "Code").asString(), QStringLiteral("V"));
}

// Flag is required and left null, yet the post must neither raise nor ask: null becomes false
// before the required check can object.
TEST_F(DataSetRules, RequiredBooleanLeftNullIsPostedAsFalseWithoutMessage) {
    ScriptedAnswerer boxes;
    auto ds = Make();
    ds->GetDataSet()->open();
    ds->GetDataSet()->append();
    ASSERT_TRUE(F(*ds, "Flag").isRequired());
    ds->GetDataSet()->post();
    EXPECT_FALSE(F(*ds, "Flag").isNull());
    EXPECT_FALSE(F(*ds, "Flag").asBoolean());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// Mandatory items of an extender.
class MandatoryExtender : public IkvEntityExtender {
public:
    void Open(const QString&) override {}
    void Append() override {}
    void Post() override {}
    void Delete() override {}
    void Close() override {}
    void MasterFieldChanged(kvdata::Field*) override {}
    void RememberValues() override {}
    void RestoreValues() override {}
    // The text starts with a line break because it is appended directly to the list of missing
    // captions.
    QString GetMissingMandatory() override { return QStringLiteral("\r\nExtra weight"); }
};

TEST_F(DataSetRules, MandatoryCheckListsEmptyFieldsAndKeepsTheRecordInInsert) {
    ScriptedAnswerer boxes;
    auto ds = Make();
    IkvDEO* deo = ds->DEO();
    // Three items for three outcomes: Name will hold only blanks and is reported, Code is filled,
    // and Missing matches no field of the dataset and is passed over.
    for (auto [field, caption] :
         {std::pair{"Name", "Item name"}, {"Code", "Item code"}, {"Missing", "Not here"}}) {
        auto* item = new TkvMandatoryValue;
        item->FieldName = QLatin1String(field);
        item->Caption = QLatin1String(caption);
        deo->GetMandatoryValues()->AddObject(item->FieldName, item);
    }
    // Registered by address. It is declared after ds and so is destroyed before it, which is why
    // it is removed from ds further down.
    MandatoryExtender extender;
    ds->AddExtender(&extender);
    bool beforePostCalled = false;
    // The flag shows that the handler runs before the mandatory check, since it is set even though
    // the post aborts. A handler can therefore still fill in fields.
    ds->OnBeforePost = [&](kvdata::DataSet*) { beforePostCalled = true; };
    ds->GetDataSet()->open();
    ds->GetDataSet()->append();
    F(*ds, "Name").setValue(QStringLiteral("   "));
    F(*ds, "Code").setValue(QStringLiteral("c"));
    EXPECT_THROW(ds->GetDataSet()->post(), kvp::Abort);
    EXPECT_TRUE(beforePostCalled);
    EXPECT_TRUE(ds->GetDataSet()->isInserting());
    // Blanks count as empty for the check, but the value itself is left as typed.
    EXPECT_EQ(F(*ds, "Name").asString(), QStringLiteral("   "));
    ASSERT_EQ(boxes.texts.size(), 1);
    // One line per field (the message box shows each line break as <BR>).
    EXPECT_EQ(boxes.texts[0],
              QStringLiteral("These database fields must be filled:\r\nItem name\r\nExtra weight"));

    // Exempting the field and the extender lets the post through.
    ds->RemoveExtender(&extender);
    // ACheck is passed by reference, and setting it to false exempts that one field. Name still
    // holds only blanks, so the exemption is what lets the second post through.
    ds->OnCheckMandatory = [](const QString& AFieldName, bool& ACheck) {
        if (AFieldName == QStringLiteral("Name")) ACheck = false;
    };
    ds->GetDataSet()->post();
    EXPECT_FALSE(ds->GetDataSet()->isInserting());
    EXPECT_EQ(boxes.texts.size(), 1);
}

// A default is stored as plain text and turned into a value when it is applied. Copy() takes the
// field's value from the record the insert started from, Year() and Now() use the clock, and
// date() in lower case stays ordinary text.
TEST_F(DataSetRules, DefaultValuesFillNullFieldsAndFunctionsAreEvaluated) {
    auto ds = Make();
    auto addDefault = [&](const char* field, const QVariant& value) {
        auto* def = new TkvDefValue;
        def->FieldName = QLatin1String(field);
        def->Value = value;
        ds->DEO()->GetDefaultValues()->AddObject(def->FieldName, def);
    };
    addDefault("Name", QStringLiteral("plain"));
    addDefault("Code", QStringLiteral("Copy()"));
    addDefault("LangID", QStringLiteral("Year()"));
    addDefault("Stamp", QStringLiteral("Now()"));
    addDefault("Source", QStringLiteral("date()")); // only the exact texts are functions
    const QDateTime start = QDateTime::currentDateTime().addSecs(-1);
    ds->GetDataSet()->open();
    ds->GetDataSet()->append();
    EXPECT_EQ(F(*ds, "Name").asString(), QStringLiteral("plain"));
    EXPECT_EQ(F(*ds, "Code").asString(), QStringLiteral("A")); // the record current when the insert began
    EXPECT_EQ(F(*ds, "LangID").asInteger(), QDate::currentDate().year());
    EXPECT_GE(F(*ds, "Stamp").asDateTime(), start);
    EXPECT_EQ(F(*ds, "Source").asString(), QStringLiteral("date()"));
    // The copied values remain available during the insert, although the current record is now the
    // new one.
    EXPECT_EQ(ds->CopyValue(QStringLiteral("Code")).toString(), QStringLiteral("A"));

    F(*ds, "Name").setValue(QStringLiteral("typed"));
    // With false, only null fields are filled, so typed stays; with true, the default overwrites
    // it and plain returns.
    ds->ApplyDefaultValues(false);
    EXPECT_EQ(F(*ds, "Name").asString(), QStringLiteral("typed"));
    ds->ApplyDefaultValues(true);
    EXPECT_EQ(F(*ds, "Name").asString(), QStringLiteral("plain"));

    // A default for a field that does not exist raises an error, unlike a mandatory item, which is
    // skipped.
    addDefault("Nowhere", 1);
    EXPECT_THROW(ds->ApplyDefaultValues(true), kvdata::DataSetError);
}

// Each field of the starting record is stored under its name with a value object attached. A
// second insert updates those entries, so the count stays equal to the number of fields.
TEST_F(DataSetRules, InsertKeepsTheLastValuesOfTheRecordItStartedFrom) {
    auto ds = Make();
    ds->GetDataSet()->open();
    ds->GetDataSet()->append();
    TkvStringList* last = ds->LastValues();
    // The field is called Name, so the search ignores case. The index is checked before it is used
    // to get the object.
    const int i = last->IndexOf(QStringLiteral("name"));
    ASSERT_GE(i, 0);
    EXPECT_EQ(dynamic_cast<TkvLastValue*>(last->GetObject(i))->Value.toString(), QStringLiteral("first"));
    ds->GetDataSet()->cancel();
    ds->GetDataSet()->append();
    EXPECT_EQ(last->Count(), ds->GetDataSet()->fieldCount()); // overwritten, not added again
}

} // namespace
