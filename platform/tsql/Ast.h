#pragma once
// Syntax tree of the T-SQL subset the embedded engine accepts.
//
// Ownership: a tree owns its children through std::unique_ptr (ExprPtr, StmtPtr,
// TableRefPtr, QueryPtr, QueryBodyPtr) and plain member vectors; a Batch owns its
// statements. Nothing points back up, nothing is shared, so passes may move and
// replace subtrees freely. Names and texts are owned QStrings (the tree outlives
// the batch text).
//
// Representation: every node carries `offset`, the character offset of its first
// token in the batch text (-1 for nodes a pass made up). Expressions, statements,
// table references and query bodies are class families: the base holds a `kind`
// enum, each concrete struct a static `Kind`; dispatch with a switch on `kind` and
// downcast with as<T>() / asMut<T>() (checked in debug builds) or cast<T>() (nullptr
// when the kind differs). No RTTI, no visitor.
//
// Names are stored as written without brackets or quotes, in their original case
// (identifiers compare case-insensitively). Variables keep their '@' ("@resId"),
// globals their "@@" ("@@FETCH_STATUS"). Keywords that carry a choice (units,
// cursor options, session options) are stored upper-cased.
#include <cassert>
#include <memory>
#include <QString>
#include <QStringList>
#include <QVector>
#include <vector>

namespace tsql::ast {

struct Node {
    int offset = -1; // character offset of the first token in the batch text
};

// Checked downcasts shared by the node families below.
template <class T, class Base> const T& as(const Base& n) {
    assert(n.kind == T::Kind);
    return static_cast<const T&>(n);
}
template <class T, class Base> T& asMut(Base& n) {
    assert(n.kind == T::Kind);
    return static_cast<T&>(n);
}
template <class T, class Base> const T* cast(const Base* n) {
    return n && n->kind == T::Kind ? static_cast<const T*>(n) : nullptr;
}
template <class T, class Base> T* castMut(Base* n) {
    return n && n->kind == T::Kind ? static_cast<T*>(n) : nullptr;
}

// A dotted name: "t", "dbo.t", "KV_x.dbo.ChangeCollation", "T.col".
struct Name : Node {
    QStringList parts;
    bool empty() const { return parts.isEmpty(); }
    QString last() const { return parts.isEmpty() ? QString() : parts.last(); }
};

// A SQL Server type as written: "varchar(10)" -> name "varchar", params {10};
// "decimal(18,2)" -> params {18,2}; "varbinary(MAX)" -> max = true.
struct DataType : Node {
    QString name;        // as written, e.g. "char", "nvarchar", "int", "datetime"
    QVector<int> params; // 0, 1 or 2 numbers between the parentheses
    bool max = false;    // (MAX)
    bool valid() const { return !name.isEmpty(); }
};

struct Query;
using QueryPtr = std::unique_ptr<Query>;

// ---------------------------------------------------------------- expressions

enum class ExprKind {
    Literal,        // 1, 1.5, 1e5, 'x', N'x', NULL, 0x0A
    Variable,       // @v
    GlobalVariable, // @@FETCH_STATUS
    Column,         // col, T.col, dbo.T.col
    Star,           // *, T.*   (select list only)
    Unary,          // -x, +x, NOT x, ~x
    Binary,         // arithmetic, bitwise, comparison, AND, OR
    Between,        // x [NOT] BETWEEN a AND b
    Like,           // x [NOT] LIKE p [ESCAPE e]
    InList,         // x [NOT] IN (a, b)
    InSubquery,     // x [NOT] IN (SELECT ...)
    IsNull,         // x IS [NOT] NULL
    Exists,         // EXISTS (SELECT ...)
    Subquery,       // (SELECT ...) as a scalar
    Case,           // CASE [x] WHEN ... THEN ... [ELSE ...] END
    FunctionCall,   // f(a, b), dbo.f(a), COUNT(*), COUNT(DISTINCT x), DATEADD(dd, 1, d)
    Cast,           // CAST(x AS type)
    Convert,        // CONVERT(type, x [, style])
    DateUnit,       // the unit argument of DATEADD/DATEDIFF/DATEPART/DATENAME
};

struct Expr : Node {
    const ExprKind kind;
    explicit Expr(ExprKind k) : kind(k) {}
    virtual ~Expr() = default;
    Expr(const Expr&) = delete;
    Expr& operator=(const Expr&) = delete;
};
using ExprPtr = std::unique_ptr<Expr>;

struct LiteralExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Literal;
    enum class Type { Integer, Decimal, Float, String, Null, Binary };
    LiteralExpr() : Expr(Kind) {}
    Type type = Type::Null;
    // Integer/Decimal/Float/Binary: the number as written ("12", "1.50", "1e5", "0x0A").
    // String: the value with '' undoubled, without quotes.
    QString text;
    bool national = false; // N'...'
};

