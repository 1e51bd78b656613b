/*
 * Turns SQL text into single values or a success flag for a back end that supplies ReadFirstRow,
 * RunStatement and ShowErrorMessage. The Query methods go through ReadScalar, which composes the
 * statement, passes the first value to a callback and turns a raised error into a shown message
 * and false. The string, date-time, float and variant queries convert into a local variable first,
 * so a failed read leaves the caller with the preset value. GetMaxValue calls ReadFirstRow
 * directly and lets errors reach its caller. The literals and the server time query share
 * m_dialect.
 */
#include "data/dataset/kvDSFactoryBase.h"

#include "core/interfaces/kvDataInterfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "data/sql/kvSQL.h"
#include "data/sql/kvSQLDialect.h"
#include "platform/common/ScopeExit.h"
#include "platform/sqlclient/SqlClient.h"

namespace kv {

namespace {

// The platform's date-time of a Null value: its day zero.
QDateTime dayZero() {
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

} // namespace

IkvDBSys* TkvDSFactoryBase::DBSys() {
    return HasDB() ? Supports<IkvDBSys>(DB()) : nullptr;
}

QString TkvDSFactoryBase::TrimRight(const QString& AText) {
    qsizetype n = AText.size();
    // Tabs and line breaks count as white space too, and leading space stays: " AB \t" gives "
    // AB", and text made of blanks gives an empty string.
    while (n > 0 && AText.at(n - 1).isSpace())
        --n;
    return AText.left(n);
}

qint64 TkvDSFactoryBase::ToInt64(const QVariant& v) {
    // Fractions are rounded to the nearest whole number, so 12.6 gives 13.
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return qRound64(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        // toLongLong returns 0 for unreadable text, so the flag is what tells it from a real zero.
        // " 42 " gives 42, while "4.2" and empty text raise.
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok) throw Exception(Format(QStringLiteral("'%s' is not a valid integer value"), {v.toString()}));
        return n;
    }
    return v.toLongLong();
}

bool TkvDSFactoryBase::FetchFirstValue(sqlclient::Cursor* ACursor, QVariant& AValue) {
    if (!ACursor) return false;
    QVector<QVariant> row;
    const bool found = ACursor->fetch(row) && !row.isEmpty();
    // AValue stays untouched without a row. A row whose first value is Null still counts as found.
    if (found) AValue = row.first();
    ACursor->close();
    return found;
}

QDateTime TkvDSFactoryBase::ToDateTime(const QVariant& AValue) {
    return AValue.typeId() == QMetaType::QDate ? QDateTime(AValue.toDate(), QTime(0, 0))
                                               : AValue.toDateTime();
}

// --- literals ------------------------------------------------------------------------

QString TkvDSFactoryBase::DateVarToSQL(const QVariant& Value) {
    return SQLDateVarLiteral(m_dialect, Value);
}

QString TkvDSFactoryBase::DateTimeVarToSQL(const QVariant& Value) {
    return SQLDateTimeVarLiteral(m_dialect, Value);
}

QString TkvDSFactoryBase::DateToSQL(const QDateTime& Value) {
    // The time of day is dropped here; DateTimeToSQL keeps it.
    return SQLDateLiteral(m_dialect, Value.date());
}

QString TkvDSFactoryBase::DateTimeToSQL(const QDateTime& Value) {
    return SQLDateTimeLiteral(m_dialect, Value);
}

QString TkvDSFactoryBase::FieldValueToSQL(const QVariant& Value, kvdata::FieldType FieldType) {
    return SQLFieldValueLiteral(m_dialect, Value, FieldType);
}

QString TkvDSFactoryBase::VarToSQL(const QVariant& Value) {
    return SQLVarLiteral(m_dialect, Value);
}

void TkvDSFactoryBase::SetDialect(quint8 Dialect) {
    if (GetBackEndKind() == 1) m_dialect = Dialect;
}

// --- transactions --------------------------------------------------------------------

bool TkvDSFactoryBase::RunInTransaction(const TkvTransactionProc& Proc) {
    BeginTransaction();
    // The guard is set after BeginTransaction, so a begin that raises is not followed by a
    // rollback.
    kvp::ScopeExit rollback([&] { RollbackTransaction(); }); // on an error and on a refusal
    if (!Proc()) return false;
    // Released before the commit: an error raised by CommitTransaction itself does not trigger
    // this rollback.
    rollback.release();
    CommitTransaction();
    return true;
}

// --- scalar queries and statements -----------------------------------------------------

bool TkvDSFactoryBase::ReadScalar(const QString& SQL, const std::function<void(const QVariant*)>& ARead) {
    try {
        // ARead runs inside the try block, so a conversion error raised by a callback is shown and
        // reported as false just like an SQL error.
        ReadFirstRow(ComposeStatement(this, SQL), ARead);
        return true;
    } catch (const std::exception& e) {
        kvp::RethrowIfAbort(e);
        ShowErrorMessage(QString::fromUtf8(e.what()));
        return false;
    }
}

bool TkvDSFactoryBase::QueryIntegerEx(const QString& SQL, int& Value, bool& IsNull) {
    return ReadScalar(SQL, [&](const QVariant* v) {
        // No row and a Null value look the same to the caller: IsNull is true and Value is 0. Both
        // are written in the callback, so a query that fails before giving a value leaves them as
        // passed in.
        IsNull = !v || VarIsClear(*v);
        Value = IsNull ? 0 : int(ToInt64(*v));
    });
}

int TkvDSFactoryBase::QueryInteger(const QString& SQL) {
    int value = 0;
    bool isNull = false;
    // A failed read gives -1, while Null or no row gives 0. Callers that must tell these from real
    // values need QueryIntegerEx.
    return QueryIntegerEx(SQL, value, isNull) ? value : -1;
}

bool TkvDSFactoryBase::QueryBoolean(const QString& SQL) {
    bool result = false;
    const bool read = ReadScalar(SQL, [&](const QVariant* v) {
        // No row, Null, empty text and a failed read all end as false.
        if (!v || VarIsClear(*v)) return;
        const QString text = VarToStr(*v);
        result = !text.isEmpty() && TextToBool(text);
    });
    return read && result;
}

bool TkvDSFactoryBase::QueryString(const QString& SQL, QString& Value) {
    Value.clear();
    QString text;
    if (!ReadScalar(SQL, [&](const QVariant* v) {
            if (v) text = TrimRight(VarToStr(*v));
        }))
        return false;
    Value = text;
    return true;
}

bool TkvDSFactoryBase::QueryDateTime(const QString& SQL, QDateTime& Value) {
    // The two presets differ on purpose of the result: a failed read leaves the current time in
    // Value, while a successful read of Null or of no row gives day zero, 1899-12-30.
    Value = QDateTime::currentDateTime();
    QDateTime read = dayZero();
    if (!ReadScalar(SQL, [&](const QVariant* v) {
            if (!v || VarIsClear(*v)) return;
            const QDateTime dt = ToDateTime(*v);
            // Raised inside the callback, so ReadScalar shows it and QueryDateTime returns false.
            if (!dt.isValid())
                throw Exception(Format(QStringLiteral("'%s' is not a valid date and time"), {VarToStr(*v)}));
            read = dt;
        }))
        return false;
    Value = read;
    return true;
}

bool TkvDSFactoryBase::QueryFloat(const QString& SQL, double& Value) {
    Value = 0;
    double read = 0;
    if (!ReadScalar(SQL, [&](const QVariant* v) {
            if (!v || VarIsClear(*v)) return;
            bool ok = false;
            read = v->toDouble(&ok);
            if (!ok)
                throw Exception(
                    Format(QStringLiteral("'%s' is not a valid floating point value"), {VarToStr(*v)}));
        }))
        return false;
    Value = read;
    return true;
}

bool TkvDSFactoryBase::QueryVariant(const QString& SQL, QVariant& Value) {
    Value = Null();
    QVariant read = Null();
    if (!ReadScalar(SQL, [&](const QVariant* v) {
            // Without a row the result is Null and the call still succeeds; just the return value
            // tells a failure.
            if (v) read = *v;
        }))
        return false;
    Value = read;
    return true;
}

int TkvDSFactoryBase::GetMaxValue(const QString& TableName, const QString& FieldName) {
    int value = 0;
    // MAX over an empty table is Null and becomes 0, so a caller that adds 1 starts numbering at
    // 1.
    ReadFirstRow(
        Format(QStringLiteral("SELECT MAX(%s) FROM %s"), {QuoteName(FieldName), QuoteName(TableName)}),
        [&](const QVariant* v) { value = (!v || VarIsClear(*v)) ? 0 : int(ToInt64(*v)); });
    return value;
}

QDateTime TkvDSFactoryBase::GetServerDateTime() {
    QDateTime value;
    // QueryDateTime has already shown the error at this point; the local clock stands in for the
    // server's.
    if (!QueryDateTime(SQLServerTimeQuery(m_dialect), value)) return QDateTime::currentDateTime();
    return value;
}

QDateTime TkvDSFactoryBase::GetServerDate() {
    const QDateTime now = GetServerDateTime();
    return QDateTime(now.date(), QTime(0, 0));
}

bool TkvDSFactoryBase::ExecSQL(const QString& SQL, bool Silent, bool RaiseErrors) {
    try {
        RunStatement(ComposeStatement(this, SQL));
        return true;
    } catch (const std::exception& e) {
        kvp::RethrowIfAbort(e);
        // RaiseErrors wins over Silent, which matters just when errors are not raised. The bare
        // throw keeps the original exception type.
        if (RaiseErrors) throw;
        if (!Silent) ShowErrorMessage(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace kv
