// Window functions (ranking, analytic and aggregates with OVER) onto SQLite's
// window functions, and the LIMIT that TOP n [PERCENT] [WITH TIES] becomes.
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/TranslatorInternal.h"
#include <QRegularExpression>

namespace tsql {

using namespace ast;

namespace {

bool isRankingName(const QString& upper) {
    return upper == u"ROW_NUMBER" || upper == u"RANK" || upper == u"DENSE_RANK" || upper == u"NTILE";
}

bool isAnalyticName(const QString& upper) {
    return upper == u"LAG" || upper == u"LEAD" || upper == u"FIRST_VALUE" || upper == u"LAST_VALUE" ||
           upper == u"CUME_DIST" || upper == u"PERCENT_RANK";
}

bool isWindowAggregate(const QString& upper) {
    return upper == u"COUNT" || upper == u"COUNT_BIG" || upper == u"SUM" || upper == u"AVG" ||
           upper == u"MIN" || upper == u"MAX";
}

} // namespace

// Tells the names that mean nothing without OVER from the aggregates, which also work as plain
// calls. The comparison is exact, so the name has to arrive in upper case.
bool isWindowOnlyName(const QString& upper) {
    return isRankingName(upper) || isAnalyticName(upper);
}

// Checks the call against SQL Server's rules first, then builds the OVER text, then the call, so
// an invalid call is refused before its keys are translated. The arguments arrive already
// translated, while the PARTITION BY and ORDER BY expressions are translated here in the given
// scope. f.over is dereferenced without a test, so the call must have an OVER clause.
Translator::Sql Translator::window(const FunctionCallExpr& f, std::vector<Sql> args, Scope* scope) {
    const QString bare = f.name.last();
    const QString upper = bare.toUpper();
    const OverClause& over = *f.over;
    // A qualified name fails here too: dbo.SUM(x) OVER () has two parts and gets error 4113, even
    // though SUM alone is accepted.
    if (f.name.parts.size() != 1 || !(isWindowOnlyName(upper) || isWindowAggregate(upper)))
        throw makeError(
            4113,
            QStringLiteral("The function '%1' is not a valid windowing function, and cannot be used "
                           "with the OVER clause.")
                .arg(bare.toLower()),
            f.offset);
    // SQLite does not take DISTINCT in a window function either, so there is nothing to translate
    // it to.
    if (f.distinct)
        throw makeError(10759, QStringLiteral("Use of DISTINCT is not allowed with the OVER clause."),
                        f.offset);
    // Looks for a bare integer literal only. ORDER BY 1 is refused, while an expression such as 1
    // + 1 passes this check.
    for (const OrderItem& o : over.orderBy)
        if (const auto* lit = cast<LiteralExpr>(o.expr.get()); lit && lit->type == LiteralExpr::Type::Integer)
            throw makeError(
                5308,
                QStringLiteral("Windowed functions, aggregates and NEXT VALUE FOR functions do not "
                               "support integer indices as ORDER BY clause expressions."),
                o.offset);
    // FIRST_VALUE and LAST_VALUE are let through without ORDER BY, as are the aggregates; the
    // ranking functions, LAG, LEAD, CUME_DIST and PERCENT_RANK are not.
    if (isWindowOnlyName(upper) && upper != u"FIRST_VALUE" && upper != u"LAST_VALUE" && over.orderBy.empty())
        throw makeError(4112,
                        QStringLiteral("The function '%1' must have an OVER clause with ORDER BY.").arg(bare),
                        f.offset);
    // A frame is accepted for the aggregates, FIRST_VALUE and LAST_VALUE, and then only together
    // with ORDER BY.
    if (!over.frame.isEmpty()) {
        if (isRankingName(upper) || upper == u"LAG" || upper == u"LEAD" || upper == u"CUME_DIST" ||
            upper == u"PERCENT_RANK")
            throw makeError(10752, QStringLiteral("The function '%1' may not have a window frame.").arg(bare),
                            f.offset);
        if (over.orderBy.empty())
            throw makeError(10756,
                            QStringLiteral("Window frame with ROWS or RANGE must have an ORDER BY clause."),
                            f.offset);
        // RANGE counts by value in SQL Server only to UNBOUNDED and CURRENT ROW.
        if (over.frame.startsWith(u"RANGE") && over.frame.contains(QRegularExpression(QStringLiteral("\\d"))))
            throw makeError(
                4194,
                QStringLiteral("RANGE is only supported with UNBOUNDED and CURRENT ROW window frame "
                               "delimiters."),
                f.offset);
    }

    Sql out;
    for (const Sql& a : args)
        out.aggregate = out.aggregate || a.aggregate; // SUM(SUM(x)) OVER () in a grouped query
    // SQLite's grammar fixes the order of the pieces: partition, order, frame. With none of them
    // the join is empty and the text becomes OVER (), a window over all the rows.
    QStringList parts;
    if (!over.partitionBy.empty()) {
        QStringList keys;
        for (const ExprPtr& e : over.partitionBy) {
            const Sql v = expr(*e, scope);
            out.aggregate = out.aggregate || v.aggregate;
            // Computed text has no collating sequence of its own in SQLite and would be
            // partitioned byte by byte, so KV_CI is attached to it. A key that has a base column
            // goes in unchanged.
            keys << (v.type.isText() && v.baseColumn.isEmpty() ? v.text + QStringLiteral(" COLLATE KV_CI")
                                                               : v.text);
        }
        parts << QStringLiteral("PARTITION BY ") + keys.join(QStringLiteral(", "));
    }
    if (!over.orderBy.empty()) parts << QStringLiteral("ORDER BY ") + orderBy(over.orderBy, scope);
    if (!over.frame.isEmpty()) parts << over.frame;
    const QString overSql = QStringLiteral(" OVER (") + parts.join(u' ') + u')';

    QStringList argList;
    for (const Sql& a : args)
        argList << a.text;
    const QString argText = argList.join(QStringLiteral(", "));
    // Takes an inclusive range. With 1 and 3 the message says "1 to 3"; with equal bounds it names
    // the single number.
    auto requireArgs = [&](qsizetype least, qsizetype most) {
        if (argList.size() < least || argList.size() > most)
            throw makeError(174,
                            QStringLiteral("The %1 function requires %2 argument(s).")
                                .arg(bare.toLower())
                                .arg(least == most ? QString::number(least)
                                                   : QStringLiteral("%1 to %2").arg(least).arg(most)),
                            f.offset);
    };
    // The empty SqlType only stands in for calls without arguments, such as ROW_NUMBER() or
    // COUNT(*), whose branches do not read it.
    const SqlType first = args.empty() ? SqlType{} : args[0].type;
    if (isRankingName(upper)) {
        requireArgs(upper == u"NTILE" ? 1 : 0, upper == u"NTILE" ? 1 : 0);
        out.text = upper.toLower() + u'(' + argText + u')' + overSql;
        out.type = makeType(QStringLiteral("bigint"));
    } else if (upper == u"CUME_DIST" || upper == u"PERCENT_RANK") {
        // This branch has to come before the isAnalyticName one. Both names are analytic as well,
        // and there they would be required to have an argument.
        requireArgs(0, 0);
        out.text = upper.toLower() + QStringLiteral("()") + overSql;
        out.type = makeType(QStringLiteral("float"));
    } else if (isAnalyticName(upper)) {
        // LAG and LEAD may add an offset and a default to the value. The result takes the type of
        // the first argument, whatever the type of the default.
        requireArgs(1, upper == u"LAG" || upper == u"LEAD" ? 3 : 1);
        out.text = upper.toLower() + u'(' + argText + u')' + overSql;
        out.type = first;
    } else if (upper == u"COUNT" || upper == u"COUNT_BIG") {
        // COUNT(*) is marked by f.star and skips the argument check.
        if (!f.star) requireArgs(1, 1);
        out.text = QStringLiteral("count(%1)").arg(f.star ? QStringLiteral("*") : argText) + overSql;
        out.type = makeType(upper == u"COUNT" ? QStringLiteral("int") : QStringLiteral("bigint"));
    } else {
        requireArgs(1, 1);
        out.type = first.kind == TypeKind::Bit ? makeType(QStringLiteral("int")) : first;
        // OVER must follow the aggregate directly, so it goes inside the tsql_dec call. With an
        // argument x of scale 2 and an empty window the text is tsql_dec(sum(x) OVER (), 2).
        if (upper == u"SUM" && first.isExact()) {
            out.type = exactSum(first);
            out.text = QStringLiteral("tsql_dec(sum(%1)%2, %3)").arg(argText, overSql).arg(first.scale);
        } else if (upper == u"AVG" && first.isExact()) {
            // The scale passed on is that of the average's type from exactAverage, not that of the
            // argument as for SUM.
            out.type = exactAverage(first);
            out.text = QStringLiteral("tsql_dec(avg(%1)%2, %3)").arg(argText, overSql).arg(out.type.scale);
        } else if (upper == u"AVG" && (first.kind == TypeKind::Int || first.kind == TypeKind::BigInt)) {
            // SQLite's avg gives a floating-point result even for integers, where SQL Server stays
            // with integers. For 1 and 2 it yields 1.5, which the cast cuts to 1.
            out.text = QStringLiteral("CAST(avg(%1)%2 AS INTEGER)").arg(argText, overSql);
        } else {
            out.text = upper.toLower() + u'(' + argText + u')' + overSql;
        }
    }
    return out;
}

// A percentage needs the total number of rows, so the query in rows is embedded a second time and
// counted: 10 PERCENT over 25 rows calls tsql_top_percent with 10 and 25. The text in rows must be
// a complete query that can stand as a subquery, and the outer parentheses make the whole a scalar
// value.
QString Translator::topLimit(const Expr& top, bool percent, const QString& rows, Scope* scope) {
    const Sql n = expr(top, scope);
    if (!percent) return QStringLiteral("tsql_top(%1)").arg(n.text);
    return QStringLiteral("(SELECT tsql_top_percent(%1, count(*)) FROM (%2))").arg(n.text, rows);
}

} // namespace tsql
