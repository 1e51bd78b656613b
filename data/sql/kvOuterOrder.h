#pragma once
// A statement wrapped into a derived table keeps its own ORDER BY only in names the outer query
// can see: the select list's output names. This maps "T.col" items onto them.
#include <QString>

namespace kv {

// The ORDER BY items (without the keywords) rewritten for a query over the derived table made
// of SelectPart ("SELECT ..." without TOP): a qualified column becomes the bracketed name it has
// in the select list (its alias, else its own name; "T.*" and "*" expose the column as it is).
// Empty when any item cannot be seen outside, so the caller drops the whole order.
QString OuterOrderItems(const QString& SelectPart, const QString& OrderItems);

// The ORDER BY items (without the keywords) in the reverse direction: DESC dropped, ASC or no
// direction made DESC. What comes last in the one order comes first in the other.
QString ReversedOrderItems(const QString& OrderItems);

// The ORDER BY items with AKeyExpression after them, unless an item already orders by the column
// AKeyColumn (under any qualifier or brackets): rows equal in every item then still come in
// one order, the same in every read.
QString WithKeyLast(const QString& OrderItems, const QString& AKeyColumn, const QString& AKeyExpression);

} // namespace kv
