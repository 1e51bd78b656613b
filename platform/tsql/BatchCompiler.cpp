#include "platform/tsql/BatchCompiler.h"
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/Parser.h"
#include "platform/tsql/SchemaCache.h"

namespace tsql {

using namespace ast;

BatchCompiler::BatchCompiler(SchemaCache& schema, const LiftedLiterals& literals, int depth)
    : m_schema(schema), m_literals(literals), m_depth(depth), m_tr(schema, *this) {}

QString BatchCompiler::tableVariableTable(const QString& variable, int depth) {
    QString bare = variable.mid(1).toLower();
    for (QChar& c : bare)
        if (!c.isLetterOrNumber()) c = u'_';
    return QStringLiteral("__kv_tv%1_%2").arg(depth).arg(bare);
}

CompiledBatchPtr BatchCompiler::compile(const QString& text) {
    auto out = std::make_shared<CompiledBatch>();
    out->batch = parseBatch(text);
    for (int i = 0; i < text.size(); ++i)
        if (text[i] == u'\n') out->lineStarts.append(i + 1);
    for (int i = 0; i < m_literals.offsets.size(); ++i)
        out->literalByOffset.insert(m_literals.offsets[i], i);
    m_out = out.get();
    statements(out->batch.statements);
    for (int i = 0; i < m_literals.values.size(); ++i)
        if (!m_bound.contains(i)) {
            out->inlineLiterals << i;
            out->inlineValues << m_literals.values[i];
        }
    m_out = nullptr;
    return out;
}

void BatchCompiler::add(const void* node, int slot, TranslatedQuery q) {
    m_bound.unite(m_tr.boundLiterals());
    m_out->queries.insert(qMakePair(node, slot), std::make_shared<TranslatedQuery>(std::move(q)));
}

void BatchCompiler::statements(const std::vector<StmtPtr>& list) {
    for (const StmtPtr& s : list)
        statement(*s);
}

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
    m_out->tableVariables.insert(name.toLower(), temp);
}

void BatchCompiler::statement(const Stmt& s) {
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
        add(&s, 0, m_tr.select(as<SelectStmt>(s)));
        break;
    case StmtKind::Insert: {
        const auto& ins = as<InsertStmt>(s);
        if (ins.source == InsertStmt::Source::Exec) {
            statement(*ins.exec);
            break;
        }
        TranslatedQuery q = m_tr.insert(ins);
        noteIdentity(ins, q);
        add(&s, 0, std::move(q));
        break;
    }
    case StmtKind::Update:
        refuseIdentityUpdate(as<UpdateStmt>(s));
        add(&s, 0, m_tr.update(as<UpdateStmt>(s)));
        break;
    case StmtKind::Delete:
        add(&s, 0, m_tr.remove(as<DeleteStmt>(s)));
        break;
    case StmtKind::Declare: {
        const auto& d = as<DeclareStmt>(s);
        for (size_t i = 0; i < d.variables.size(); ++i) {
            const VariableDecl& v = d.variables[i];
            m_out->variableTypes.insert(v.name.toLower(), typeFromAst(v.type));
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
        if (e.hasNamedArgs() && e.procedure.last().compare(u"sp_executesql", Qt::CaseInsensitive) != 0)
            throw makeError(err::kNotSupported,
                            QStringLiteral("Named procedure arguments are not supported."), e.offset);
        std::vector<const Expr*> args;
        for (const ExprPtr& a : e.args)
            args.push_back(a.get());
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
        std::vector<const Expr*> args{r.message.get(), r.severity.get(), r.state.get()};
        for (const ExprPtr& a : r.args)
            args.push_back(a.get());
        add(&s, 0, m_tr.expressions(args));
        break;
    }
    case StmtKind::Throw:
        if (const auto& t = as<ThrowStmt>(s); t.number)
            add(&s, 0, m_tr.expressions({t.number.get(), t.message.get(), t.state.get()}));
        break;
    case StmtKind::Waitfor:
        add(&s, 0, m_tr.expressions({as<WaitforStmt>(s).value.get()}));
        break;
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

// Which identity value an INSERT gives: checked against SET IDENTITY_INSERT when it runs.
void BatchCompiler::noteIdentity(const InsertStmt& s, TranslatedQuery& q) {
    const QString table = s.target.variable.isEmpty()
                              ? Translator::tableName(s.target.name)
                              : m_out->tableVariables.value(s.target.variable.toLower());
    const TableInfo* info = m_schema.table(table);
    if (!info) return;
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
    for (const SetClause& c : s.sets)
        if (const TableColumn* col = info->column(c.column.last()); col && col->identity)
            throw makeError(8102, QStringLiteral("Cannot update identity column '%1'.").arg(col->name),
                            c.offset);
}

const SqlType* BatchCompiler::variableType(const QString& name) const {
    auto it = m_out->variableTypes.constFind(name);
    return it == m_out->variableTypes.constEnd() ? nullptr : &*it;
}

QString BatchCompiler::tableVariable(const QString& name) const {
    return m_out->tableVariables.value(name);
}

int BatchCompiler::literalAt(int offset) const {
    return m_out->literalByOffset.value(offset, -1);
}

} // namespace tsql
