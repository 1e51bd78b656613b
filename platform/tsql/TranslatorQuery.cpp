// Queries and data-changing statements: FROM sources and scopes, TOP, APPLY,
// UPDATE/DELETE ... FROM, INSERT, and the statement-level entry points.
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/Runtime.h"
#include "platform/tsql/SchemaCache.h"
#include "platform/tsql/TranslatorInternal.h"
#include <QScopeGuard>

namespace tsql {

using namespace ast;

namespace {

// Translates SELECT, INSERT, UPDATE and DELETE trees into SQLite text. FROM items are translated
// first: fromItem() returns their SQL and registers their columns in a Scope, through which the
// expressions of the same block are then resolved. Queries nest through queryOut(), body() and
// spec(), while a stack of CTE levels and the numbered parameters are shared by the whole
// statement. An entry point therefore begins with startStatement(), which clears that state, and
// ends with finish(), which turns the text and the parameters into the final statement.
const char* kUpdateAlias = "__kv_u";
// The column that carries the target's rowid out of the subquery fromItem() writes for it;
// update() and remove() match rows through it.
const char* kTargetRowid = "__kv_rowid";

// CROSS APPLY and OUTER APPLY do not reach this function, since joinRef() hands them to applyRef()
// first.
const char* joinKeyword(JoinType t) {
    switch (t) {
    case JoinType::Inner:
        return " JOIN ";
    case JoinType::Left:
        return " LEFT JOIN ";
    case JoinType::Right:
        return " RIGHT JOIN ";
    case JoinType::Full:
        return " FULL JOIN ";
    case JoinType::Cross:
        return " CROSS JOIN ";
    default:
        return " JOIN ";
    }
}

// True for a lone unqualified star; T.* or a star followed by another item gives false.
bool isSingleStar(const QuerySpec& s) {
    return s.items.size() == 1 && s.items[0].expr && s.items[0].expr->kind == ExprKind::Star &&
           as<StarExpr>(*s.items[0].expr).qualifier.empty();
}

} // namespace

// Maps a T-SQL name to the SQLite table behind it by its last part, so dbo.Orders becomes Orders.
// INFORMATION_SCHEMA views and the listed catalogue tables map to names with a kv_ prefix. For the
// catalogue tables the owner is not looked at, and the result takes the spelling of the list:
// SysObjects becomes kv_sysobjects.
QString Translator::tableName(const Name& name) {
    const QString last = name.last();
    const QString owner = name.parts.size() >= 2 ? name.parts[name.parts.size() - 2] : QString();
    if (owner.compare(u"INFORMATION_SCHEMA", Qt::CaseInsensitive) == 0) {
        if (last.compare(u"COLUMNS", Qt::CaseInsensitive) == 0) return QStringLiteral("kv_is_columns");
        if (last.compare(u"TABLES", Qt::CaseInsensitive) == 0) return QStringLiteral("kv_is_tables");
    }
    static const char* const catalogue[] = {"sysobjects", "sysindexes", "sysreferences", "syscolumns"};
    for (const char* c : catalogue)
        if (last.compare(QLatin1String(c), Qt::CaseInsensitive) == 0)
            return QStringLiteral("kv_") + QLatin1String(c);
    return last;
}

// The environment is asked with the lower-case name, which makes variable names case-insensitive.
// An empty answer means the variable was not declared and raises an error, so callers get a usable
// table name.
QString Translator::tableVariableName(const QString& var) const {
    const QString t = m_env.tableVariable(var.toLower());
    if (t.isEmpty())
        throw makeError(err::kMustDeclare,
                        QStringLiteral("Must declare the table variable \"%1\".").arg(var));
    return t;
}

// Marks the source as known, so call it just when `info` is the full column list; star expansion
// and APPLY rely on that flag.
static void addTableColumns(Translator::Source& src, const TableInfo& info) {
    src.known = true;
    for (const TableColumn& c : info.columns) {
        SourceColumn sc;
        sc.info.name = c.name;
        sc.info.type = c.type;
        sc.info.baseTable = info.name;
        sc.info.baseColumn = c.name;
        sc.info.isKey = c.inPrimaryKey;
        sc.info.nullable = c.nullable;
        src.columns << sc;
    }
}

// Returns the SQL for one FROM item and appends its sources to `scope`, in the order they are
// written. joinRef() and the MERGE translation find the new sources by their position at the end
// of that list, so a new kind of item has to append as well.
QString Translator::fromItem(const TableRef& ref, Scope& scope) {
    switch (ref.kind) {
    case TableRefKind::Table: {
        const auto& t = as<NamedTableRef>(ref);
        Source src;
        const QString name = tableName(t.name);
        bool cte = false;
        if (t.name.parts.size() == 1) {
            // The innermost level is searched first, so a CTE of a nested query hides an outer one
            // of the same name. A name with an owner, such as dbo.T, skips this search.
            for (auto it = m_cteStack.rbegin(); it != m_cteStack.rend() && !cte; ++it) {
                auto found = it->constFind(name.toLower());
                if (found != it->constEnd()) {
                    cte = true;
                    // The name is found while its own body is still being translated, which makes
                    // the CTE recursive; finish() passes the flag on.
                    if (m_ctesDefining.contains(name.toLower())) m_walksTree = true;
                    // ctes() stores an empty list for columns it could not work out, so empty
                    // means unknown here rather than a table without columns.
                    src.known = !found->isEmpty();
                    for (const ResultColumn& c : *found)
                        src.columns << SourceColumn{c, QString()};
                }
            }
        }
        QString pseudoColumnsOf;
        const QString pseudo =
            t.name.parts.size() == 1 ? m_env.pseudoTable(name, &pseudoColumnsOf) : QString();
        // The pseudo table is SQL text, not a table, so it is written as a derived table. Its
        // columns come from the table the trigger belongs to, when the schema knows it.
        if (!pseudo.isEmpty()) { // inserted/deleted of a trigger
            if (const TableInfo* info = m_schema.table(pseudoColumnsOf)) addTableColumns(src, *info);
            src.qualifier = t.alias.isEmpty() ? name : t.alias;
            src.emitAs = src.qualifier;
            src.tableName = name;
            scope.sources.push_back(std::move(src));
            return u'(' + pseudo + QStringLiteral(") AS ") + quote(t.alias.isEmpty() ? name : t.alias);
        }
        // A CTE hides a real table of the same name, so the schema is asked just for other names.
        if (!cte) {
            if (const TableInfo* info = m_schema.table(name)) addTableColumns(src, *info);
        }
        src.tableName = name;
        src.aliased = !t.alias.isEmpty();
        src.qualifier = t.alias.isEmpty() ? t.name.last() : t.alias;
        // Compared by address: it is the very FROM item dmlTarget() picked, not another mention of
        // the same table in a self-join. The qualifier stays what the statement uses, so o.col
        // still resolves for Orders o but is written with the __kv_u alias.
        const bool isTarget = &ref == m_updateTarget;
        src.emitAs = isTarget ? QString::fromLatin1(kUpdateAlias) : (t.alias.isEmpty() ? name : t.alias);
        QString text = quote(name);
        if (isTarget) // SQLite's UPDATE ... FROM sees no rowid of FROM tables: carry it as a column
            text = QStringLiteral("(SELECT rowid AS %1, * FROM %2) AS %3")
                       .arg(quote(QString::fromLatin1(kTargetRowid)), quote(name), quote(src.emitAs));
        else if (!t.alias.isEmpty())
            text += QStringLiteral(" AS ") + quote(t.alias);
        scope.sources.push_back(std::move(src));
        return text;
    }
    case TableRefKind::Variable: {
        const auto& v = as<VariableTableRef>(ref);
        const QString temp = tableVariableName(v.name);
        Source src;
        if (const TableInfo* info = m_schema.table(temp)) addTableColumns(src, *info);
        // The base names would point at the internal temp table, so results read from a table
        // variable carry none.
        for (SourceColumn& c : src.columns)
            c.info.baseTable.clear(), c.info.baseColumn.clear();
        src.tableName = v.name;
        src.aliased = !v.alias.isEmpty();
        src.qualifier = v.alias.isEmpty() ? v.name : v.alias;
        const bool isTarget = &ref == m_updateTarget;
        src.emitAs = isTarget ? QString::fromLatin1(kUpdateAlias) : (v.alias.isEmpty() ? temp : v.alias);
        QString text = QStringLiteral("temp.") + quote(temp);
        if (isTarget)
            text = QStringLiteral("(SELECT rowid AS %1, * FROM temp.%2) AS %3")
                       .arg(quote(QString::fromLatin1(kTargetRowid)), quote(temp), quote(src.emitAs));
        else if (!v.alias.isEmpty())
            text += QStringLiteral(" AS ") + quote(src.emitAs);
        scope.sources.push_back(std::move(src));
        return text;
    }
    case TableRefKind::Derived: {
        const auto& d = as<DerivedTableRef>(ref);
        // The subquery gets the parent scope and not `scope`, because a derived table may read
        // outer queries but not its neighbours in the same FROM.
        QueryOut sub = queryOut(*d.query, scope.parent);
        Source src;
        src.qualifier = d.alias;
        src.emitAs = d.alias;
        src.known = sub.columnsKnown;
        QString inner = sub.sql;
        // SQLite has no column list after a derived table's alias, so the names are set by an
        // extra SELECT: (SELECT a, b ...) AS d(x, y) becomes SELECT a AS x, b AS y over the
        // subquery. That needs known columns and an equal count.
        if (!d.columns.isEmpty()) {
            if (!sub.columnsKnown || sub.columns.size() != d.columns.size())
                throw makeError(
                    err::kNotSupported,
                    QStringLiteral("The column list of derived table '%1' does not match its query.")
                        .arg(d.alias));
            QStringList renames;
            for (int i = 0; i < d.columns.size(); ++i) {
                renames << quote(sub.columns[i].name) + QStringLiteral(" AS ") + quote(d.columns[i]);
                sub.columns[i].name = d.columns[i];
            }
            inner = QStringLiteral("SELECT %1 FROM (%2)").arg(renames.join(QStringLiteral(", ")), sub.sql);
        }
        for (const ResultColumn& c : sub.columns)
            src.columns << SourceColumn{c, QString()};
        scope.sources.push_back(std::move(src));
        return u'(' + inner + QStringLiteral(") AS ") + quote(d.alias);
    }
    case TableRefKind::Function: {
        const auto& f = as<FunctionTableRef>(ref);
        const QString bare = f.name.last();
        QStringList args;
        // Arguments are translated against the current scope, so they can read sources registered
        // before the function. The function itself is pushed after them.
        for (const ExprPtr& a : f.args)
            args << expr(*a, &scope).text;
        Source src;
        // For a function the registry does not hold, `known` stays false and its columns stay
        // unlisted.
        if (const TableRoutineDef* def = RoutineRegistry::instance().table(bare)) {
            src.known = true;
            for (const sqlclient::ColumnInfo& c : def->columns) {
                SourceColumn sc;
                sc.info.name = c.name;
                sc.info.type = makeType(c.typeName, c.size, c.precision, c.scale);
                src.columns << sc;
            }
        }
        src.qualifier = f.alias.isEmpty() ? bare : f.alias;
        src.emitAs = src.qualifier;
        src.tableName = bare;
        scope.sources.push_back(std::move(src));
        QString text = bare + u'(' + args.join(QStringLiteral(", ")) + u')';
        if (!f.alias.isEmpty()) text += QStringLiteral(" AS ") + quote(f.alias);
        return text;
    }
    case TableRefKind::Join:
        return joinRef(as<JoinRef>(ref), scope);
    case TableRefKind::Pivot:
        return pivotRef(as<PivotTableRef>(ref), scope);
    }
    return QString();
}

// Columns of the side an outer join may fill with NULLs can be NULL whatever
// their table declares.
static void markNullable(std::vector<Translator::Source>& sources, size_t from, size_t to) {
    // The range is half open: `to` is the index after the last source to change.
    for (size_t i = from; i < to && i < sources.size(); ++i)
        for (SourceColumn& c : sources[i].columns)
            c.info.nullable = true;
}

// Remembers where the sources of each side start, so that after translation the side an outer join
// can leave empty is marked nullable: the right one for LEFT, the left one for RIGHT, both for
// FULL. Sources registered before this join are outside both ranges.
QString Translator::joinRef(const JoinRef& j, Scope& scope) {
    const size_t leftStart = scope.sources.size();
    QString left = fromItem(*j.left, scope);
    const size_t rightStart = scope.sources.size();
    if (j.type == JoinType::CrossApply || j.type == JoinType::OuterApply) {
        QString out = applyRef(j, left, scope);
        if (j.type == JoinType::OuterApply) markNullable(scope.sources, rightStart, scope.sources.size());
        return out;
    }
    QString right = fromItem(*j.right, scope);
    if (j.type == JoinType::Left || j.type == JoinType::Full)
        markNullable(scope.sources, rightStart, scope.sources.size());
    if (j.type == JoinType::Right || j.type == JoinType::Full)
        markNullable(scope.sources, leftStart, rightStart);
    // The right operand was grouped first in the tree, and the parentheses keep it so: a JOIN (b
    // JOIN c ON ...) ON .... Flat text would be read from left to right.
    if (j.right->kind == TableRefKind::Join) right = u'(' + right + u')';
    QString out = left + QLatin1String(joinKeyword(j.type)) + right;
    if (j.on)
        out += QStringLiteral(" ON ") + expr(*j.on, &scope).text;
    else if (j.type == JoinType::Left || j.type == JoinType::Right || j.type == JoinType::Full)
        out += QStringLiteral(" ON 1");
    return out;
}

// APPLY has no SQLite counterpart; it is rewritten by the shape of its query.
QString Translator::applyRef(const JoinRef& j, QString left, Scope& scope) {
    const bool outer = j.type == JoinType::OuterApply;
    // The function is registered by fromItem() with arguments that may read the left side. The
    // LEFT JOIN with ON 1 keeps left rows for which the function returns nothing.
    if (j.right->kind == TableRefKind::Function) { // APPLY f(args): a table-valued function join
        const QString right = fromItem(*j.right, scope);
        return left + (outer ? QStringLiteral(" LEFT JOIN ") + right + QStringLiteral(" ON 1")
                             : QStringLiteral(" JOIN ") + right);
    }
    if (j.right->kind != TableRefKind::Derived)
        throw makeError(err::kNotSupported,
                        QStringLiteral("APPLY needs a derived table or a table function."), j.right->offset);
    const auto& d = as<DerivedTableRef>(*j.right);
    const Query& q = *d.query;
    // Null when the query has CTEs or its body is not a plain select block, which rules out the
    // rewrites that take the block apart.
    const QuerySpec* sp = q.ctes.empty() ? cast<QuerySpec>(q.body.get()) : nullptr;
    Source src;
    src.qualifier = d.alias;
    src.emitAs = d.alias;

    // Expressions only: substitute them where the outer query uses the columns.
    if (sp && sp->from.empty() && !sp->where && sp->groupBy.empty()) {
        // No join is added here. For CROSS APPLY (SELECT o.qty * 2 AS dbl) d the left text is
        // returned as it was, and d.dbl is kept as a substitute that stands for the product
        // wherever the column is used.
        for (const SelectItem& item : sp->items) {
            Sql v = expr(*item.expr, &scope);
            SourceColumn c;
            c.info.name = item.alias.isEmpty() ? QString() : item.alias;
            if (c.info.name.isEmpty())
                if (const auto* col = cast<ColumnExpr>(item.expr.get())) c.info.name = col->name.last();
            c.info.type = v.type;
            c.substitute = v.text;
            src.columns << c;
        }
        src.known = src.substituted = true;
        scope.sources.push_back(std::move(src));
        return left;
    }

    // Finds out by a trial translation whether the subquery reads the outer query. The marker
    // starts at INT_MAX and holds the lowest scope depth seen afterwards: with the outer scope at
    // depth 0 the subquery's own sources are at 1, so a result of 0 means it is correlated.
    const int savedDepth = m_minDepthSeen;
    const qsizetype savedParams = m_params.size();
    const QSet<int> savedBound = m_boundLiterals;
    m_minDepthSeen = INT_MAX;
    QueryOut sub = queryOut(q, &scope);
    const bool correlated = m_minDepthSeen <= scope.depth;
    // The lower of both values is kept, so a probe running further out still learns that this part
    // reached beyond its own query.
    m_minDepthSeen = std::min(savedDepth, m_minDepthSeen);

    if (!correlated) { // a derived table joined once
        src.known = sub.columnsKnown;
        for (const ResultColumn& c : sub.columns)
            src.columns << SourceColumn{c, QString()};
        scope.sources.push_back(std::move(src));
        const QString derived = u'(' + sub.sql + QStringLiteral(") AS ") + quote(d.alias);
        return left + (outer ? QStringLiteral(" LEFT JOIN ") + derived + QStringLiteral(" ON 1")
                             : QStringLiteral(" JOIN ") + derived);
    }
    // The trial text is given up from here on, and with it the parameters and bound literals it
    // added; the rewrites below translate the parts again. The uncorrelated case has returned
    // already and keeps them.
    m_params.resize(savedParams);
    m_boundLiterals = savedBound;
    if (!sp)
        throw makeError(err::kNotSupported,
                        QStringLiteral("A correlated APPLY over a set operation is not supported."),
                        d.offset);

    // SELECT * FROM f(correlated args): join the function, SQLite passes the arguments per row.
    if (sp->from.size() == 1 && sp->from[0]->kind == TableRefKind::Function && isSingleStar(*sp) &&
        !sp->where && !sp->top && q.orderBy.empty() && sp->groupBy.empty()) {
        // The arguments are translated again with `scope` as their own scope, because the function
        // now stands in the outer FROM and not one level down. The column list of the trial
        // translation stays valid, since the star returned just the function's columns.
        const auto& f = as<FunctionTableRef>(*sp->from[0]);
        QStringList args;
        for (const ExprPtr& a : f.args)
            args << expr(*a, &scope).text;
        src.known = sub.columnsKnown;
        for (const ResultColumn& c : sub.columns)
            src.columns << SourceColumn{c, QString()};
        scope.sources.push_back(std::move(src));
        const QString fn =
            f.name.last() + u'(' + args.join(QStringLiteral(", ")) + QStringLiteral(") AS ") + quote(d.alias);
        return left + (outer ? QStringLiteral(" LEFT JOIN ") + fn + QStringLiteral(" ON 1")
                             : QStringLiteral(" JOIN ") + fn);
    }

    // Correlated rows without TOP or aggregates: its FROM joins the outer one, its
    // WHERE becomes the ON condition and its columns stand for the select list.
    if (!sp->top && !sp->distinct && sp->groupBy.empty() && !sp->having && !sub.aggregateOnly &&
        sp->from.size() == 1) {
        // A second save point: this attempt can still fail on an alias clash or an unknown column
        // list, and must then leave no parameters behind.
        const qsizetype paramsBefore = m_params.size();
        const QSet<int> boundBefore = m_boundLiterals;
        Scope inner;
        inner.parent = &scope;
        inner.depth = scope.depth + 1;
        QString joined = fromItem(*sp->from[0], inner);
        bool clash = false; // one FROM now: an alias may not be used twice
        for (const Source& a : inner.sources)
            for (const Source& b : scope.sources)
                clash = clash || a.emitAs.compare(b.emitAs, Qt::CaseInsensitive) == 0;
        QVector<SourceColumn> columns;
        bool known = true;
        for (const SelectItem& item : sp->items) {
            // Stops before translating further items once flattening is ruled out; the columns
            // gathered so far are then dropped.
            if (clash || !known) break;
            if (item.expr->kind == ExprKind::Star) {
                const auto& star = as<StarExpr>(*item.expr);
                const QString qual = star.qualifier.empty() ? QString() : star.qualifier.last();
                for (const Source& in : inner.sources) {
                    if (!qual.isEmpty() && !in.qualifiedBy(qual)) continue;
                    known = known && in.known;
                    // Star columns become references to the inner sources, which after the rewrite
                    // stand directly in the outer FROM.
                    for (const SourceColumn& c : in.columns)
                        columns << SourceColumn{c.info, quote(in.emitAs) + u'.' + quote(c.info.name)};
                }
                continue;
            }
            Sql v = expr(*item.expr, &inner);
            SourceColumn c;
            c.info.name = item.alias;
            if (c.info.name.isEmpty())
                if (const auto* col = cast<ColumnExpr>(item.expr.get())) c.info.name = col->name.last();
            c.info.type = v.type;
            c.info.baseTable = v.baseTable;
            c.info.baseColumn = v.baseColumn;
            c.substitute = v.text;
            columns << c;
        }
        if (!clash && known) {
            // As an ON condition the filter lets OUTER APPLY keep left rows without a match, with
            // NULLs on the right; in the outer WHERE it would remove them.
            const QString on = sp->where ? expr(*sp->where, &inner).text : QStringLiteral("1");
            src.columns = columns;
            src.known = src.substituted = true;
            scope.sources.push_back(std::move(src));
            // Parentheses hold an inner join together as the single right operand.
            if (sp->from[0]->kind == TableRefKind::Join) joined = u'(' + joined + u')';
            return left + (outer ? QStringLiteral(" LEFT JOIN ") : QStringLiteral(" JOIN ")) + joined +
                   QStringLiteral(" ON ") + on;
        }
        // Undoes the attempt before the scalar subqueries below translate the same block once
        // more.
        m_params.resize(paramsBefore);
        m_boundLiterals = boundBefore;
    }

    // Correlated TOP 1 / aggregate: one scalar subquery per column the query returns.
    if (!sub.columnsKnown) {
        // A function no routine stands for is an unknown object, as SQLite would report it.
        for (const TableRefPtr& from : sp->from)
            if (from->kind == TableRefKind::Function) {
                const QString bare = as<FunctionTableRef>(*from).name.last();
                if (!RoutineRegistry::instance().table(bare))
                    throw makeError(err::kInvalidObject,
                                    QStringLiteral("Invalid object name '%1'.").arg(bare), from->offset);
            }
        throw makeError(err::kNotSupported,
                        QStringLiteral("The columns of APPLY '%1' are not known to the engine.").arg(d.alias),
                        d.offset);
    }
    // A scalar subquery returns one value, so a block with three columns is translated three
    // times, with the same conditions and ORDER BY and a different column picked. The texts become
    // substitutes and no join is added.
    for (int i = 0; i < sub.columns.size(); ++i) {
        QueryOut one = spec(*sp, &scope, &q.orderBy, i);
        src.columns << SourceColumn{sub.columns[i], one.sql};
    }
    src.known = src.substituted = true;
    // CROSS APPLY drops left rows whose query returns nothing, which scalar subqueries cannot do
    // since they would just give NULL. The EXISTS added to the outer WHERE does it. An aggregate
    // without GROUP BY always returns a row and needs no test, and OUTER APPLY keeps the row
    // anyway.
    if (!outer && !sub.aggregateOnly)
        scope.extraWhere << QStringLiteral("EXISTS (") + spec(*sp, &scope, nullptr, -1, true).sql + u')';
    scope.sources.push_back(std::move(src));
    return left;
}

// Text computed by an expression has no collation in SQLite: sorting and
// grouping it case-insensitively needs KV_CI said again (table columns carry it).
static QString withTextCollation(const QString& sql, const SqlType& type, bool tableColumn) {
    return type.isText() && !tableColumn ? sql + QStringLiteral(" COLLATE KV_CI") : sql;
}

// Returns the sort keys without the ORDER BY keyword, because spec() also places them inside a
// rank() window. `selectColumns` lets a key that names a select-list alias be recognised.
QString Translator::orderBy(const std::vector<OrderItem>& items, Scope* scope,
                            const QVector<ResultColumn>* selectColumns) {
    QStringList out;
    for (const OrderItem& o : items) {
        QString text;
        if (const auto* lit = cast<LiteralExpr>(o.expr.get());
            lit && lit->type == LiteralExpr::Type::Integer) {
            text = lit->text; // a select-list position, never a parameter
        } else {
            const Sql v = expr(*o.expr, scope);
            text = withTextCollation(v.text, v.type, !v.baseColumn.isEmpty());
            const auto* col = cast<ColumnExpr>(o.expr.get());
            // An unqualified name whose type expr() could not tell may be an alias. The select
            // column of that name then supplies the type and decides whether the collation is
            // needed.
            if (!v.type.known() && col && col->name.parts.size() == 1 && selectColumns)
                for (const ResultColumn& rc : *selectColumns) // an alias of the select list
                    if (rc.name.compare(col->name.last(), Qt::CaseInsensitive) == 0) {
                        text = withTextCollation(v.text, rc.type, !rc.baseColumn.isEmpty());
                        break;
                    }
        }
        out << text + (o.descending ? QStringLiteral(" DESC") : QString());
    }
    return out.join(QStringLiteral(", "));
}

// Translates one select block: the sources first, so that select list, WHERE, GROUP BY and HAVING
// can be resolved against them. With `onlyColumn` at 0 or above the SQL returns just that result
// column, and with `existsOnly` it selects the constant 1 and stops before ORDER BY and TOP. The
// scope lives on the stack, so nothing may keep a pointer to it after the return.
Translator::QueryOut Translator::spec(const QuerySpec& s, Scope* parent, const std::vector<OrderItem>* order,
                                      int onlyColumn, bool existsOnly) {
    Scope scope;
    scope.parent = parent;
    // One deeper than the enclosing block; applyRef() compares these depths to detect correlation.
    scope.depth = parent ? parent->depth + 1 : 0;
    // Taken over and cleared at once, so that subqueries translated below do not convert their own
    // items to the column types of an INSERT.
    const QVector<SqlType>* itemContext = m_itemContext;
    m_itemContext = nullptr;
    QStringList from;
    for (const TableRefPtr& ref : s.from)
        from << fromItem(*ref, scope);
    from.removeAll(QString());

    QueryOut out;
    QStringList perColumn; // one SQL text per result column (when known)
    QStringList items;
    bool anyAggregate = false;
    // A plain * returns what SQLite's FROM holds, which leaves out substituted columns, and it
    // cannot be cut down to one column. In both cases the star is written out column by column.
    const bool expandStars = scope.hasSubstitutes() || onlyColumn >= 0;
    // Subqueries run through here too while m_rowwise is set, so the block is compared by address
    // to single out the statement's own select list.
    Rowwise* const rowwise = m_rowwise && m_rowwise->spec == &s ? m_rowwise : nullptr;
    for (size_t idx = 0; idx < s.items.size(); ++idx) {
        const SelectItem& item = s.items[idx];
        if (item.expr->kind == ExprKind::Star) {
            const auto& star = as<StarExpr>(*item.expr);
            const QString qual = star.qualifier.empty() ? QString() : star.qualifier.last();
            QStringList expanded;
            bool matched = false;
            for (const Source& src : scope.sources) {
                if (!qual.isEmpty() && !src.qualifiedBy(qual)) continue;
                matched = true;
                // One source without a full list is enough to make the result columns unknown,
                // since the positions after it can no longer be trusted to line up.
                if (!src.known) out.columnsKnown = false;
                for (const SourceColumn& c : src.columns) {
                    out.columns << c.info;
                    expanded << (c.substitute.isEmpty() ? quote(src.emitAs) + u'.' + quote(c.info.name)
                                                        : u'(' + c.substitute + u')') +
                                    QStringLiteral(" AS ") + quote(c.info.name);
                }
                if (!qual.isEmpty() && !expandStars) items << quote(src.emitAs) + QStringLiteral(".*");
            }
            if (!matched && !qual.isEmpty()) { // not a source of this query: SQLite words the error
                out.columnsKnown = false;
                items << quote(qual) + QStringLiteral(".*");
                continue;
            }
            // Filled even when the SQL keeps the star, so that its positions follow out.columns.
            perColumn << expanded;
            if (expandStars)
                items << expanded;
            else if (qual.isEmpty())
                items << QStringLiteral("*");
            continue;
        }
        // The flag is up just while a select item is being translated, which keeps FROM, WHERE and
        // the other clauses out of the split into row parts.
        if (rowwise) rowwise->active = true;
        Sql v = expr(*item.expr, &scope);
        if (rowwise) {
            rowwise->active = false;
            rowwise->itemSql << v.text;
        }
        // In INSERT ... SELECT the item at position idx feeds the column at the same position, so
        // the value is converted to that column's type. Further items are left alone.
        if (itemContext && int(idx) < itemContext->size()) storeAs(v, itemContext->at(int(idx)));
        anyAggregate = anyAggregate || v.aggregate;
        ResultColumn rc;
        rc.name = item.alias;
        if (rc.name.isEmpty())
            if (const auto* col = cast<ColumnExpr>(item.expr.get())) rc.name = col->name.last();
        rc.type = v.type;
        rc.baseTable = v.baseTable;
        rc.baseColumn = v.baseColumn;
        rc.isKey = v.isKey;
        rc.nullable = v.nullable;
        // Holds the parameter's number during translation; finish() changes it to the position in
        // the final parameter list.
        if (v.stringLiteral && v.param >= 0) rc.lengthOfParam = v.param;
        out.columns << rc;
        const QString text = rc.name.isEmpty() ? v.text : v.text + QStringLiteral(" AS ") + quote(rc.name);
        items << text;
        perColumn << text;
        if (!item.variable.isEmpty()) out.assignTo << item.variable.toLower();
    }
    // Without GROUP BY an aggregate folds everything into one row, even over no rows. applyRef()
    // relies on this to leave out EXISTS, and LIMIT 1 is not needed below.
    out.aggregateOnly = anyAggregate && s.groupBy.empty();
    if (rowwise) {
        // The row query selects the parts the per-row statements need instead of the items
        // themselves. When there are none it still selects NULL, because one result row per source
        // row is what drives the accumulation.
        items = rowwise->rowParts;
        if (items.isEmpty()) items << QStringLiteral("NULL");
    }

    QString sql = QStringLiteral("SELECT ");
    if (s.distinct) sql += QStringLiteral("DISTINCT ");
    if (existsOnly)
        sql += u'1';
    else if (onlyColumn >= 0)
        sql += perColumn.value(onlyColumn, QStringLiteral("NULL"));
    else if (s.having && s.groupBy.empty() && !anyAggregate)
        sql += QStringLiteral("count(*)"); // HAVING over a non-aggregate list (inside EXISTS)
    else
        sql += items.join(QStringLiteral(", "));
    QString tail; // FROM ... HAVING: the rows, also for WITH TIES' ranking
    if (!from.isEmpty()) tail += QStringLiteral(" FROM ") + from.join(QStringLiteral(", "));
    QStringList where;
    // Translated after the select list although it may hold parameters too; finish() puts them
    // into text order, so the order of translation is free.
    if (s.where) where << expr(*s.where, &scope).text;
    where << scope.extraWhere;
    if (!where.isEmpty()) tail += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!s.groupBy.empty()) {
        QStringList g;
        for (const ExprPtr& e : s.groupBy) {
            const Sql v = expr(*e, &scope);
            g << withTextCollation(v.text, v.type, !v.baseColumn.isEmpty());
        }
        tail += QStringLiteral(" GROUP BY ") + g.join(QStringLiteral(", "));
    }
    if (s.having) tail += QStringLiteral(" HAVING ") + expr(*s.having, &scope).text;
    sql += tail;
    if (existsOnly) return QueryOut{sql, {}, true, {}, false};
    // The query without ORDER BY and LIMIT, for topLimit(), which also receives the percent flag.
    const QString rows = sql;
    QString orderSql;
    if (order && !order->empty()) {
        orderSql = orderBy(*order, &scope, &out.columns);
        sql += QStringLiteral(" ORDER BY ") + orderSql;
    }
    if (onlyColumn >= 0) {
        // As a scalar value the subquery has to stop at its first row in the given order.
        if (!out.aggregateOnly) sql += QStringLiteral(" LIMIT 1");
    } else if (s.top) {
        QString limit = topLimit(*s.top, s.topPercent, rows, &scope);
        if (s.withTies) { // the rows ranked within the first n by the ORDER BY keys
            if (orderSql.isEmpty())
                throw makeError(1062,
                                QStringLiteral("The TOP N WITH TIES clause is not allowed without a "
                                               "corresponding ORDER BY clause."),
                                s.offset);
            // Counts the rows ranked within the limit and uses that count as the new one. For TOP
            // 3 over 10, 9, 8, 8 in descending order the ranks are 1, 2, 3, 3, so the count is 4
            // and both eights are returned. The FROM to HAVING text appears twice, and its
            // parameters with it, which finish() allows for.
            limit = QStringLiteral(
                        "(SELECT count(*) FROM (SELECT rank() OVER (ORDER BY %1) AS r%2) WHERE r <= %3)")
                        .arg(orderSql, tail, limit);
        }
        sql += QStringLiteral(" LIMIT ") + limit;
    }
    out.sql = sql;
    return out;
}

