#pragma once
// The SQL literal routines: the only way values become SQL text.
#include <QString>
#include <QVariant>

namespace kv {

// "NULL" for Null, Unassigned and the empty text; else the text in single quotes
// with every single quote inside doubled.
QString VarToQuotedSQL(const QVariant& AValue);
// The value's text with "," turned into "." (a number written with a decimal
// comma becomes a SQL number); "NULL" for Null and empty values.
QString VarToSQLNumber(const QVariant& AValue);
// Default when the value is Null or its text is empty, else Format(Fmt, [text]).
QString FormatVarDef(const QVariant& AValue, const QString& ADefaultText,
                     const QString& AFmt = QStringLiteral("%s"));

} // namespace kv
