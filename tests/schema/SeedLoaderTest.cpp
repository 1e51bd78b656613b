/*
 * Checks how seed text becomes SQL input. parseSeed turns tab-separated text into columns and rows
 * of optional values, and seedLiteral turns such a value plus a column type into a literal. The
 * last test runs the name and parse steps over the program's own seed files.
 */
#include "schema/SeedLoader.h"
#include "schema/SchemaError.h"
#include "schema/SchemaScripts.h"
#include <gtest/gtest.h>

using namespace schema;

TEST(SeedLoader, ParsesHeaderNullsAndEscapes) {
    // The header ends in CRLF and the rows in LF, and the blank line between the rows must not
    // yield a row, hence two rows below.
    const SeedTable t = parseSeed(QStringLiteral("_Params"),
                                  QStringLiteral("a\tb\tc\r\n1\t\\N\tx\\ty\\\\z\\n\n\n2\t\t'q'\n"));
    ASSERT_EQ(t.columns, QStringList({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")}));
    ASSERT_EQ(t.rows.size(), 2);
    EXPECT_EQ(*t.rows[0][0], QStringLiteral("1"));
    EXPECT_FALSE(t.rows[0][1].has_value());
    EXPECT_EQ(*t.rows[0][2], QStringLiteral("x\ty\\z\n"));
    EXPECT_EQ(*t.rows[1][1], QString()); // an empty field is the empty text, not NULL
    EXPECT_EQ(*t.rows[1][2], QStringLiteral("'q'"));
}

TEST(SeedLoader, RowWithWrongFieldCountNamesTheLine) {
    try {
        parseSeed(QStringLiteral("T"), QStringLiteral("a\tb\n1\t2\n3\n"));
        FAIL() << "no error";
    } catch (const SchemaError& e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("line 3"))) << e.what();
    }
    // Text without even a header line is an error, not an empty table.
    EXPECT_THROW(parseSeed(QStringLiteral("T"), QString()), SchemaError);
}

TEST(SeedLoader, LiteralsFollowTheColumnType) {
    struct Case {
        std::optional<QString> value;
        const char* type;
        const char* literal;
    } cases[] = {
        {std::nullopt, "int", "NULL"},
        {std::nullopt, "varchar", "NULL"},
        {QStringLiteral("42"), "int", "42"},
        {QStringLiteral("-1.5"), "float", "-1.5"},
        {QStringLiteral("1"), "bit", "1"},
        {QStringLiteral("42"), "varchar", "'42'"},
        {QStringLiteral("O'Brien's"), "varchar", "'O''Brien''s'"},
        {QStringLiteral("2003-01-01"), "datetime", "'2003-01-01'"},
        {QString(), "char", "''"},
        {QStringLiteral("89504E47"), "varbinary", "0x89504E47"},
        {QString(), "varbinary", "0x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(seedLiteral(c.value, QLatin1String(c.type)), QLatin1String(c.literal)) << c.type;
}

TEST(SeedLoader, ValuesThatWouldBreakOutOfALiteralAreRefused) {
    EXPECT_THROW(seedLiteral(QStringLiteral("1; DROP TABLE _Forms"), QStringLiteral("int")), SchemaError);
    EXPECT_THROW(seedLiteral(QStringLiteral("1e5"), QStringLiteral("bit")), SchemaError);
    // seedLiteral adds the 0x prefix itself, so the value may hold hex digits only.
    EXPECT_THROW(seedLiteral(QStringLiteral("0x12"), QStringLiteral("varbinary")), SchemaError);
    // Three digits leave half a byte over.
    EXPECT_THROW(seedLiteral(QStringLiteral("ABC"), QStringLiteral("varbinary")), SchemaError);
}

TEST(SeedLoader, EverySeedFileOfTheProgramParses) {
    const QVector<ScriptFile> files = scriptFiles(QStringLiteral("seed"));
    // Without this minimum, an empty list would pass the loop unchecked.
    ASSERT_GE(files.size(), 10);
    for (const ScriptFile& f : files) {
        const QString table = seedTableName(f.name);
        EXPECT_FALSE(table.isEmpty()) << f.name.toStdString();
        EXPECT_NO_THROW(parseSeed(table, f.text)) << f.name.toStdString();
    }
    // Only the number and one underscore are cut off, so the second underscore stays in the table
    // name.
    EXPECT_EQ(seedTableName(QStringLiteral("30__Actions.tsv")), QStringLiteral("_Actions"));
    EXPECT_EQ(seedTableName(QStringLiteral("60_Entity.tsv")), QStringLiteral("Entity"));
}
