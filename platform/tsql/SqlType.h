#pragma once
// SQL Server types as the engine reports them, and the reading of SQLite values
// into the QVariant each type gives the client.
#include "platform/sqlclient/SqlClient.h"
#include <QString>
#include <QVariant>

struct sqlite3_stmt;

namespace tsql {

// How a value of a SQL Server type comes back to the client.
enum class TypeKind : unsigned char {
    Unknown,  // not known when translating: read by the SQLite storage class
    Bit,      // bool
    Int,      // int (int, smallint, tinyint)
    BigInt,   // qint64
    Float,    // double (float, real, money, decimal, numeric)
    DateTime, // QDateTime from the stored text form
    Text,     // QString
    Binary,   // QByteArray
};

struct SqlType {
    QString name; // lower-case SQL Server type name, empty when unknown
    int size = 0; // declared length of character/binary types (-1 for MAX)
    int precision = 0;
    int scale = 0;
    TypeKind kind = TypeKind::Unknown;

    bool known() const { return kind != TypeKind::Unknown; }
    bool isText() const { return kind == TypeKind::Text; }
    bool isDate() const { return kind == TypeKind::DateTime; }
    // money, smallmoney, decimal(p,s), numeric(p,s): exact at `scale` decimals.
    bool isExact() const { return kind == TypeKind::Float && name != u"float" && name != u"real"; }
    bool isMoney() const { return name == u"money" || name == u"smallmoney"; }
    bool isNumeric() const {
        return kind == TypeKind::Bit || kind == TypeKind::Int || kind == TypeKind::BigInt ||
               kind == TypeKind::Float;
    }
};

TypeKind kindOfTypeName(const QString& lowerName);
// A type by name and arguments as declared ("varchar", 50) or as one text ("varchar(50)").
SqlType makeType(const QString& name, int size = 0, int precision = 0, int scale = 0);
SqlType parseDeclaredType(const QString& declared);
// The column type SQLite is given for a declared SQL Server type: the same name
// (so the affinity follows and sqlite3_column_decltype reports it), without MAX.
QString sqliteColumnType(const SqlType& t);

// Reads column `col` of the current row as the client sees values of `kind`.
QVariant readValue(sqlite3_stmt* stmt, int col, TypeKind kind);
// The same value handed to `sink`, without a QVariant for the common kinds.
void readValueInto(sqlite3_stmt* stmt, int col, TypeKind kind, sqlclient::RowSink& sink);
// Converts a value the engine holds (a variable, a routine result) to `kind`.
QVariant coerceValue(const QVariant& v, TypeKind kind);
// The SQL Server type of a value whose type nobody declared.
SqlType typeOfValue(const QVariant& v);

QVariant nullValue();
inline bool isNull(const QVariant& v) {
    return !v.isValid() || v.isNull();
}

// Parses "YYYY-MM-DD HH:MM:SS.mmm" quickly, anything else through the runtime.
QDateTime parseStoredDate(const char* text, int len);

} // namespace tsql
