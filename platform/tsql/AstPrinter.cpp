/*
 * Turns a T-SQL syntax tree back into SQL text. The entry points at the end create a Printer, hand
 * it the root node and return the string it has gathered. Its methods recurse by node kind, from
 * statements to queries, table references and expressions, and from subqueries back to queries.
 * They append to one shared string, so the order of calls is the order of the clauses. Parentheses
 * around operands come from comparing binding strengths, while a few places inspect text already
 * printed to decide whether a separator or parentheses are needed.
 */
#include "platform/tsql/AstPrinter.h"
#include "platform/tsql/Lexer.h"

namespace tsql {

using namespace ast;

namespace {

// Binding strength, loosest first; an operand weaker than its slot gets parentheses.
enum Prec { POr = 1, PAnd, PNot, PPredicate, PAdditive, PMultiplicative, PUnary, PPrimary };

// Gives the binding strength that operand() compares with the slot an expression is placed in. It
// must agree with what expr() prints: a kind ranked too high would lose parentheses it needs and
// read back as a different tree.
int precOf(const Expr& e) {
    switch (e.kind) {
    case ExprKind::Binary:
        switch (as<BinaryExpr>(e).op) {
        case BinaryOp::Or:
            return POr;
        case BinaryOp::And:
            return PAnd;
        case BinaryOp::Eq:
        case BinaryOp::Ne:
        case BinaryOp::Lt:
        case BinaryOp::Le:
        case BinaryOp::Gt:
        case BinaryOp::Ge:
            return PPredicate;
        case BinaryOp::Mul:
        case BinaryOp::Div:
        case BinaryOp::Mod:
            return PMultiplicative;
        // Addition, subtraction and the bitwise operators &, | and ^ land here, because T-SQL
        // gives them one shared level. A new BinaryOp without its own case would also be treated
        // as additive.
        default:
            return PAdditive;
        }
    case ExprKind::Unary:
        return as<UnaryExpr>(e).op == UnaryOp::Not ? PNot : PUnary;
    case ExprKind::Between:
    case ExprKind::Like:
    case ExprKind::InList:
    case ExprKind::InSubquery:
    case ExprKind::IsNull:
        return PPredicate;
    // The remaining kinds are single words or carry their own delimiters, such as CASE ... END, a
    // call's argument list or a subquery's parentheses, so they fit into a slot of any strength.
    default:
        return PPrimary;
    }
}

const char* binaryText(BinaryOp op) {
    switch (op) {
    case BinaryOp::Add:
        return "+";
    case BinaryOp::Sub:
        return "-";
    case BinaryOp::Mul:
        return "*";
    case BinaryOp::Div:
        return "/";
    case BinaryOp::Mod:
        return "%";
    case BinaryOp::BitAnd:
        return "&";
    case BinaryOp::BitOr:
        return "|";
    case BinaryOp::BitXor:
        return "^";
    case BinaryOp::Eq:
        return "=";
    case BinaryOp::Ne:
        return "<>";
    case BinaryOp::Lt:
        return "<";
    case BinaryOp::Le:
        return "<=";
    case BinaryOp::Gt:
        return ">";
    case BinaryOp::Ge:
        return ">=";
    case BinaryOp::And:
        return "AND";
    case BinaryOp::Or:
        return "OR";
    }
    // Reached only by a value outside the cases above; it also gives the function a result on
    // every path.
    return "?";
}

// Quotes each part by itself and puts the dots outside the brackets: the parts dbo and Order Lines
// give dbo.[Order Lines]. Quoting the joined text instead would make it one single name.
QString joinName(const QStringList& parts) {
    QString out;
    for (const QString& p : parts) {
        if (!out.isEmpty()) out += QLatin1Char('.');
        out += quoteName(p);
    }
    return out;
}

// Doubles each quote inside the value, so O'Neil becomes 'O''Neil'. The N prefix marks a national
// (Unicode) string; without it the server would read the literal in a code page. The value is
// copied first because replace() changes its string in place.
QString stringLiteral(const QString& value, bool national) {
    QString out = national ? QStringLiteral("N'") : QStringLiteral("'");
    out += QString(value).replace(QLatin1Char('\''), QStringLiteral("''"));
    out += QLatin1Char('\'');
    return out;
}

// Holds the text of one printing run. The methods trust the tree's shape and dereference required
// children without a check; only optional parts are tested before they are printed.
class Printer {
public:
    // Methods mostly append here, but the sign check in expr() and the semicolon check in
    // statements() also read it and insert into it. Positions remembered across calls are
    // therefore valid only while nothing is inserted before them.
    QString out;

    // Meant for keywords and punctuation, which are plain ASCII. Names and literal values go
    // through the QString overload, since reading them as Latin-1 would damage other characters.
    void w(const char* s) { out += QLatin1String(s); }
    void w(const QString& s) { out += s; }
    void name(const Name& n) { w(joinName(n.parts)); }
    void ident(const QString& s) { w(quoteName(s)); }

    // Writes the parentheses even for an empty list, so callers with an optional column list test
    // it for emptiness first.
    void identList(const QStringList& list) {
        w("(");
        for (int i = 0; i < list.size(); ++i) {
            if (i) w(", ");
            ident(list[i]);
        }
        w(")");
    }

    // Items are printed without regard to binding strength, because the commas and the caller's
    // closing text delimit them. Unlike identList(), it leaves any parentheses to the caller.
    void exprList(const std::vector<ExprPtr>& list) {
        for (size_t i = 0; i < list.size(); ++i) {
            if (i) w(", ");
            expr(*list[i]);
        }
    }

    // Parenthesizes an expression only when it binds more loosely than its slot demands. With a
    // product's slot of 6, a sum at 5 is wrapped, as in (a + b) * c, whereas a product inside a
    // sum's slot of 5 stays bare.
    void operand(const Expr& e, int slot) {
        if (precOf(e) < slot) {
            w("(");
            expr(e);
            w(")");
        } else {
            expr(e);
        }
    }

