// PIVOT and UNPIVOT as derived tables. PIVOT groups by every source column but
// the value and the FOR column and aggregates, per listed value, a CASE that
// keeps the rows of that value. UNPIVOT is one SELECT per listed column joined
// by UNION ALL, leaving out the NULLs as SQL Server does.
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/TranslatorInternal.h"

namespace tsql {

using namespace ast;

// Rewrites PIVOT and UNPIVOT into a parenthesised SELECT that SQLite can run. The source is
// translated into a scope of its own, and its column list decides what is grouped, carried along
// or folded, so it must be a single source with known columns. The branches fill both the SQL and
// the column list of the resulting source in the same order. That source is then registered in the
// caller's scope under the alias, and the inner source stays hidden from the outer query.
QString Translator::pivotRef(const PivotTableRef& p, Scope& scope) {
    // Takes the caller's parent and depth, so the source sees the outer queries but not its
    // neighbours in the same FROM.
    Scope inner;
    inner.parent = scope.parent;
    inner.depth = scope.depth;
    const QString from = fromItem(*p.source, inner);
    const QString op = p.unpivot ? QStringLiteral("UNPIVOT") : QStringLiteral("PIVOT");
    if (inner.sources.size() != 1 || !inner.sources[0].known)
        throw makeError(err::kNotSupported,
                        QStringLiteral("%1 needs a source whose columns are known.").arg(op), p.offset);
    const Source& s = inner.sources[0];
    const QString where = inner.extraWhere.isEmpty()
                              ? QString()
                              : QStringLiteral(" WHERE ") + inner.extraWhere.join(QStringLiteral(" AND "));
    auto find = [&](const QString& name) {
        const SourceColumn* c = s.find(name);
        if (!c)
            throw makeError(err::kInvalidColumn, QStringLiteral("Invalid column name '%1'.").arg(name),
                            p.offset);
        return c;
    };
    auto ref = [&](const SourceColumn& c) {
        return c.substitute.isEmpty() ? quote(s.emitAs) + u'.' + quote(c.info.name)
                                      : u'(' + c.substitute + u')';
    };
    Source out;
    out.qualifier = out.emitAs = p.alias;
    out.aliased = true;
    out.known = true;
    QString sql;
    if (!p.unpivot) {
        const auto& agg = as<FunctionCallExpr>(*p.aggregate);
        const QString valueName = as<ColumnExpr>(*agg.args[0]).name.last();
        // The results are ignored: both calls are there to raise the invalid column error before
        // any SQL is built.
        find(valueName);
        find(p.forColumn);
        QStringList items, groups;
        for (const SourceColumn& c : s.columns) {
            if (c.info.name.compare(valueName, Qt::CaseInsensitive) == 0 ||
                c.info.name.compare(p.forColumn, Qt::CaseInsensitive) == 0)
                continue;
            items << ref(c) + QStringLiteral(" AS ") + quote(c.info.name);
            groups << ref(c);
            out.columns << SourceColumn{c.info, QString()};
        }
        // agg(CASE WHEN forColumn = 'value' THEN valueColumn END) per value, typed by the translator.
        for (const QString& value : p.values) {
            // The call is built as a syntax tree rather than as text so that expr() also works out
            // its type. For SUM(amount) FOR quarter and the value Q1 it stands for SUM(CASE WHEN
            // quarter = 'Q1' THEN amount END). Without an ELSE, rows of other quarters give NULL,
            // which aggregates leave out.
            auto when = std::make_unique<BinaryExpr>();
            when->op = BinaryOp::Eq;
            auto column = std::make_unique<ColumnExpr>();
            column->name.parts << s.qualifier << p.forColumn;
            when->left = std::move(column);
            auto literal = std::make_unique<LiteralExpr>();
            literal->type = LiteralExpr::Type::String;
            literal->text = value;
            when->right = std::move(literal);
            auto caseExpr = std::make_unique<CaseExpr>();
            CaseWhen cw;
            cw.when = std::move(when);
            auto then = std::make_unique<ColumnExpr>();
            then->name.parts << s.qualifier << valueName;
            cw.then = std::move(then);
            caseExpr->whens.push_back(std::move(cw));
            FunctionCallExpr call;
            call.name = agg.name;
            call.distinct = agg.distinct;
            call.args.push_back(std::move(caseExpr));
            const Sql v = expr(call, &inner);
            items << v.text + QStringLiteral(" AS ") + quote(value);
            ResultColumn rc;
            rc.name = value;
            rc.type = v.type;
            out.columns << SourceColumn{rc, QString()};
        }
        sql = QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from +
              where;
        // When the source has nothing but the value and FOR columns, there is no GROUP BY and the
        // aggregates run over all rows, giving one row.
        if (!groups.isEmpty()) sql += QStringLiteral(" GROUP BY ") + groups.join(QStringLiteral(", "));
    } else {
        QVector<const SourceColumn*> listed;
        for (const QString& name : p.values)
            listed << find(name);
        QStringList others;
        for (const SourceColumn& c : s.columns) {
            bool isListed = false;
            // Comparing addresses works because find() returns pointers into s.columns, the same
            // list this loop walks; that list must not change while they are held.
            for (const SourceColumn* l : listed)
                isListed = isListed || l == &c;
            if (isListed) continue;
            others << ref(c) + QStringLiteral(" AS ") + quote(c.info.name);
            out.columns << SourceColumn{c.info, QString()};
        }
        QStringList branches;
        for (const SourceColumn* l : listed) {
            QStringList items = others;
            QString name = l->info.name;
            // The column name becomes a string literal here, so quotes are doubled: O'Neil is
            // written 'O''Neil'.
            name.replace(u'\'', QStringLiteral("''"));
            items << u'\'' + name + QStringLiteral("' AS ") + quote(p.forColumn);
            items << ref(*l) + QStringLiteral(" AS ") + quote(p.valueColumn);
            // The NULL test follows the source's own conditions when there are some and opens the
            // WHERE otherwise.
            branches << QStringLiteral("SELECT %1 FROM %2%3%4 %5 IS NOT NULL")
                            .arg(items.join(QStringLiteral(", ")), from, where,
                                 where.isEmpty() ? QStringLiteral(" WHERE") : QStringLiteral(" AND"),
                                 ref(*l));
        }
        // Each branch lists the carried columns, then the name, then the value. out.columns below
        // has to keep that order.
        sql = branches.join(QStringLiteral(" UNION ALL "));
        ResultColumn names;
        names.name = p.forColumn;
        names.type = makeType(QStringLiteral("nvarchar"), 128);
        names.nullable = false;
        out.columns << SourceColumn{names, QString()};
        ResultColumn values;
        values.name = p.valueColumn;
        // The first listed column gives its type to the whole value column, so the list must not
        // be empty.
        values.type = listed.first()->info.type;
        // Rows with a NULL value are filtered out in each branch, whatever the listed columns
        // declare.
        values.nullable = false;
        out.columns << SourceColumn{values, QString()};
    }
    scope.sources.push_back(std::move(out));
    return u'(' + sql + QStringLiteral(") AS ") + quote(p.alias);
}

} // namespace tsql
