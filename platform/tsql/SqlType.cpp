/*
 * Maps SQL Server type names to a small set of kinds and moves values between SQLite, QVariant and
 * a row sink according to that kind. Declarations pass through parseDeclaredType() and makeType(),
 * which settle the defaults for length, precision and scale; sqliteColumnType() writes a type back
 * as text. Result columns are read either by readValue(), which builds a QVariant, or by
 * readValueInto(), which feeds a sink directly and falls back on readValue() for rare forms. The
 * two must agree, so a change to how one kind is read belongs in both.
 */
#include "platform/tsql/SqlType.h"
#include "platform/tsql/Runtime.h"
#include <QDateTime>
#include <sqlite3.h>

namespace tsql {

// The comparison is case-sensitive and expects lower case, which makeType() ensures before
// calling. Exact numerics such as decimal and money share the Float kind, so their values travel
// as doubles; only SqlType keeps their precision and scale.
TypeKind kindOfTypeName(const QString& n) {
    if (n.isEmpty()) return TypeKind::Unknown;
    if (n == u"bit") return TypeKind::Bit;
    if (n == u"int" || n == u"integer" || n == u"smallint" || n == u"tinyint") return TypeKind::Int;
    if (n == u"bigint") return TypeKind::BigInt;
    if (n == u"float" || n == u"real" || n == u"money" || n == u"smallmoney" || n == u"decimal" ||
        n == u"numeric")
        return TypeKind::Float;
    if (n == u"datetime" || n == u"smalldatetime" || n == u"date" || n == u"datetime2" || n == u"time")
        return TypeKind::DateTime;
    if (n == u"char" || n == u"varchar" || n == u"nchar" || n == u"nvarchar" || n == u"text" ||
        n == u"ntext" || n == u"uniqueidentifier" || n == u"xml" || n == u"sysname")
        return TypeKind::Text;
    if (n == u"image" || n == u"varbinary" || n == u"binary" || n == u"timestamp") return TypeKind::Binary;
    return TypeKind::Unknown;
}

SqlType makeType(const QString& name, int size, int precision, int scale) {
    SqlType t;
    t.name = name.toLower();
    if (t.name == u"integer") t.name = QStringLiteral("int");
    t.kind = kindOfTypeName(t.name);
    t.size = size;
    t.precision = precision;
    t.scale = scale;
    if (t.kind == TypeKind::Text || t.kind == TypeKind::Binary) {
        // A bare "varchar" means length 1, as in a SQL Server declaration. A size of -1 (max) is
        // kept, and names such as "text" keep 0 because they take no length.
        if (t.size == 0 && (t.name == u"char" || t.name == u"varchar" || t.name == u"nchar" ||
                            t.name == u"nvarchar" || t.name == u"binary" || t.name == u"varbinary"))
            t.size = 1;
        t.precision = t.scale = 0;
    } else if (t.name == u"decimal" || t.name == u"numeric") {
        if (t.precision == 0 && size > 0) { // decimal(p,s) read as size,precision
            t.precision = size;
            t.scale = precision;
        }
        if (t.precision == 0) t.precision = 18;
        t.size = 0;
    } else if (t.name == u"money" || t.name == u"smallmoney") {
        // These two have fixed digits, so whatever the caller passed is overwritten.
        t.precision = t.name == u"money" ? 19 : 10;
        t.scale = 4;
        t.size = 0;
    } else {
        t.size = 0;
    }
    return t;
}

// Splits the declaration at the parentheses: "varchar(100)" gives name "varchar" and size 100,
// while "int NOT NULL" has none and only its first word counts. A missing closing parenthesis
// reads to the end of the text, and an argument that is no number counts as 0.
SqlType parseDeclaredType(const QString& declared) {
    const QString d = declared.trimmed();
    const qsizetype open = d.indexOf(u'(');
    if (open < 0) return makeType(d.section(u' ', 0, 0));
    const QString name = d.left(open).trimmed();
    const qsizetype close = d.indexOf(u')', open);
    const QStringList args = d.mid(open + 1, close < 0 ? -1 : close - open - 1).split(u',');
    auto num = [](const QString& s) {
        const QString v = s.trimmed();
        return v.compare(u"max", Qt::CaseInsensitive) == 0 ? -1 : v.toInt();
    };
    const int a = args.size() > 0 ? num(args[0]) : 0;
    const int b = args.size() > 1 ? num(args[1]) : 0;
    // The probe lower-cases the name and finds its kind, which decides what the numbers mean.
    // "decimal(10,2)" passes 10 as precision and 2 as scale, "float(53)" drops its number, and
    // other types take the first number as size.
    const SqlType probe = makeType(name);
    if (probe.name == u"decimal" || probe.name == u"numeric") return makeType(name, 0, a, b);
    if (probe.kind == TypeKind::Float) // float(53)
        return makeType(name);
    return makeType(name, a);
}

QString sqliteColumnType(const SqlType& t) {
    if ((t.kind == TypeKind::Text || t.kind == TypeKind::Binary) && t.size > 0)
        return QStringLiteral("%1(%2)").arg(t.name).arg(t.size);
    if ((t.name == u"decimal" || t.name == u"numeric") && t.precision > 0)
        return QStringLiteral("%1(%2,%3)").arg(t.name).arg(t.precision).arg(t.scale);
    // A type without a name is declared BLOB, which has no affinity, so SQLite stores its values
    // without converting them.
    return t.name.isEmpty() ? QStringLiteral("BLOB") : t.name;
}

QVariant nullValue() {
    // Holds a null pointer, so the variant is valid yet null and can be told from a
    // default-constructed one.
    return QVariant::fromValue(nullptr);
}

// Returns -1 at the first non-digit, so a malformed field cannot be mistaken for zero.
static int digits(const char* p, int n) {
    int v = 0;
    for (int i = 0; i < n; ++i) {
        if (p[i] < '0' || p[i] > '9') return -1;
        v = v * 10 + (p[i] - '0');
    }
    return v;
}

QDateTime parseStoredDate(const char* s, int len) {
    // The length test comes first because it keeps the fixed positions after it in bounds.
    // "2024-03-05 14:07:09.250" is read here without building a QString; other lengths or
    // separators go to fromStoredDate().
    if (len == 23 && s[4] == '-' && s[7] == '-' && s[10] == ' ' && s[13] == ':' && s[16] == ':' &&
        s[19] == '.') {
        const int y = digits(s, 4), mo = digits(s + 5, 2), d = digits(s + 8, 2);
        const int h = digits(s + 11, 2), mi = digits(s + 14, 2), sec = digits(s + 17, 2),
                  ms = digits(s + 20, 3);
        // An impossible date such as month 13 still passes this test and yields an invalid
        // QDateTime, which callers turn into a null.
        if (y >= 0 && mo >= 0 && d >= 0 && h >= 0 && mi >= 0 && sec >= 0 && ms >= 0)
            return QDateTime(QDate(y, mo, d), QTime(h, mi, sec, ms));
    }
    return fromStoredDate(QString::fromUtf8(s, len));
}

static QVariant dateFromText(const QString& s) {
    const QByteArray u = s.toUtf8();
    const QDateTime dt = parseStoredDate(u.constData(), int(u.size()));
    return dt.isValid() ? QVariant(dt) : nullValue();
}

QVariant readValue(sqlite3_stmt* stmt, int col, TypeKind kind) {
    // The storage class must be asked before any value is fetched: sqlite3_column_text() and its
    // like may convert the value, after which the reported type is undefined.
    const int storage = sqlite3_column_type(stmt, col);
    if (storage == SQLITE_NULL) return nullValue();
    switch (kind) {
    case TypeKind::Bit:
        if (storage == SQLITE_TEXT) {
            const QString s =
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)));
            // "true" in any case or a non-zero number is true; "0" and text that is no number are
            // false.
            return QVariant(s.compare(u"true", Qt::CaseInsensitive) == 0 || s.toDouble() != 0);
        }
        return QVariant(sqlite3_column_double(stmt, col) != 0);
    case TypeKind::Int:
        return QVariant(int(sqlite3_column_int64(stmt, col)));
    case TypeKind::BigInt:
        return QVariant(qint64(sqlite3_column_int64(stmt, col)));
    case TypeKind::Float:
        return QVariant(sqlite3_column_double(stmt, col));
    case TypeKind::DateTime:
        if (storage == SQLITE_TEXT) {
            const char* t = reinterpret_cast<const char*>(sqlite3_column_text(stmt, col));
            const QDateTime dt = parseStoredDate(t, sqlite3_column_bytes(stmt, col));
            return dt.isValid() ? QVariant(dt) : nullValue();
        } else {
            // A day count since 1900-01-01, as SQL Server converts numbers to dates.
            const double days = sqlite3_column_double(stmt, col);
            const QDateTime base(QDate(1900, 1, 1), QTime(0, 0));
            // The half millisecond rounds away from zero before the cast truncates, so
            // floating-point error cannot lose a millisecond. 1.5 gives 1900-01-02 12:00, and
            // -0.25 gives 1899-12-31 18:00.
            return QVariant(base.addMSecs(qint64(days * 86400000.0 + (days >= 0 ? 0.5 : -0.5))));
        }
    case TypeKind::Text:
        // A blob in a text column goes on to the storage switch and comes back as bytes, not
        // decoded as UTF-8.
        if (storage == SQLITE_BLOB) break;
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                                          sqlite3_column_bytes(stmt, col)));
    case TypeKind::Binary:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, col)),
                                   sqlite3_column_bytes(stmt, col)));
    case TypeKind::Unknown:
        break;
    }
    switch (storage) {
    case SQLITE_INTEGER: {
        const qint64 v = sqlite3_column_int64(stmt, col);
        // Without a declared type the value picks the width: 2147483647 comes back as int,
        // 2147483648 as qint64.
        if (v >= INT_MIN && v <= INT_MAX) return QVariant(int(v));
        return QVariant(v);
    }
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(stmt, col));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, col)),
                                   sqlite3_column_bytes(stmt, col)));
    default:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, col)),
                                          sqlite3_column_bytes(stmt, col)));
    }
}

