#pragma once
// Text work of the metadata viewer that needs no dataset: splitting the statement list off a
// stored command, replacing macros, typed value texts of edit fields, key texts for SQL, and
// wrapping a tree statement into the recursive and children-count queries.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace kv::viewer {

inline constexpr const char* kEndStmtList = "/*END_STMT_LIST*/";

// Splits a stored command at the statement-list marker: AHead is the text up to and including
// the marker (empty without one), ASql the text after it (the whole command without a marker).
void SplitStatementList(const QString& ACommand, QString& AHead, QString& ASql);

// Replaces every occurrence of AMacro (case-insensitive) by AValue.
QString ReplaceAllNoCase(const QString& AText, const QString& AMacro, const QString& AValue);

// The names of "#MDST_name#" macros in AText, without the prefix, in order of discovery.
QStringList MasterFieldNames(const QString& AText);

// A typed value text: "(n)" number, "(s)" string, "(d)" compact date-time, compared
// case-insensitively. False for an untyped text (which names a field).
bool ParseTypedValue(const QString& AText, QVariant& AValue);

// A key value as SQL text: strings quoted with single quotes (inner quotes doubled), Null as
// NULL, numbers as written.
QString KeyValueText(const QVariant& AValue);

// "name=value" entries split at ";", names right-trimmed.
QStringList SplitEntries(const QString& AText);
QString EntryValue(const QStringList& AEntries, const QString& AName);

// The part of a tree statement that can stand inside a common table expression: the leading
// common table expressions of the statement (with their WITH, or empty) and the final SELECT
// without a closing ORDER BY that has no TOP. A statement that declares variables or is not a
// query raises an exception naming ALevelName.
struct TkvTreeStatement {
    QString Ctes; // "a AS (...),b AS (...)" without WITH, or empty
    QString Select;
};
TkvTreeStatement SplitTreeStatement(const QString& ASql, const QString& ALevelName);

// "WITH [ctes,]OrigQuery AS (select) " + ATail, where ATail refers to OrigQuery and may add its
// own common table expressions after a leading ",".
QString WrapTreeStatement(const TkvTreeStatement& AStatement, const QString& ATail);

} // namespace kv::viewer
