#pragma once
// Prints a syntax tree back as T-SQL in one canonical form: keywords upper-case,
// single blanks, names bracketed only where needed, parentheses only where the
// precedence asks for them, one statement per line. Parsing the output gives the
// same tree; tests and diagnostics compare these texts.
#include "platform/tsql/Ast.h"
#include <QString>

namespace tsql {

QString printExpr(const ast::Expr& e);
QString printQuery(const ast::Query& q);
QString printTableRef(const ast::TableRef& t);
QString printDataType(const ast::DataType& t);
QString printStatement(const ast::Stmt& s);
QString printStatements(const std::vector<ast::StmtPtr>& statements); // one per line
// A name part as T-SQL needs it written: as is, or in brackets.
QString quoteName(const QString& part);

} // namespace tsql
