#pragma once
// Runs a compiled batch: what SQLite cannot do (variables, IF/WHILE, cursors,
// table variables, EXEC, transactions, @@ variables) is done here; everything
// else runs as translated SQLite statements with the variables bound.
#include "platform/tsql/TranslationCache.h"
#include <optional>
#include <QHash>

namespace tsql {

class EngineSession;
class SqliteStatement;

class BatchInterpreter {
public:
    BatchInterpreter(EngineSession& session, CompiledBatchPtr batch, QVector<QVariant> literals);
    ~BatchInterpreter(); // drops the batch's table variables
    BatchInterpreter(const BatchInterpreter&) = delete;
    BatchInterpreter& operator=(const BatchInterpreter&) = delete;

    // Runs every statement; raises the batch's error at the end (statement-level
    // errors such as a duplicate key let the rest of the batch run first).
    void run(sqlclient::BatchResult& out);

    // Statement by statement, for cursors over the first result set.
    size_t statementCount() const { return m_batch->batch.statements.size(); }
    bool isPlainSelect(size_t i) const;
    void runStatement(size_t i, sqlclient::BatchResult& out);
    bool returned() const { return m_returned; }
    void finish(); // raises a deferred statement error

    // A top-level SELECT opened for stepping.
    struct Stream {
        TranslatedQuery* query = nullptr;
        std::shared_ptr<SqliteStatement> statement;
        bool shared = false; // the translation's own prepared statement (release it)
        QVector<sqlclient::ColumnInfo> columns;
        QVector<TypeKind> kinds;
    };
    Stream openStream(size_t i);
    void closeStream(Stream& s, qint64 rows);

private:
    enum class Flow { Normal, Break, Continue, Return };
    Flow execute(const ast::Stmt& s, sqlclient::BatchResult& out);
    // Error handling (BatchErrorHandling.cpp): what an error raised by a statement
    // does by SQL Server's rules, TRY ... CATCH, RAISERROR and THROW.
    Flow failed(const class RaisedError& e);
    Flow tryCatch(const ast::TryCatchStmt& t, sqlclient::BatchResult& out);
    void raiserror(const ast::RaiserrorStmt& r, sqlclient::BatchResult& out);
    [[noreturn]] void throwError(const ast::ThrowStmt& t);
    QVariant sessionValue(SessionValue v) const;
    // Session statements (BatchSessionStatements.cpp): SET options, identity
    // bookkeeping, WAITFOR and sp_executesql.
    void setOption(const ast::SetOptionStmt& o);
    void setIdentityInsert(const QString& table, bool on);
    void checkIdentityInsert(const TranslatedQuery& q);
    void waitfor(const ast::WaitforStmt& w);
    void executeSql(const ast::ExecStmt& e, sqlclient::BatchResult& out);
    // MERGE (BatchMerge.cpp).
    void merge(const ast::MergeStmt& m, sqlclient::BatchResult& out);
    qint64 write(TranslatedQuery& q); // runs a statement, gives the rows it changed
    // SELECT ... INTO (BatchOutput.cpp).
    void runSelectInto(const ast::Name& table, TranslatedQuery& q);
    // OUTPUT (BatchOutput.cpp).
    void dmlOutput(const ast::Stmt& s, TranslatedQuery& q, const ast::OutputClause& clause,
                   sqlclient::BatchResult& out);
    QVector<QVector<QVariant>> allRows(TranslatedQuery& q);
    void fillPseudoTable(const QString& table, const QVector<QVector<QVariant>>& rows);
    void insertRows(const ast::DmlTarget& target, const QStringList& columns,
                    const QVector<QVector<QVariant>>& rows, int width);
    Flow executeList(const std::vector<ast::StmtPtr>& list, sqlclient::BatchResult& out);
    Flow executeChecked(const ast::Stmt& s, sqlclient::BatchResult& out);

    TranslatedQuery& query(const void* node, int slot = 0) const;
    std::shared_ptr<SqliteStatement> acquire(TranslatedQuery& q, bool& shared);
    void release(TranslatedQuery& q, const std::shared_ptr<SqliteStatement>& st, bool shared);
    void bind(SqliteStatement& st, const TranslatedQuery& q);
    QVariant paramValue(const ParamSource& p) const;
    // The columns of a run: literal texts in the select list sized by this run's values.
    QVector<sqlclient::ColumnInfo> runColumns(const TranslatedQuery& q) const;
    // Runs a row-returning query and gives its first row (raw SQLite values), if any.
    std::optional<QVector<QVariant>> firstRow(TranslatedQuery& q);
    QVector<QVariant> values(const void* node, int slot = 0);
    bool test(const void* node);
    void select(TranslatedQuery& q, sqlclient::BatchResult& out);
    void accumulate(TranslatedQuery& q, SqliteStatement& rows);
    void dml(TranslatedQuery& q, sqlclient::BatchResult& out);
    void assign(const QString& variable, const QVariant& raw);
    void exec(const ast::ExecStmt& e, sqlclient::BatchResult& out);
    void insertExec(const ast::InsertStmt& s, sqlclient::BatchResult& out);
    void declareTable(const ast::DeclareTableStmt& d);

    struct CursorState {
        TranslatedQuery* query = nullptr;
        QVector<QVector<QVariant>> rows;
        int position = 0;
        bool open = false;
    };

    EngineSession& m_session;
    CompiledBatchPtr m_batch;
    QVector<QVariant> m_literals;
    QHash<QString, QVariant> m_variables;  // lower-case name -> value in stored form
    QHash<QString, CursorState> m_cursors; // lower-case cursor name
    QVector<QVariant> m_rowValues;         // the row an accumulating SELECT is at
    QStringList m_tempTables;
    qint64 m_rowCount = 0;
    int m_fetchStatus = -1;
    int m_error = 0;
    bool m_returned = false;
    std::optional<sqlclient::SqlError> m_deferred;

    // The errors the CATCH blocks being run handle, innermost last.
    struct HandledError {
        int number = 0, severity = 16, state = 1, line = 0;
        QString message, procedure;
    };
    std::vector<HandledError> m_handling;
    int m_tryDepth = 0;       // TRY blocks (of this batch and its callers) the running statement is in
    QVariant m_scopeIdentity; // SCOPE_IDENTITY()
};

// A value converted to the stored form of a declared type (dates as stored
// text, bit as 0/1); raises SQL Server's error when it does not convert.
QVariant toStoredValue(const QVariant& v, const SqlType& t);
// A date literal in the stored form; '' is 1900-01-01, "a/b/c" is read in the
// SET DATEFORMAT `order`. Raises 241 or 242 (for `type` datetime or smalldatetime)
// when the text is no date.
QString storedDateText(const QString& text, const QString& type = QStringLiteral("datetime"),
                       const char* order = "mdy");

} // namespace tsql
