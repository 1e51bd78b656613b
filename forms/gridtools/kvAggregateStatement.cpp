/*
 * Turns a dataset's statement into one that aggregates over its rows, by parsing it and
 * reassembling the parts inside a derived table. FooterExpression supplies text fit for the
 * aggregate list. Nothing is run here; both functions only return strings.
 */
#include "forms/gridtools/kvAggregateStatement.h"

#include "data/sql/kvSelectParser.h"

namespace kv {

QString AggregateStatement(const QString& AFinalSQL, const QString& AStoredSQL, const QString& AAggregates,
                           const QString& AExtraCondition) {
    TkvSelectParser P(AFinalSQL);
    // The stored statement's own TOP limits what the user sees; the composer's incremental
    // TOP only limits what was fetched so far.
    const bool ownTop = !TkvSelectParser(AStoredSQL).GetTop().trimmed().isEmpty();
    const QString select = ownTop ? P.GetSelectPart() : P.GetSelectWithoutTop();
    QString where = P.GetWhereCondition();
    if (P.WhereIsHaving()) where.clear(); // kept below as it stands
    // With "a=1 OR b=2" and an extra "c=3" the clause becomes "(a=1 OR b=2) AND (c=3)".
    if (!where.isEmpty()) where = QLatin1Char('(') + where + QLatin1Char(')');
    if (!AExtraCondition.trimmed().isEmpty()) {
        if (!where.isEmpty()) where += QStringLiteral(" AND ");
        where += QLatin1Char('(') + AExtraCondition + QLatin1Char(')');
    }
    QString rows = select + P.GetFrom();
    if (!where.isEmpty()) rows += QStringLiteral("\r\nWHERE ") + where;
    if (P.WhereIsHaving()) rows += QStringLiteral("\r\n") + P.GetWhere().trimmed();
    rows += P.GetGroupBy();
    // T-SQL refuses ORDER BY in a derived table without TOP, and with TOP the order decides which
    // rows are counted.
    if (ownTop && P.HasOrderBy()) rows += QStringLiteral("\r\n") + P.GetOrderBy();
    return P.GetHead() + QStringLiteral("\r\nSELECT ") + AAggregates + QStringLiteral(" FROM (") + rows +
           QStringLiteral("\r\n) xVudodirudi\r\n") + P.GetTail();
}

QString FooterExpression(int AKind, const QString& AQuotedColumn, int AIndex) {
    static const char* const patterns[] = {nullptr,
                                           "Sum(%1) As FootRes%2",
                                           "Min(%1) As FootRes%2",
                                           "Max(%1) As FootRes%2",
                                           "Count(%1) As FootRes%2",
                                           "Avg(%1) As FootRes%2"};
    // Kind 0 must stop here, as its pattern is null. Kind 1 with [Price] and index 2 gives
    // "Sum([Price]) As FootRes2".
    if (AKind < 1 || AKind > 5 || AQuotedColumn.isEmpty()) return QString();
    return QString::fromLatin1(patterns[AKind]).arg(AQuotedColumn).arg(AIndex);
}

} // namespace kv