    // Calls itself directly where keywords or commas delimit a child, and goes through operand()
    // where a neighbouring operator could capture part of it. There is no default branch, so a new
    // ExprKind prints nothing until it gets a case here and, if it is not primary, one in
    // precOf().
    void expr(const Expr& e) {
        switch (e.kind) {
        case ExprKind::Literal: {
            const auto& l = as<LiteralExpr>(e);
            if (l.type == LiteralExpr::Type::Null)
                w("NULL");
            else if (l.type == LiteralExpr::Type::String)
                w(stringLiteral(l.text, l.national));
            else
                w(l.text);
            break;
        }
        case ExprKind::Variable:
            w(as<VariableExpr>(e).name);
            break;
        case ExprKind::GlobalVariable:
            w(as<GlobalVariableExpr>(e).name);
            break;
        case ExprKind::Column:
            name(as<ColumnExpr>(e).name);
            break;
        case ExprKind::Star: {
            const auto& s = as<StarExpr>(e);
            if (!s.qualifier.empty()) {
                name(s.qualifier);
                w(".");
            }
            w("*");
            break;
        }
        case ExprKind::Unary: {
            const auto& u = as<UnaryExpr>(e);
            switch (u.op) {
            case UnaryOp::Not:
                w("NOT ");
                // The slot is NOT's own level, so NOT a = b and NOT NOT x stay bare while NOT (a
                // AND b) keeps its parentheses. The return skips the sign check below, which
                // concerns only the symbol operators.
                operand(*u.operand, PNot);
                return;
            case UnaryOp::Minus:
                w("-");
                break;
            case UnaryOp::Plus:
                w("+");
                break;
            case UnaryOp::BitNot:
                w("~");
                break;
            }
            // Remembers where the operand's text will start, so that its first character can be
            // examined once it has been printed.
            const int mark = int(out.size());
            operand(*u.operand, PUnary);
            // Looks at the printed text rather than the child node, so it covers both a nested
            // sign and a literal whose own text begins with one. A minus applied to -x becomes "-
            // -x", and an operand wrapped in parentheses needs no space. The size test guards the
            // index in case the operand printed nothing.
            if (out.size() > mark && (out[mark] == u'-' || out[mark] == u'+'))
                out.insert(mark, QLatin1Char(' ')); // never "--", which starts a comment
            break;
        }
        case ExprKind::Binary: {
            const auto& b = as<BinaryExpr>(e);
            const int p = precOf(e);
            // Comparisons do not chain in T-SQL, so both sides need at least additive strength. A
            // comparison used as an operand of another one is wrapped on either side.
            if (p == PPredicate) {
                operand(*b.left, PAdditive);
                w(" ");
                w(binaryText(b.op));
                w(" ");
                operand(*b.right, PAdditive);
            } else {
                // Equal strength is accepted on the left but not on the right, which preserves
                // left-to-right grouping. For subtraction p is 5: (a - b) - c prints as a - b - c,
                // but in a - (b - c) the right side has 5 against a slot of 6 and keeps its
                // parentheses. The same rule wraps a right-nested AND or OR.
                operand(*b.left, p);
                w(" ");
                w(binaryText(b.op));
                w(" ");
                operand(*b.right, p + 1);
            }
            break;
        }
        case ExprKind::Between: {
            const auto& b = as<BetweenExpr>(e);
            operand(*b.operand, PAdditive);
            w(b.negated ? " NOT BETWEEN " : " BETWEEN ");
            // The additive slot forces parentheses around an AND or OR inside a bound; otherwise
            // its AND could be taken for the one that separates the two bounds.
            operand(*b.low, PAdditive);
            w(" AND ");
            operand(*b.high, PAdditive);
            break;
        }
        case ExprKind::Like: {
            const auto& l = as<LikeExpr>(e);
            operand(*l.operand, PAdditive);
            w(l.negated ? " NOT LIKE " : " LIKE ");
            operand(*l.pattern, PAdditive);
            if (l.escape) {
                w(" ESCAPE ");
                operand(*l.escape, PAdditive);
            }
            break;
        }
        case ExprKind::InList: {
            const auto& in = as<InListExpr>(e);
            operand(*in.operand, PAdditive);
            w(in.negated ? " NOT IN (" : " IN (");
            exprList(in.items);
            w(")");
            break;
        }
        case ExprKind::InSubquery: {
            const auto& in = as<InSubqueryExpr>(e);
            operand(*in.operand, PAdditive);
            w(in.negated ? " NOT IN (" : " IN (");
            query(*in.query);
            w(")");
            break;
        }
        case ExprKind::IsNull: {
            const auto& n = as<IsNullExpr>(e);
            operand(*n.operand, PAdditive);
            w(n.negated ? " IS NOT NULL" : " IS NULL");
            break;
        }
        case ExprKind::Exists:
            w("EXISTS (");
            query(*as<ExistsExpr>(e).query);
            w(")");
            break;
        case ExprKind::Subquery:
            w("(");
            query(*as<SubqueryExpr>(e).query);
            w(")");
            break;
        case ExprKind::Case: {
            const auto& c = as<CaseExpr>(e);
            w("CASE");
            // With an operand this is the simple form, CASE x WHEN 1 THEN ...; without one each
            // WHEN holds a condition. The keywords separate the parts, so none of them needs
            // operand().
            if (c.operand) {
                w(" ");
                expr(*c.operand);
            }
            for (const CaseWhen& cw : c.whens) {
                w(" WHEN ");
                expr(*cw.when);
                w(" THEN ");
                expr(*cw.then);
            }
            if (c.elseExpr) {
                w(" ELSE ");
                expr(*c.elseExpr);
            }
            w(" END");
            break;
        }
        case ExprKind::FunctionCall: {
            const auto& f = as<FunctionCallExpr>(e);
            // Reserved words that name functions print bare: [LEFT](...) would be a user function.
            if (f.name.parts.size() == 1 && isReservedWord(f.name.parts.front()))
                w(f.name.parts.front().toUpper());
            else
                name(f.name);
            w("(");
            // The star stands in for an argument list, as in COUNT(*), while DISTINCT is followed
            // by the arguments, as in COUNT(DISTINCT a).
            if (f.star) w("*");
            if (f.distinct) w("DISTINCT ");
            exprList(f.args);
            w(")");
            break;
        }
        case ExprKind::Cast: {
            const auto& c = as<CastExpr>(e);
            w("CAST(");
            expr(*c.operand);
            w(" AS ");
            w(printDataType(c.type));
            w(")");
            break;
        }
        case ExprKind::Convert: {
            const auto& c = as<ConvertExpr>(e);
            w("CONVERT(");
            // The type comes before the value here, the reverse of CAST, and the optional style is
            // the third argument.
            w(printDataType(c.type));
            w(", ");
            expr(*c.operand);
            if (c.style) {
                w(", ");
                expr(*c.style);
            }
            w(")");
            break;
        }
        case ExprKind::DateUnit:
            // The unit is a bare keyword argument, as day is in DATEADD(day, 1, d). Quoting it as
            // a string or a name would change what the function receives.
            w(as<DateUnitExpr>(e).unit);
            break;
        }
    }