struct VariableExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Variable;
    VariableExpr() : Expr(Kind) {}
    QString name; // "@id"
};

struct GlobalVariableExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::GlobalVariable;
    GlobalVariableExpr() : Expr(Kind) {}
    QString name; // "@@FETCH_STATUS" as written
};

struct ColumnExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Column;
    ColumnExpr() : Expr(Kind) {}
    Name name; // last part is the column; the parts before it the table (alias)
};

struct StarExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Star;
    StarExpr() : Expr(Kind) {}
    Name qualifier; // empty for a bare *
};

enum class UnaryOp { Minus, Plus, Not, BitNot };

struct UnaryExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Unary;
    UnaryExpr() : Expr(Kind) {}
    UnaryOp op = UnaryOp::Minus;
    ExprPtr operand;
};

enum class BinaryOp {
    Add,    // + (also string concatenation)
    Sub,    // -
    Mul,    // *
    Div,    // /
    Mod,    // %
    BitAnd, // &
    BitOr,  // |
    BitXor, // ^
    Eq,     // =
    Ne,     // <> and !=
    Lt,     // <
    Le,     // <=
    Gt,     // >
    Ge,     // >=
    And,
    Or,
};

struct BinaryExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Binary;
    BinaryExpr() : Expr(Kind) {}
    BinaryOp op = BinaryOp::Eq;
    ExprPtr left, right;
};

struct BetweenExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Between;
    BetweenExpr() : Expr(Kind) {}
    ExprPtr operand, low, high;
    bool negated = false;
};

struct LikeExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Like;
    LikeExpr() : Expr(Kind) {}
    ExprPtr operand, pattern, escape; // escape may be null
    bool negated = false;
};

struct InListExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::InList;
    InListExpr() : Expr(Kind) {}
    ExprPtr operand;
    std::vector<ExprPtr> items;
    bool negated = false;
};

struct InSubqueryExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::InSubquery;
    InSubqueryExpr() : Expr(Kind) {}
    ExprPtr operand;
    QueryPtr query;
    bool negated = false;
};

struct IsNullExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::IsNull;
    IsNullExpr() : Expr(Kind) {}
    ExprPtr operand;
    bool negated = false; // IS NOT NULL
};

struct ExistsExpr : Expr { // NOT EXISTS is a UnaryExpr(Not) over this
    static constexpr ExprKind Kind = ExprKind::Exists;
    ExistsExpr() : Expr(Kind) {}
    QueryPtr query;
};

struct SubqueryExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Subquery;
    SubqueryExpr() : Expr(Kind) {}
    QueryPtr query;
};

struct CaseWhen {
    ExprPtr when, then;
};

struct CaseExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Case;
    CaseExpr() : Expr(Kind) {}
    ExprPtr operand; // null for the searched form CASE WHEN cond ...
    std::vector<CaseWhen> whens;
    ExprPtr elseExpr; // may be null
};

struct OverClause;

struct FunctionCallExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::FunctionCall;
    FunctionCallExpr() : Expr(Kind) {}
    Name name;                        // "GETDATE", "dbo.GetCirPath", "KV_x.dbo.ChangeCollation"
    std::vector<ExprPtr> args;        // DATEADD & co.: args[0] is a DateUnitExpr
    bool star = false;                // COUNT(*)
    bool distinct = false;            // COUNT(DISTINCT x)
    std::unique_ptr<OverClause> over; // ROW_NUMBER() OVER (...), SUM(x) OVER (...); null otherwise
};

struct CastExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Cast;
    CastExpr() : Expr(Kind) {}
    ExprPtr operand;
    DataType type;
    bool tryOnly = false; // TRY_CAST: NULL where CAST raises
};

struct ConvertExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::Convert;
    ConvertExpr() : Expr(Kind) {}
    DataType type;
    ExprPtr operand;
    ExprPtr style;        // may be null
    bool tryOnly = false; // TRY_CONVERT: NULL where CONVERT raises
};