namespace {

// Two digits at `p` as a number, -1 when one is not a digit.
inline int twoDigits(const char* p) {
    // A character below '0' wraps to a huge unsigned value, so one comparison rejects both sides
    // of the digit range.
    const unsigned a = unsigned(p[0] - '0'), b = unsigned(p[1] - '0');
    return a > 9 || b > 9 ? -1 : int(a * 10 + b);
}

// The stored form "yyyy-mm-dd hh:mi:ss.mmm" as a Julian day and milliseconds since
// midnight: 1 when read, 0 when it names no day (Null), -1 when it is another form.
// An impossible time is midnight, as QDateTime takes a date with an invalid time.
int storedDateParts(const char* s, int len, qint64& julianDay, int& msecs) {
    if (len != 23 || s[4] != '-' || s[7] != '-' || s[10] != ' ' || s[13] != ':' || s[16] != ':' ||
        s[19] != '.')
        return -1;
    const int yh = twoDigits(s), yl = twoDigits(s + 2), mo = twoDigits(s + 5), d = twoDigits(s + 8);
    const int h = twoDigits(s + 11), mi = twoDigits(s + 14), sec = twoDigits(s + 17), msh = twoDigits(s + 20),
              msl = unsigned(s[22] - '0') > 9 ? -1 : s[22] - '0';
    if (yh < 0 || yl < 0 || mo < 0 || d < 0 || h < 0 || mi < 0 || sec < 0 || msh < 0 || msl < 0) return -1;
    const int y = yh * 100 + yl;
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = y % 4 == 0 && (y % 100 != 0 || y % 400 == 0);
    // 2023-02-29 fails here, since 28 + 0 is less than 29, while 2024-02-29 passes. Returning 0
    // rather than -1 lets the caller send a null at once instead of trying the slower reading.
    if (y < 1 || mo < 1 || mo > 12 || d < 1 || d > kDays[mo - 1] + (mo == 2 && leap)) return 0;
    // The proleptic Gregorian day number QDate counts in.
    const int a = (14 - mo) / 12, yy = y + 4800 - a, mm = mo + 12 * a - 3;
    // Years are counted from March, so the leap day falls at the end. For 2000-01-01, a = 1, yy =
    // 6799 and mm = 10: 1 + 306 + 2481635 + 1699 - 67 + 16 - 32045 = 2451545.
    julianDay = d + (153 * mm + 2) / 5 + 365 * qint64(yy) + yy / 4 - yy / 100 + yy / 400 - 32045;
    const int ms = msh * 10 + msl;
    // 14:07:09.250 becomes 50829250; hour 24 gives 0 and drops the milliseconds as well.
    msecs = h < 24 && mi < 60 && sec < 60 ? ((h * 60 + mi) * 60 + sec) * 1000 + ms : 0;
    return 1;
}

} // namespace