    // Prints one source of a FROM clause with its alias. Joins and pivots contain further table
    // references, so this recurses and the leftmost source is written first.
    void tableRef(const TableRef& t) {
        switch (t.kind) {
        case TableRefKind::Table: {
            const auto& n = as<NamedTableRef>(t);
            name(n.name);
            alias(n.alias);
            break;
        }
        case TableRefKind::Variable: {
            const auto& v = as<VariableTableRef>(t);
            w(v.name);
            alias(v.alias);
            break;
        }
        case TableRefKind::Derived: {
            const auto& d = as<DerivedTableRef>(t);
            w("(");
            query(*d.query);
            w(")");
            alias(d.alias);
            // The column list belongs to the alias and follows it directly, as in (SELECT ...) AS
            // d(a, b), so it has to come after alias().
            if (!d.columns.isEmpty()) identList(d.columns);
            break;
        }
        case TableRefKind::Function: {
            const auto& f = as<FunctionTableRef>(t);
            name(f.name);
            w("(");
            exprList(f.args);
            w(")");
            alias(f.alias);
            break;
        }
        case TableRefKind::Pivot: {
            const auto& p = as<PivotTableRef>(t);
            tableRef(*p.source);
            // The two forms differ only in what comes before FOR: UNPIVOT names the column that
            // receives the values, whereas PIVOT has an aggregate call there.
            if (p.unpivot) {
                w(" UNPIVOT (");
                ident(p.valueColumn);
            } else {
                w(" PIVOT (");
                expr(*p.aggregate);
            }
            w(" FOR ");
            ident(p.forColumn);
            w(" IN ");
            // Pivot values are written as identifiers, not literals. A value such as 2020 begins
            // with a digit, so quoteName() brackets it and the list reads ([2020], [2021]).
            identList(p.values);
            w(")");
            alias(p.alias);
            break;
        }
        case TableRefKind::Join: {
            const auto& j = as<JoinRef>(t);
            tableRef(*j.left);
            switch (j.type) {
            case JoinType::Inner:
                w(" INNER JOIN ");
                break;
            case JoinType::Left:
                w(" LEFT JOIN ");
                break;
            case JoinType::Right:
                w(" RIGHT JOIN ");
                break;
            case JoinType::Full:
                w(" FULL JOIN ");
                break;
            case JoinType::Cross:
                w(" CROSS JOIN ");
                break;
            case JoinType::CrossApply:
                w(" CROSS APPLY ");
                break;
            case JoinType::OuterApply:
                w(" OUTER APPLY ");
                break;
            }
            // Joins group to the left when written in a row, so a join on the left side prints
            // flat. One on the right side needs parentheses, as in a LEFT JOIN (b INNER JOIN c ON
            // ...) ON ..., or its tables would join in another order.
            if (j.right->kind == TableRefKind::Join) {
                w("(");
                tableRef(*j.right);
                w(")");
            } else {
                tableRef(*j.right);
            }
            // CROSS JOIN and the APPLY forms take no condition, so a missing one is normal and
            // nothing is written for it.
            if (j.on) {
                w(" ON ");
                expr(*j.on);
            }
            break;
        }
        }
    }

    // An empty string means that there is no alias. Callers can therefore pass the field
    // unconditionally, and the leading space appears only together with AS.
    void alias(const QString& a) {
        if (!a.isEmpty()) {
            w(" AS ");
            ident(a);
        }
    }

    void fromList(const std::vector<TableRefPtr>& from) {
        for (size_t i = 0; i < from.size(); ++i) {
            if (i) w(", ");
            tableRef(*from[i]);
        }
    }

    // Writes the WITH prefix including its trailing space, so the statement or query can follow at
    // once. An empty list leaves no trace.
    void ctes(const std::vector<Cte>& list) {
        if (list.empty()) return;
        w("WITH ");
        for (size_t i = 0; i < list.size(); ++i) {
            if (i) w(", ");
            ident(list[i].name);
            if (!list[i].columns.isEmpty()) identList(list[i].columns);
            w(" AS (");
            query(*list[i].query);
            w(")");
        }
        w(" ");
    }

    // The hint name is written as stored because it is a keyword, possibly of several words;
    // brackets would break it. A value follows after a space, as in OPTION (MAXDOP 1).
    void hints(const std::vector<QueryHint>& list) {
        if (list.empty()) return;
        w(" OPTION (");
        for (size_t i = 0; i < list.size(); ++i) {
            if (i) w(", ");
            w(list[i].name);
            if (list[i].value) {
                w(" ");
                expr(*list[i].value);
            }
        }
        w(")");
    }

    // ORDER BY and OPTION belong to the whole query, not to a single SELECT, so they come after
    // the complete body with all its set operations.
    void query(const Query& q) {
        ctes(q.ctes);
        body(*q.body);
        if (!q.orderBy.empty()) {
            w(" ORDER BY ");
            for (size_t i = 0; i < q.orderBy.size(); ++i) {
                if (i) w(", ");
                expr(*q.orderBy[i].expr);
                // Ascending is the default order in T-SQL, so only the descending case is spelled
                // out.
                if (q.orderBy[i].descending) w(" DESC");
            }
        }
        hints(q.hints);
    }