struct DateUnitExpr : Expr {
    static constexpr ExprKind Kind = ExprKind::DateUnit;
    DateUnitExpr() : Expr(Kind) {}
    QString unit; // upper-cased as written: "S", "N", "YY", "DD", "DAY", "WEEKDAY", ...
};

// ---------------------------------------------------------------- queries

enum class TableRefKind { Table, Variable, Derived, Function, Join, Pivot };

struct TableRef : Node {
    const TableRefKind kind;
    explicit TableRef(TableRefKind k) : kind(k) {}
    virtual ~TableRef() = default;
    TableRef(const TableRef&) = delete;
    TableRef& operator=(const TableRef&) = delete;
};
using TableRefPtr = std::unique_ptr<TableRef>;

struct NamedTableRef : TableRef { // t, dbo.t, INFORMATION_SCHEMA.COLUMNS
    static constexpr TableRefKind Kind = TableRefKind::Table;
    NamedTableRef() : TableRef(Kind) {}
    Name name;
    QString alias; // empty when none
};

struct VariableTableRef : TableRef { // @t
    static constexpr TableRefKind Kind = TableRefKind::Variable;
    VariableTableRef() : TableRef(Kind) {}
    QString name;
    QString alias;
};

struct DerivedTableRef : TableRef { // (SELECT ...) alias [(cols)]
    static constexpr TableRefKind Kind = TableRefKind::Derived;
    DerivedTableRef() : TableRef(Kind) {}
    QueryPtr query;
    QString alias;
    QStringList columns;
};

struct FunctionTableRef : TableRef { // dbo.f(args) [alias]
    static constexpr TableRefKind Kind = TableRefKind::Function;
    FunctionTableRef() : TableRef(Kind) {}
    Name name;
    std::vector<ExprPtr> args;
    QString alias;
};

enum class JoinType { Inner, Left, Right, Full, Cross, CrossApply, OuterApply };

// Joins nest to the left as written; "A JOIN B JOIN C ON x ON y" and
// "A JOIN (B JOIN C ON x) ON y" both give right = the join of B and C.
struct JoinRef : TableRef {
    static constexpr TableRefKind Kind = TableRefKind::Join;
    JoinRef() : TableRef(Kind) {}
    JoinType type = JoinType::Inner;
    TableRefPtr left, right;
    ExprPtr on; // null for CROSS JOIN and APPLY
};

// source PIVOT (agg(value) FOR column IN ([a], [b])) alias
// source UNPIVOT (value FOR name IN (a, b)) alias
struct PivotTableRef : TableRef {
    static constexpr TableRefKind Kind = TableRefKind::Pivot;
    PivotTableRef() : TableRef(Kind) {}
    bool unpivot = false;
    TableRefPtr source;
    ExprPtr aggregate;   // PIVOT: the aggregate of the value column
    QString valueColumn; // UNPIVOT: the column the values go into
    QString forColumn;   // PIVOT: the column whose values become columns; UNPIVOT: the column of names
    QStringList values;  // the IN list
    QString alias;
};

// One item of a select list. Exactly one of the forms:
//   expr [AS] alias            expr set, alias may be empty
//   *  /  T.*                  expr is a StarExpr
//   @v = expr                  variable set (an assigning SELECT returns no rows)
struct SelectItem : Node {
    ExprPtr expr;
    QString alias;
    QString variable;
};

struct OrderItem : Node {
    ExprPtr expr;
    bool descending = false;
};

// OVER ([PARTITION BY ...] [ORDER BY ...] [ROWS|RANGE frame]) of a window function.
struct OverClause : Node {
    std::vector<ExprPtr> partitionBy;
    std::vector<OrderItem> orderBy;
    QString frame; // "ROWS BETWEEN UNBOUNDED PRECEDING AND CURRENT ROW", upper-cased; empty when absent
};

enum class QueryBodyKind { Spec, SetOp, Paren };

struct QueryBody : Node {
    const QueryBodyKind kind;
    explicit QueryBody(QueryBodyKind k) : kind(k) {}
    virtual ~QueryBody() = default;
    QueryBody(const QueryBody&) = delete;
    QueryBody& operator=(const QueryBody&) = delete;
};
using QueryBodyPtr = std::unique_ptr<QueryBody>;

