#pragma once
// Typed translation of T-SQL statements to SQLite SQL.
//
// A semantic pass and an emitter in one walk over the syntax tree: names are
// resolved against the FROM sources (and outer queries), every expression gets
// its SQL Server type from the catalogue, and the T-SQL constructs SQLite lacks
// are rewritten (TOP, APPLY, '+' by operand type, CONVERT/CAST, ISNULL and the
// other built-ins, UPDATE/DELETE ... FROM, catalogue view names, dbo. prefixes).
// Literals the batch text carries become parameters, so one translation serves
// every text that differs only in its literals.
#include "platform/tsql/Ast.h"
#include "platform/tsql/Translation.h"
#include <climits>
#include <QHash>
#include <QSet>
#include <vector>

namespace tsql {

class SchemaCache;

// The SQL Server type a declaration names ("varchar(10)", "decimal(18,2)", "varchar(MAX)").
SqlType typeFromAst(const ast::DataType& dt);

// What the translator asks of the batch it translates for.
class TranslationEnv {
public:
    virtual ~TranslationEnv() = default;
    // Declared type of a variable (lower-case name with '@'); nullptr when undeclared.
    virtual const SqlType* variableType(const QString& name) const = 0;
    // The TEMP table standing for a table variable; empty when undeclared.
    virtual QString tableVariable(const QString& name) const = 0;
    // The index of the lifted literal at `offset` of the batch, -1 when none.
    virtual int literalAt(int offset) const = 0;
    // SQL written in place of a variable (trigger bodies, which cannot bind);
    // empty: the variable is a parameter.
    virtual QString variableSql(const QString& name) const { return QString(); }
    // A derived table standing for a pseudo table (a trigger's inserted/deleted)
    // and the table whose columns it has; empty when `name` is an ordinary table.
    virtual QString pseudoTable(const QString& name, QString* columnsOf) const { return QString(); }
};

class Translator {
public:
    Translator(SchemaCache& schema, const TranslationEnv& env) : m_schema(schema), m_env(env) {}

    TranslatedQuery select(const ast::SelectStmt& s);
    TranslatedQuery query(const ast::Query& q); // a cursor's query
    TranslatedQuery insert(const ast::InsertStmt& s);
    TranslatedQuery update(const ast::UpdateStmt& s);
    TranslatedQuery remove(const ast::DeleteStmt& s);
    // "SELECT e1, e2, ..." evaluating expressions outside any FROM (IF, SET, EXEC arguments).
    TranslatedQuery expressions(const std::vector<const ast::Expr*>& exprs);
    // "SELECT CASE WHEN cond THEN 1 ELSE 0 END".
    TranslatedQuery condition(const ast::Expr& cond);

    // MERGE as SQLite statements run in turn over two TEMP tables: the source's
    // rows read once, and which target row pairs with which source row (target
    // rows without a source row have none) and which action it gets; every
    // decision is taken on the rows as they were before any action.
    struct MergeTranslation {
        QStringList sourceColumns;
        TranslatedQuery fillSource;          // INSERT INTO source SELECT ... the USING rows
        TranslatedQuery fillPairs;           // (target rowid, source rowid) of the ON matches
        TranslatedQuery fillUnmatched;       // target rows without a match (for BY SOURCE branches)
        TranslatedQuery duplicates;          // a row when a target row matches twice (8672)
        std::vector<TranslatedQuery> choose; // per MATCHED/BY SOURCE branch: marks its rows
        std::vector<TranslatedQuery> apply;  // per branch, in order, the INSERT last
        bool hasUnmatched = false, checkDuplicates = false;
    };
    MergeTranslation merge(const ast::MergeStmt& m, const QString& sourceTable, const QString& pairTable);

    // OUTPUT: the next INSERT/UPDATE/DELETE also returns the rowid and these
    // columns of every row it writes (an UPDATE the new values; its `oldRows`
    // reads the same of the rows it is about to change). Empty: no OUTPUT.
    void setReturning(const QStringList& columns) { m_returning = columns; }

    // A condition UPDATE/DELETE add to their WHERE (a trigger statement's guard).
    void setExtraCondition(const QString& sql) { m_extraCondition = sql; }

    // Literal indexes the translation bound as parameters (the others are inline).
    const QSet<int>& boundLiterals() const { return m_boundLiterals; }

