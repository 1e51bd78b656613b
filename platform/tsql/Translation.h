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
        RowValue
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
