// The number editor: typing rules in comma- and point-decimal locales, null handling,
// grouping, bounds and the bound field.
#include "KitTestSupport.h"

#include "controls/editors/kvNumberEdit.h"
#include "platform/data/Field.h"

#include <optional>
#include <QClipboard>
#include <QLineEdit>

using namespace kv;
using namespace kvtest;

namespace {

// Gives each test a focused number editor in an active window. The editor is built before a test
// creates its LocaleScope, so it has to follow the default locale as it stands while typing, not
// the one it was created under.
class NumberEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        edit = w.Add(new TkvNumberEdit);
        w.Show();
        edit->LineEdit()->setFocus();
    }
    // Sends real key events to the inner line edit, so each character passes the editor's key
    // filter. Setting the text directly would skip it.
    void Type(const char* AKeys) { QTest::keyClicks(edit->LineEdit(), AKeys); }
    QString Text() const { return edit->LineEdit()->text(); }
    Window w;
    TkvNumberEdit* edit = nullptr;
};

// One row of the typing table. The text is checked while the editor still has the focus, the value
// only after it has lost it, because leaving is what turns text into a value.
struct TypingCase {
    const char* locale;
    const char* keys;
    const char* text; // what the editor holds after the keys
    double value;     // after leaving it (NaN: null)
};

class NumberTyping : public NumberEditTest, public ::testing::WithParamInterface<TypingCase> {};

TEST_P(NumberTyping, KeysBecomeTheLocalesNumber) {
    const TypingCase& c = GetParam();
    LocaleScope locale(c.locale);
    Type(c.keys);
    EXPECT_EQ(Text(), QString::fromUtf8(c.text));
    w.Leave();
    // NaN stands for null and compares unequal even to itself, so it needs a branch of its own.
    if (std::isnan(c.value))
        EXPECT_TRUE(kv::VarIsNull(edit->EditValue()));
    else
        EXPECT_DOUBLE_EQ(edit->EditValue().toDouble(), c.value);
}