// Sends exactly one value to the sink on every path. Common storage forms return from inside the
// switch; a break means the form is rare and goes to readValue() at the end.
void readValueInto(sqlite3_stmt* stmt, int col, TypeKind kind, sqlclient::RowSink& sink) {
    // The column's value object once, read through the value calls: half the calls
    // of asking the statement for the type and then for the value.
    sqlite3_value* value = sqlite3_column_value(stmt, col);
    const int storage = sqlite3_value_type(value);
    if (storage == SQLITE_NULL) return sink.null();
    auto text = [value, &sink] {
        // The text is fetched before its length, because fetching may convert the value and change
        // the byte count. A number in a text column arrives this way, 42 as "42".
        const char* s = reinterpret_cast<const char*>(sqlite3_value_text(value));
        sink.text(s, sqlite3_value_bytes(value));
    };
    switch (kind) {
    case TypeKind::Int:
        return sink.int32(int(sqlite3_value_int64(value)));
    case TypeKind::BigInt:
        return sink.int64(sqlite3_value_int64(value));
    case TypeKind::Float:
        return sink.real(sqlite3_value_double(value));
    case TypeKind::Bit:
        if (storage != SQLITE_TEXT) return sink.boolean(sqlite3_value_double(value) != 0);
        break;
    case TypeKind::DateTime:
        if (storage == SQLITE_TEXT) {
            // The stored form's parts go out as they stand: no local date-time is made
            // (and no time zone consulted) until somebody reads the value.
            const char* s = reinterpret_cast<const char*>(sqlite3_value_text(value));
            qint64 day = 0;
            int msecs = 0;
            switch (storedDateParts(s, sqlite3_value_bytes(value), day, msecs)) {
            case 1:
                return sink.dateTime(day, msecs);
            case 0:
                return sink.null();
            }
        }
        // Reached by day counts and by texts for which storedDateParts() returned -1, such as a
        // date without a time.
        break;
    case TypeKind::Text:
        if (storage != SQLITE_BLOB) return text();
        return sink.bytes(static_cast<const char*>(sqlite3_value_blob(value)), sqlite3_value_bytes(value));
    case TypeKind::Binary:
        if (storage == SQLITE_BLOB)
            return sink.bytes(static_cast<const char*>(sqlite3_value_blob(value)),
                              sqlite3_value_bytes(value));
        break;
    case TypeKind::Unknown:
        if (storage == SQLITE_TEXT) return text();
        if (storage == SQLITE_BLOB)
            return sink.bytes(static_cast<const char*>(sqlite3_value_blob(value)),
                              sqlite3_value_bytes(value));
        break;
    }
    // The rare forms (other date texts, day counts, bit texts, integers of no
    // declared type) through the one reading that defines them.
    if (!sqlclient::sendValue(readValue(stmt, col, kind), sink)) sink.null();
}

