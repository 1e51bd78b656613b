/*
 * Turns the text of one T-SQL batch into a CompiledBatch: the parsed tree plus the translated
 * queries its statements need, each filed under the statement's node and a slot number. compile()
 * parses, then walks the statements in text order, recursing into blocks, branches, loops and
 * TRY/CATCH. The walk fills variable types and table-variable names as it meets the declarations,
 * and later statements are checked and translated against them, so the order matters. OUTPUT and
 * MERGE also need temp tables, whose names are made here and handed on inside the queries. Along
 * the way the batch is marked as writing or as not cacheable.
 */
#include "platform/tsql/BatchCompiler.h"
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/Parser.h"
#include "platform/tsql/SchemaCache.h"
#include <QScopeGuard>

namespace tsql {

using namespace ast;

// INTO belongs to the first SELECT of a set operation, so the walk goes down the left side: for
// SELECT a INTO t FROM x UNION SELECT b FROM y it returns the first SELECT. The result is null
// when that SELECT has no INTO.
const QuerySpec* selectInto(const SelectStmt& s) {
    const QueryBody* b = s.query ? s.query->body.get() : nullptr;
    while (b && b->kind == QueryBodyKind::SetOp)
        b = as<SetOpQuery>(*b).left.get();
    const auto* spec = cast<QuerySpec>(b);
    return spec && !spec->into.empty() ? spec : nullptr;
}

// The depth becomes part of each temp table name made here, so batches compiled at different
// depths get different names.
BatchCompiler::BatchCompiler(SchemaCache& schema, const LiftedLiterals& literals, int depth)
    : m_schema(schema), m_literals(literals), m_depth(depth), m_tr(schema, *this) {}

// Drops the leading @, lower-cases the rest and turns each character that is not a letter or digit
// into an underscore: @Row$Set at depth 2 gives __kv_tv2_row_set.
QString BatchCompiler::tableVariableTable(const QString& variable, int depth) {
    QString bare = variable.mid(1).toLower();
    for (QChar& c : bare)
        if (!c.isLetterOrNumber()) c = u'_';
    return QStringLiteral("__kv_tv%1_%2").arg(depth).arg(bare);
}

CompiledBatchPtr BatchCompiler::compile(const QString& text) {
    auto out = std::make_shared<CompiledBatch>();
    out->batch = parseBatch(text);
    // Holds the offset just after each newline, so the first line's start at 0 is not in the list:
    // "SELECT 1\nSELECT 2" gives only 9.
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == u'\n') out->lineStarts.append(i + 1);
    // Has to be filled before the walk, because literalAt() reads it while statements are being
    // translated.
    for (int i = 0; i < m_literals.offsets.size(); ++i)
        out->literalByOffset.insert(m_literals.offsets[i], i);
    // The walk and the lookup methods at the end reach the batch through m_out, so they work only
    // between here and the reset below.
    m_out = out.get();
    statements(out->batch.statements);
    // Runs after the walk, when m_bound is complete. A literal that no added query reported as
    // bound is recorded with its index and its value.
    for (int i = 0; i < m_literals.values.size(); ++i)
        if (!m_bound.contains(i)) {
            out->inlineLiterals << i;
            out->inlineValues << m_literals.values[i];
        }
    m_out = nullptr;
    return out;
}

// The key is the node's address, which stays valid as long as the batch that owns the tree. The
// slot keeps several queries of one node apart. Literals are collected here too, so a query stored
// by another route would leave its bound literals counted as inline.
void BatchCompiler::add(const void* node, int slot, TranslatedQuery q) {
    m_bound.unite(m_tr.boundLiterals());
    m_out->queries.insert(qMakePair(node, slot), std::make_shared<TranslatedQuery>(std::move(q)));
}

void BatchCompiler::statements(const std::vector<StmtPtr>& list) {
    for (const StmtPtr& s : list)
        statement(*s);
}