// Dispatches on the kind of body. `order` is the ORDER BY of the enclosing query, which a plain
// block applies itself and a set operation applies to the combined result.
Translator::QueryOut Translator::body(const QueryBody& b, Scope* parent,
                                      const std::vector<OrderItem>* order) {
    switch (b.kind) {
    case QueryBodyKind::Spec:
        return spec(as<QuerySpec>(b), parent, order);
    case QueryBodyKind::Paren: {
        QueryOut inner = queryOut(*as<ParenQuery>(b).query, parent);
        inner.sql = QStringLiteral("SELECT * FROM (") + inner.sql + u')';
        return inner;
    }
    case QueryBodyKind::SetOp: {
        const auto& so = as<SetOpQuery>(b);
        // Compound arms cannot carry LIMIT in SQLite: an arm with TOP becomes a subquery.
        auto arm = [&](const QueryBody& a) {
            // The arms are translated without the ORDER BY, which belongs to the whole set
            // operation and is added after the last arm.
            QueryOut o = body(a, parent, nullptr);
            if (const auto* sp = cast<QuerySpec>(&a); sp && sp->top)
                o.sql = QStringLiteral("SELECT * FROM (") + o.sql + u')';
            return o;
        };
        QueryOut l = arm(*so.left);
        QueryOut r = arm(*so.right);
        // Indexed by the numeric value of so.op, so the texts have to stay in the order of that
        // enumeration.
        static const char* ops[] = {" UNION ", " UNION ALL ", " INTERSECT ", " EXCEPT "};
        l.sql += QLatin1String(ops[int(so.op)]) + r.sql;
        // Names come from the left arm, and so does the type unless it is unknown there. Base
        // table, base column and key mark are cleared because a value of the combined result may
        // come from either arm.
        for (int i = 0; i < l.columns.size() && i < r.columns.size(); ++i) {
            if (!l.columns[i].type.known()) l.columns[i].type = r.columns[i].type;
            l.columns[i].baseTable.clear();
            l.columns[i].baseColumn.clear();
            l.columns[i].isKey = false;
        }
        if (order && !order->empty()) {
            QStringList terms;
            // The keys of a compound query refer to its result columns, so a column is written by
            // its bare name and a literal as it stands. Other expressions are translated without a
            // scope.
            for (const OrderItem& o : *order) {
                QString t;
                if (const auto* c = cast<ColumnExpr>(o.expr.get()))
                    t = quote(c->name.last());
                else if (const auto* lit = cast<LiteralExpr>(o.expr.get()))
                    t = lit->text;
                else
                    t = expr(*o.expr, nullptr).text;
                terms << t + (o.descending ? QStringLiteral(" DESC") : QString());
            }
            l.sql += QStringLiteral(" ORDER BY ") + terms.join(QStringLiteral(", "));
        }
        // Two single-row arms can still give two rows, so the mark of the left arm is withdrawn.
        l.aggregateOnly = false;
        return l;
    }
    }
    return {};
}