// Gives a QVariant the form readValue() would produce for the kind, for values that did not come
// from a result column. Null stays null whatever the kind, and Unknown leaves the value as it is.
QVariant coerceValue(const QVariant& v, TypeKind kind) {
    if (isNull(v)) return nullValue();
    switch (kind) {
    case TypeKind::Bit:
        if (v.typeId() == QMetaType::QString)
            return QVariant(v.toString().compare(u"true", Qt::CaseInsensitive) == 0 || v.toDouble() != 0);
        return QVariant(v.toDouble() != 0);
    case TypeKind::Int:
        return QVariant(int(v.toLongLong()));
    case TypeKind::BigInt:
        return QVariant(v.toLongLong());
    case TypeKind::Float:
        return QVariant(v.toDouble());
    case TypeKind::DateTime:
        if (v.typeId() == QMetaType::QDateTime) return v;
        // Text that is no date becomes null rather than an invalid QDateTime.
        if (v.typeId() == QMetaType::QString) return dateFromText(v.toString());
        return QVariant(
            QDateTime(QDate(1900, 1, 1), QTime(0, 0)).addMSecs(qint64(v.toDouble() * 86400000.0)));
    case TypeKind::Text:
        // QVariant's own conversion would write the ISO form with a 'T', which does not match
        // dates stored by the engine.
        if (v.typeId() == QMetaType::QDateTime) return QVariant(toStoredDate(v.toDateTime()));
        // QVariant would turn a bool into "true" or "false", whereas SQL Server converts a bit to
        // "1" or "0".
        if (v.typeId() == QMetaType::Bool)
            return QVariant(v.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        return QVariant(v.toString());
    case TypeKind::Binary:
        return QVariant(v.toByteArray());
    case TypeKind::Unknown:
        break;
    }
    return v;
}

// Works back from the value's C++ type to a SQL Server type. A null or an unlisted type gives a
// default SqlType.
SqlType typeOfValue(const QVariant& v) {
    switch (v.typeId()) {
    case QMetaType::Bool:
        return makeType(QStringLiteral("bit"));
    case QMetaType::Int:
        return makeType(QStringLiteral("int"));
    case QMetaType::LongLong:
        return makeType(QStringLiteral("bigint"));
    case QMetaType::Double:
        return makeType(QStringLiteral("float"));
    case QMetaType::QDateTime:
        return makeType(QStringLiteral("datetime"));
    case QMetaType::QByteArray:
        return makeType(QStringLiteral("varbinary"), -1);
    case QMetaType::QString:
        // The length is the string's own, so "abc" is varchar(3); an empty string still gets 1,
        // the smallest length the server allows.
        return makeType(QStringLiteral("varchar"), int(qMax<qsizetype>(1, v.toString().size())));
    default:
        return SqlType{};
    }
}

} // namespace tsql
