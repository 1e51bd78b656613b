// The default string and small-integer field classes and the mask formatter.
#include "core/util/kvLocaleFormats.h"
#include "data/dataset/kvDataSetFields.h"
#include "platform/data/DataSet.h"
#include "platform/data/FieldFactory.h"
#include "platform/data/VectorRowProvider.h"

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Checks which field classes come out of the field factory for string and small-integer columns,
// and how an edit mask turns a value into display text. The factory is asked directly first, then
// through an opened dataset. Datasets here read in-memory rows, so a provider is set before
// open(), and a field made by hand is added before open() too. The mask tests share the date
// separator in LocaleFormats(), which a guard object changes and puts back.
TEST(DataSetFields, AreTheProgramsDefaultFieldClasses) {
    EXPECT_NE(dynamic_cast<TkvStringField*>(kvdata::FieldFactory::create(kvdata::FieldType::String).get()),
              nullptr);
    EXPECT_NE(
        dynamic_cast<TkvSmallIntField*>(kvdata::FieldFactory::create(kvdata::FieldType::SmallInt).get()),
        nullptr);
    // Default fields of any dataset come from the same table.
    kvdata::DataSet ds;
    ds.setProvider(std::make_shared<kvdata::VectorRowProvider>(
        QVector<sqlclient::ColumnInfo>{kvdata::makeColumn(QStringLiteral("S"), QStringLiteral("varchar"), 10),
                                       kvdata::makeColumn(QStringLiteral("N"), QStringLiteral("smallint"))},
        QVector<kvdata::Row>{{QStringLiteral("x"), 1}}));
    ds.open();
    EXPECT_NE(dynamic_cast<TkvStringField*>(ds.findField(QStringLiteral("S"))), nullptr);
    EXPECT_NE(dynamic_cast<TkvSmallIntField*>(ds.findField(QStringLiteral("N"))), nullptr);
}

// The third argument is the date separator, so a slash in the mask comes out as a dot while the
// colon stays. For mask 00/00;0;_ and value 1, the output is 1, a blank, the dot and two blanks:
// five characters, as wide as a full value.
TEST(DataSetFields, FormatMaskTextPlacesLiteralsAndSeparators) {
    struct Case {
        const char* mask;
        const char* value;
        const char* expected;
    };
    const Case cases[] = {
        {"00/00;1;_", "12/34", "12.34"},   // saved literal skipped, date separator shown
        {"00/00;0;_", "1234", "12.34"},    // literals not saved
        {"00/00;1;_", "1234", "12.34"},    // a value typed without its literal
        {"00\\-00;1;_", "12-34", "12-34"}, // escaped literal
        {">LL<ll;0;_", "aBcD", "ABcd"},    // case switches
        {"00:00", "1230", "12:30"},        // time separator
        {"00/00;0;_", "1", "1 .  "},       // missing characters are blanks
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatMaskText(QLatin1String(c.mask), QLatin1String(c.value), QLatin1Char('.')),
                  QLatin1String(c.expected))
            << c.mask;
}

// Swaps the shared date separator for one scope. The old value is read in the initializer, before
// the body overwrites it, and the destructor restores it, so later tests see the separator they
// expect.
class LocaleDateSeparator {
public:
    explicit LocaleDateSeparator(QChar ASeparator) : m_saved(LocaleFormats()->DateSeparator) {
        LocaleFormats()->DateSeparator = ASeparator;
    }
    ~LocaleDateSeparator() { LocaleFormats()->DateSeparator = m_saved; }

private:
    QChar m_saved;
};

TEST(DataSetFields, EscapedSlashInAMaskShowsAsSlashUnderADotLocale) {
    LocaleDateSeparator dot(QLatin1Char('.'));
    kvdata::DataSet ds;
    ds.setProvider(std::make_shared<kvdata::VectorRowProvider>(
        QVector<sqlclient::ColumnInfo>{
            kvdata::makeColumn(QStringLiteral("Code"), QStringLiteral("varchar"), 10)},
        QVector<kvdata::Row>{{QStringLiteral("12/34")}}));
    // The dataset takes ownership in addField(), so the raw pointer is for use while ds lives and
    // must not be deleted here.
    auto* field = new TkvStringField(10);
    ds.addField(std::unique_ptr<kvdata::Field>(field), QStringLiteral("Code"));
    ds.open();

    // The C++ literal yields 00\/00, where the backslash makes the slash a literal: the text keeps
    // 12/34 even though the separator is a dot. Without the backslash, the same value shows as
    // 12.34.
    field->EditMask = QStringLiteral("00\\/00;1;_");
    EXPECT_EQ(field->displayText(), QStringLiteral("12/34"));
    QString text;
    field->GetText(text, false); // editing text stays plain
    EXPECT_EQ(text, QStringLiteral("12/34"));

    field->EditMask = QStringLiteral("00/00;1;_");
    EXPECT_EQ(field->displayText(), QStringLiteral("12.34"));
    field->EditMask.clear();
    EXPECT_EQ(field->displayText(), QStringLiteral("12/34"));
}

// Any non-zero number should read as true, shown with 5, while null reads as false. Writing goes
// through the numbers 0 and 1, so a 5 is not kept once a Boolean is set.
TEST(DataSetFields, SmallIntFieldReadsAndWritesBooleansAsOneAndZero) {
    kvdata::DataSet ds;
    ds.setProvider(std::make_shared<kvdata::VectorRowProvider>(
        QVector<sqlclient::ColumnInfo>{kvdata::makeColumn(QStringLiteral("N"), QStringLiteral("smallint"))},
        QVector<kvdata::Row>{{5}, {kvdata::nullValue()}}));
    auto* field = new TkvSmallIntField;
    ds.addField(std::unique_ptr<kvdata::Field>(field), QStringLiteral("N"));
    ds.open();
    EXPECT_TRUE(field->GetAsBoolean());
    ds.edit();
    field->SetAsBoolean(false);
    EXPECT_EQ(field->value(), QVariant(0));
    field->SetAsBoolean(true);
    EXPECT_EQ(field->value(), QVariant(1));
    ds.post();
    ds.next();
    EXPECT_FALSE(field->GetAsBoolean()); // Null
}

} // namespace