// One SELECT block (without ORDER BY, which belongs to the Query).
struct QuerySpec : QueryBody {
    static constexpr QueryBodyKind Kind = QueryBodyKind::Spec;
    QuerySpec() : QueryBody(Kind) {}
    bool distinct = false;
    ExprPtr top;             // TOP n; null when absent
    bool topPercent = false; // TOP n PERCENT
    bool withTies = false;   // TOP n WITH TIES
    std::vector<SelectItem> items;
    Name into;                     // SELECT ... INTO t: a new table for the rows; empty otherwise
    std::vector<TableRefPtr> from; // comma-separated sources; empty without FROM
    ExprPtr where;
    std::vector<ExprPtr> groupBy;
    ExprPtr having;
};

enum class SetOp { Union, UnionAll, Intersect, Except };

struct SetOpQuery : QueryBody { // left-associative chain as written
    static constexpr QueryBodyKind Kind = QueryBodyKind::SetOp;
    SetOpQuery() : QueryBody(Kind) {}
    SetOp op = SetOp::Union;
    QueryBodyPtr left, right;
};

struct ParenQuery : QueryBody { // (SELECT ... [ORDER BY ...]) as a set operand
    static constexpr QueryBodyKind Kind = QueryBodyKind::Paren;
    ParenQuery() : QueryBody(Kind) {}
    QueryPtr query;
};

struct Cte : Node {
    QString name;
    QStringList columns; // empty when not given
    QueryPtr query;      // may refer to `name` (recursion needs no keyword)
};

struct QueryHint : Node { // OPTION (FAST 10)
    QString name;         // upper-cased, e.g. "FAST"
    ExprPtr value;        // may be null
};

// A complete query: [WITH ...] body [ORDER BY ...] [OPTION (...)].
// Subqueries, derived tables and CTE bodies are Queries too (they may carry
// TOP with ORDER BY).
struct Query : Node {
    std::vector<Cte> ctes;
    QueryBodyPtr body;
    std::vector<OrderItem> orderBy;
    std::vector<QueryHint> hints;
};

// ---------------------------------------------------------------- DDL pieces

enum class Clustering { Unspecified, Clustered, NonClustered };

struct IndexColumn : Node {
    QString name;
    bool descending = false;
};

struct ForeignKeyRef {
    Name table;
    QStringList columns;
    QString onDelete, onUpdate; // "CASCADE", "NO ACTION", "SET NULL", "SET DEFAULT"; empty when absent
};

enum class ConstraintType { PrimaryKey, Unique, ForeignKey };

struct TableConstraint : Node {
    QString name; // CONSTRAINT name; empty when unnamed
    ConstraintType type = ConstraintType::PrimaryKey;
    Clustering clustering = Clustering::Unspecified;
    std::vector<IndexColumn> columns;
    ForeignKeyRef references; // ForeignKey only
};

enum class Nullability { Unspecified, Null, NotNull };

struct ColumnDef : Node {
    QString name;
    DataType type;
    Nullability nullability = Nullability::Unspecified;
    ExprPtr defaultValue; // DEFAULT expr; may be null
    QString defaultName;  // CONSTRAINT name DEFAULT ...
    bool identity = false;
    qint64 identitySeed = 1, identityIncrement = 1;
    // Constraints written on the column itself (columns list left empty for
    // PRIMARY KEY/UNIQUE; FOREIGN KEY as "REFERENCES t(c)").
    std::vector<TableConstraint> constraints;
};

struct TableDef {
    std::vector<ColumnDef> columns;
    std::vector<TableConstraint> constraints;
};

// ---------------------------------------------------------------- statements

enum class StmtKind {
    Select,
    Insert,
    Update,
    Delete,
    Declare,
    DeclareTable,
    DeclareCursor,
    Open,
    Fetch,
    Close,
    Deallocate,
    SetVariable,
    SetOption,
    SetIsolation,
    If,
    While,
    Block,
    Break,
    Continue,
    Return,
    Print,
    Exec,
    BeginTran,
    Commit,
    Rollback,
    CreateTable,
    AlterTable,
    CreateIndex,
    DropIndex,
    DropTable,
    CreateTrigger,
    DropTrigger,
    CreateView,
    TryCatch,
    Raiserror,
    Throw,
    Waitfor,
    Merge,
};

struct Stmt : Node {
    const StmtKind kind;
    int length = 0; // characters of batch text from offset to the statement's end
    explicit Stmt(StmtKind k) : kind(k) {}
    virtual ~Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
};
using StmtPtr = std::unique_ptr<Stmt>;

