#pragma once
// Where a list's column comes from when its statement takes it from a table joined by key, as the
// lists take an object's name from the language texts:
//   SELECT C.catId, L.lntShortText AS catName ... FROM CatalogueItem C
//   LEFT JOIN _LangText L ON L.lntObjectID=C.catId AND L.lnt_obtID=101 AND L.lnt_lngID=#Lang#
// A test that only a joined row's value passes (a pattern, an equal value) then holds only for the
// keys of the joined rows that pass it, and the database can find those first: it reads the
// matching names once and walks the list in its own order testing each key against them, instead
// of looking up every row's name to test it.
#include <optional>
#include <QString>
#include <QStringList>

namespace kv {

struct TkvJoinedColumn {
    QString Table;          // the joined table as the statement writes it
    QString Alias;          // its alias, empty without one
    QString Column;         // the column as the select list writes it ("L.lntShortText")
    QString JoinColumn;     // the joined table's column that equals the key ("L.lntObjectID")
    QString KeyName;        // the key's name in the select list ("catId")
    QStringList Conditions; // the join's other conditions, as written: its columns against constants
};

// The source of the select list's column AOutputName, from the statement's select list (with its
// SELECT, without TOP) and FROM clause (with its keyword). None unless the column is a plain
// column of a table joined (inner or left) on one key the select list shows and otherwise only on
// its own columns equal to constants (texts, numbers, macros); none when the FROM clause has a
// right or full join, whose other side may be missing.
std::optional<TkvJoinedColumn> FindJoinedColumn(const QString& ASelectPart, const QString& AFrom,
                                                const QString& AOutputName);

// "AKeyExpression IN (the keys of the joined rows whose column passes ATest)"; ATest follows the
// column ("LIKE N'%a%'", "= 5"). The key goes in as an expression (COALESCE of it with itself):
// a plain column lets SQLite look up each matching key in the list's table and sort them all
// before the first row, which costs more than the whole first page when many names match.
QString JoinedKeysCondition(const TkvJoinedColumn& AColumn, const QString& AKeyExpression,
                            const QString& ATest);

} // namespace kv
