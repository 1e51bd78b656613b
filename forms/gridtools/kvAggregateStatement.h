#pragma once
// Statements that aggregate over the rows a dataset shows: footer totals and the record count.
// Both wrap the dataset's final statement (its filter, column filters and parameters put in)
// as a derived table, so what they total is exactly what the grid lists.
#include <QString>
#include <QStringList>

namespace kv {

// "SELECT <AAggregates> FROM (<rows of AFinalSQL>) xVudodirudi", with the head (declarations,
// WITH) before and the trailing hints after. The composer's row limit and its ORDER BY are
// dropped; a TOP of the stored statement (AStoredSQL) is kept with its order. AExtraCondition,
// when given, is ANDed to the WHERE clause; both conditions stand in parentheses so that an OR
// in either cannot widen the other.
QString AggregateStatement(const QString& AFinalSQL, const QString& AStoredSQL, const QString& AAggregates,
                           const QString& AExtraCondition = QString());

// The footer expression of a summary kind (1 sum, 2 min, 3 max, 4 count, 5 average) over the
// quoted column, named FootRes<AIndex>; empty for other kinds.
QString FooterExpression(int AKind, const QString& AQuotedColumn, int AIndex);

} // namespace kv
