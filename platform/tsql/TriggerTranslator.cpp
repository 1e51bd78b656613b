/*
 * Turns a parsed T-SQL trigger body into SQLite triggers, one for each event that leaves any
 * statements. translateTrigger gives every event its own TriggerBody, which walks the body in
 * order and passes down a guard, the SQL of the enclosing IF conditions. TriggerBody is also the
 * environment its own Translator asks about names, so a variable resolves to the text it holds at
 * that point of the walk. The statements must therefore be translated in source order.
 */
#include "platform/tsql/TriggerTranslator.h"
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/SchemaCache.h"
#include "platform/tsql/Translator.h"

namespace tsql {

using namespace ast;

namespace {

class TriggerBody : public TranslationEnv {
public:
    TriggerBody(SchemaCache& schema, const QString& table, const QString& event)
        : m_schema(schema), m_table(table), m_event(event), m_tr(schema, *this) {}

    QStringList statements;

    // An empty guard means that the statements run unconditionally.
    void list(const std::vector<StmtPtr>& body, const QString& guard) {
        for (const StmtPtr& s : body)
            if (!statement(*s, guard)) return;
    }

    // False when the body ends here (RETURN).
    bool statement(const Stmt& s, const QString& guard) {
        switch (s.kind) {
        case StmtKind::Block:
            list(as<BlockStmt>(s).statements, guard);
            return true;
        case StmtKind::Declare:
            // Names are stored in lower case and assignments lower theirs too, so @Id and @ID are
            // one variable. The variables are taken one after another, and the entry in m_types is
            // what lets set() accept a later assignment.
            for (const VariableDecl& v : as<DeclareStmt>(s).variables) {
                m_types.insert(v.name.toLower(), typeFromAst(v.type));
                m_values.insert(v.name.toLower(), v.init ? exprSql(*v.init) : QStringLiteral("NULL"));
            }
            return true;
        case StmtKind::SetVariable: {
            const auto& sv = as<SetVariableStmt>(s);
            set(sv.variable.toLower(), exprSql(*sv.value), guard);
            return true;
        }
        case StmtKind::If: {
            const auto& i = as<IfStmt>(s);
            // The condition is translated once, before either branch. If the first branch assigns
            // a variable that the condition reads, ELSE still tests the value from before the IF.
            const QString cond = exprSql(*i.condition);
            statement(*i.then, both(guard, cond));
            if (i.otherwise) statement(*i.otherwise, both(guard, QStringLiteral("NOT (%1)").arg(cond)));
            return true;
        }
        case StmtKind::Insert: {
            const auto& ins = as<InsertStmt>(s);
            if (ins.source == InsertStmt::Source::Exec || ins.target.name.empty()) unsupported(s);
            QString head =
                QStringLiteral("INSERT INTO ") + Translator::quote(Translator::tableName(ins.target.name));
            if (!ins.columns.isEmpty()) {
                QStringList cols;
                for (const QString& c : ins.columns)
                    cols << Translator::quote(c);
                head += QStringLiteral(" (") + cols.join(QStringLiteral(", ")) + u')';
            }
            // The query may have its own WHERE, GROUP BY or UNION, so a guard cannot simply be
            // appended. It is put around the query as a subquery instead.
            if (ins.source == InsertStmt::Source::Query) {
                const QString q = QString::fromUtf8(m_tr.query(*ins.query).sql);
                statements << head + (guard.isEmpty()
                                          ? u' ' + q
                                          : QStringLiteral(" SELECT * FROM (%1) WHERE %2").arg(q, guard));
            } else {
                // Each VALUES row becomes an INSERT of its own in the form SELECT a, b. SQLite
                // allows a WHERE on a SELECT without FROM, which gives the guard a place that
                // VALUES would not.
                for (const auto& row : ins.rows) {
                    std::vector<const Expr*> exprs;
                    for (const ExprPtr& e : row)
                        exprs.push_back(e.get());
                    QString values = QString::fromUtf8(m_tr.expressions(exprs).sql);
                    if (!guard.isEmpty()) values += QStringLiteral(" WHERE ") + guard;
                    statements << head + u' ' + values;
                }
            }
            return true;
        }
        case StmtKind::Update:
            // The guard is cleared right after the translation because the same m_tr goes on to
            // translate expressions and queries to which it does not belong.
            m_tr.setExtraCondition(guard);
            statements << QString::fromUtf8(m_tr.update(as<UpdateStmt>(s)).sql);
            m_tr.setExtraCondition(QString());
            return true;
        case StmtKind::Delete:
            m_tr.setExtraCondition(guard);
            statements << QString::fromUtf8(m_tr.remove(as<DeleteStmt>(s)).sql);
            m_tr.setExtraCondition(QString());
            return true;
        case StmtKind::Select: {
            // SELECT @a = x, @b = y without FROM assigns; a row-returning SELECT has no reader here.
            const auto* spec = cast<QuerySpec>(as<SelectStmt>(s).query->body.get());
            if (!spec || !spec->from.empty()) unsupported(s);
            // Assignments take effect from left to right: in SELECT @a = 1, @b = @a + 1 the second
            // item already sees the new @a.
            for (const SelectItem& item : spec->items)
                if (!item.variable.isEmpty()) set(item.variable.toLower(), exprSql(*item.expr), guard);
            return true;
        }
        case StmtKind::Return:
            return false;
        case StmtKind::SetOption:
        // These produce no SQL: they change no rows, so the trigger is translated without them.
        case StmtKind::Print:
            return true;
        // Anything else fails the whole translation rather than being dropped silently from the
        // trigger.
        default:
            unsupported(s);
        }
        return true;
    }

private:
    [[noreturn]] static void unsupported(const Stmt& s) {
        throw makeError(err::kNotSupported, QStringLiteral("This statement is not supported in a trigger."),
                        s.offset);
    }
    // The parentheses keep an OR inside one condition from being split by AND, which binds
    // tighter: a OR b with c gives (a OR b) AND (c).
    static QString both(const QString& a, const QString& b) {
        return a.isEmpty() ? b : QStringLiteral("(%1) AND (%2)").arg(a, b);
    }
    void set(const QString& var, const QString& value, const QString& guard) {
        if (!m_types.contains(var))
            throw makeError(err::kMustDeclare,
                            QStringLiteral("Must declare the scalar variable \"%1\".").arg(var));
        // The old text becomes the ELSE arm, so it must be read before it is replaced. If x holds
        // 0 and is set to 5 under guard g, it becomes CASE WHEN g THEN 5 ELSE 0 END. A guard that
        // is false or NULL keeps the old value.
        const QString old = m_values.value(var, QStringLiteral("NULL"));
        m_values.insert(var, guard.isEmpty()
                                 ? value
                                 : QStringLiteral("CASE WHEN %1 THEN %2 ELSE %3 END").arg(guard, value, old));
    }
    QString exprSql(const Expr& e) {
        return QString::fromUtf8(m_tr.expressions({&e}).sql).mid(7); // after "SELECT "
    }

