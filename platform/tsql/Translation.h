#pragma once
// The result of translating one T-SQL statement (or expression) to SQLite SQL:
// the SQL text, where each of its parameters comes from, and the SQL Server
// types of the columns it returns.
#include "platform/tsql/SqlType.h"
#include <memory>
#include <QByteArray>
#include <QString>
#include <QVector>
#include <vector>

namespace tsql {

class SqliteStatement;

// Values of the running batch and session that T-SQL reads through functions.
enum class SessionValue : int {
    ErrorNumber, // ERROR_NUMBER() and its kin: the error a CATCH block handles, NULL elsewhere
    ErrorMessage,
    ErrorSeverity,
    ErrorState,
    ErrorLine,
    ErrorProcedure,
    XactState,     // XACT_STATE(): 1 committable, -1 doomed, 0 no transaction
    ScopeIdentity, // SCOPE_IDENTITY(): this batch's last identity value
    Identity,      // @@IDENTITY: the session's last identity value, triggers included
};

// Where the value of one SQLite parameter (?1, ?2, ...) comes from at run time.
struct ParamSource {
    enum class Kind : unsigned char {
        Literal,
        Variable,
        RowCount,
        FetchStatus,
        TranCount,
        Spid,
        Error,
        RowValue,
        Session // what the interpreter keeps of the session: `literal` is a SessionValue
    };
    Kind kind = Kind::Literal;
    int literal = -1;    // index into the batch's lifted literals; RowValue: the column of the current row
    QString variable;    // lower-case variable name with '@'
    bool asDate = false; // a text compared with or stored into a datetime: normalise it
};

struct ResultColumn {
    QString name;
    SqlType type; // kind Unknown: taken from SQLite's declared type at run time
    QString baseTable, baseColumn;
    bool isKey = false;
    bool nullable = true;
    int lengthOfParam = -1; // a bound text literal: its length is the column's, known per run
};

struct TranslatedQuery;
using TranslatedQueryPtr = std::shared_ptr<TranslatedQuery>;

struct TranslatedQuery {
    QByteArray sql;
    QVector<ParamSource> params;
    bool returnsRows = false;
    // Known result columns; when their number differs from what SQLite returns
    // (a * the translator could not expand) SQLite's metadata decides.
    QVector<ResultColumn> columns;
    QStringList assignTo; // SELECT @a=..., @b=...: lower-case variable per column
    // An assignment reading a variable the statement assigns (SELECT @s = @s + col):
    // `sql` returns the parts that do not depend on those variables, one row per
    // row in the statement's order, and each of these "SELECT expr" computes its
    // variable's new value from that row (RowValue parameters) and the current values.
    std::vector<TranslatedQueryPtr> rowAssign;
    QString verb;           // "SELECT", "INSERT", "UPDATE", "DELETE"
    bool walksTree = false; // has a recursive common table expression (see PlanHints.h)
    // An INSERT into a table with an identity column: the table, and how the
    // statement treats the column (SET IDENTITY_INSERT decides which is allowed).
    QString identityTable;
    // OUTPUT: the TEMP tables standing for inserted/deleted, and for an UPDATE the
    // query reading its rows before it runs (rowid, then the table's columns).
    QString outputInserted, outputDeleted;
    std::shared_ptr<TranslatedQuery> oldRows;
    enum class IdentityValue : unsigned char { Generated, Explicit, NoColumnList };
    IdentityValue identityValue = IdentityValue::Generated;

    // The prepared statement, kept with the translation and reused; a second user
    // while it is stepping (an open cursor) prepares its own.
    std::shared_ptr<SqliteStatement> prepared;
    bool preparedBusy = false;

    // What the client is told of the columns, worked out at the first run.
    bool described = false;
    QVector<sqlclient::ColumnInfo> clientColumns;
    QVector<TypeKind> kinds;
    bool hasLiteralLengths = false;
};

} // namespace tsql