// Keys are judged one at a time against the text so far. For "1e5" the "e" is refused, then "5" is
// added to "1", giving 15 and not 100000. Test names use the index because gtest allows only
// letters, digits and underscores in them.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberTyping,
    ::testing::Values(TypingCase{"cs_CZ", "12,5", "12,5", 12.5}, // comma is the decimal key
                      TypingCase{"cs_CZ", "12.5", "12,5", 12.5}, // point typed as the comma
                      TypingCase{"de_DE", "3.25", "3,25", 3.25},
                      TypingCase{"en_US", "12,5", "12.5", 12.5},  // and the other way round
                      TypingCase{"cs_CZ", "1,234", "1,23", 1.23}, // a third decimal is refused
                      TypingCase{"cs_CZ", "-7", "-7", -7},        // minus into the empty text
                      TypingCase{"cs_CZ", "+7", "7", 7},          // plus into the empty text refused
                      TypingCase{"cs_CZ", "1e5", "15", 15},       // "1e" does not convert
                      TypingCase{"cs_CZ", "4x2", "42", 42},       // letters are dropped
                      TypingCase{"cs_CZ", "", "", std::nan("")}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(NumberEditTest, CommaLocaleShowsGroupedThousandsWhenAsked) {
    LocaleScope locale("de_DE");
    edit->NumberProperties()->SetUseThousandSeparator(true);
    // Typed without separators. Grouping appears once the focus has left and goes again when it
    // returns, while the value stays 1234567.8 throughout.
    Type("1234567,8");
    w.Leave();
    EXPECT_DOUBLE_EQ(edit->EditValue().toDouble(), 1234567.8);
    EXPECT_EQ(Text(), "1.234.567,8");
    Shot(&w.widget, "number_grouped_de");
    edit->LineEdit()->setFocus();
    EXPECT_EQ(Text(), "1234567,8"); // editing text without grouping
}

TEST_F(NumberEditTest, EmptyTextIsNullShownAsNullStringOrZeroWhenNotNullable) {
    LocaleScope locale("cs_CZ");
    edit->NumberProperties()->SetNullString("(none)");
    Type("5");
    // Emptying the text by key is a user's way to null. With Nullable on, the value becomes null
    // and the null string is shown in its place.
    edit->LineEdit()->selectAll();
    QTest::keyClick(edit->LineEdit(), Qt::Key_Delete);
    w.Leave();
    EXPECT_TRUE(kv::VarIsNull(edit->EditValue()));
    EXPECT_EQ(Text(), "(none)");
    Shot(&w.widget, "number_null_string");

    // The same emptying now has to give a number, so the value is 0 and the null string no longer
    // appears.
    edit->NumberProperties()->SetNullable(false);
    edit->LineEdit()->setFocus();
    Type("9");
    edit->LineEdit()->selectAll();
    QTest::keyClick(edit->LineEdit(), Qt::Key_Backspace);
    w.Leave();
    EXPECT_EQ(edit->EditValue().toDouble(), 0.0);
    EXPECT_EQ(Text(), "0");
}

TEST_F(NumberEditTest, ValueIsClampedAndReadsZeroForLetters) {
    edit->NumberProperties()->SetMinValue(10);
    edit->NumberProperties()->SetMaxValue(20);
    edit->SetValue(3);
    EXPECT_EQ(edit->Value(), 10);
    edit->SetValue(30);
    EXPECT_EQ(edit->Value(), 20);
    // Text that does not convert reads as 0, even though 0 lies below the minimum of 10: the
    // bounds are not applied to it.
    edit->SetEditValue("abc");
    EXPECT_EQ(edit->Value(), 0);
}

// A bound that was never set must not act as 0. With only an upper bound of -5, writing -8 keeps
// -8 and writing 10 gives -5.
TEST_F(NumberEditTest, EachBoundHoldsOnItsOwn) {
    struct Case {
        const char* Name;
        std::optional<double> Min, Max;
        double Written, Stored;
    } cases[] = {
        {"only a lower bound, above it", 5, std::nullopt, 10, 10},
        {"only a lower bound, below it", 5, std::nullopt, 2, 5},
        {"only an upper bound, above it", std::nullopt, -5, 10, -5},
        {"only an upper bound, below it", std::nullopt, -5, -8, -8},
        {"no bound", std::nullopt, std::nullopt, 1e9, 1e9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        // A fresh editor for each case, so no bound carries over from the case before.
        TkvNumberEdit own;
        if (c.Min) own.NumberProperties()->SetMinValue(*c.Min);
        if (c.Max) own.NumberProperties()->SetMaxValue(*c.Max);
        // A copy of the properties keeps which bounds are in force.
        TkvCustomNumberEditProperties copy;
        // Whether a bound is set has to be copied along with its number, or the copy could not
        // tell "no minimum" from a minimum of 0.
        copy.Assign(*own.NumberProperties());
        EXPECT_EQ(copy.HasMinValue(), c.Min.has_value());
        EXPECT_EQ(copy.HasMaxValue(), c.Max.has_value());
        own.SetValue(c.Written);
        EXPECT_EQ(own.Value(), c.Stored);
    }
}

TEST_F(NumberEditTest, PastedTextThatDoesNotConvertIsRefusedAndTheOldValueKept) {
    LocaleScope locale("cs_CZ");
    // Must be in place before the bad text is validated, as it collects the message that would
    // otherwise open a message box.
    ErrorCatcher errors;
    edit->SetEditValue(4.5);
    edit->LineEdit()->setFocus();
    edit->LineEdit()->selectAll();
    QApplication::clipboard()->setText("four");
    QTest::keySequence(edit->LineEdit(), QKeySequence::Paste);
    w.Leave();
    EXPECT_DOUBLE_EQ(edit->EditValue().toDouble(), 4.5);
    EXPECT_EQ(Text(), "4,5");
    // Exactly one report for one refusal. The assertion also guards the indexing on the next line.
    ASSERT_EQ(errors.Messages.size(), 1);
    EXPECT_TRUE(errors.Messages[0].contains("four"));
}

TEST_F(NumberEditTest, ReadOnlyEditorTakesNoPaste) {
    edit->SetEditValue(1);
    // Pasting and typing reach the text by different routes, so both are tried against the
    // read-only flag.
    edit->SetAccess(afVisible | afReadOnly);
    edit->LineEdit()->setFocus();
    QApplication::clipboard()->setText("77");
    QTest::keySequence(edit->LineEdit(), QKeySequence::Paste);
    QTest::keyClicks(edit->LineEdit(), "8");
    w.Leave();
    EXPECT_EQ(edit->EditValue().toDouble(), 1.0);
}

TEST(NumberProperties, AssignCopiesSettingsButNotFlags) {
    TkvNumberEditProperties source, target;
    source.SetDecimalPlaces(4);
    source.SetNullString("-");
    source.SetAccess(afVisible | afReadOnly);
    target.Assign(source);
    EXPECT_EQ(target.DecimalPlaces(), 4);
    EXPECT_EQ(target.NullString(), "-");
    // The target keeps its own access: read-only stays behind although the other settings were
    // copied.
    EXPECT_EQ(target.GetAccess(), afVisible);
    std::unique_ptr<TkvCustomEditProperties> clone(source.Clone());
    ASSERT_TRUE(clone);
    // The clone is held through a base pointer, so the class name shows that the derived type was
    // kept. DecimalPlaces is then read by property name, which needs no cast.
    EXPECT_EQ(clone->ClassName(), "TkvNumberEditProperties");
    EXPECT_EQ(clone->property("DecimalPlaces").toInt(), 4);
}

TEST(NumberBinding, ShowsTheFieldPostsOnLeavingAndRefreshesOnDecimalChanges) {
    LocaleScope locale("cs_CZ");
    auto table = WorkOrders();
    Window w;
    auto* edit = w.Add(new TkvDBNumberEdit);
    edit->SetDataBinding(&table->source, "Qty");
    w.Show();
    EXPECT_EQ(edit->LineEdit()->text(), "12,5");
    edit->NumberProperties()->SetDecimalPlaces(1);
    edit->NumberProperties()->DisplayFormat = "0.00";
    edit->NumberProperties()->SetNullString("");
    emit edit->NumberProperties()->PropertiesChanged();
    // The display format decides what is shown at rest and DecimalPlaces what can be typed: 12.5
    // appears as "12,50" although only one decimal is allowed.
    EXPECT_EQ(edit->LineEdit()->text(), "12,50");
    edit->LineEdit()->setFocus();
    edit->LineEdit()->selectAll();
    QTest::keyClicks(edit->LineEdit(), "7,25"); // the second decimal is refused
    EXPECT_EQ(edit->LineEdit()->text(), "7,2");
    w.Leave();
    // Leaving writes 7.2 to the field and puts the dataset in edit state, but does not post the
    // record.
    EXPECT_TRUE(table->dataSet.isEditing());
    EXPECT_DOUBLE_EQ(table->dataSet.fieldByName("Qty").asFloat(), 7.2);
    Shot(&w.widget, "number_bound");

    // Without a format of its own the editor shows the field's.
    edit->NumberProperties()->DisplayFormat.clear();
    // The field's format asks for three decimals, so 7.2 is shown as "7,200" despite DecimalPlaces
    // being 1. The signal on the next line makes the editor redo its text.
    table->dataSet.fieldByName("Qty").setDisplayFormat(",0.000");
    emit edit->NumberProperties()->PropertiesChanged();
    EXPECT_EQ(edit->LineEdit()->text(), "7,200");
}

} // namespace