struct SelectStmt : Stmt { // also SELECT @v = ... (see SelectItem::variable)
    static constexpr StmtKind Kind = StmtKind::Select;
    SelectStmt() : Stmt(Kind) {}
    QueryPtr query;
};

// The table an INSERT/UPDATE/DELETE writes: a name or a table variable.
struct DmlTarget : Node {
    Name name;        // empty when variable is set
    QString variable; // "@t"
};

struct ExecStmt;

// OUTPUT inserted.*, deleted.col ... [INTO @t|table [(columns)]] of INSERT,
// UPDATE and DELETE. `query` is "SELECT <the items> FROM inserted" (DELETE:
// deleted; UPDATE: inserted joined with deleted on their `kPairColumn`), the
// pseudo tables holding the rows the statement wrote.
struct OutputClause : Node {
    static constexpr const char* kPairColumn = "__kv_pair"; // the written row's rowid in both pseudo tables
    QueryPtr query;
    DmlTarget into; // empty name and variable: the rows go to the client
    QStringList intoColumns;
    bool hasInto() const { return !into.name.empty() || !into.variable.isEmpty(); }
};
using OutputClausePtr = std::unique_ptr<OutputClause>;

struct InsertStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::Insert;
    enum class Source { Values, Query, Exec, DefaultValues };
    InsertStmt() : Stmt(Kind) {}
    std::vector<Cte> ctes;
    DmlTarget target;
    QStringList columns; // empty when not given
    Source source = Source::Values;
    std::vector<std::vector<ExprPtr>> rows; // Values
    QueryPtr query;                         // Query
    std::unique_ptr<ExecStmt> exec;         // Exec
    OutputClausePtr output;                 // may be null
};

struct SetClause : Node {
    Name column; // may be qualified: [_UserDefValues].udvDefValues
    ExprPtr value;
};

struct UpdateStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::Update;
    UpdateStmt() : Stmt(Kind) {}
    std::vector<Cte> ctes;
    ExprPtr top;             // UPDATE TOP (n); null when absent
    bool topPercent = false; // UPDATE TOP (n) PERCENT
    DmlTarget target;        // may be an alias or the table repeated in `from`
    std::vector<SetClause> sets;
    std::vector<TableRefPtr> from; // empty without FROM
    ExprPtr where;
    std::vector<QueryHint> hints;
    OutputClausePtr output; // may be null
};

struct DeleteStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::Delete;
    DeleteStmt() : Stmt(Kind) {}
    std::vector<Cte> ctes;
    ExprPtr top;             // DELETE TOP (n); null when absent
    bool topPercent = false; // DELETE TOP (n) PERCENT
    DmlTarget target;
    std::vector<TableRefPtr> from; // DELETE t FROM ...; empty otherwise
    ExprPtr where;
    OutputClausePtr output; // may be null
};

struct VariableDecl : Node {
    QString name; // "@id"
    DataType type;
    ExprPtr init; // may be null
};

struct DeclareStmt : Stmt { // DECLARE @a int, @b char(32) = 'x'
    static constexpr StmtKind Kind = StmtKind::Declare;
    DeclareStmt() : Stmt(Kind) {}
    std::vector<VariableDecl> variables;
};

struct DeclareTableStmt : Stmt { // DECLARE @t TABLE (...)
    static constexpr StmtKind Kind = StmtKind::DeclareTable;
    DeclareTableStmt() : Stmt(Kind) {}
    QString name;
    TableDef table;
};

struct DeclareCursorStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::DeclareCursor;
    DeclareCursorStmt() : Stmt(Kind) {}
    QString name;
    QStringList options; // upper-cased: "LOCAL", "STATIC", "FAST_FORWARD", "READ_ONLY", ...
    QueryPtr query;
};

// OPEN, CLOSE and DEALLOCATE name a cursor and nothing else.
struct CursorStmt : Stmt {
    explicit CursorStmt(StmtKind k) : Stmt(k) {}
    QString cursor;
};
struct OpenStmt : CursorStmt {
    static constexpr StmtKind Kind = StmtKind::Open;
    OpenStmt() : CursorStmt(Kind) {}
};
struct CloseStmt : CursorStmt {
    static constexpr StmtKind Kind = StmtKind::Close;
    CloseStmt() : CursorStmt(Kind) {}
};
struct DeallocateStmt : CursorStmt {
    static constexpr StmtKind Kind = StmtKind::Deallocate;
    DeallocateStmt() : CursorStmt(Kind) {}
};

