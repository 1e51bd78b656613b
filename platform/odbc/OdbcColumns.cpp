/*
 * Turns the current result of an ODBC statement into the client's column descriptions and Qt
 * values. Describing comes first: it records each column's ODBC type code in a parallel list, and
 * reading a row walks that list to pick the C type asked of the driver. Nothing is bound to
 * buffers, so values are pulled one column at a time after a fetch. When the statement moves on to
 * another result, the columns have to be described again.
 */
#include "platform/odbc/OdbcColumns.h"

#include "platform/odbc/OdbcDiagnostics.h"
#include "platform/odbc/OdbcText.h"

#include <algorithm>
#include <QDateTime>
#include <QSet>
#include <sqlext.h>

namespace kvodbc {

namespace {

const QSet<QString>& sqlServerNames() {
    static const QSet<QString> names = {"bit",           "tinyint",
                                        "smallint",      "int",
                                        "bigint",        "real",
                                        "float",         "decimal",
                                        "numeric",       "money",
                                        "smallmoney",    "char",
                                        "varchar",       "nchar",
                                        "nvarchar",      "text",
                                        "ntext",         "date",
                                        "time",          "datetime",
                                        "smalldatetime", "datetime2",
                                        "binary",        "varbinary",
                                        "image",         "uniqueidentifier",
                                        "sysname",       "xml"};
    return names;
}

QString columnText(SQLHSTMT stmt, SQLUSMALLINT column, SQLUSMALLINT field) {
    SQLWCHAR buffer[512] = {};
    SQLSMALLINT length = 0;
    if (!succeeded(SQLColAttributeW(stmt, column, field, buffer, sizeof(buffer), &length, nullptr)))
        return QString();
    // The driver reports bytes, and the full length even when it had to cut the text. The clamp
    // keeps the count inside the buffer less its terminator: with a two-byte SQLWCHAR, 2000 bytes
    // are 1000 characters, cut to 511.
    const qsizetype chars = std::clamp<qsizetype>(length / qsizetype(sizeof(SQLWCHAR)), 0, 511);
    return fromSqlWChar(buffer, chars);
}

// Character and binary data arrive in pieces; SQLGetData says how much is left.
QVariant readChunked(SQLHSTMT stmt, SQLUSMALLINT column, bool wide) {
    QByteArray data;
    char buffer[8192];
    const SQLSMALLINT cType = wide ? SQL_C_WCHAR : SQL_C_BINARY;
    const SQLLEN terminator = wide ? SQLLEN(sizeof(SQLWCHAR)) : 0;
    for (;;) {
        SQLLEN indicator = 0;
        const SQLRETURN rc = SQLGetData(stmt, column, cType, buffer, sizeof(buffer), &indicator);
        if (rc == SQL_NO_DATA) break;
        check(rc, SQL_HANDLE_STMT, stmt, "SQLGetData");
        if (indicator == SQL_NULL_DATA) return QVariant::fromValue(nullptr);
        const SQLLEN room = SQLLEN(sizeof(buffer)) - terminator;
        // The indicator tells what was left before this call, not what was copied. With 8190 bytes
        // of room, a wide text of 20000 bytes reports 20000, 11810 and 3620, so the pieces add
        // 8190, 8190 and 3620. SQL_NO_TOTAL means the driver cannot tell, and a full piece is
        // taken.
        const SQLLEN got = (indicator == SQL_NO_TOTAL || indicator > room) ? room : indicator;
        data.append(buffer, qsizetype(got));
        // A cut piece returns SQL_SUCCESS_WITH_INFO, and the next call carries on where it
        // stopped; SQL_SUCCESS marks the last piece.
        if (rc == SQL_SUCCESS) break;
    }
    if (!wide) return data;
    // Converting once, after the last piece, keeps a character whole that was split between two
    // pieces.
    return fromSqlWChar(reinterpret_cast<const SQLWCHAR*>(data.constData()),
                        data.size() / qsizetype(sizeof(SQLWCHAR)));
}

// Returns false for NULL, and `value` then holds nothing from the column. cType must match the
// layout of T, since the driver writes through the bare pointer.
template <typename T> bool readFixed(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT cType, T& value) {
    SQLLEN indicator = 0;
    check(SQLGetData(stmt, column, cType, &value, sizeof(T), &indicator), SQL_HANDLE_STMT, stmt,
          "SQLGetData");
    return indicator != SQL_NULL_DATA;
}

QVariant readValue(SQLHSTMT stmt, SQLUSMALLINT column, SQLSMALLINT sqlType) {
    const QVariant null = QVariant::fromValue(nullptr);
    switch (sqlType) {
    case SQL_BIT: {
        unsigned char v = 0;
        return readFixed(stmt, column, SQL_C_BIT, v) ? QVariant(v != 0) : null;
    }
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER: {
        SQLINTEGER v = 0;
        return readFixed(stmt, column, SQL_C_SLONG, v) ? QVariant(int(v)) : null;
    }
    case SQL_BIGINT: {
        SQLBIGINT v = 0;
        return readFixed(stmt, column, SQL_C_SBIGINT, v) ? QVariant(qint64(v)) : null;
    }
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
    case SQL_DECIMAL:
    case SQL_NUMERIC: {
        double v = 0;
        return readFixed(stmt, column, SQL_C_DOUBLE, v) ? QVariant(v) : null;
    }
    case SQL_TYPE_DATE: {
        SQL_DATE_STRUCT d{};
        return readFixed(stmt, column, SQL_C_TYPE_DATE, d) ? QVariant(QDate(d.year, d.month, d.day)) : null;
    }
    case SQL_TYPE_TIME: {
        SQL_TIME_STRUCT t{};
        return readFixed(stmt, column, SQL_C_TYPE_TIME, t) ? QVariant(QTime(t.hour, t.minute, t.second))
                                                           : null;
    }
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME: {
        SQL_TIMESTAMP_STRUCT ts{};
        if (!readFixed(stmt, column, SQL_C_TYPE_TIMESTAMP, ts)) return null;
        // fraction counts nanoseconds while QTime takes milliseconds: 123456789 becomes 123, cut
        // off and not rounded.
        return QDateTime(QDate(ts.year, ts.month, ts.day),
                         QTime(ts.hour, ts.minute, ts.second, int(ts.fraction / 1000000)));
    }
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return readChunked(stmt, column, false);
    default:
        return readChunked(stmt, column, true);
    }
}

} // namespace

// The length is removed before the lookup, so "VARCHAR(20)" gives "varchar". An unlisted name
// falls back to the type code: "int identity" with SQL_INTEGER gives "int", and a code without a
// case gives "nvarchar".
QString sqlServerTypeName(SQLSMALLINT sqlType, const QString& driverTypeName) {
    QString own = driverTypeName.trimmed().toLower();
    const qsizetype paren = own.indexOf(QLatin1Char('('));
    if (paren >= 0) own = own.left(paren).trimmed();
    if (sqlServerNames().contains(own)) return own;
    switch (sqlType) {
    case SQL_CHAR:
        return QStringLiteral("char");
    case SQL_VARCHAR:
        return QStringLiteral("varchar");
    case SQL_LONGVARCHAR:
        return QStringLiteral("text");
    case SQL_WCHAR:
        return QStringLiteral("nchar");
    case SQL_WVARCHAR:
        return QStringLiteral("nvarchar");
    case SQL_WLONGVARCHAR:
        return QStringLiteral("ntext");
    case SQL_BIT:
        return QStringLiteral("bit");
    case SQL_TINYINT:
        return QStringLiteral("tinyint");
    case SQL_SMALLINT:
        return QStringLiteral("smallint");
    case SQL_INTEGER:
        return QStringLiteral("int");
    case SQL_BIGINT:
        return QStringLiteral("bigint");
    case SQL_REAL:
        return QStringLiteral("real");
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return QStringLiteral("float");
    case SQL_DECIMAL:
        return QStringLiteral("decimal");
    case SQL_NUMERIC:
        return QStringLiteral("numeric");
    case SQL_TYPE_DATE:
        return QStringLiteral("date");
    case SQL_TYPE_TIME:
        return QStringLiteral("time");
    case SQL_TYPE_TIMESTAMP:
    case SQL_DATETIME:
        return QStringLiteral("datetime");
    case SQL_BINARY:
        return QStringLiteral("binary");
    case SQL_VARBINARY:
        return QStringLiteral("varbinary");
    case SQL_LONGVARBINARY:
        return QStringLiteral("image");
    case SQL_GUID:
        return QStringLiteral("uniqueidentifier");
    default:
        return QStringLiteral("nvarchar");
    }
}

// Fills `bindings` in step with the returned columns, entry 0 standing for ODBC column 1. An empty
// list also tells callers that the result has no rows to fetch, as after an UPDATE.
QVector<sqlclient::ColumnInfo> describeColumns(SQLHSTMT stmt, QVector<ColumnBinding>& bindings) {
    QVector<sqlclient::ColumnInfo> columns;
    bindings.clear();
    SQLSMALLINT count = 0;
    check(SQLNumResultCols(stmt, &count), SQL_HANDLE_STMT, stmt, "SQLNumResultCols");
    for (SQLUSMALLINT i = 1; i <= SQLUSMALLINT(count); ++i) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        check(SQLDescribeColW(stmt, i, name, 256, &nameLength, &sqlType, &size, &digits, &nullable),
              SQL_HANDLE_STMT, stmt, "SQLDescribeCol");
        sqlclient::ColumnInfo c;
        // This length is in characters, not bytes, and can exceed the buffer when the name was
        // cut.
        c.name = fromSqlWChar(name, qMin<int>(nameLength, 255));
        c.typeName = sqlServerTypeName(sqlType, columnText(stmt, i, SQL_DESC_TYPE_NAME));
        // The meaning of the reported size depends on the type: a length for strings and binary,
        // the total digits for decimals. decimal(10,2) gives precision 10 and scale 2.
        switch (sqlType) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_BINARY:
        case SQL_VARBINARY:
            c.size = int(qMin<SQLULEN>(size, 0x7fffffff));
            break;
        case SQL_DECIMAL:
        case SQL_NUMERIC:
            c.precision = int(size);
            c.scale = digits;
            break;
        default:
            break;
        }
        c.nullable = nullable != SQL_NO_NULLS;
        c.baseTable = columnText(stmt, i, SQL_DESC_BASE_TABLE_NAME);
        // The plain table name stands in when the driver gives no base table. Without either, the
        // base column is cleared too, so it never appears without its table.
        if (c.baseTable.isEmpty()) c.baseTable = columnText(stmt, i, SQL_DESC_TABLE_NAME);
        c.baseColumn = columnText(stmt, i, SQL_DESC_BASE_COLUMN_NAME);
        if (c.baseTable.isEmpty()) c.baseColumn.clear();
        columns.append(c);
        bindings.append(ColumnBinding{sqlType});
    }
    return columns;
}

// Goes through the columns in ascending order, which many drivers require of SQLGetData. `row` is
// resized and overwritten, so one vector can serve for many rows; `bindings` must describe the
// result being fetched.
void readRow(SQLHSTMT stmt, const QVector<ColumnBinding>& bindings, QVector<QVariant>& row) {
    row.resize(bindings.size());
    for (int i = 0; i < bindings.size(); ++i)
        row[i] = readValue(stmt, SQLUSMALLINT(i + 1), bindings[i].sqlType);
}

} // namespace kvodbc