// Registers the table variable as a temp table in the schema cache, so that later statements can
// look up its columns like those of any other table. A column with no stated nullability counts as
// nullable.
void BatchCompiler::declareTable(const QString& name, const TableDef& def) {
    const QString temp = tableVariableTable(name, m_depth);
    TableInfo info;
    info.name = temp;
    for (const ast::ColumnDef& c : def.columns) {
        TableColumn col;
        col.name = c.name;
        col.type = typeFromAst(c.type);
        col.nullable = c.nullability != Nullability::NotNull;
        col.identity = c.identity;
        info.columns << col;
    }
    m_schema.addTemp(temp, info);
    // Keyed in lower case, since T-SQL variable names are looked up here without regard to case.
    m_out->tableVariables.insert(name.toLower(), temp);
}

void BatchCompiler::statement(const Stmt& s) {
    // Sets the flag before anything is translated. Nested statements pass through here as well, so
    // a single write inside an IF or a loop marks the whole batch. SELECT INTO and MERGE set the
    // flag in their own branches.
    switch (s.kind) {
    case StmtKind::Insert:
    case StmtKind::Update:
    case StmtKind::Delete:
    case StmtKind::Exec:
    case StmtKind::BeginTran:
    case StmtKind::Commit:
    case StmtKind::Rollback:
    case StmtKind::CreateTable:
    case StmtKind::AlterTable:
    case StmtKind::CreateIndex:
    case StmtKind::DropIndex:
    case StmtKind::DropTable:
    case StmtKind::CreateTrigger:
    case StmtKind::DropTrigger:
    case StmtKind::CreateView:
        m_out->writes = true;
        break;
    default:
        break;
    }
    switch (s.kind) {
    case StmtKind::Select:
        if (selectInto(as<SelectStmt>(s))) {
            m_out->writes = true;
            m_out->cacheable = false; // it creates a table
            // Only the query that yields the rows is translated; the INTO target is not part of
            // what is stored.
            add(&s, 0, m_tr.query(*as<SelectStmt>(s).query));
            break;
        }
        add(&s, 0, m_tr.select(as<SelectStmt>(s)));
        break;
    case StmtKind::Insert: {
        const auto& ins = as<InsertStmt>(s);
        // INSERT ... EXEC stores its queries under the inner EXEC node, and nothing is stored for
        // the INSERT itself.
        if (ins.source == InsertStmt::Source::Exec) {
            statement(*ins.exec);
            break;
        }
        // The order is fixed: startOutput() sets the returning columns before the translator runs,
        // and noteIdentity() and finishOutput() write into q before add() moves it away.
        const Output o = startOutput(ins.output.get(), ins.target, {});
        TranslatedQuery q = m_tr.insert(ins);
        noteIdentity(ins, q);
        finishOutput(&s, o, q);
        add(&s, 0, std::move(q));
        break;
    }
    case StmtKind::Update: {
        const auto& u = as<UpdateStmt>(s);
        // Comes first, so an update of an identity column fails before any temp table is
        // registered.
        refuseIdentityUpdate(u);
        const Output o = startOutput(u.output.get(), u.target, u.from);
        TranslatedQuery q = m_tr.update(u);
        finishOutput(&s, o, q);
        add(&s, 0, std::move(q));
        break;
    }
    case StmtKind::Delete: {
        const auto& d = as<DeleteStmt>(s);
        const Output o = startOutput(d.output.get(), d.target, d.from);
        TranslatedQuery q = m_tr.remove(d);
        finishOutput(&s, o, q);
        add(&s, 0, std::move(q));
        break;
    }
    case StmtKind::Declare: {
        const auto& d = as<DeclareStmt>(s);
        for (size_t i = 0; i < d.variables.size(); ++i) {
            const VariableDecl& v = d.variables[i];
            m_out->variableTypes.insert(v.name.toLower(), typeFromAst(v.type));
            // The slot is the variable's position, and variables without an initial value leave a
            // gap: DECLARE @a int, @b int = 5 stores only slot 1.
            if (v.init) add(&s, int(i), m_tr.expressions({v.init.get()}));
        }
        break;
    }
    case StmtKind::DeclareTable: {
        const auto& d = as<DeclareTableStmt>(s);
        declareTable(d.name, d.table);
        break;
    }
    case StmtKind::DeclareCursor:
        add(&s, 0, m_tr.query(*as<DeclareCursorStmt>(s).query));
        break;
    case StmtKind::Fetch:
        // Declarations count from where they stand in the text, so a FETCH into a variable
        // declared further down is refused.
        for (const QString& v : as<FetchStmt>(s).into)
            if (!variableType(v.toLower()))
                throw makeError(err::kMustDeclare,
                                QStringLiteral("Must declare the scalar variable \"%1\".").arg(v), s.offset);
        break;
    case StmtKind::SetVariable: {
        const auto& sv = as<SetVariableStmt>(s);
        if (!variableType(sv.variable.toLower()))
            throw makeError(err::kMustDeclare,
                            QStringLiteral("Must declare the scalar variable \"%1\".").arg(sv.variable),
                            s.offset);
        add(&s, 0, m_tr.expressions({sv.value.get()}));
        break;
    }
    case StmtKind::If: {
        const auto& i = as<IfStmt>(s);
        // Both branches are compiled whatever the condition, so a DECLARE inside one is known to
        // all statements after it.
        add(&s, 0, m_tr.condition(*i.condition));
        statement(*i.then);
        if (i.otherwise) statement(*i.otherwise);
        break;
    }
    case StmtKind::While: {
        const auto& w = as<WhileStmt>(s);
        add(&s, 0, m_tr.condition(*w.condition));
        statement(*w.body);
        break;
    }
    case StmtKind::Block:
        statements(as<BlockStmt>(s).statements);
        break;
    case StmtKind::Return:
        if (const auto& r = as<ReturnStmt>(s); r.value) add(&s, 0, m_tr.expressions({r.value.get()}));
        break;
    case StmtKind::Print:
        add(&s, 0, m_tr.expressions({as<PrintStmt>(s).value.get()}));
        break;
    case StmtKind::Exec: {
        const auto& e = as<ExecStmt>(s);
        // Only the last part of the name is compared, so sys.sp_executesql may take named
        // arguments too.
        if (e.hasNamedArgs() && e.procedure.last().compare(u"sp_executesql", Qt::CaseInsensitive) != 0)
            throw makeError(err::kNotSupported,
                            QStringLiteral("Named procedure arguments are not supported."), e.offset);
        std::vector<const Expr*> args;
        for (const ExprPtr& a : e.args)
            args.push_back(a.get());
        // All arguments go into one query, in call order; a call without arguments has no entry in
        // the batch.
        if (!args.empty()) add(&s, 0, m_tr.expressions(args));
        break;
    }
    case StmtKind::CreateTable:
    case StmtKind::AlterTable:
    case StmtKind::CreateIndex:
    case StmtKind::DropIndex:
    case StmtKind::DropTable:
    case StmtKind::CreateTrigger:
    case StmtKind::DropTrigger:
    case StmtKind::CreateView:
        m_out->cacheable = false; // run once; what follows sees the new schema
        break;
    case StmtKind::TryCatch:
        statements(as<TryCatchStmt>(s).tryBody);
        statements(as<TryCatchStmt>(s).catchBody);
        break;
    case StmtKind::Raiserror: {
        const auto& r = as<RaiserrorStmt>(s);
        // Message, severity and state take the first three positions, so the format arguments
        // start at index 3.
        std::vector<const Expr*> args{r.message.get(), r.severity.get(), r.state.get()};
        for (const ExprPtr& a : r.args)
            args.push_back(a.get());
        add(&s, 0, m_tr.expressions(args));
        break;
    }
    case StmtKind::Throw:
        // A bare THROW, which rethrows the current error, has no number and so gets no query.
        if (const auto& t = as<ThrowStmt>(s); t.number)
            add(&s, 0, m_tr.expressions({t.number.get(), t.message.get(), t.state.get()}));
        break;
    case StmtKind::Waitfor:
        add(&s, 0, m_tr.expressions({as<WaitforStmt>(s).value.get()}));
        break;
    case StmtKind::Merge:
        merge(as<MergeStmt>(s));
        break;
    // Nothing to translate here; the transaction statements were already marked as writes above.
    case StmtKind::Open:
    case StmtKind::Close:
    case StmtKind::Deallocate:
    case StmtKind::SetOption:
    case StmtKind::SetIsolation:
    case StmtKind::Break:
    case StmtKind::Continue:
    case StmtKind::BeginTran:
    case StmtKind::Commit:
    case StmtKind::Rollback:
        break;
    }
}