struct FetchStmt : Stmt { // FETCH [NEXT] [FROM] c [INTO @a, @b]
    static constexpr StmtKind Kind = StmtKind::Fetch;
    FetchStmt() : Stmt(Kind) {}
    QString direction = QStringLiteral("NEXT"); // upper-cased
    QString cursor;
    QStringList into;
};

struct SetVariableStmt : Stmt { // SET @v = expr
    static constexpr StmtKind Kind = StmtKind::SetVariable;
    SetVariableStmt() : Stmt(Kind) {}
    QString variable;
    ExprPtr value;
};

struct SetOptionStmt : Stmt { // SET NOCOUNT ON, SET ANSI_NULLS, QUOTED_IDENTIFIER OFF
    static constexpr StmtKind Kind = StmtKind::SetOption;
    SetOptionStmt() : Stmt(Kind) {}
    QStringList options; // upper-cased
    bool on = true;
    QString value; // for options taking a value instead of ON/OFF (SET DATEFORMAT ymd)
};

struct SetIsolationStmt : Stmt { // SET TRANSACTION ISOLATION LEVEL READ COMMITTED
    static constexpr StmtKind Kind = StmtKind::SetIsolation;
    SetIsolationStmt() : Stmt(Kind) {}
    QString level; // upper-cased words joined by one blank
};

struct IfStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::If;
    IfStmt() : Stmt(Kind) {}
    ExprPtr condition;
    StmtPtr then;
    StmtPtr otherwise; // may be null
};

struct WhileStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::While;
    WhileStmt() : Stmt(Kind) {}
    ExprPtr condition;
    StmtPtr body;
};

struct BlockStmt : Stmt { // BEGIN ... END
    static constexpr StmtKind Kind = StmtKind::Block;
    BlockStmt() : Stmt(Kind) {}
    std::vector<StmtPtr> statements;
};

struct BreakStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::Break;
    BreakStmt() : Stmt(Kind) {}
};
struct ContinueStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::Continue;
    ContinueStmt() : Stmt(Kind) {}
};
struct ReturnStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::Return;
    ReturnStmt() : Stmt(Kind) {}
    ExprPtr value; // may be null
};
struct PrintStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::Print;
    PrintStmt() : Stmt(Kind) {}
    ExprPtr value;
};

struct ExecStmt : Stmt { // EXEC[UTE] [dbo.]proc arg, @name = arg [OUTPUT]
    static constexpr StmtKind Kind = StmtKind::Exec;
    ExecStmt() : Stmt(Kind) {}
    Name procedure;
    std::vector<ExprPtr> args;
    QStringList argNames;    // per argument: "@name" when passed by name, empty otherwise
    QVector<bool> argOutput; // per argument: OUTPUT (or OUT) follows it
    bool hasNamedArgs() const {
        for (const QString& n : argNames)
            if (!n.isEmpty()) return true;
        return false;
    }
};

// BEGIN TRAN[SACTION] [name], COMMIT [TRAN[SACTION]] [name], ROLLBACK ...
struct TransactionStmt : Stmt {
    explicit TransactionStmt(StmtKind k) : Stmt(k) {}
    QString name; // empty when none
};
struct BeginTranStmt : TransactionStmt {
    static constexpr StmtKind Kind = StmtKind::BeginTran;
    BeginTranStmt() : TransactionStmt(Kind) {}
};
struct CommitStmt : TransactionStmt {
    static constexpr StmtKind Kind = StmtKind::Commit;
    CommitStmt() : TransactionStmt(Kind) {}
};
struct RollbackStmt : TransactionStmt {
    static constexpr StmtKind Kind = StmtKind::Rollback;
    RollbackStmt() : TransactionStmt(Kind) {}
};

struct CreateTableStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::CreateTable;
    CreateTableStmt() : Stmt(Kind) {}
    Name name;
    TableDef table;
};