    // A parenthesized body goes back through query() rather than spec(), which keeps its own ORDER
    // BY inside the parentheses.
    void body(const QueryBody& b) {
        switch (b.kind) {
        case QueryBodyKind::Spec:
            spec(as<QuerySpec>(b));
            break;
        case QueryBodyKind::Paren:
            w("(");
            query(*as<ParenQuery>(b).query);
            w(")");
            break;
        case QueryBodyKind::SetOp: {
            const auto& s = as<SetOpQuery>(b);
            body(*s.left);
            switch (s.op) {
            case SetOp::Union:
                w(" UNION ");
                break;
            case SetOp::UnionAll:
                w(" UNION ALL ");
                break;
            case SetOp::Intersect:
                w(" INTERSECT ");
                break;
            case SetOp::Except:
                w(" EXCEPT ");
                break;
            }
            // Set operations chain to the left; a right operand that is itself one
            // (INTERSECT binding tighter) needs parentheses only when it is not INTERSECT.
            const bool wrap = s.right->kind == QueryBodyKind::SetOp &&
                              !(as<SetOpQuery>(*s.right).op == SetOp::Intersect && s.op != SetOp::Intersect);
            // For a EXCEPT (b UNION c) the parentheses stay, since without them c would be
            // combined with the result of a EXCEPT b. A UNION whose right side is b INTERSECT c
            // prints bare, because INTERSECT is applied first anyway.
            if (wrap) w("(");
            body(*s.right);
            if (wrap) w(")");
            break;
        }
        }
    }

    // A value item that would print as "@v = ..." reads back as an assignment:
    // it keeps its parentheses.
    void selectValue(const Expr& e) {
        // Printed by a separate Printer, so the text can be examined before anything reaches this
        // one's output.
        const QString text = printExpr(e);
        const std::vector<Token> tokens = tokenize(text);
        // Checks the leading tokens instead of the root node, which also catches a comparison
        // deeper in the tree: @v = 1 AND x = 2 has an AND at its root but begins with the same two
        // tokens. In @v + 1 = 2 the second token is a plus, so no parentheses are added.
        const bool looksAssigned =
            tokens.size() > 1 && tokens[0].type == TokenType::Variable && tokens[1].type == TokenType::Eq;
        if (looksAssigned) w("(");
        w(text);
        if (looksAssigned) w(")");
    }

    // RETURN takes a value only when it starts as a number, a variable, '-', NULL
    // or a parenthesis: anything else is written in parentheses.
    void returnValue(const Expr& e) {
        const QString text = printExpr(e);
        const std::vector<Token> tokens = tokenize(text);
        // Needs at least one token, which holds as long as the expression printed something other
        // than blanks.
        const Token& first = tokens.front();
        // Only the first token counts: @a + 1 stays bare, while a call or a string is wrapped.
        // Text that already begins with a parenthesis, such as (a + b) * c, gets an outer pair as
        // well.
        const bool plain = first.type == TokenType::Integer || first.type == TokenType::Variable ||
                           first.type == TokenType::Minus || first.kw == Kw::NULL_;
        if (!plain) w("(");
        w(text);
        if (!plain) w(")");
    }

    // Prints the clauses in the fixed order that T-SQL demands, from the select list through INTO,
    // FROM, WHERE and GROUP BY to HAVING. ORDER BY is absent because query() writes it.
    void spec(const QuerySpec& s) {
        w("SELECT ");
        if (s.distinct) w("DISTINCT ");
        if (s.top) {
            w("TOP ");
            operand(*s.top, PPrimary);
            w(" ");
        }
        for (size_t i = 0; i < s.items.size(); ++i) {
            if (i) w(", ");
            const SelectItem& item = s.items[i];
            // A real assignment is stored with its variable apart from the expression and is
            // written without parentheses. The other items go through selectValue(), so that a
            // comparison is not mistaken for one.
            if (!item.variable.isEmpty()) {
                w(item.variable);
                w(" = ");
                expr(*item.expr);
            } else {
                selectValue(*item.expr);
            }
            alias(item.alias);
        }
        if (!s.into.empty()) {
            w(" INTO ");
            name(s.into);
        }
        if (!s.from.empty()) {
            w(" FROM ");
            fromList(s.from);
        }
        if (s.where) {
            w(" WHERE ");
            expr(*s.where);
        }
        if (!s.groupBy.empty()) {
            w(" GROUP BY ");
            exprList(s.groupBy);
        }
        if (s.having) {
            w(" HAVING ");
            expr(*s.having);
        }
    }

    // A null clause prints nothing, so callers can pass their pointer unchecked. They must call it
    // at the right point: after the column list of an INSERT, after SET in an UPDATE and after the
    // target of a DELETE.
    void output(const OutputClause* o) {
        if (!o) return;
        w(" OUTPUT ");
        // The clause keeps its items in a query whose body must be a QuerySpec. Only the select
        // list of that query is used here.
        const auto& s = as<QuerySpec>(*o->query->body);
        for (size_t i = 0; i < s.items.size(); ++i) {
            if (i) w(", ");
            selectValue(*s.items[i].expr);
            alias(s.items[i].alias);
        }
        if (o->hasInto()) {
            w(" INTO ");
            target(o->into);
            if (!o->intoColumns.isEmpty()) {
                w(" ");
                identList(o->intoColumns);
            }
        }
    }

    // A target is either a table variable or a named table, and a filled variable wins. The
    // variable is written as stored, since brackets around @t would turn it into an ordinary name.
    void target(const DmlTarget& t) {
        if (!t.variable.isEmpty())
            w(t.variable);
        else
            name(t.name);
    }

    void indexColumns(const std::vector<IndexColumn>& cols) {
        w("(");
        for (size_t i = 0; i < cols.size(); ++i) {
            if (i) w(", ");
            ident(cols[i].name);
            if (cols[i].descending) w(" DESC");
        }
        w(")");
    }

    // Puts its space before the word, so it suits places right after PRIMARY KEY or UNIQUE. Any
    // other value prints nothing and leaves the choice to the server's default.
    void clustering(Clustering c) {
        if (c == Clustering::Clustered)
            w(" CLUSTERED");
        else if (c == Clustering::NonClustered)
            w(" NONCLUSTERED");
    }