// Translates the list in order, so a CTE can read those before it, and registers the columns in
// the top level of m_cteStack, which the caller must have pushed. `out` is replaced by the WITH
// prefix, or left alone when the list is empty.
void Translator::ctes(const std::vector<Cte>& list, Scope* parent, QString& out) {
    if (list.empty()) return;
    QStringList parts;
    for (const Cte& c : list) {
        const QString key = c.name.toLower();
        // The empty list means that the columns are not known yet. A recursive reference in the
        // body thus finds the name and is not taken for a real table.
        m_cteStack.back().insert(key, {}); // visible to its own (recursive) body
        // Marks the CTE as being defined just for the translation of its body; fromItem()
        // recognises recursion by this.
        m_ctesDefining << key;
        QueryOut q = queryOut(*c.query, parent);
        m_ctesDefining.removeLast();
        if (!c.columns.isEmpty()) {
            for (int i = 0; i < q.columns.size() && i < c.columns.size(); ++i)
                q.columns[i].name = c.columns[i];
            // When the counts differ, as they do if the body's columns are unknown, the declared
            // names win and the columns have no type.
            if (q.columns.size() != c.columns.size()) {
                q.columns.clear();
                for (const QString& n : c.columns) {
                    ResultColumn rc;
                    rc.name = n;
                    q.columns << rc;
                }
            }
        }
        // Replaces the empty entry with the real columns for the CTEs that follow and the main
        // query. It stays empty when neither the body nor a column list tells them.
        m_cteStack.back().insert(key, q.columnsKnown || !c.columns.isEmpty() ? q.columns
                                                                             : QVector<ResultColumn>{});
        QString head = quote(c.name);
        if (!c.columns.isEmpty()) {
            QStringList cols;
            for (const QString& n : c.columns)
                cols << quote(n);
            head += u'(' + cols.join(QStringLiteral(", ")) + u')';
        }
        parts << head + QStringLiteral(" AS (") + q.sql + u')';
    }
    out = QStringLiteral("WITH ") + parts.join(QStringLiteral(", ")) + u' ';
}

