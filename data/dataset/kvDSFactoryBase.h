#pragma once
// What the dataset factories of both back ends (SQL Server and ODBC) share:
// the SQL literals of the factory's dialect, RunInTransaction over the back
// end's own transaction calls, the scalar queries, GetMaxValue, the server's
// time and ExecSQL's error handling. A back end supplies how a query's first
// value is read, how a statement runs and how an error is shown.
#include "core/interfaces/kvCore_InterfacesSys.h"
#include "core/interfaces/kvDataInterfaces.h"

#include <functional>
#include <QObject>

namespace sqlclient {
class Cursor;
}

namespace kv {

class TkvDSFactoryBase : public QObject, public IkvDSFactory, public IkvDSFactorySys {
public:
    // --- IkvSQLFormatter (the dialect's forms)
    QString DateVarToSQL(const QVariant& Value) override;
    QString DateTimeVarToSQL(const QVariant& Value) override;
    QString DateToSQL(const QDateTime& Value) override;
    QString DateTimeToSQL(const QDateTime& Value) override;
    QString FieldValueToSQL(const QVariant& Value, kvdata::FieldType FieldType) override;
    QString VarToSQL(const QVariant& Value) override;

    // --- IkvDBBase
    // Nested levels join the outermost transaction. A rollback at an inner level
    // undoes the whole transaction at once; the outer commit then raises this.
    static QString InnerRollbackMessage() {
        return QStringLiteral("The transaction was rolled back at an inner level, so it cannot be "
                              "committed. No changes were saved.");
    }
    bool RunInTransaction(const TkvTransactionProc& Proc) override;
    bool QueryIntegerEx(const QString& SQL, int& Value, bool& IsNull) override;
    int QueryInteger(const QString& SQL) override;
    bool QueryBoolean(const QString& SQL) override;
    bool QueryString(const QString& SQL, QString& Value) override;
    bool QueryDateTime(const QString& SQL, QDateTime& Value) override;
    bool QueryFloat(const QString& SQL, double& Value) override;
    bool QueryVariant(const QString& SQL, QVariant& Value) override;
    bool ExecSQL(const QString& SQL, bool Silent, bool RaiseErrors) override;
    QDateTime GetServerDateTime() override;
    QDateTime GetServerDate() override;
    int GetMaxValue(const QString& TableName, const QString& FieldName) override;

    // --- IkvDSFactory
    // Only the ADO back end speaks other dialects; the SQL Server factory keeps its own.
    void SetDialect(quint8 Dialect) override;
    quint8 GetDialect() override { return m_dialect; }

protected:
    explicit TkvDSFactoryBase(quint8 ADialect) : m_dialect(ADialect) {}

    // Runs a query and hands its first value to ARead (nullptr without a row).
    virtual void ReadFirstRow(const QString& SQL,
                              const std::function<void(const QVariant* AFirstValue)>& ARead) = 0;
    // Runs a statement whose result is not wanted.
    virtual void RunStatement(const QString& SQL) = 0;
    // Shows the error of a scalar query or an ExecSQL that does not raise.
    virtual void ShowErrorMessage(const QString& AMessage) = 0;
    // The date-time of a query's first value (not Null); invalid when it is none.
    virtual QDateTime ToDateTime(const QVariant& AValue);

    // The database service's system side, when there is one.
    static IkvDBSys* DBSys();
    // Text with its trailing white space cut (fixed-width columns come padded).
    static QString TrimRight(const QString& AText);
    // A whole number of any numeric or text value; raises on text that is none.
    static qint64 ToInt64(const QVariant& AValue);
    // Reads the first value of a query's first row into AValue and closes the cursor;
    // false when the query gave no cursor or no row.
    static bool FetchFirstValue(sqlclient::Cursor* ACursor, QVariant& AValue);

    quint8 m_dialect;

private:
    // ReadFirstRow, with an error shown instead of raised (a silent abort passes on).
    bool ReadScalar(const QString& SQL, const std::function<void(const QVariant* AFirstValue)>& ARead);
};

} // namespace kv