    // Without columns the reference points to the primary key of the other table, so an empty list
    // is left out. The actions are keyword text and are written as stored.
    void references(const ForeignKeyRef& r) {
        w("REFERENCES ");
        name(r.table);
        if (!r.columns.isEmpty()) {
            w(" ");
            identList(r.columns);
        }
        if (!r.onDelete.isEmpty()) {
            w(" ON DELETE ");
            w(r.onDelete);
        }
        if (!r.onUpdate.isEmpty()) {
            w(" ON UPDATE ");
            w(r.onUpdate);
        }
    }

    // Serves both places where a constraint may stand. On a column, the key columns are implied
    // and omitted, and a foreign key shrinks to its REFERENCES part. On a table the full form is
    // written, as in CONSTRAINT fk FOREIGN KEY (a) REFERENCES t (id).
    void constraint(const TableConstraint& c, bool onColumn) {
        if (!c.name.isEmpty()) {
            w("CONSTRAINT ");
            ident(c.name);
            w(" ");
        }
        switch (c.type) {
        case ConstraintType::PrimaryKey:
            w("PRIMARY KEY");
            break;
        case ConstraintType::Unique:
            w("UNIQUE");
            break;
        case ConstraintType::ForeignKey:
            w(onColumn ? "" : "FOREIGN KEY");
            break;
        }
        // A foreign key builds no index, so the clustering words do not apply to it.
        if (c.type != ConstraintType::ForeignKey) clustering(c.clustering);
        if (!onColumn) {
            w(" ");
            indexColumns(c.columns);
        }
        if (c.type == ConstraintType::ForeignKey) {
            if (!onColumn) w(" ");
            references(c.references);
        }
    }

    // Used for CREATE TABLE, table variables and both ADD and ALTER COLUMN in alterTable(), so a
    // change here alters the text of all of them.
    void column(const ColumnDef& c) {
        ident(c.name);
        w(" ");
        w(printDataType(c.type));
        if (c.identity) {
            w(QStringLiteral(" IDENTITY(%1, %2)").arg(c.identitySeed).arg(c.identityIncrement));
        }
        // A column that states neither NULL nor NOT NULL prints neither, because the server then
        // applies its own default, which may differ from both.
        if (c.nullability == Nullability::Null)
            w(" NULL");
        else if (c.nullability == Nullability::NotNull)
            w(" NOT NULL");
        if (c.defaultValue) {
            if (!c.defaultName.isEmpty()) {
                w(" CONSTRAINT ");
                ident(c.defaultName);
            }
            w(" DEFAULT ");
            // A default weaker than additive, such as a comparison, is wrapped, which keeps it
            // apart from the constraints that may follow.
            operand(*c.defaultValue, PAdditive);
        }
        for (const TableConstraint& k : c.constraints) {
            w(" ");
            constraint(k, true);
        }
    }

    // Columns and table constraints share one comma-separated list. The flag spans both loops, so
    // the comma between the last column and the first constraint is written too.
    void tableDef(const TableDef& def) {
        w("(");
        bool first = true;
        for (const ColumnDef& c : def.columns) {
            if (!first) w(", ");
            first = false;
            column(c);
        }
        for (const TableConstraint& k : def.constraints) {
            if (!first) w(", ");
            first = false;
            constraint(k, false);
        }
        w(")");
    }

    // Puts the separator between statements but not after the last one; callers that need a
    // closing semicolon add it themselves.
    void statements(const std::vector<StmtPtr>& list, const char* separator) {
        for (size_t i = 0; i < list.size(); ++i) {
            // Two positions are kept: end, just after the previous statement, and start, after the
            // separator. The test reads at start and the semicolon goes in at end, so PRINT 1
            // followed by (SELECT 2) becomes PRINT 1; (SELECT 2).
            const qsizetype end = out.size();
            if (i) w(separator);
            const qsizetype start = out.size();
            stmt(*list[i]);
            // "(SELECT ...)" after a statement would continue its last expression.
            if (i && start < out.size() && out[start] == u'(') out.insert(end, u';');
        }
    }

