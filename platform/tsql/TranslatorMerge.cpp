// MERGE translated into SQLite statements over two TEMP tables (see
// Translator::MergeTranslation): `source` holds the USING rows, `pairs` one row
// per target row that an action may touch (t: its rowid, s: the matching source
// row or NULL, act: the branch chosen for it).
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/SchemaCache.h"
#include "platform/tsql/TranslatorInternal.h"

namespace tsql {

using namespace ast;

// Turns one MERGE into separate SQLite statements that hand their results on through the two TEMP
// tables. The USING rows are copied first, then the target/source pairs are built from that copy,
// and target rows without a partner are added when a branch needs them. Each branch then gets a
// statement that marks its pairs with the branch number and another that changes the marked rows,
// while inserts of unmatched source rows work from the absence of a pair. A statement reads what
// the earlier ones wrote, so the fills must run before the choices and a choice before its own
// change.
Translator::MergeTranslation Translator::merge(const MergeStmt& m, const QString& sourceTable,
                                               const QString& pairTable) {
    MergeTranslation out;
    const QString src = QStringLiteral("temp.") + quote(sourceTable);
    const QString pairs = QStringLiteral("temp.") + quote(pairTable);
    // The bare name, without the temp prefix, qualifies t and s where the EXISTS subqueries below
    // refer back to the pair row being updated.
    const QString pairRef = quote(pairTable);
    // startStatement() clears m_boundLiterals for each statement, so done() collects them here and
    // the union is put back at the end. Without it just the literals of the last statement would
    // remain.
    QSet<int> bound;
    // Closes a statement begun with startStatement(): finish() takes the parameters gathered since
    // then, so nothing may start another statement between the two. Clearing the CTE stack drops
    // the level the callers push before translating.
    auto done = [&](TranslatedQuery& q, const QString& sql, const char* verb) {
        q.verb = QLatin1String(verb);
        finish(q, sql);
        bound.unite(m_boundLiterals);
        m_cteStack.clear();
    };
    const TableInfo* info = nullptr;
    TranslatedQuery first;
    // Nothing is finished into `first`; the call resets the translation state before the target is
    // looked up.
    startStatement(first);
    const QString targetSql = targetTable(m.target, &info);
    if (!info)
        throw makeError(
            err::kInvalidObject,
            QStringLiteral("Invalid object name '%1'.")
                .arg(m.target.variable.isEmpty() ? m.target.name.parts.join(u'.') : m.target.variable),
            m.offset);

    // The USING rows, read once.
    Source sourceTemplate;
    {
        TranslatedQuery& q = out.fillSource;
        startStatement(q);
        // ctes() writes into the top level of m_cteStack, so a level has to exist before it is
        // called.
        m_cteStack.emplace_back();
        QString sql;
        ctes(m.ctes, nullptr, sql);
        Scope scope;
        const QString from = fromItem(*m.source, scope);
        if (const auto* t = cast<NamedTableRef>(m.source.get()); t && !m_schema.table(tableName(t->name)))
            throw makeError(err::kInvalidObject,
                            QStringLiteral("Invalid object name '%1'.").arg(t->name.parts.join(u'.')),
                            t->offset);
        // The TEMP table takes its columns from this single source. A join registers two or more
        // sources and is refused here, as is a source with an incomplete column list.
        if (scope.sources.size() != 1 || !scope.sources[0].known)
            throw makeError(err::kNotSupported,
                            QStringLiteral("MERGE needs a source whose columns are known."),
                            m.source->offset);
        // A copy, because the scope ends with this block while addSource() needs the columns for
        // the later statements.
        sourceTemplate = scope.sources[0];
        QStringList cols, values;
        for (const SourceColumn& c : sourceTemplate.columns) {
            out.sourceColumns << c.info.name;
            cols << quote(c.info.name);
            values << (c.substitute.isEmpty() ? quote(sourceTemplate.emitAs) + u'.' + quote(c.info.name)
                                              : u'(' + c.substitute + u')');
            ResultColumn rc = c.info;
            q.columns << rc;
        }
        sql += QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                   .arg(src, cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), from);
        if (!scope.extraWhere.isEmpty())
            sql += QStringLiteral(" WHERE ") + scope.extraWhere.join(QStringLiteral(" AND "));
        done(q, sql, "INSERT");
    }
    // The source as the following statements read it: the TEMP table under the USING alias.
    auto addSource = [&](Scope& scope) {
        // Substitutes are cleared because their values now sit in real columns of the TEMP table.
        // Writing references under the USING qualifier lets ON, SET and VALUES resolve as they
        // were written.
        Source b = sourceTemplate;
        b.substituted = false;
        for (SourceColumn& c : b.columns)
            c.substitute.clear();
        b.emitAs = b.qualifier;
        scope.sources.push_back(b);
        return src + QStringLiteral(" AS ") + quote(b.emitAs);
    };
    // Returns the FROM text and the quoted name to put before a column. The name is read from the
    // back of the scope, so it has to be taken before addSource() pushes another source.
    auto addTarget = [&](Scope& scope) {
        const QString from = fromItem(*m.targetRef, scope);
        return std::make_pair(from, quote(scope.sources.back().emitAs));
    };
    // The condition is put in parentheses because it is joined with AND: for a OR b followed by x,
    // the bare text would mean a OR (b AND x). The result is empty when there is neither a
    // condition nor an extra one.
    auto where = [&](const Expr* e, Scope& scope) {
        QStringList parts;
        if (e) parts << u'(' + condition(e, &scope) + u')';
        parts << scope.extraWhere;
        return parts.join(QStringLiteral(" AND "));
    };

