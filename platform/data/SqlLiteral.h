#pragma once
// Values become SQL text only through a literal formatter. The system's own
// literal routines are installed by the owner of a SQL resolver; this default
// serves tests and tools: NULL, numbers as plain text, Booleans as 1/0, text in
// single quotes with quotes doubled, ISO dates, binary as 0x hex.
#include <functional>
#include <QString>
#include <QVariant>

namespace kvdata {

class Field;

using LiteralFormatter = std::function<QString(const QVariant& value, const Field& field)>;

QString defaultSqlLiteral(const QVariant& value, const Field& field);

// A table or column name as SQL text: bare when it is a plain identifier, else
// in brackets (each part of a dotted name separately).
QString quoteSqlIdentifier(const QString& name);

} // namespace kvdata
