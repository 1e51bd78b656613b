#pragma once
// What the embedded engine adds to a SQLite connection so that translated T-SQL
// runs with SQL Server's meaning: one collation, the T-SQL functions, T-SQL LIKE,
// dates in one stored text form, and the registry of the schema's stored routines.
//
// The translator emits calls to these names; keep both sides in step.
//
// Collation "KV_CI": Unicode case folding, trailing blanks ignored. Declared on
// every text column the engine creates.
//
// SQLite functions (all deterministic unless noted):
//   tsql_getdate()                 current local time, stored date form
//   tsql_newid()                   upper-case dashed GUID text (not deterministic)
//   tsql_add(a, b)                 '+' whose operand types were not known when translating:
//                                  text+text concatenates (NULL if either is NULL),
//                                  date+number adds days, date+date adds day counts since
//                                  1900-01-01, numbers add
//   tsql_concat(a, b)              text concatenation, NULL if either is NULL
//   tsql_like(value, pattern [, escape])  T-SQL LIKE: % _ [abc] [a-z] [^a], case-insensitive
//   tsql_dateadd(part, n, date)    part as text ("day", "dd", "d", "month", "hour", "minute", ...)
//   tsql_datediff(part, a, b)
//   tsql_datepart(part, date)
//   tsql_len(s)                    length without trailing blanks
//   tsql_left(s, n) tsql_right(s, n) tsql_substring(s, start, len)
//   tsql_charindex(find, s [, start])  case-insensitive, 1-based, 0 when absent
//   tsql_upper(s) tsql_lower(s)    Unicode
//   tsql_ltrim(s) tsql_rtrim(s)
//   tsql_replace(s, find, with)    case-insensitive find
//   tsql_round(x, n [, truncate]) tsql_floor(x) tsql_ceiling(x)
//   tsql_datetime(v)               any date-ish value (text in the formatter's forms, a
//                                  day count since 1900-01-01) to the stored date form
//   tsql_date_to_float(d)          days since 1900-01-01 with the day fraction
//   tsql_convert(type, value [, style])  CONVERT/CAST by SQL Server type name
//                                  ("bit", "int", "varchar", "datetime", "float", ...)
//   tsql_object_id(name)           object id from the emulated catalogue, NULL when absent
//   tsql_index_col(table, indexId, keyNo)
//   tsql_year(d) tsql_month(d) tsql_day(d)
//   tsql_store(type, value)        a value written into a column: 8152, 8115, 245, 242 ... where
//                                  the server refuses it (ValueErrors.h)
//   tsql_try_convert(type, value [, style])  TRY_CONVERT/TRY_CAST: NULL where tsql_convert raises
//   FunctionsMath.cpp, FunctionsString.cpp, FunctionsCalendar.cpp list the rest (checked integer
//   results, STUFF, PATINDEX, DATENAME, EOMONTH, ...).
//   tsql_ident_current(table)      IDENT_CURRENT: the table's last identity value, its seed
//                                  before any, NULL without an identity column
// Also registered:
//   like(pattern, value [, escape])  the LIKE operator itself follows T-SQL LIKE
//   tsql_db_name()                 Catalog::databaseName(), TABLE_CATALOG of the views
//   tsql_list_item(list, n)        n-th item of a comma list (the catalogue's key lists)
// tsql_convert to a character type without a length uses the server's default of 30;
// pass the declared type ("varchar(100)"). A date converts to text in a style only
// when a style is passed (0 for the server's default), otherwise the stored form stays.
// tsql_getdate() is one value per execution of a statement, like GETDATE().
// Per-connection state (catalogue, routine hooks): Catalog.h, ConnectionHooks.h.
#include "platform/sqlclient/SqlClient.h"
#include <functional>
#include <QDateTime>
#include <QString>

struct sqlite3;

namespace tsql {

// Registers the collation and functions above on a fresh SQLite connection.
void registerRuntime(sqlite3* db);

// Dates are stored as text "YYYY-MM-DD HH:MM:SS.mmm" (24 h, three-digit milliseconds).
QString toStoredDate(const QDateTime& dt);
// Reads a date in any form the program's formatter writes ('YYYY-MM-DD',
// 'YYYY-MM-DD hh:mm:ss.zzz', 'YYYY-MM-DD h:m:s', ISO 'T' forms) into the stored form;
// an empty string when `text` is not a date.
QString normalizeDateText(const QString& text);
QDateTime fromStoredDate(const QString& text); // invalid when not a date

// Comparison used by KV_CI: case-folded, trailing blanks ignored.
int compareCi(const QString& a, const QString& b);

// --- Stored routines of the schema, written in C++ -------------------------
// The interpreter calls procedures by name (EXEC dbo.X a, b); scalar functions
// and table-valued functions are exposed to SQLite under the same name without
// the schema prefix (dbo.FormName2FormID(x) becomes FormName2FormID(x)).

// What a routine may use while it runs: the connection it runs on.
class RoutineContext {
public:
    virtual ~RoutineContext() = default;
    // Runs T-SQL on the same connection (inside the caller's transaction).
    virtual sqlclient::BatchResult execute(const QString& batch) = 0;
    virtual sqlite3* handle() = 0;
};

using ScalarRoutine = std::function<QVariant(RoutineContext&, const QVector<QVariant>& args)>;
using TableRoutine =
    std::function<QVector<QVector<QVariant>>(RoutineContext&, const QVector<QVariant>& args)>;
using ProcedureRoutine =
    std::function<void(RoutineContext&, const QVector<QVariant>& args, sqlclient::BatchResult& out)>;

struct ScalarRoutineDef {
    QString name;       // without schema prefix, matched case-insensitively
    int argCount = 0;   // -1: any
    QString resultType; // SQL Server type name of the result ("varchar", "char", "datetime", ...)
    int resultSize = 0;
    ScalarRoutine fn;
    // Same arguments, same result, whatever the data and the clock: SQLite may then
    // compute a call with constant arguments once per statement.
    bool deterministic = false;
};

struct TableRoutineDef {
    QString name;
    int argCount = 0;
    QVector<sqlclient::ColumnInfo> columns; // the rows' columns, SQL Server types
    TableRoutine fn;
};

struct ProcedureDef {
    QString name;
    ProcedureRoutine fn;
};

// Process-wide registry; routines registered before a connection opens are
// available on it. Registering a name again replaces the earlier routine.
class RoutineRegistry {
public:
    static RoutineRegistry& instance();
    void add(ScalarRoutineDef def);
    void add(TableRoutineDef def);
    void add(ProcedureDef def);
    const ScalarRoutineDef* scalar(const QString& name) const;
    const TableRoutineDef* table(const QString& name) const;
    const ProcedureDef* procedure(const QString& name) const;
    QStringList scalarNames() const;
    QStringList tableNames() const;

private:
    RoutineRegistry() = default;
    struct Data;
    Data* d();
    const Data* d() const;
};

} // namespace tsql