    // The lookup uses the name as given, so it must already be in lower case like the keys. A null
    // result means that the variable is not declared.
    const SqlType* variableType(const QString& name) const override {
        auto it = m_types.constFind(name);
        return it == m_types.constEnd() ? nullptr : &*it;
    }
    QString tableVariable(const QString&) const override { return QString(); }
    int literalAt(int) const override { return -1; }
    // SQLite does not allow bound parameters in a trigger body, so a variable is replaced by its
    // text. The parentheses keep that text a single operand: 1 + 2 used in @x * 3 gives (1 + 2) *
    // 3.
    QString variableSql(const QString& name) const override {
        return u'(' + m_values.value(name, QStringLiteral("NULL")) + u')';
    }
    // An empty result means that the name is not a pseudo table. In an INSERT trigger, inserted
    // becomes SELECT NEW."id" AS "id" and so on, while deleted selects NULL under the same column
    // names with WHERE 0. A body that reads both thus finds the same columns for each event, and
    // no row where SQLite has no NEW or OLD.
    QString pseudoTable(const QString& name, QString* columnsOf) const override {
        const bool inserted = name.compare(u"inserted", Qt::CaseInsensitive) == 0;
        const bool deleted = name.compare(u"deleted", Qt::CaseInsensitive) == 0;
        if (!inserted && !deleted) return QString();
        *columnsOf = m_table;
        const bool hasRow = inserted ? m_event != u"DELETE" : m_event != u"INSERT";
        const QString row = inserted ? QStringLiteral("NEW") : QStringLiteral("OLD");
        QStringList cols;
        if (const TableInfo* info = m_schema.table(m_table))
            for (const TableColumn& c : info->columns)
                cols << (hasRow ? row + u'.' + Translator::quote(c.name) : QStringLiteral("NULL")) +
                            QStringLiteral(" AS ") + Translator::quote(c.name);
        // With no columns known for the table, the SELECT still needs one item to be valid SQL.
        if (cols.isEmpty()) cols << QStringLiteral("NULL");
        return QStringLiteral("SELECT ") + cols.join(QStringLiteral(", ")) +
               (hasRow ? QString() : QStringLiteral(" WHERE 0"));
    }

    SchemaCache& m_schema;
    QString m_table, m_event;
    // m_types and m_values are constructed after m_tr, so no variable may be looked up through
    // *this while m_tr is being constructed.
    Translator m_tr;
    QHash<QString, SqlType> m_types;
    // Holds SQL text, not computed values; SQLite evaluates it when the trigger fires.
    QHash<QString, QString> m_values;
};

} // namespace

QStringList translateTrigger(SchemaCache& schema, const CreateTriggerStmt& s, const QString& name,
                             const QString& table) {
    QStringList out;
    const struct {
        bool on;
        const char* event;
        const char* suffix;
    } events[] = {
        {s.onInsert, "INSERT", "insert"}, {s.onUpdate, "UPDATE", "update"}, {s.onDelete, "DELETE", "delete"}};
    for (const auto& e : events) {
        if (!e.on) continue;
        // A new body for each event starts with no variables and resolves inserted and deleted for
        // that event.
        TriggerBody body(schema, table, QString::fromLatin1(e.event));
        body.list(s.body, QString());
        // SQLite requires at least one statement between BEGIN and END, so an event without any
        // gets no trigger.
        if (body.statements.isEmpty()) continue;
        QString nameLiteral = name;
        // The name also appears inside a string literal, where a single quote has to be doubled.
        nameLiteral.replace(u'\'', QStringLiteral("''"));
        // If the catalogue has no such row, the subquery gives NULL and the trigger does not fire.
        // All five texts go in through one arg call, which does not rescan what it has inserted,
        // so a %1 within the body, as in LIKE '%1', survives.
        out << QStringLiteral(
                   "CREATE TRIGGER %1 AFTER %2 ON %3 FOR EACH ROW WHEN (SELECT enabled FROM __kv_objects "
                   "WHERE xtype='TR' AND name='%4') BEGIN %5; END")
                   .arg(Translator::quote(name + u'$' + QLatin1String(e.suffix)), QLatin1String(e.event),
                        Translator::quote(table), nameLiteral, body.statements.join(QStringLiteral("; ")));
    }
    return out;
}

} // namespace tsql
