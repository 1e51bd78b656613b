// Splitting the row writer's conditional statements for databases without IF.
#include "data/ado/kvADO_Statements.h"

#include <gtest/gtest.h>

using kv::ado::SplitConditionalStatement;

// Splits IF EXISTS statements into a query, a flag telling whether the first branch runs when rows
// are found, and the two branches, so that a caller can run them one by one. Text of another form
// must give no value at all.
TEST(AdoConditionalStatement, SplitsBothFormsAndSkipsQuotedText) {
    struct Case {
        const char* sql;
        const char* query;
        bool whenRows;
        const char* then;
        const char* otherwise;
    };
    // NOT turns WhenRows to false, and a statement without ELSE leaves that part empty. In the
    // last case the doubled quote in (''x' does not end the literal, which runs on to the quote
    // after x.
    const Case cases[] = {
        {"IF NOT EXISTS (SELECT * FROM Item WHERE ID='A') INSERT INTO Item (ID) VALUES ('A')",
         "SELECT * FROM Item WHERE ID='A'", false, "INSERT INTO Item (ID) VALUES ('A')", ""},
        {"IF EXISTS (SELECT * FROM Item WHERE ID='A') UPDATE Item SET Name='x' WHERE ID='A' ELSE INSERT INTO "
         "Item "
         "(ID,Name) VALUES ('A','x')",
         "SELECT * FROM Item WHERE ID='A'", true, "UPDATE Item SET Name='x' WHERE ID='A'",
         "INSERT INTO Item (ID,Name) VALUES ('A','x')"},
        // Parentheses, quotes and the word ELSE inside literals and names do not count.
        {"IF EXISTS (SELECT * FROM [T (1)] WHERE K=') ELSE (''x') UPDATE [T (1)] SET N='ELSE' WHERE K=') "
         "ELSE "
         "(''x' ELSE INSERT INTO [T (1)] (K) VALUES (') ELSE (''x')",
         "SELECT * FROM [T (1)] WHERE K=') ELSE (''x'", true,
         "UPDATE [T (1)] SET N='ELSE' WHERE K=') ELSE (''x'",
         "INSERT INTO [T (1)] (K) VALUES (') ELSE (''x')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const auto split = SplitConditionalStatement(c.sql);
        // Must stop the test here, since reading the parts of an empty optional is undefined.
        ASSERT_TRUE(split.has_value());
        EXPECT_EQ(split->Query.toStdString(), c.query);
        EXPECT_EQ(split->WhenRows, c.whenRows);
        EXPECT_EQ(split->Then.toStdString(), c.then);
        EXPECT_EQ(split->Else.toStdString(), c.otherwise);
    }
    // The first has its IF only inside a literal, the second has none, and in the third the open
    // literal swallows the rest, so the query never ends.
    for (const char* other :
         {"UPDATE Item SET Name='IF EXISTS ('", "INSERT INTO Item VALUES (1)", "IF EXISTS (SELECT 'unclosed"})
        EXPECT_FALSE(SplitConditionalStatement(other).has_value()) << other;
}