// Gives the query a CTE level of its own, so its names end with it. When translation throws, the
// level stays on the stack until startStatement() clears it.
Translator::QueryOut Translator::queryOut(const Query& q, Scope* parent) {
    m_cteStack.emplace_back();
    QString with;
    ctes(q.ctes, parent, with);
    QueryOut out = body(*q.body, parent, &q.orderBy);
    m_cteStack.pop_back();
    out.sql = with + out.sql;
    return out;
}

// Clears what the previous translation left, including what an exception cut short. It has to come
// before anything is translated, because parameter numbers start from the emptied list. m_rowwise
// is not touched; rowwiseSelect() sets it after this call.
void Translator::startStatement(TranslatedQuery& q) {
    Q_UNUSED(q);
    m_params.clear();
    m_boundLiterals.clear();
    m_cteStack.clear();
    m_ctesDefining.clear();
    m_walksTree = false;
    m_minDepthSeen = INT_MAX;
    m_updateTarget = nullptr;
    m_itemContext = nullptr;
}

// Parameters are numbered while translating (?N), but SQLite prepares numbered
// parameters in quadratic time (a 40,000-key IN list takes seconds): the final
// SQL gets anonymous ones in text order, a repeated parameter bound twice.
void Translator::finish(TranslatedQuery& q, QString sql) {
    QString out;
    out.reserve(sql.size());
    QVector<ParamSource> params;
    // Parameter numbers start at 1 in the text and at 0 in m_params. For ?2, ?1, ?2 the new list
    // holds entries 1, 0, 1, and firstUse maps 1 to 0 and 0 to 1.
    QHash<int, int> firstUse; // translation's index -> first index in text order
    const qsizetype n = sql.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') { // a literal or a quoted name: copied as it is
            qsizetype j = i + 1;
            // A doubled quote stays inside the text and is skipped as a pair. In 'it''s ?1' the
            // scan ends at the last quote, so the ?1 within is copied and not counted as a
            // parameter.
            while (j < n && !(sql[j] == c && (j + 1 >= n || sql[j + 1] != c)))
                j += sql[j] == c ? 2 : 1;
            out += QStringView(sql).mid(i, j - i + 1);
            i = j;
        } else if (c == u'?' && i + 1 < n && sql[i + 1].isDigit()) {
            qsizetype j = i + 1;
            int number = 0;
            while (j < n && sql[j].isDigit())
                number = number * 10 + sql[j++].digitValue();
            // Inserts the value already stored if there is one, so a repeated parameter keeps its
            // first position; the default is the index the append below is about to fill.
            firstUse.insert(number - 1, firstUse.value(number - 1, int(params.size())));
            params.append(m_params.at(number - 1));
            out += u'?';
            i = j - 1;
        } else {
            out += c;
        }
    }
    // Moves the length references to the new numbering. A literal that did not make it into the
    // final text gives -1.
    for (ResultColumn& c : q.columns)
        if (c.lengthOfParam >= 0) c.lengthOfParam = firstUse.value(c.lengthOfParam, -1);
    q.sql = out.toUtf8();
    // m_params itself is left alone, so several statements can be finished from one translation,
    // as update() and rowwiseSelect() do.
    q.params = std::move(params);
    q.walksTree = m_walksTree;
}