struct AlterTableStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::AlterTable;
    enum class Action {
        Add,               // ADD columns and/or constraints
        DropColumn,        // DROP COLUMN a, b
        DropConstraint,    // DROP CONSTRAINT a
        AlterColumn,       // ALTER COLUMN c type [NULL|NOT NULL]
        EnableTrigger,     // ENABLE TRIGGER ALL|name
        DisableTrigger,    // DISABLE TRIGGER ALL|name
        CheckConstraint,   // [WITH CHECK|NOCHECK] CHECK CONSTRAINT ALL|name
        NocheckConstraint, // [WITH CHECK|NOCHECK] NOCHECK CONSTRAINT ALL|name
    };
    enum class WithCheck { Unspecified, Check, NoCheck };
    AlterTableStmt() : Stmt(Kind) {}
    Name table;
    Action action = Action::Add;
    WithCheck withCheck = WithCheck::Unspecified;
    std::vector<ColumnDef> columns;           // Add, AlterColumn (one)
    std::vector<TableConstraint> constraints; // Add
    QStringList names; // DropColumn/DropConstraint names; trigger/constraint names ("ALL" upper-cased)
};

struct CreateIndexStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::CreateIndex;
    CreateIndexStmt() : Stmt(Kind) {}
    bool unique = false;
    Clustering clustering = Clustering::Unspecified;
    QString name;
    Name table;
    std::vector<IndexColumn> columns;
};

struct DropIndexStmt : Stmt { // DROP INDEX t.i  or  DROP INDEX i ON t
    static constexpr StmtKind Kind = StmtKind::DropIndex;
    DropIndexStmt() : Stmt(Kind) {}
    Name table;
    QString index;
};

struct DropTableStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::DropTable;
    DropTableStmt() : Stmt(Kind) {}
    std::vector<Name> tables;
};

struct CreateTriggerStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::CreateTrigger;
    enum class Timing { For, After, InsteadOf };
    CreateTriggerStmt() : Stmt(Kind) {}
    Name name;
    Name table;
    Timing timing = Timing::For;
    bool onInsert = false, onUpdate = false, onDelete = false;
    std::vector<StmtPtr> body; // everything after AS to the end of the batch
};

struct DropTriggerStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::DropTrigger;
    DropTriggerStmt() : Stmt(Kind) {}
    std::vector<Name> triggers;
};

struct CreateViewStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::CreateView;
    CreateViewStmt() : Stmt(Kind) {}
    Name name;
    QStringList columns;
    QueryPtr query;
};

// BEGIN TRY ... END TRY BEGIN CATCH ... END CATCH
struct TryCatchStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::TryCatch;
    TryCatchStmt() : Stmt(Kind) {}
    std::vector<StmtPtr> tryBody, catchBody;
};

// RAISERROR (message, severity, state [, argument ...]) [WITH LOG|NOWAIT|SETERROR]
struct RaiserrorStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::Raiserror;
    RaiserrorStmt() : Stmt(Kind) {}
    ExprPtr message, severity, state; // message: a text or a message number
    std::vector<ExprPtr> args;
    QStringList options; // upper-cased
};

// THROW number, message, state  -- or a bare THROW re-raising in a CATCH block
struct ThrowStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::Throw;
    ThrowStmt() : Stmt(Kind) {}
    ExprPtr number, message, state; // all null for the bare form
};

// WAITFOR DELAY 'hh:mm[:ss[.mmm]]'
struct WaitforStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::Waitfor;
    WaitforStmt() : Stmt(Kind) {}
    ExprPtr value;
};

// One WHEN branch of a MERGE.
struct MergeAction : Node {
    enum class When { Matched, NotMatchedByTarget, NotMatchedBySource };
    enum class Verb { Update, Delete, Insert };
    When when = When::Matched;
    ExprPtr condition; // WHEN ... AND condition; may be null
    Verb verb = Verb::Update;
    std::vector<SetClause> sets; // Update
    QStringList columns;         // Insert; empty when not given
    std::vector<ExprPtr> values; // Insert
};

// MERGE [INTO] target [AS alias] USING source ON condition WHEN ... ;
struct MergeStmt : Stmt {
    static constexpr StmtKind Kind = StmtKind::Merge;
    MergeStmt() : Stmt(Kind) {}
    std::vector<Cte> ctes;
    DmlTarget target;
    TableRefPtr targetRef; // the target as a table reference with its alias
    TableRefPtr source;    // a table, table variable or derived table with its alias
    ExprPtr on;
    std::vector<MergeAction> actions; // in the order written
};

// ---------------------------------------------------------------- batch

// A comment kept for callers (the client's markers such as /*STMT*/ or
// /*NO_OPTION_FAST*/); the engine gives comments no meaning.
struct Comment {
    int offset = 0;
    int length = 0;
    QString text; // the whole comment including its markers
};

struct Batch {
    std::vector<StmtPtr> statements;
    std::vector<Comment> comments;
};

} // namespace tsql::ast