// OUTPUT: the statement returns what it writes (RETURNING) into two TEMP tables
// with the target's columns and the row's rowid, which stand for inserted and
// deleted in the OUTPUT's query.
// The table an alias of UPDATE/DELETE ... FROM names.
static QString aliasedTable(const TableRef& ref, const QString& alias) {
    // Only a stated alias matches. A table without one gives an empty result, and the caller then
    // keeps the target's own name.
    if (const auto* t = cast<NamedTableRef>(&ref))
        return t->alias.compare(alias, Qt::CaseInsensitive) == 0 ? Translator::tableName(t->name) : QString();
    // Searches the left side first, then the right, through joins nested to any depth.
    if (const auto* j = cast<JoinRef>(&ref)) {
        const QString left = aliasedTable(*j->left, alias);
        return left.isEmpty() ? aliasedTable(*j->right, alias) : left;
    }
    return QString();
}

BatchCompiler::Output BatchCompiler::startOutput(const OutputClause* clause, const DmlTarget& target,
                                                 const std::vector<TableRefPtr>& from) {
    Output o;
    o.clause = clause;
    if (!clause) return o;
    QString table = target.variable.isEmpty() ? Translator::tableName(target.name)
                                              : m_out->tableVariables.value(target.variable.toLower());
    // Only a one-part name can be an alias: in UPDATE o SET ... FROM dbo.Orders o the target o
    // becomes the table behind dbo.Orders, whereas a target written dbo.o is taken as it stands.
    if (target.variable.isEmpty() && target.name.parts.size() == 1)
        for (const TableRefPtr& ref : from)
            if (const QString t = aliasedTable(*ref, target.name.last()); !t.isEmpty()) table = t;
    const TableInfo* info = m_schema.table(table);
    if (!info || info->isView)
        throw makeError(err::kNotSupported,
                        QStringLiteral("OUTPUT needs the table itself as the target of the statement."),
                        clause->offset);
    TableInfo pseudo;
    QStringList columns;
    // Each column is copied by value, so clearing identity leaves the cached definition of the
    // real table alone.
    for (TableColumn c : info->columns) {
        columns << c.name;
        c.identity = false;
        pseudo.columns << c;
    }
    // Follows the table's own columns in both temp tables, but is not in the list given to
    // setReturning().
    TableColumn pair;
    pair.name = QString::fromLatin1(OutputClause::kPairColumn);
    pair.type = makeType(QStringLiteral("bigint"));
    pseudo.columns << pair;
    // MERGE draws from the same counter, so numbers never repeat within one compiler: the first
    // OUTPUT at depth 0 gets __kv_out0_0_ins and __kv_out0_0_del, and a MERGE after it gets number
    // 1.
    const int n = m_outputs++;
    o.inserted = QStringLiteral("__kv_out%1_%2_ins").arg(m_depth).arg(n);
    o.deleted = QStringLiteral("__kv_out%1_%2_del").arg(m_depth).arg(n);
    pseudo.name = o.inserted;
    m_schema.addTemp(o.inserted, pseudo);
    pseudo.name = o.deleted;
    m_schema.addTemp(o.deleted, pseudo);
    m_tr.setReturning(columns);
    return o;
}