TranslatedQuery Translator::select(const SelectStmt& s) {
    if (const auto* spec = cast<QuerySpec>(s.query->body.get())) {
        QSet<QString> assigned;
        for (const SelectItem& item : spec->items)
            if (!item.variable.isEmpty()) assigned.insert(item.variable.toLower());
        if (!assigned.isEmpty()) {
            // The attempt translates the whole statement. If it comes back without per-row parts
            // it is dropped, and the code below starts over with startStatement().
            TranslatedQuery q = rowwiseSelect(s, assigned);
            if (!q.rowAssign.empty()) return q;
        }
    }
    TranslatedQuery q;
    startStatement(q);
    QueryOut out = queryOut(*s.query, nullptr);
    q.columns = out.columns;
    // A partial column list would be out of step with the real result, so none is passed on.
    if (!out.columnsKnown) q.columns.clear();
    q.assignTo = out.assignTo;
    // A SELECT that assigns variables delivers its values through assignTo and returns no rows to
    // the client.
    q.returnsRows = out.assignTo.isEmpty();
    q.verb = QStringLiteral("SELECT");
    finish(q, out.sql);
    return q;
}

// SELECT @s = @s + col ... accumulates row by row in the statement's order. The
// translation is empty (no rowAssign) when no item reads an assigned variable:
// then the last row's values win and one statement does it all.
TranslatedQuery Translator::rowwiseSelect(const SelectStmt& s, const QSet<QString>& assigned) {
    TranslatedQuery q;
    startStatement(q);
    Rowwise rw;
    rw.spec = &as<QuerySpec>(*s.query->body);
    rw.assigned = assigned;
    m_rowwise = &rw;
    // m_rowwise points to a local object, so it must be cleared on every way out, also when the
    // translation throws.
    auto restore = qScopeGuard([this] { m_rowwise = nullptr; });
    const QueryOut out = queryOut(*s.query, nullptr);
    // While translating the items, expr() reports through `depends` whether one of them reads an
    // assigned variable.
    if (!rw.depends) return q;
    q.assignTo = out.assignTo;
    q.verb = QStringLiteral("SELECT");
    finish(q, out.sql);
    // One small SELECT per item, to be evaluated for each row of the row query. They are finished
    // from the same m_params as the row query, so no startStatement() may come in between.
    for (const QString& item : rw.itemSql) {
        auto one = std::make_shared<TranslatedQuery>();
        one->verb = QStringLiteral("SELECT");
        one->returnsRows = true;
        finish(*one, QStringLiteral("SELECT ") + item);
        q.rowAssign.push_back(std::move(one));
    }
    return q;
}