    // Table names as SQLite knows them: dbo. dropped, catalogue views mapped.
    static QString tableName(const ast::Name& name);
    static QString quote(const QString& identifier);

    struct Sql;
    struct Source;
    struct Scope;
    struct QueryOut;

private:
    QueryOut queryOut(const ast::Query& q, Scope* parent);
    QueryOut body(const ast::QueryBody& b, Scope* parent, const std::vector<ast::OrderItem>* orderBy);
    QueryOut spec(const ast::QuerySpec& s, Scope* parent, const std::vector<ast::OrderItem>* orderBy,
                  int onlyColumn = -1, bool existsOnly = false);
    QString fromItem(const ast::TableRef& ref, Scope& scope);
    QString joinRef(const ast::JoinRef& j, Scope& scope);
    QString applyRef(const ast::JoinRef& j, QString left, Scope& scope);
    QString pivotRef(const ast::PivotTableRef& p, Scope& scope); // TranslatorPivot.cpp
    QString orderBy(const std::vector<ast::OrderItem>& items, Scope* scope,
                    const QVector<ResultColumn>* selectColumns = nullptr);
    void ctes(const std::vector<ast::Cte>& list, Scope* parent, QString& out);

    Sql expr(const ast::Expr& e, Scope* scope);
    Sql exprNode(const ast::Expr& e, Scope* scope);
    Sql hoistRowPart(const ast::Expr& e, Scope* scope, bool* hoisted);
    TranslatedQuery rowwiseSelect(const ast::SelectStmt& s, const QSet<QString>& assigned);
    Sql column(const ast::ColumnExpr& c, Scope* scope);
    Sql literal(const ast::LiteralExpr& l);
    Sql binary(const ast::BinaryExpr& b, Scope* scope);
    Sql function(const ast::FunctionCallExpr& f, Scope* scope);
    Sql window(const ast::FunctionCallExpr& f, std::vector<Sql> args, Scope* scope); // f(...) OVER (...)
    // The LIMIT of TOP n [PERCENT]; `rows` is a SELECT of the rows TOP picks from (PERCENT counts them).
    QString topLimit(const ast::Expr& top, bool percent, const QString& rows, Scope* scope);
    QString dmlTop(const ast::Expr& top, bool percent, bool hasFrom, const QString& targetSql,
                   const QStringList& where, Scope& scope);
    // The functions that read the session (ERROR_NUMBER(), SCOPE_IDENTITY(), ...); false for others.
    bool sessionFunction(const QString& upper, const std::vector<Sql>& args, Sql& out);
    Sql convert(const ast::DataType& type, const ast::Expr& operand, const ast::Expr* style, Scope* scope);
    Sql subqueryExpr(const ast::Query& q, Scope* scope);
    QString condition(const ast::Expr* e, Scope* scope);
    void markDate(const Sql& s);
    void storeAsDate(Sql& s);                    // a value written into a datetime column
    void storeAs(Sql& s, const SqlType& column); // a value written into a column of that type
    void markDateIfAgainst(const Sql& a, const Sql& b);
    QString param(ParamSource p);
    QString tableVariableName(const QString& var) const;
    QString dmlTarget(const std::vector<ast::TableRefPtr>& from, const ast::DmlTarget& target, QString& real);
    void startStatement(TranslatedQuery& q);
    QString targetTable(const ast::DmlTarget& t, const struct TableInfo** info);
    void finish(TranslatedQuery& q, QString sql);

    SchemaCache& m_schema;
    const TranslationEnv& m_env;
    QVector<ParamSource> m_params;
    QSet<int> m_boundLiterals;
    std::vector<QHash<QString, QVector<ResultColumn>>> m_cteStack;
    QStringList m_ctesDefining; // lower-case names of the CTEs whose bodies are being translated
    bool m_walksTree = false;   // a CTE's body reads the CTE itself
    int m_minDepthSeen = INT_MAX;
    QString m_extraCondition;
    QStringList m_returning;
    QString returningSql() const;
    const ast::TableRef* m_updateTarget = nullptr;   // renamed in FROM (UPDATE/DELETE ... FROM)
    const QVector<SqlType>* m_itemContext = nullptr; // INSERT ... SELECT: the target columns' types
    struct Rowwise;
    Rowwise* m_rowwise = nullptr; // translating an accumulating SELECT @v = @v + ...
};

} // namespace tsql