    // Which target row matches which source row.
    {
        TranslatedQuery& q = out.fillPairs;
        startStatement(q);
        m_cteStack.emplace_back();
        Scope scope;
        const auto [target, a] = addTarget(scope);
        const QString source = addSource(scope);
        const QString b = quote(scope.sources.back().emitAs);
        // An inner join on the ON condition: a target row matching two source rows gets two pairs
        // with the same t, and one matching none gets no pair here.
        done(q,
             QStringLiteral("INSERT INTO %1 (t, s) SELECT %2.rowid, %3.rowid FROM %4, %5 WHERE %6")
                 .arg(pairs, a, b, target, source, where(m.on.get(), scope)),
             "INSERT");
    }
    bool bySource = false, matched = false;
    for (const MergeAction& act : m.actions) {
        bySource = bySource || act.when == MergeAction::When::NotMatchedBySource;
        matched = matched || act.when == MergeAction::When::Matched;
    }
    // Depends on the pairs being filled already. With target rowids 1, 2, 3 and pairs for 1 and 3,
    // this adds t = 2 and leaves s NULL, which is how later statements recognise a row without a
    // source.
    if (bySource) {
        out.hasUnmatched = true;
        startStatement(out.fillUnmatched);
        done(out.fillUnmatched,
             QStringLiteral("INSERT INTO %1 (t) SELECT rowid FROM %2 WHERE rowid NOT IN (SELECT t FROM %1)")
                 .arg(pairs, targetSql),
             "INSERT");
    }
    // Yields one row when some target row matched several source rows, a case SQL Server refuses
    // to update or delete. Existence is the whole answer, hence LIMIT 1.
    if (matched) {
        out.checkDuplicates = true;
        startStatement(out.duplicates);
        done(out.duplicates,
             QStringLiteral("SELECT 1 FROM %1 WHERE s IS NOT NULL GROUP BY t HAVING count(*) > 1 LIMIT 1")
                 .arg(pairs),
             "SELECT");
        out.duplicates.returnsRows = true;
    }