void BatchCompiler::finishOutput(const void* node, const Output& o, TranslatedQuery& q) {
    if (!o.clause) return;
    // Must be switched off before the OUTPUT query is translated and before the next statement,
    // which may have no OUTPUT.
    m_tr.setReturning({});
    q.outputInserted = o.inserted;
    q.outputDeleted = o.deleted;
    m_pseudo.insert(QStringLiteral("inserted"), o.inserted);
    m_pseudo.insert(QStringLiteral("deleted"), o.deleted);
    // The names inserted and deleted resolve only during this one translation; the guard clears
    // them even when it throws.
    auto clear = qScopeGuard([this] { m_pseudo.clear(); });
    // Slot 1 holds the OUTPUT's query; the caller then files the changing statement itself under
    // slot 0.
    add(node, 1, m_tr.query(*o.clause->query));
}

// Gives an empty string and leaves columnsOf untouched unless an OUTPUT query is being translated
// and the name is inserted or deleted, in any case.
QString BatchCompiler::pseudoTable(const QString& name, QString* columnsOf) const {
    const QString temp = m_pseudo.value(name.toLower());
    if (temp.isEmpty()) return QString();
    *columnsOf = temp;
    return QStringLiteral("SELECT * FROM temp.") + Translator::quote(temp);
}