TranslatedQuery Translator::query(const Query& query) {
    TranslatedQuery q;
    startStatement(q);
    QueryOut out = queryOut(query, nullptr);
    q.columns = out.columnsKnown ? out.columns : QVector<ResultColumn>{};
    q.returnsRows = true;
    q.verb = QStringLiteral("SELECT");
    finish(q, out.sql);
    return q;
}

// Returns the SQL text of the table and sets `info` to its schema entry, or to null when the
// schema does not know it; insert() carries on without types then, while merge() raises an error.
// Unlike dmlTarget() it does not look for the target in a FROM list.
QString Translator::targetTable(const DmlTarget& t, const TableInfo** info) {
    const QString name = t.variable.isEmpty() ? tableName(t.name) : tableVariableName(t.variable);
    *info = m_schema.table(name);
    if (!t.variable.isEmpty()) return QStringLiteral("temp.") + quote(name);
    return quote(name);
}

// Values are converted to the type of the column they go to, so the column names are settled
// first. Without a column list they are the table's columns except identity ones, in table order.
TranslatedQuery Translator::insert(const InsertStmt& s) {
    TranslatedQuery q;
    startStatement(q);
    q.verb = QStringLiteral("INSERT");
    m_cteStack.emplace_back();
    QString sql;
    ctes(s.ctes, nullptr, sql);
    const TableInfo* info = nullptr;
    sql += QStringLiteral("INSERT INTO ") + targetTable(s.target, &info);
    QStringList names = s.columns;
    if (names.isEmpty() && info)
        for (const TableColumn& c : info->columns)
            if (!c.identity) names << c.name;
    QVector<SqlType> types;
    // Runs parallel to `names`; a column the schema does not know gets an empty type.
    for (const QString& n : names) {
        const TableColumn* c = info ? info->column(n) : nullptr;
        types << (c ? c->type : SqlType{});
    }
    // DEFAULT VALUES takes no column list, so the names filled in above are not written for it.
    if (!names.isEmpty() && (!s.columns.isEmpty() || s.source != InsertStmt::Source::DefaultValues)) {
        QStringList quoted;
        for (const QString& n : names)
            quoted << quote(n);
        sql += QStringLiteral(" (") + quoted.join(QStringLiteral(", ")) + u')';
    }
    switch (s.source) {
    case InsertStmt::Source::Values: {
        QStringList rows;
        for (const auto& row : s.rows) {
            QStringList vals;
            for (size_t i = 0; i < row.size(); ++i) {
                Sql v = expr(*row[i], nullptr);
                // Values beyond the known columns are passed on without conversion.
                if (int(i) < types.size()) storeAs(v, types[int(i)]);
                vals << v.text;
            }
            rows << u'(' + vals.join(QStringLiteral(", ")) + u')';
        }
        sql += QStringLiteral(" VALUES ") + rows.join(QStringLiteral(", "));
        break;
    }
    case InsertStmt::Source::Query: {
        // Gives spec() the column types for the select items. The pointer refers to a local list
        // and is cleared again right after the query.
        m_itemContext = &types;
        QueryOut out = queryOut(*s.query, nullptr);
        m_itemContext = nullptr;
        sql += u' ' + out.sql;
        break;
    }
    case InsertStmt::Source::DefaultValues:
        sql += QStringLiteral(" DEFAULT VALUES");
        break;
    case InsertStmt::Source::Exec:
        throw makeError(err::kNotSupported, QStringLiteral("INSERT ... EXEC runs in the interpreter."),
                        s.offset);
    }
    sql += returningSql();
    m_cteStack.pop_back();
    finish(q, sql);
    return q;
}