    // Each branch of MATCHED / BY SOURCE takes the rows no earlier branch took.
    int branch = 0;
    for (const MergeAction& act : m.actions) {
        // Source rows without a target have no pair to mark, so these actions take no branch
        // number. For MATCHED AND c, NOT MATCHED, MATCHED the numbers given are 1 and 2, for the
        // first and third action.
        if (act.when == MergeAction::When::NotMatchedByTarget) continue;
        ++branch;
        const bool isMatched = act.when == MergeAction::When::Matched;
        // A row that an earlier branch took has act set and is passed over, which gives the first
        // fitting branch precedence. The test on s separates matched pairs from target rows
        // without a source.
        const QString rows =
            QStringLiteral("act IS NULL AND s IS %1NULL").arg(isMatched ? QStringLiteral("NOT ") : QString());
        TranslatedQuery choose;
        startStatement(choose);
        m_cteStack.emplace_back();
        QString sql = QStringLiteral("UPDATE %1 SET act = %2 WHERE %3").arg(pairs).arg(branch).arg(rows);
        // The branch condition reads target and source columns that the pairs table lacks, so
        // EXISTS joins the real rows back by the rowids in t and s. A BY SOURCE branch joins the
        // target alone, its s being NULL.
        if (act.condition) {
            Scope scope;
            const auto [target, a] = addTarget(scope);
            QString from = target;
            QString join = QStringLiteral("%1.rowid = %2.t").arg(a, pairRef);
            if (isMatched) {
                from += QStringLiteral(", ") + addSource(scope);
                join +=
                    QStringLiteral(" AND %1.rowid = %2.s").arg(quote(scope.sources.back().emitAs), pairRef);
            }
            sql += QStringLiteral(" AND EXISTS (SELECT 1 FROM %1 WHERE %2 AND %3)")
                       .arg(from, join, where(act.condition.get(), scope));
        }
        done(choose, sql, "UPDATE");
        out.choose.push_back(std::move(choose));

        TranslatedQuery apply;
        startStatement(apply);
        m_cteStack.emplace_back();
        if (act.verb == MergeAction::Verb::Delete) {
            done(apply,
                 QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT t FROM %2 WHERE act = %3)")
                     .arg(targetSql, pairs)
                     .arg(branch),
                 "DELETE");
        } else {
            Scope scope;
            // Called to register the target so that SET expressions can read its columns. Its FROM
            // text is dropped because UPDATE names the table itself, under the same alias.
            const auto [target, a] = addTarget(scope);
            Q_UNUSED(target);
            const QString source = addSource(scope);
            QStringList sets;
            for (const SetClause& c : act.sets) {
                const TableColumn* col = info->column(c.column.last());
                if (col && col->identity)
                    throw makeError(
                        8102, QStringLiteral("Cannot update identity column '%1'.").arg(col->name), c.offset);
                Sql v = expr(*c.value, &scope);
                if (col) storeAs(v, col->type);
                sets << quote(c.column.last()) + QStringLiteral(" = ") + v.text;
            }
            // The LEFT JOIN keeps pairs whose s is NULL; an inner join would lose the updates of a
            // BY SOURCE branch. The rowid in t ties the pair to the row being updated.
            done(
                apply,
                QStringLiteral("UPDATE %1 AS %2 SET %3 FROM %4 AS __kv_p LEFT JOIN %5 ON %6.rowid = __kv_p.s "
                               "WHERE __kv_p.t = %2.rowid AND __kv_p.act = %7")
                    .arg(targetSql, a, sets.join(QStringLiteral(", ")), pairs, source,
                         quote(scope.sources.back().emitAs))
                    .arg(branch),
                "UPDATE");
        }
        out.apply.push_back(std::move(apply));
    }

    // NOT MATCHED BY TARGET: the source rows no target row matched.
    for (const MergeAction& act : m.actions) {
        if (act.when != MergeAction::When::NotMatchedByTarget) continue;
        TranslatedQuery apply;
        startStatement(apply);
        m_cteStack.emplace_back();
        Scope scope;
        const QString source = addSource(scope);
        const QString b = quote(scope.sources.back().emitAs);
        // Without a column list the values go, in table order, to the columns that are not
        // identity columns, and their number has to match that list.
        QStringList names = act.columns;
        if (names.isEmpty())
            for (const TableColumn& c : info->columns)
                if (!c.identity) names << c.name;
        if (names.size() != int(act.values.size()))
            throw makeError(
                109,
                QStringLiteral("There are more columns in the INSERT statement than values specified in "
                               "the VALUES clause. The number of values in the VALUES clause must "
                               "match the number of columns specified in the INSERT statement."),
                act.offset);
        QStringList cols, values;
        for (int i = 0; i < names.size(); ++i) {
            const TableColumn* col = info->column(names[i]);
            if (col && col->identity) {
                apply.identityValue = TranslatedQuery::IdentityValue::Explicit;
            }
            Sql v = expr(*act.values[size_t(i)], &scope);
            if (col) storeAs(v, col->type);
            cols << quote(names[i]);
            values << v.text;
        }
        for (const TableColumn& c : info->columns)
            if (c.identity) apply.identityTable = info->name;
        QString cond = where(act.condition.get(), scope);
        // NULLs are left out of the subquery because NOT IN over a list holding a NULL is never
        // true: one BY SOURCE pair, with its NULL s, would stop the insert altogether.
        done(apply,
             QStringLiteral(
                 "INSERT INTO %1 (%2) SELECT %3 FROM %4 WHERE %5.rowid NOT IN (SELECT s FROM %6 WHERE s IS "
                 "NOT NULL)%7")
                 .arg(targetSql, cols.join(QStringLiteral(", ")), values.join(QStringLiteral(", ")), source,
                      b, pairs, cond.isEmpty() ? QString() : QStringLiteral(" AND ") + cond),
             "INSERT");
        out.apply.push_back(std::move(apply));
    }
    // Replaces the literals of the last statement with those of the whole MERGE.
    m_boundLiterals = bound;
    return out;
}

} // namespace tsql
