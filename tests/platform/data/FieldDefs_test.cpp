// Field definitions from SQL Server column types, and the field class registry.
#include "platform/data/FieldFactory.h"
#include "platform/data/FieldTypes.h"
#include "platform/data/VectorRowProvider.h"

#include <gtest/gtest.h>

using namespace kvdata;

namespace {

// Checks how SQL Server column types turn into field definitions, and how the factory turns
// definitions into field objects. Each TypeCase feeds one column description through
// fieldDefFromColumn and FieldFactory::create, and the kind must survive both steps. A separate
// test swaps the class that the factory uses for strings and then puts the default back.
struct TypeCase {
    const char* typeName;
    int size, precision, scale;
    FieldType expected;
    int expectedSize;
};

class ColumnMapping : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ColumnMapping, GivesTheFieldKind) {
    const TypeCase& c = GetParam();
    sqlclient::ColumnInfo col = makeColumn("C", c.typeName, c.size);
    // Precision and scale decide between the decimal kinds, so they are set on the column before
    // it is mapped.
    col.precision = c.precision;
    col.scale = c.scale;
    // A column that refuses Null must give a required field, checked on both the definition and
    // the field.
    col.nullable = false;
    const FieldDef def = fieldDefFromColumn(col);
    EXPECT_EQ(def.type, c.expected) << fieldTypeName(def.type).toStdString();
    EXPECT_EQ(def.size, c.expectedSize);
    EXPECT_TRUE(def.required);
    std::unique_ptr<Field> f = FieldFactory::create(def);
    EXPECT_EQ(f->dataType(), c.expected);
    EXPECT_EQ(f->fieldName(), "C");
    EXPECT_TRUE(f->isRequired());
}

// Type names match in any case, as VARCHAR shows. Character kinds keep the column's size, while
// varbinary(200) reports 0. The same type name can map to two kinds: decimal(18,4) becomes Bcd,
// but decimal(28,10) becomes Float.
INSTANTIATE_TEST_SUITE_P(
    SqlServerTypes, ColumnMapping,
    ::testing::Values(
        TypeCase{"bit", 0, 0, 0, FieldType::Boolean, 0}, TypeCase{"char", 32, 0, 0, FieldType::String, 32},
        TypeCase{"varchar", 250, 0, 0, FieldType::String, 250},
        TypeCase{"VARCHAR", 10, 0, 0, FieldType::String, 10},
        TypeCase{"nvarchar", 50, 0, 0, FieldType::WideString, 50},
        TypeCase{"nchar", 3, 0, 0, FieldType::WideString, 3}, TypeCase{"int", 0, 0, 0, FieldType::Integer, 0},
        TypeCase{"smallint", 0, 0, 0, FieldType::SmallInt, 0},
        TypeCase{"tinyint", 0, 0, 0, FieldType::SmallInt, 0},
        TypeCase{"bigint", 0, 0, 0, FieldType::LargeInt, 0}, TypeCase{"float", 0, 0, 0, FieldType::Float, 0},
        TypeCase{"real", 0, 0, 0, FieldType::Float, 0}, TypeCase{"money", 0, 0, 0, FieldType::Currency, 0},
        TypeCase{"decimal", 0, 18, 4, FieldType::Bcd, 0}, TypeCase{"numeric", 0, 10, 2, FieldType::Bcd, 0},
        TypeCase{"decimal", 0, 28, 10, FieldType::Float, 0},
        TypeCase{"datetime", 0, 0, 0, FieldType::DateTime, 0},
        TypeCase{"smalldatetime", 0, 0, 0, FieldType::DateTime, 0},
        TypeCase{"date", 0, 0, 0, FieldType::Date, 0}, TypeCase{"time", 0, 0, 0, FieldType::Time, 0},
        TypeCase{"text", 0, 0, 0, FieldType::Memo, 0}, TypeCase{"ntext", 0, 0, 0, FieldType::Memo, 0},
        TypeCase{"image", 0, 0, 0, FieldType::Blob, 0}, TypeCase{"varbinary", 200, 0, 0, FieldType::Blob, 0},
        TypeCase{"uniqueidentifier", 0, 0, 0, FieldType::Guid, 38}));

// The system's own field classes replace the defaults for a kind.
class MarkedStringField : public StringField {
public:
    MarkedStringField() { setDisplayLabel("marked"); }
};

TEST(FieldFactory, RegisteredClassReplacesTheDefaultUntilCleared) {
    // The registration is shared by the whole process, not tied to this test.
    FieldFactory::registerClass(FieldType::String, [] { return std::make_unique<MarkedStringField>(); });
    auto made = FieldFactory::create(fieldDefFromColumn(makeColumn("Name", "varchar", 12)));
    EXPECT_NE(dynamic_cast<MarkedStringField*>(made.get()), nullptr);
    // The registered function passes neither size nor name; create() sets both from the definition
    // afterwards, so a replacement class need not know about them.
    EXPECT_EQ(made->size(), 12);
    EXPECT_EQ(made->fieldName(), "Name");
    // Replacing the string class leaves the other kinds alone.
    auto other = FieldFactory::create(FieldType::SmallInt);
    EXPECT_NE(dynamic_cast<SmallIntField*>(other.get()), nullptr);
    // Registering null brings the default back. Without it, later tests in the same process would
    // get marked string fields.
    FieldFactory::registerClass(FieldType::String, nullptr);
    auto plain = FieldFactory::create(FieldType::String);
    EXPECT_EQ(dynamic_cast<MarkedStringField*>(plain.get()), nullptr);
}

} // namespace
