#include "data/sql/kvJoinedColumn.h"

#include <gtest/gtest.h>

namespace {

const char* kItems =
    "SELECT C.catId,C.catUserCode,L.lntShortText AS catName,CCL.lntShortText AS catDefault_ccLook "
    "FROM CatalogueItem C LEFT JOIN _LangText L ON L.lntObjectID=C.catId AND L.lnt_obtID=101 AND "
    "L.lnt_lngID=#Lang# LEFT JOIN CatComponent CC ON CC.ccId=C.catDefault_ccId LEFT JOIN _LangText CCL ON "
    "CCL.lntObjectID=CC.ccLangTextId AND CCL.lnt_obtID=100 AND CCL.lnt_lngID=#Lang# WHERE C.cat_cistId=1";

// The select list and the FROM clause of a statement, as the composer's parser splits them.
std::pair<QString, QString> Parts(const QString& AStatement) {
    const qsizetype from = AStatement.indexOf(QStringLiteral(" FROM "));
    qsizetype where = AStatement.lastIndexOf(QStringLiteral(" WHERE "));
    if (where < from) where = AStatement.size();
    return {AStatement.left(from), AStatement.mid(from, where - from)};
}

TEST(JoinedColumn, FoundOnlyForAPlainColumnOfATableJoinedOnOneShownKeyAndConstants) {
    const struct {
        const char* statement;
        const char* column;
        // Table|Alias|Column|JoinColumn|KeyName|Conditions joined by ";"; empty when none is found.
        const char* found;
    } cases[] = {
        {kItems, "catName",
         "_LangText|L|L.lntShortText|L.lntObjectID|catId|L.lnt_obtID=101;L.lnt_lngID=#Lang#"},
        {kItems, "CATNAME",
         "_LangText|L|L.lntShortText|L.lntObjectID|catId|L.lnt_obtID=101;L.lnt_lngID=#Lang#"},
        // Joined on a key the select list does not show.
        {kItems, "catDefault_ccLook", ""},
        // A column of the list's own table.
        {kItems, "catUserCode", ""},
        {kItems, "nothing", ""},
        // Brackets, no alias, table hints, an inner join, the key and a constant on either side.
        {"SELECT [P].[prtID] AS Id, [_LangText].[lntShortText] Name FROM Part P INNER JOIN [dbo].[_LangText] "
         "WITH (NOLOCK) ON P.prtID = [_LangText].lntObjectID AND N'x' = [_LangText].lnt_obtID",
         "Name",
         "[dbo].[_LangText]||[_LangText].[lntShortText]|[_LangText].lntObjectID|Id|N'x' = "
         "[_LangText].lnt_obtID"},
        // The output named first; parentheses around the conditions; a comment naming a right join.
        {"SELECT C.catId AS Id, catName = L.lntShortText FROM CatalogueItem C /* RIGHT JOIN */ LEFT OUTER "
         "JOIN "
         "_LangText AS L ON ((L.lntObjectID = C.catId) AND (L.lnt_lngID = -1))",
         "catName", "_LangText|L|L.lntShortText|L.lntObjectID|Id|L.lnt_lngID = -1"},
        // Only on its key.
        {"SELECT C.a, L.t FROM C LEFT JOIN L ON C.a = L.k", "t", "L||L.t|L.k|a|"},
        // A right or full join anywhere: the list's rows may lack the key.
        {"SELECT C.a, L.t FROM C LEFT JOIN L ON L.k=C.a RIGHT JOIN D ON D.a=C.a", "t", ""},
        {"SELECT C.a, L.t FROM C FULL OUTER JOIN L ON L.k=C.a", "t", ""},
        // Conditions the keys could not be read with.
        {"SELECT C.a, L.t FROM C LEFT JOIN L ON L.k=C.a OR L.k=C.b", "t", ""},
        {"SELECT C.a, C.b, L.t FROM C LEFT JOIN L ON L.k=C.a AND L.j=C.b", "t", ""},
        {"SELECT C.a, L.t FROM C LEFT JOIN L ON L.k=C.a AND C.kind=1", "t", ""},
        {"SELECT C.a, L.t FROM C LEFT JOIN L ON L.k=C.a AND L.lang=dbo.Lang()", "t", ""},
        {"SELECT C.a, L.t FROM C LEFT JOIN L ON L.k=C.a AND L.lang<>1", "t", ""},
        {"SELECT C.a, L.t FROM C LEFT JOIN L ON L.k=C.a AND L.lang IS NOT NULL", "t", ""},
        {"SELECT C.a, L.t FROM C LEFT JOIN L ON L.t=L.k", "t", ""},
        {"SELECT C.a, L.t FROM C LEFT JOIN L ON k=C.a", "t", ""},
        // The column is an expression, or its name is given twice.
        {"SELECT C.a, ISNULL(L.t,'') AS t FROM C LEFT JOIN L ON L.k=C.a", "t", ""},
        {"SELECT C.a, L.t, C.t FROM C LEFT JOIN L ON L.k=C.a", "t", ""},
        // A derived table is no table to read keys from.
        {"SELECT C.a, L.t FROM C LEFT JOIN (SELECT k, t FROM X) L ON L.k=C.a", "t", ""},
    };
    for (const auto& c : cases) {
        const auto [select, from] = Parts(QString::fromUtf8(c.statement));
        const std::optional<kv::TkvJoinedColumn> found =
            kv::FindJoinedColumn(select, from, QString::fromUtf8(c.column));
        const QString got = found
                                ? QStringList{found->Table,      found->Alias,   found->Column,
                                              found->JoinColumn, found->KeyName, found->Conditions.join(u';')}
                                      .join(u'|')
                                : QString();
        EXPECT_EQ(got.toStdString(), c.found) << c.statement << " / " << c.column;
    }
}

TEST(JoinedColumn, KeysOfTheJoinedRowsThatPassTheTest) {
    const auto [select, from] = Parts(QString::fromUtf8(kItems));
    const std::optional<kv::TkvJoinedColumn> name =
        kv::FindJoinedColumn(select, from, QStringLiteral("catName"));
    ASSERT_TRUE(name);
    EXPECT_EQ(kv::JoinedKeysCondition(*name, QStringLiteral("V.[catId]"), QStringLiteral("LIKE '%1''%2%'")),
              QStringLiteral("COALESCE(V.[catId],V.[catId]) IN (SELECT L.lntObjectID FROM _LangText L WHERE "
                             "L.lnt_obtID=101 AND L.lnt_lngID=#Lang# AND L.lntShortText LIKE '%1''%2%')"));
}

} // namespace