// The FROM item an UPDATE/DELETE names as its target (by alias first, then by name).
static const TableRef* findTarget(const TableRef& ref, const DmlTarget& target, bool byAlias) {
    // One pass over a FROM item, either by alias or by name; derived tables, functions and pivots
    // cannot be a target and give null.
    switch (ref.kind) {
    case TableRefKind::Table: {
        const auto& t = as<NamedTableRef>(ref);
        if (!target.variable.isEmpty() || target.name.empty()) return nullptr;
        const QString want = target.name.last();
        if (byAlias) return t.alias.compare(want, Qt::CaseInsensitive) == 0 ? &ref : nullptr;
        // In the pass by name a table with an alias does not count, since the alias has replaced
        // its name. Both names go through tableName(), so Orders and dbo.Orders match.
        return t.alias.isEmpty() && Translator::tableName(t.name).compare(Translator::tableName(target.name),
                                                                          Qt::CaseInsensitive) == 0
                   ? &ref
                   : nullptr;
    }
    case TableRefKind::Variable: {
        const auto& v = as<VariableTableRef>(ref);
        if (!target.variable.isEmpty())
            return (byAlias ? false : v.name.compare(target.variable, Qt::CaseInsensitive) == 0) ? &ref
                                                                                                 : nullptr;
        // A table variable can be named by its alias as well: in UPDATE t ... FROM @rows t the
        // target has a plain name and no variable.
        return byAlias && !target.name.empty() &&
                       v.alias.compare(target.name.last(), Qt::CaseInsensitive) == 0
                   ? &ref
                   : nullptr;
    }
    case TableRefKind::Join: {
        const auto& j = as<JoinRef>(ref);
        // The left side is searched first, so the first mention in the text wins.
        if (const TableRef* l = findTarget(*j.left, target, byAlias)) return l;
        return findTarget(*j.right, target, byAlias);
    }
    default:
        return nullptr;
    }
}

// The alias pass covers the whole FROM list before names are tried. An alias in a later item
// therefore beats a table of that name in an earlier one.
static const TableRef* findTarget(const std::vector<TableRefPtr>& from, const DmlTarget& target) {
    for (bool byAlias : {true, false})
        for (const TableRefPtr& r : from)
            if (const TableRef* t = findTarget(*r, target, byAlias)) return t;
    return nullptr;
}

// Gives either a table name as the result or a variable name in `variable`, with the result empty.
// The FROM item found takes precedence, so for UPDATE o ... FROM Orders o the answer is Orders and
// not o.
static QString realTargetName(const TableRef* ref, const DmlTarget& target, QString& variable) {
    if (ref && ref->kind == TableRefKind::Table) return Translator::tableName(as<NamedTableRef>(*ref).name);
    if (ref && ref->kind == TableRefKind::Variable) {
        variable = as<VariableTableRef>(*ref).name;
        return QString();
    }
    if (!target.variable.isEmpty()) {
        variable = target.variable;
        return QString();
    }
    return Translator::tableName(target.name);
}

// The table an UPDATE or DELETE writes (a table variable's temp table or the real
// table), as SQLite text; `real` gets its name for the schema look-up.
QString Translator::dmlTarget(const std::vector<TableRefPtr>& from, const DmlTarget& target, QString& real) {
    // Has to run after startStatement(), which resets the pointer, and before the FROM items are
    // translated, because fromItem() compares them with it.
    m_updateTarget = findTarget(from, target);
    QString variable;
    real = realTargetName(m_updateTarget, target, variable);
    if (variable.isEmpty()) return quote(real);
    real = tableVariableName(variable);
    return QStringLiteral("temp.") + quote(real);
}

