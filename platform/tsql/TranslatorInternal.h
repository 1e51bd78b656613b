#pragma once
// Scopes and intermediate results shared by the translator's source files.
#include "platform/tsql/Translator.h"
#include <QString>
#include <QVector>
#include <vector>

namespace tsql {

// One translated expression with what the semantic pass knows of it.
struct Translator::Sql {
    QString text;
    SqlType type;
    QString baseTable, baseColumn;
    bool isKey = false;
    bool nullable = true;
    bool aggregate = false;
    int param = -1; // index into m_params when the expression is exactly one bound literal
    bool stringLiteral = false;
};

// money and decimal(p,s) as SQL Server types the results of arithmetic on them
// (unknown when neither operand is exact or one is float, text or a date).
SqlType exactArithmetic(ast::BinaryOp op, const SqlType& l, const SqlType& r);
// The common type of two exact (or integer) operands: CASE, COALESCE, UNION.
SqlType exactUnion(const SqlType& a, const SqlType& b);
// SUM and AVG over an exact type.
SqlType exactSum(const SqlType& t);
SqlType exactAverage(const SqlType& t);
// SQL for `valueSql` (of type `from`) at the scale of `to`; unchanged when nothing is lost.
QString exactValue(const QString& valueSql, const SqlType& from, const SqlType& to);

// STUFF, CONCAT, IIF, POWER, DATENAME and the other built-ins of TranslatorFunctions.cpp;
// false when `upper` is none of them. Raises 174 for a wrong number of arguments.
bool translateMoreBuiltins(const QString& upper, const std::vector<Translator::Sql>& args,
                           Translator::Sql& out);
// Names SQLite answers that SQL Server does not know (or knows with another meaning).
bool isSqliteOnlyFunction(const QString& upper);
// ROW_NUMBER, RANK, DENSE_RANK, NTILE, LAG, ...: functions that exist only with OVER.
bool isWindowOnlyName(const QString& upper);

struct SourceColumn {
    ResultColumn info;
    QString substitute; // SQL standing for the column (APPLY rewritten away), empty otherwise
};

// A FROM source visible to column references.
struct Translator::Source {
    bool qualifiedBy(const QString& q) const {
        return qualifier.compare(q, Qt::CaseInsensitive) == 0 ||
               (!aliased && tableName.compare(q, Qt::CaseInsensitive) == 0);
    }
    QString qualifier;    // alias or table name, as T.col names it
    QString tableName;    // the base table for named tables
    QString emitAs;       // the qualifier written into SQLite SQL
    bool aliased = false; // named by an alias: the table name no longer qualifies its columns
    bool known = false;   // the column list is complete
    bool substituted = false;
    QVector<SourceColumn> columns;
    const SourceColumn* find(const QString& name) const {
        for (const SourceColumn& c : columns)
            if (c.info.name.compare(name, Qt::CaseInsensitive) == 0) return &c;
        return nullptr;
    }
};

struct Translator::Scope {
    Scope* parent = nullptr;
    int depth = 0;
    std::vector<Source> sources;
    QStringList extraWhere; // conditions rewrites add (CROSS APPLY's row existence)
    bool hasSubstitutes() const {
        for (const Source& s : sources)
            if (s.substituted) return true;
        return false;
    }
};

// An assigning SELECT whose values read variables it assigns: the row part (what
// does not read them) goes into the row query, the rest is evaluated per row.
struct Translator::Rowwise {
    const ast::QuerySpec* spec = nullptr; // the statement's own select block
    QSet<QString> assigned;               // lower-case names the statement assigns
    bool active = false;                  // translating that block's select list
    bool inside = false;                  // below a part already kept whole
    bool depends = false;                 // some item read an assigned variable
    QStringList rowParts;                 // the row query's columns
    QStringList itemSql;                  // per item: its value from the row parts
};

struct Translator::QueryOut {
    QString sql;
    QVector<ResultColumn> columns;
    bool columnsKnown = true;
    QStringList assignTo;
    bool aggregateOnly = false; // one row always (aggregates without GROUP BY)
};

} // namespace tsql