// MERGE's statements under slots: 0 the source rows, 1 the matches, 2 the
// unmatched target rows, 3 the double-match check, 100 + i branch i's choice of
// rows, 200 + i branch i's change (see Translator::merge).
void BatchCompiler::merge(const MergeStmt& m) {
    m_out->writes = true;
    const int n = m_outputs++;
    const QString source = QStringLiteral("__kv_msrc%1_%2").arg(m_depth).arg(n);
    const QString pairs = QStringLiteral("__kv_mpair%1_%2").arg(m_depth).arg(n);
    Translator::MergeTranslation t = m_tr.merge(m, source, pairs);
    // The two output fields carry the names of MERGE's source and pair tables here, not those of
    // inserted and deleted rows.
    t.fillSource.outputInserted = source;
    t.fillSource.outputDeleted = pairs;
    add(&m, 0, std::move(t.fillSource));
    add(&m, 1, std::move(t.fillPairs));
    if (t.hasUnmatched) add(&m, 2, std::move(t.fillUnmatched));
    if (t.checkDuplicates) add(&m, 3, std::move(t.duplicates));
    // The second branch, i = 1, has its choice of rows in slot 101 and its change in slot 201.
    for (size_t i = 0; i < t.choose.size(); ++i)
        add(&m, 100 + int(i), std::move(t.choose[i]));
    for (size_t i = 0; i < t.apply.size(); ++i)
        add(&m, 200 + int(i), std::move(t.apply[i]));
}

// Which identity value an INSERT gives: checked against SET IDENTITY_INSERT when it runs.
void BatchCompiler::noteIdentity(const InsertStmt& s, TranslatedQuery& q) {
    const QString table = s.target.variable.isEmpty()
                              ? Translator::tableName(s.target.name)
                              : m_out->tableVariables.value(s.target.variable.toLower());
    const TableInfo* info = m_schema.table(table);
    if (!info) return;
    // Stops at the first identity column. If the INSERT lists columns but not this one,
    // identityTable is set and identityValue keeps its default.
    for (const TableColumn& c : info->columns) {
        if (!c.identity) continue;
        q.identityTable = info->name;
        if (s.columns.isEmpty())
            q.identityValue = TranslatedQuery::IdentityValue::NoColumnList;
        else
            for (const QString& name : s.columns)
                if (name.compare(c.name, Qt::CaseInsensitive) == 0)
                    q.identityValue = TranslatedQuery::IdentityValue::Explicit;
        return;
    }
}

// SQL Server never lets UPDATE change an identity column.
void BatchCompiler::refuseIdentityUpdate(const UpdateStmt& s) {
    if (!s.target.variable.isEmpty() || !s.from.empty())
        return; // an alias or a table variable: the translator's
    const TableInfo* info = m_schema.table(Translator::tableName(s.target.name));
    if (!info) return;
    // The last name part decides, so SET t.id = 1 is caught just like SET id = 1.
    for (const SetClause& c : s.sets)
        if (const TableColumn* col = info->column(c.column.last()); col && col->identity)
            throw makeError(8102, QStringLiteral("Cannot update identity column '%1'.").arg(col->name),
                            c.offset);
}

// Expects the name in lower case already, as the callers here pass it. Null means not declared so
// far; otherwise the pointer leads into the batch's own table, not to a copy.
const SqlType* BatchCompiler::variableType(const QString& name) const {
    auto it = m_out->variableTypes.constFind(name);
    return it == m_out->variableTypes.constEnd() ? nullptr : &*it;
}

QString BatchCompiler::tableVariable(const QString& name) const {
    return m_out->tableVariables.value(name);
}

// Gives the literal's index in the lifted list, or -1 when no lifted literal starts at that
// offset.
int BatchCompiler::literalAt(int offset) const {
    return m_out->literalByOffset.value(offset, -1);
}

} // namespace tsql