    // Prints one statement without a terminator, except for MERGE. Statements that contain others
    // call back into this method or statements(). A StmtKind without a case prints nothing.
    void stmt(const Stmt& s) {
        switch (s.kind) {
        case StmtKind::Select:
            query(*as<SelectStmt>(s).query);
            break;
        case StmtKind::Insert: {
            const auto& i = as<InsertStmt>(s);
            // The WITH list must come before the verb, so INSERT, UPDATE, DELETE and MERGE each
            // print it first instead of leaving it to query().
            ctes(i.ctes);
            w("INSERT INTO ");
            target(i.target);
            if (!i.columns.isEmpty()) {
                w(" ");
                identList(i.columns);
            }
            output(i.output.get());
            switch (i.source) {
            case InsertStmt::Source::Values:
                w(" VALUES ");
                // Each row has its own parentheses, so two rows of two values give VALUES (1, 2),
                // (3, 4).
                for (size_t r = 0; r < i.rows.size(); ++r) {
                    if (r) w(", ");
                    w("(");
                    exprList(i.rows[r]);
                    w(")");
                }
                break;
            case InsertStmt::Source::Query:
                w(" ");
                query(*i.query);
                break;
            case InsertStmt::Source::Exec:
                w(" ");
                stmt(*i.exec);
                break;
            case InsertStmt::Source::DefaultValues:
                w(" DEFAULT VALUES");
                break;
            }
            break;
        }
        case StmtKind::Update: {
            const auto& u = as<UpdateStmt>(s);
            ctes(u.ctes);
            w("UPDATE ");
            target(u.target);
            w(" SET ");
            for (size_t i = 0; i < u.sets.size(); ++i) {
                if (i) w(", ");
                name(u.sets[i].column);
                w(" = ");
                expr(*u.sets[i].value);
            }
            output(u.output.get());
            if (!u.from.empty()) {
                w(" FROM ");
                fromList(u.from);
            }
            if (u.where) {
                w(" WHERE ");
                expr(*u.where);
            }
            hints(u.hints);
            break;
        }
        case StmtKind::Delete: {
            const auto& d = as<DeleteStmt>(s);
            ctes(d.ctes);
            w("DELETE FROM ");
            target(d.target);
            output(d.output.get());
            if (!d.from.empty()) {
                // This second FROM is the T-SQL extension that joins further tables to choose the
                // rows; the first one only introduces the target.
                w(" FROM ");
                fromList(d.from);
            }
            if (d.where) {
                w(" WHERE ");
                expr(*d.where);
            }
            break;
        }
        case StmtKind::Declare: {
            const auto& d = as<DeclareStmt>(s);
            w("DECLARE ");
            for (size_t i = 0; i < d.variables.size(); ++i) {
                if (i) w(", ");
                w(d.variables[i].name);
                w(" ");
                w(printDataType(d.variables[i].type));
                if (d.variables[i].init) {
                    w(" = ");
                    expr(*d.variables[i].init);
                }
            }
            break;
        }
        case StmtKind::DeclareTable: {
            const auto& d = as<DeclareTableStmt>(s);
            w("DECLARE ");
            w(d.name);
            w(" TABLE ");
            tableDef(d.table);
            break;
        }
        case StmtKind::DeclareCursor: {
            const auto& d = as<DeclareCursorStmt>(s);
            w("DECLARE ");
            ident(d.name);
            w(" CURSOR ");
            // Options such as LOCAL or FAST_FORWARD are keywords written as stored, each with a
            // trailing space, so FOR follows correctly even when there are none.
            for (const QString& o : d.options) {
                w(o);
                w(" ");
            }
            w("FOR ");
            query(*d.query);
            break;
        }
        case StmtKind::Open:
            w("OPEN ");
            ident(as<OpenStmt>(s).cursor);
            break;
        case StmtKind::Close:
            w("CLOSE ");
            ident(as<CloseStmt>(s).cursor);
            break;
        case StmtKind::Deallocate:
            w("DEALLOCATE ");
            ident(as<DeallocateStmt>(s).cursor);
            break;
        case StmtKind::Fetch: {
            const auto& f = as<FetchStmt>(s);
            w("FETCH ");
            w(f.direction);
            w(" FROM ");
            ident(f.cursor);
            if (!f.into.isEmpty()) {
                w(" INTO ");
                w(f.into.join(QStringLiteral(", ")));
            }
            break;
        }
        case StmtKind::SetVariable: {
            const auto& v = as<SetVariableStmt>(s);
            w("SET ");
            w(v.variable);
            w(" = ");
            expr(*v.value);
            break;
        }
        case StmtKind::SetOption: {
            const auto& o = as<SetOptionStmt>(s);
            w("SET ");
            w(o.options.join(QStringLiteral(", ")));
            // IDENTITY_INSERT is the one option here that takes both a table and ON or OFF, as in
            // SET IDENTITY_INSERT dbo.Orders ON. Its value is a dotted name, so it is split and
            // each part is quoted as a name instead of printing as a string.
            const bool identityInsert =
                o.options.size() == 1 && o.options.front() == QLatin1String("IDENTITY_INSERT");
            if (!o.value.isEmpty()) {
                w(" ");
                w(identityInsert ? joinName(o.value.split(QLatin1Char('.'))) : stringLiteral(o.value, false));
                // Leaves the statement switch: any other option with a value is complete now, and
                // ON or OFF must not follow. Options without a value fall through to the switch
                // word below and may be several, as in SET NOCOUNT, XACT_ABORT ON.
                if (!identityInsert) break;
            }
            w(o.on ? " ON" : " OFF");
            break;
        }
        case StmtKind::SetIsolation:
            w("SET TRANSACTION ISOLATION LEVEL ");
            w(as<SetIsolationStmt>(s).level);
            break;
        case StmtKind::If: {
            const auto& i = as<IfStmt>(s);
            w("IF ");
            expr(*i.condition);
            w(" ");
            stmt(*i.then);
            if (i.otherwise) {
                w(" ELSE ");
                stmt(*i.otherwise);
            }
            break;
        }
        case StmtKind::While: {
            const auto& l = as<WhileStmt>(s);
            w("WHILE ");
            expr(*l.condition);
            w(" ");
            // The body is a single statement. A body of several is a block, which brings its own
            // BEGIN and END.
            stmt(*l.body);
            break;
        }
        case StmtKind::Block: {
            const auto& b = as<BlockStmt>(s);
            w("BEGIN ");
            statements(b.statements, " ");
            // The space before END is needed only after a statement; BEGIN has already written
            // one, so an empty block gives BEGIN END.
            w(b.statements.empty() ? "END" : " END");
            break;
        }
        case StmtKind::Break:
            w("BREAK");
            break;
        case StmtKind::Continue:
            w("CONTINUE");
            break;
        case StmtKind::Return: {
            w("RETURN");
            if (const auto& v = as<ReturnStmt>(s).value) {
                w(" ");
                returnValue(*v);
            }
            break;
        }
        case StmtKind::Print:
            w("PRINT ");
            expr(*as<PrintStmt>(s).value);
            break;
        case StmtKind::Exec: {
            const auto& e = as<ExecStmt>(s);
            w("EXEC ");
            name(e.procedure);
            for (size_t a = 0; a < e.args.size(); ++a) {
                w(a ? ", " : " ");
                // The name and output lists may be shorter than the argument list, hence the
                // bounds checks. A missing or empty name makes the argument positional, and a
                // missing flag means no OUTPUT.
                if (int(a) < e.argNames.size() && !e.argNames[int(a)].isEmpty())
                    w(e.argNames[int(a)] + QStringLiteral(" = "));
                expr(*e.args[a]);
                if (int(a) < e.argOutput.size() && e.argOutput[int(a)]) w(" OUTPUT");
            }
            break;
        }
        case StmtKind::BeginTran:
        case StmtKind::Commit:
        case StmtKind::Rollback: {
            // The three kinds share one node type, so only s.kind tells which keyword to print.
            const auto& t = static_cast<const TransactionStmt&>(s);
            w(s.kind == StmtKind::BeginTran ? "BEGIN TRANSACTION"
              : s.kind == StmtKind::Commit  ? "COMMIT TRANSACTION"
                                            : "ROLLBACK TRANSACTION");
            if (!t.name.isEmpty()) {
                w(" ");
                // A name that starts with @ is a variable holding the transaction name.
                // quoteName() would bracket it, since @ is not accepted as a first character, and
                // the server would then see a fixed name.
                w(t.name.startsWith(QLatin1Char('@')) ? t.name : quoteName(t.name));
            }
            break;
        }
        case StmtKind::CreateTable: {
            const auto& c = as<CreateTableStmt>(s);
            w("CREATE TABLE ");
            name(c.name);
            w(" ");
            tableDef(c.table);
            break;
        }
        case StmtKind::AlterTable:
            alterTable(as<AlterTableStmt>(s));
            break;
        case StmtKind::CreateIndex: {
            const auto& c = as<CreateIndexStmt>(s);
            w("CREATE ");
            if (c.unique) w("UNIQUE ");
            // Spelled out instead of calling clustering(), because here the word stands before
            // INDEX and needs its space after it, not before.
            if (c.clustering == Clustering::Clustered)
                w("CLUSTERED ");
            else if (c.clustering == Clustering::NonClustered)
                w("NONCLUSTERED ");
            w("INDEX ");
            ident(c.name);
            w(" ON ");
            name(c.table);
            w(" ");
            indexColumns(c.columns);
            break;
        }
        case StmtKind::DropIndex: {
            const auto& d = as<DropIndexStmt>(s);
            w("DROP INDEX ");
            // Uses the table-first form, so the index is the last part of the dotted name, as in
            // DROP INDEX dbo.Orders.ix.
            name(d.table);
            w(".");
            ident(d.index);
            break;
        }
        case StmtKind::DropTable: {
            w("DROP TABLE ");
            const auto& d = as<DropTableStmt>(s);
            for (size_t i = 0; i < d.tables.size(); ++i) {
                if (i) w(", ");
                name(d.tables[i]);
            }
            break;
        }
        case StmtKind::CreateTrigger: {
            const auto& t = as<CreateTriggerStmt>(s);
            w("CREATE TRIGGER ");
            name(t.name);
            w(" ON ");
            name(t.table);
            w(t.timing == CreateTriggerStmt::Timing::For     ? " FOR "
              : t.timing == CreateTriggerStmt::Timing::After ? " AFTER "
                                                             : " INSTEAD OF ");
            // The events come out in this fixed order whatever order the source used, so equal
            // triggers give equal text.
            QStringList events;
            if (t.onInsert) events << QStringLiteral("INSERT");
            if (t.onUpdate) events << QStringLiteral("UPDATE");
            if (t.onDelete) events << QStringLiteral("DELETE");
            w(events.join(QStringLiteral(", ")));
            w(" AS ");
            // The body has no closing word in T-SQL, so it extends to the end of the text.
            statements(t.body, " ");
            break;
        }
        case StmtKind::DropTrigger: {
            w("DROP TRIGGER ");
            const auto& d = as<DropTriggerStmt>(s);
            for (size_t i = 0; i < d.triggers.size(); ++i) {
                if (i) w(", ");
                name(d.triggers[i]);
            }
            break;
        }
        case StmtKind::CreateView: {
            const auto& v = as<CreateViewStmt>(s);
            w("CREATE VIEW ");
            name(v.name);
            if (!v.columns.isEmpty()) {
                w(" ");
                identList(v.columns);
            }
            w(" AS ");
            query(*v.query);
            break;
        }
        case StmtKind::TryCatch: {
            const auto& t = as<TryCatchStmt>(s);
            w("BEGIN TRY ");
            statements(t.tryBody, "; ");
            // The separator stands only between statements, so the semicolon after the last one is
            // added here. Two statements give BEGIN TRY a; b; END TRY, and an empty body gives
            // BEGIN TRY END TRY without a stray semicolon.
            w(t.tryBody.empty() ? "END TRY BEGIN CATCH " : "; END TRY BEGIN CATCH ");
            statements(t.catchBody, "; ");
            w(t.catchBody.empty() ? "END CATCH" : "; END CATCH");
            break;
        }
        case StmtKind::Raiserror: {
            const auto& r = as<RaiserrorStmt>(s);
            w("RAISERROR(");
            expr(*r.message);
            w(", ");
            expr(*r.severity);
            w(", ");
            expr(*r.state);
            // The first three arguments are mandatory; these extra ones fill the placeholders in
            // the message, in order.
            for (const ExprPtr& a : r.args) {
                w(", ");
                expr(*a);
            }
            w(")");
            if (!r.options.isEmpty()) w(QStringLiteral(" WITH ") + r.options.join(QStringLiteral(", ")));
            break;
        }
        case StmtKind::Throw: {
            const auto& t = as<ThrowStmt>(s);
            w("THROW");
            // A bare THROW raises the caught error again inside a CATCH block. When a number is
            // present, the message and state must be present as well, because they are
            // dereferenced without a test.
            if (t.number) {
                w(" ");
                expr(*t.number);
                w(", ");
                expr(*t.message);
                w(", ");
                expr(*t.state);
            }
            break;
        }
        case StmtKind::Merge: {
            const auto& m = as<MergeStmt>(s);
            ctes(m.ctes);
            w("MERGE INTO ");
            // Printed as a table reference rather than through target(), so the target can carry
            // an alias that the condition and the actions refer to.
            tableRef(*m.targetRef);
            w(" USING ");
            tableRef(*m.source);
            w(" ON ");
            expr(*m.on);
            for (const MergeAction& a : m.actions) {
                // Both NOT MATCHED forms are written with their side, although BY TARGET is the
                // default, so the text does not depend on how the source spelled it.
                w(a.when == MergeAction::When::Matched              ? " WHEN MATCHED"
                  : a.when == MergeAction::When::NotMatchedBySource ? " WHEN NOT MATCHED BY SOURCE"
                                                                    : " WHEN NOT MATCHED BY TARGET");
                if (a.condition) {
                    w(" AND ");
                    expr(*a.condition);
                }
                switch (a.verb) {
                case MergeAction::Verb::Delete:
                    w(" THEN DELETE");
                    break;
                case MergeAction::Verb::Update:
                    w(" THEN UPDATE SET ");
                    for (size_t i = 0; i < a.sets.size(); ++i) {
                        if (i) w(", ");
                        name(a.sets[i].column);
                        w(" = ");
                        expr(*a.sets[i].value);
                    }
                    break;
                case MergeAction::Verb::Insert:
                    w(" THEN INSERT");
                    if (!a.columns.isEmpty()) {
                        w(" ");
                        identList(a.columns);
                    }
                    w(" VALUES (");
                    exprList(a.values);
                    w(")");
                    break;
                }
            }
            // T-SQL requires MERGE to end with a semicolon, so it belongs to the statement itself
            // and does not depend on the separator used by statements().
            w(";");
            break;
        }
        case StmtKind::Waitfor: {
            const auto& wf = as<WaitforStmt>(s);
            w("WAITFOR DELAY ");
            expr(*wf.value);
            break;
        }
        }
    }

