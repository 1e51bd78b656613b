#pragma once
// SQL text of the merge: literals and names for the target's dialect and the
// fixed statement catalogue. Every value and every name that comes from a package
// or a database enters a statement only through these routines.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace orvex {

// Connection kinds: targets 0 (SQL Server or the embedded engine), 1 (Oracle),
// 3 (Jet file); 2 is the package.
enum : int { kKindMsSql = 0, kKindOracle = 1, kKindPackage = 2, kKindJet = 3 };

// 'text' with inner quotes doubled; '' for the empty text.
QString TextLiteral(const QString& text);
// A value as a literal of the dialect: NULL, numbers with ".", 1/0, dates, 0x.. bytes, text.
QString ValueLiteral(const QVariant& value, int kind);
// "=" and the literal, or " IS NULL" for a null.
QString EqualsLiteral(const QVariant& value, int kind);
QString DateLiteral(int kind, const QDateTime& value);
// A table or column name: in brackets (closing brackets doubled) for SQL Server,
// the embedded engine and the package; in double quotes for Oracle.
QString QuoteName(const QString& name, int kind);
// "f1=v1 AND f2=v2" for the key fields ("f1;f2") and the key value (a single value,
// or a QVariantList with one element per field); a null key gives "f IS NULL" for each.
QString KeyCondition(const QString& keyFields, const QVariant& key, int kind);
// The key's text for messages: the value, or the elements joined by ", ".
QString KeyText(const QVariant& key);
// Object group identifiers as "'id1','id2'", the IN list the mergers use.
QString QuotedList(const QStringList& ids);

bool IsNull(const QVariant& v);
QVariant Null();

// The fixed statements by number (1, 3, 4, 5, 8, 9, 13, 15, 16, 17, 20, 21, 22, 23).
// Placeholders "%1" are filled by the caller with literals.
QString SqlStatement(int number, int kind);

} // namespace orvex
