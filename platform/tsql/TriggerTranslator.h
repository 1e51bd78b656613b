#pragma once
// SQL Server triggers as SQLite row triggers. A T-SQL trigger fires once per
// statement with the rows in `inserted` and `deleted`; here it fires per row,
// `inserted`/`deleted` being that row (NEW/OLD) or nothing. The body's
// variables and IF/ELSE are evaluated while translating: a variable becomes the
// SQL of its value (a CASE where branches set it differently) and a statement
// under an IF runs with the condition added to its WHERE.
#include "platform/tsql/Ast.h"
#include <QStringList>

namespace tsql {

class SchemaCache;

// The CREATE TRIGGER statements for every event the trigger names
// ("<name>$insert", "<name>$update", "<name>$delete"); each runs only while the
// trigger is enabled in the catalogue.
QStringList translateTrigger(SchemaCache& schema, const ast::CreateTriggerStmt& s, const QString& name,
                             const QString& table);

} // namespace tsql