    // ALL is a keyword here, as in DISABLE TRIGGER ALL, and brackets would turn it into the name
    // of one object. Only this exact uppercase spelling is recognized; other entries are quoted as
    // names.
    void names(const QStringList& list) {
        for (int i = 0; i < list.size(); ++i) {
            if (i) w(", ");
            if (list[i] == QLatin1String("ALL"))
                w("ALL");
            else
                ident(list[i]);
        }
    }

    void alterTable(const AlterTableStmt& a) {
        w("ALTER TABLE ");
        name(a.table);
        // States whether existing rows are checked against the constraint. It has to stand between
        // the table name and the action, and nothing is written when the source left it open.
        if (a.withCheck == AlterTableStmt::WithCheck::Check)
            w(" WITH CHECK");
        else if (a.withCheck == AlterTableStmt::WithCheck::NoCheck)
            w(" WITH NOCHECK");
        switch (a.action) {
        case AlterTableStmt::Action::Add: {
            w(" ADD ");
            // One ADD introduces the whole list, with columns before constraints. As in
            // tableDef(), the shared flag places the comma between the two groups, but no
            // parentheses surround them.
            bool first = true;
            for (const ColumnDef& c : a.columns) {
                if (!first) w(", ");
                first = false;
                column(c);
            }
            for (const TableConstraint& k : a.constraints) {
                if (!first) w(", ");
                first = false;
                constraint(k, false);
            }
            break;
        }
        case AlterTableStmt::Action::DropColumn:
            w(" DROP COLUMN ");
            names(a.names);
            break;
        case AlterTableStmt::Action::DropConstraint:
            w(" DROP CONSTRAINT ");
            names(a.names);
            break;
        case AlterTableStmt::Action::AlterColumn:
            w(" ALTER COLUMN ");
            // Needs exactly the first entry of the column list, which must not be empty.
            column(a.columns.front());
            break;
        case AlterTableStmt::Action::EnableTrigger:
            w(" ENABLE TRIGGER ");
            names(a.names);
            break;
        case AlterTableStmt::Action::DisableTrigger:
            w(" DISABLE TRIGGER ");
            names(a.names);
            break;
        case AlterTableStmt::Action::CheckConstraint:
            w(" CHECK CONSTRAINT ");
            names(a.names);
            break;
        case AlterTableStmt::Action::NocheckConstraint:
            w(" NOCHECK CONSTRAINT ");
            names(a.names);
            break;
        }
    }
};

// Decides whether a name can stand without brackets. It errs towards quoting, since brackets
// around an ordinary name do not change its meaning, while a missing pair can.
bool isPlainName(const QString& s) {
    if (s.isEmpty()) return false;
    const QChar first = s.front();
    // The first character is held to a stricter set than the rest. Digits, @ and $ are accepted
    // only later in the name: a1 is plain, but 1a would read as a number and @a as a variable. The
    // # is allowed so that temporary tables such as #t print bare.
    if (!(first.isLetter() || first == u'_' || first == u'#')) return false;
    for (const QChar c : s)
        if (!(c.isLetterOrNumber() || c == u'_' || c == u'#' || c == u'@' || c == u'$')) return false;
    // A name made of valid characters still needs brackets when it is a keyword, or the parser
    // would read it as syntax.
    return !isReservedWord(s);
}

} // namespace

// Brackets a name only when isPlainName() refuses it. A closing bracket inside is doubled so that
// it does not end the name early: a]b becomes [a]]b]. An opening bracket needs no change. It takes
// a single part; dotted names go through joinName().
QString quoteName(const QString& part) {
    if (isPlainName(part)) return part;
    return QLatin1Char('[') + QString(part).replace(QLatin1Char(']'), QStringLiteral("]]")) +
           QLatin1Char(']');
}

QString printDataType(const DataType& t) {
    QString out = quoteName(t.name);
    // MAX takes precedence over stored numbers. Otherwise the parameters are listed in order, so
    // 10 and 2 give (10, 2), and a type without any gets no parentheses.
    if (t.max) {
        out += QStringLiteral("(MAX)");
    } else if (!t.params.isEmpty()) {
        out += QLatin1Char('(');
        for (int i = 0; i < t.params.size(); ++i) {
            if (i) out += QStringLiteral(", ");
            out += QString::number(t.params[i]);
        }
        out += QLatin1Char(')');
    }
    return out;
}

// Besides being an entry point, this is called by selectValue() and returnValue() in the middle of
// a run. It works there because the new Printer has its own output.
QString printExpr(const Expr& e) {
    Printer p;
    p.expr(e);
    return p.out;
}

QString printQuery(const Query& q) {
    Printer p;
    p.query(q);
    return p.out;
}

QString printTableRef(const TableRef& t) {
    Printer p;
    p.tableRef(t);
    return p.out;
}

QString printStatement(const Stmt& s) {
    Printer p;
    p.stmt(s);
    return p.out;
}

// Puts each top-level statement on a new line, while nested ones stay on the line of their parent.
// An empty list gives an empty string.
QString printStatements(const std::vector<StmtPtr>& statements) {
    Printer p;
    p.statements(statements, "\n");
    return p.out;
}

} // namespace tsql
