/*
 * Runs OuterOrderItems over a table of select heads and ORDER BY items, and compares the items it
 * hands back, which have to make sense outside the derived table built from that select. A
 * qualified item becomes the bracketed name the select list shows for it; an empty result means
 * there is no such name.
 */
#include "data/sql/kvOuterOrder.h"

#include <gtest/gtest.h>

using kv::OuterOrderItems;

TEST(OuterOrder, QualifiedItemsTakeTheNamesTheDerivedTableGivesThem) {
    struct Case {
        const char* what;
        const char* select;
        const char* items;
        const char* expected;
    };
    // With "SELECT T.a AS x, T.b", the item "T.a desc" turns into [x] DESC because x is the name
    // visible outside, and T.b turns into [b].
    const Case cases[] = {
        {"own name", "SELECT T.trId,T.trADocNo ", "T.trADocNo", "[trADocNo]"},
        {"alias with AS, direction kept", "SELECT T.a AS x, T.b", "T.a desc, T.b", "[x] DESC,[b]"},
        {"alias without AS, bracketed names", "SELECT DISTINCT [T].[a b] [c d]", "T.[a b] ASC", "[c d] ASC"},
        {"a star of the table", "SELECT T.*, L.lntShortText n", "T.trADate DESC", "[trADate] DESC"},
        {"an unqualified item stays", "SELECT T.a, b", "b, T.a", "[b],[a]"},
        {"a bracket in a name is doubled", "SELECT T.[a]]b]", "T.[a]]b]", "[a]]b]"},
        {"another table's column of the same name", "SELECT T.a", "U.a", ""},
        {"a column the list does not show", "SELECT T.a", "T.b", ""},
        {"an expression", "SELECT T.a", "UPPER(T.a)", ""},
        {"a column only inside an expression", "SELECT ISNULL(T.a,0) a2", "T.a", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OuterOrderItems(QString::fromUtf8(c.select), QString::fromUtf8(c.items)),
                  QString::fromUtf8(c.expected))
            << c.what;
}
