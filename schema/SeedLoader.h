#pragma once
// Seed metadata: one tab-separated file per table, a header row of column names,
// values as text, "\N" for NULL; "\t", "\n", "\r" and "\\" escape those characters.
// binary columns hold hexadecimal digits. Rows become INSERT statements whose
// literals are made from the column types the database reports (quotes doubled).
#include "platform/sqlclient/SqlClient.h"
#include <optional>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace schema {

struct SeedTable {
    QString table;
    QStringList columns;
    QVector<QVector<std::optional<QString>>> rows; // nullopt = NULL
};

// Parses one seed file; raises SchemaError naming the file and line of a fault.
SeedTable parseSeed(const QString& table, const QString& text);

// The literal of `value` for a column of SQL Server type `dataType` ("int",
// "varchar", "varbinary", "datetime", ...); raises SchemaError for a value that is
// no number in a numeric column or no hexadecimal text in a binary column.
QString seedLiteral(const std::optional<QString>& value, const QString& dataType);

// Column name (lower case) to data type, per table (lower case), as the
// connection's INFORMATION_SCHEMA.COLUMNS reports them.
using ColumnTypes = QHash<QString, QHash<QString, QString>>;
ColumnTypes readColumnTypes(sqlclient::Connection& conn);

// Inserts the rows of `seed`; a column the table lacks raises SchemaError.
void loadSeed(sqlclient::Connection& conn, const SeedTable& seed, const ColumnTypes& types);

} // namespace schema