TranslatedQuery Translator::update(const UpdateStmt& s) {
    TranslatedQuery q;
    startStatement(q);
    q.verb = QStringLiteral("UPDATE");
    m_cteStack.emplace_back();
    QString sql;
    ctes(s.ctes, nullptr, sql);
    // Kept apart because the query for the old rows needs the same WITH clause in front of it.
    const QString ctePrefix = sql;
    Scope scope;
    QString real;
    const QString targetSql = dmlTarget(s.from, s.target, real);
    const TableInfo* info = m_schema.table(real);
    if (!m_updateTarget) { // the target itself is a source of SET and WHERE
        Source src;
        if (info) addTableColumns(src, *info);
        src.tableName = real;
        src.qualifier = s.target.variable.isEmpty() ? s.target.name.last() : s.target.variable;
        src.emitAs = real;
        scope.sources.push_back(std::move(src));
    }
    QStringList from;
    // When the target is in the FROM list this is where it gets registered, so SET and WHERE have
    // to be translated afterwards.
    for (const TableRefPtr& ref : s.from)
        from << fromItem(*ref, scope);
    from.removeAll(QString());
    QStringList sets;
    for (const SetClause& c : s.sets) {
        Sql v = expr(*c.value, &scope);
        const TableColumn* col = info ? info->column(c.column.last()) : nullptr;
        if (col) storeAs(v, col->type);
        sets << quote(c.column.last()) + QStringLiteral(" = ") + v.text;
    }
    sql += QStringLiteral("UPDATE ") + targetSql + QStringLiteral(" SET ") + sets.join(QStringLiteral(", "));
    if (!from.isEmpty()) sql += QStringLiteral(" FROM ") + from.join(QStringLiteral(", "));
    QStringList where;
    // Ties the FROM copy of the target to the row being written. UPDATE o SET x = 1 FROM Orders o
    // becomes UPDATE Orders SET x = 1 FROM (SELECT rowid AS __kv_rowid, * FROM Orders) AS __kv_u
    // WHERE __kv_u.__kv_rowid = Orders.rowid. Without the condition each row would be joined with
    // the whole table.
    if (m_updateTarget)
        where << QStringLiteral("%1.%2 = %3.rowid")
                     .arg(quote(QString::fromLatin1(kUpdateAlias)), quote(QString::fromLatin1(kTargetRowid)),
                          targetSql);
    if (s.where) where << expr(*s.where, &scope).text;
    where << scope.extraWhere;
    if (!m_extraCondition.isEmpty()) where << m_extraCondition;
    // The conditions move into the rowid subquery, so the list is replaced and not extended.
    if (s.top) where = QStringList{dmlTop(*s.top, s.topPercent, !s.from.empty(), targetSql, where, scope)};
    if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    if (!m_returning.isEmpty()) { // OUTPUT deleted.*: the rows as they are before the change
        // The rowid comes first, followed by the OUTPUT columns. DISTINCT is needed because a join
        // can reach the same target row several times. The conditions are those of the UPDATE, so
        // this query has to run before it to see the old values.
        QStringList cols{targetSql + QStringLiteral(".rowid")};
        for (const QString& c : m_returning)
            cols << targetSql + u'.' + quote(c);
        q.oldRows = std::make_shared<TranslatedQuery>();
        q.oldRows->verb = QStringLiteral("SELECT");
        q.oldRows->returnsRows = true;
        finish(*q.oldRows,
               ctePrefix + QStringLiteral("SELECT DISTINCT ") + cols.join(QStringLiteral(", ")) +
                   QStringLiteral(" FROM ") + targetSql +
                   (from.isEmpty() ? QString() : QStringLiteral(", ") + from.join(QStringLiteral(", "))) +
                   (where.isEmpty() ? QString()
                                    : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))));
        sql += returningSql();
    }
    m_cteStack.pop_back();
    finish(q, sql);
    return q;
}

// UPDATE TOP (n) and DELETE TOP (n): the first n rows the condition picks, by rowid.
QString Translator::dmlTop(const Expr& top, bool percent, bool hasFrom, const QString& targetSql,
                           const QStringList& where, Scope& scope) {
    // With a FROM clause the conditions may read joined sources, which the rowid subquery built
    // below does not contain.
    if (hasFrom)
        throw makeError(err::kSyntax,
                        QStringLiteral("Incorrect syntax near 'TOP'. The embedded engine does not run TOP "
                                       "with a FROM clause in UPDATE or DELETE."),
                        top.offset);
    const QString rows = QStringLiteral("SELECT rowid FROM %1%2")
                             .arg(targetSql, where.isEmpty() ? QString()
                                                             : QStringLiteral(" WHERE ") +
                                                                   where.join(QStringLiteral(" AND ")));
    // For TOP (5) the condition is rowid IN (SELECT rowid FROM T WHERE ... LIMIT 5). No order is
    // given, so which five rows are taken is left to SQLite. With percent, topLimit() gets the
    // same row query to work from.
    return QStringLiteral("rowid IN (%1 LIMIT %2)").arg(rows, topLimit(top, percent, rows, &scope));
}

TranslatedQuery Translator::remove(const DeleteStmt& s) {
    TranslatedQuery q;
    startStatement(q);
    q.verb = QStringLiteral("DELETE");
    m_cteStack.emplace_back();
    QString sql;
    ctes(s.ctes, nullptr, sql);
    Scope scope;
    QString real;
    const QString targetSql = dmlTarget(s.from, s.target, real);
    // A target that is not among the FROM items is registered here so that WHERE can read its
    // columns; otherwise fromItem() does it below.
    if (s.from.empty() || !m_updateTarget) {
        Source src;
        if (const TableInfo* info = m_schema.table(real)) addTableColumns(src, *info);
        src.tableName = real;
        src.qualifier = s.target.variable.isEmpty() ? s.target.name.last() : s.target.variable;
        src.emitAs = real;
        scope.sources.push_back(std::move(src));
    }
    // Called for its error: with hasFrom set dmlTop() throws before it builds anything.
    if (s.top && !s.from.empty()) dmlTop(*s.top, s.topPercent, true, targetSql, {}, scope); // refused
    if (s.from.empty()) {
        sql += QStringLiteral("DELETE FROM ") + targetSql;
        QStringList where;
        if (s.where) where << expr(*s.where, &scope).text;
        if (!m_extraCondition.isEmpty()) where << m_extraCondition;
        if (s.top) where = QStringList{dmlTop(*s.top, s.topPercent, false, targetSql, where, scope)};
        if (!where.isEmpty()) sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
    } else {
        QStringList from;
        // A target missing from the FROM list is put in front of it, so that its rowid can be
        // selected and WHERE can relate it to the other sources.
        if (!m_updateTarget) from << targetSql;
        for (const TableRefPtr& ref : s.from)
            from << fromItem(*ref, scope);
        from.removeAll(QString());
        QStringList where;
        if (s.where) where << expr(*s.where, &scope).text;
        where << scope.extraWhere;
        if (!m_extraCondition.isEmpty()) where << m_extraCondition;
        // The rowid comes from the carried column when the target is wrapped under the __kv_u
        // alias, and straight from the table otherwise.
        const QString key = m_updateTarget ? quote(QString::fromLatin1(kUpdateAlias)) + u'.' +
                                                 quote(QString::fromLatin1(kTargetRowid))
                                           : targetSql + QStringLiteral(".rowid");
        // SQLite's DELETE takes no joined sources, so the join runs in a subquery that returns
        // rowids. A row the join finds three times is in the list three times but is deleted once.
        sql += QStringLiteral("DELETE FROM %1 WHERE rowid IN (SELECT %2 FROM %3%4)")
                   .arg(targetSql, key, from.join(QStringLiteral(", ")),
                        where.isEmpty() ? QString()
                                        : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")));
    }
    sql += returningSql();
    m_cteStack.pop_back();
    finish(q, sql);
    return q;
}

// Translates expressions that belong to no query into one SELECT without FROM, one result column
// per expression in the given order. There is no scope, so they cannot read columns of a source.
// The result columns carry a type but no name.
TranslatedQuery Translator::expressions(const std::vector<const Expr*>& exprs) {
    TranslatedQuery q;
    startStatement(q);
    m_cteStack.emplace_back();
    QStringList items;
    for (const Expr* e : exprs) {
        Sql v = expr(*e, nullptr);
        items << v.text;
        ResultColumn rc;
        rc.type = v.type;
        q.columns << rc;
    }
    m_cteStack.pop_back();
    q.returnsRows = true;
    q.verb = QStringLiteral("SELECT");
    finish(q, QStringLiteral("SELECT ") + items.join(QStringLiteral(", ")));
    return q;
}

// Wraps a condition into a query that returns one row with 1 or 0. An unknown result, such as a
// comparison with NULL, falls into ELSE and gives 0, so the reader of the value does not meet a
// NULL.
TranslatedQuery Translator::condition(const Expr& cond) {
    TranslatedQuery q;
    startStatement(q);
    m_cteStack.emplace_back();
    const QString c = expr(cond, nullptr).text;
    m_cteStack.pop_back();
    q.returnsRows = true;
    q.verb = QStringLiteral("SELECT");
    finish(q, QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END").arg(c));
    return q;
}

} // namespace tsql
