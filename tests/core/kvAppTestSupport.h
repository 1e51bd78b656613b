/*
 * Turns the queries of the database interfaces into statements on one in-memory connection and
 * keeps what tests want to check. TestDB creates the database and a SqlConnectionOps around it,
 * and the factories it clones share that object, so Lost and the recorded statements cover the
 * service and its clones alike. SqlBackedOps maps the typed queries onto Rows, which throws on
 * failure, and Scalar, which reports failure as false with a null value.
 */
#pragma once
// A stand-in for the database service over a fresh in-memory embedded database made from the
// schema (seed rows, the administrator with a known password). It answers the operations the
// application object, the session controller and the job run-now use, and records what it ran.
#include "common/kvNullServices.h"
#include "platform/data/DataSet.h"
#include "platform/data/SqlCursorRowProvider.h"
#include "platform/data/SqlResolver.h"
#include "platform/sqlclient/SqlClient.h"
#include "platform/sqlfactory/ConnectionFactory.h"
#include "schema/EmbeddedDatabase.h"
#include "schema/Routines.h"

#include <memory>
#include <QStringList>

namespace kvtest {

inline const QString kAdminPassword = QStringLiteral("Admin-Pass-1");

// The operations of one connection over a client connection (shared by the service and its clones).
class SqlConnectionOps {
public:
    explicit SqlConnectionOps(std::shared_ptr<sqlclient::Connection> AConn) : m_conn(std::move(AConn)) {}
    sqlclient::Connection& Conn() { return *m_conn; }
    QStringList Statements;
    bool Lost = false; // every statement fails as with a lost connection
    int Failures = 0;  // statements that raised

    // The statement is recorded before it can fail, so Statements also holds the failed ones. The
    // result is the first result set, or no rows if there is none.
    QVector<QVector<QVariant>> Rows(const QString& ASql) {
        Statements << ASql;
        if (Lost) {
            ++Failures;
            throw sqlclient::SqlError(QStringLiteral("Connection lost"), 0, 16, 0, -1, true);
        }
        try {
            const sqlclient::BatchResult r = m_conn->execute(ASql);
            return r.resultSets.isEmpty() ? QVector<QVector<QVariant>>() : r.resultSets.first().rows;
        } catch (...) {
            ++Failures;
            throw;
        }
    }
    // Null alone does not mean failure: a query without rows gives true and null, a failed one
    // false and null.
    bool Scalar(const QString& ASql, QVariant& AValue) {
        try {
            const auto rows = Rows(ASql);
            AValue = rows.isEmpty() || rows.first().isEmpty() ? kv::Null() : rows.first().first();
            return true;
        } catch (const std::exception&) {
            AValue = kv::Null();
            return false;
        }
    }
    // The caller owns the data set. The SQL is recorded here but runs when the data set opens its
    // cursor, so Lost counts at that moment and such a failure does not raise Failures. The
    // provider keeps a plain pointer to this object, which must therefore outlive the data set.
    kvdata::DataSet* MakeDataSet(const QString& ASql, bool AEditable) {
        auto* ds = new kvdata::DataSet();
        Statements << ASql;
        ds->setProvider(std::make_shared<kvdata::SqlCursorRowProvider>([this, ASql] {
            if (Lost) throw sqlclient::SqlError(QStringLiteral("Connection lost"), 0, 16, 0, -1, true);
            return m_conn->openCursor(ASql);
        }));
        if (AEditable) {
            m_executor = std::make_unique<kvdata::ConnectionExecutor>(*m_conn);
            ds->setResolver(std::make_shared<kvdata::SqlResolver>(*m_executor));
        } else {
            ds->setReadOnly(true);
        }
        return ds;
    }
    // Whole seconds; milliseconds are cut off. DateToSQL uses it too, so a date literal carries
    // its time of day.
    static QString DateLiteral(const QDateTime& AValue) {
        return QStringLiteral("'%1'").arg(AValue.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
    }

private:
    std::shared_ptr<sqlclient::Connection> m_conn;
    std::unique_ptr<kvdata::ConnectionExecutor> m_executor;
};

// Fills the scalar queries of IkvDBBase from a SqlConnectionOps.
template <class Base> class SqlBackedOps : public Base {
public:
    explicit SqlBackedOps(std::shared_ptr<SqlConnectionOps> AOps) : Ops(std::move(AOps)) {}
    std::shared_ptr<SqlConnectionOps> Ops;

    QString DateToSQL(const QDateTime& Value) override { return SqlConnectionOps::DateLiteral(Value); }
    QString DateTimeToSQL(const QDateTime& Value) override { return SqlConnectionOps::DateLiteral(Value); }
    kvdata::DataSet* CreateDataSet(const QString& SQL, bool Editable, bool) override {
        return Ops->MakeDataSet(SQL, Editable);
    }
    bool QueryVariant(const QString& SQL, QVariant& Value) override { return Ops->Scalar(SQL, Value); }
    // Numbers as plain text, anything else quoted.
    QString FieldValueToSQL(const QVariant& Value, kvdata::FieldType) override {
        if (kv::VarIsNull(Value)) return QStringLiteral("NULL");
        bool number = false;
        // Text that reads as a number counts as one: "12" goes out as 12 without quotes, while
        // O'Neil becomes 'O''Neil'. With 17 significant digits a double keeps its exact value.
        const double d = Value.toDouble(&number);
        if (number) return QString::number(d, 'g', 17);
        return u'\'' + Value.toString().replace(u'\'', QStringLiteral("''")) + u'\'';
    }
    // A failed query gives -1, null or no row gives 0.
    int QueryInteger(const QString& SQL) override {
        QVariant v;
        return Ops->Scalar(SQL, v) ? (kv::VarIsNull(v) ? 0 : v.toInt()) : -1;
    }
    // Failure, null and zero all come out as false, so a caller cannot tell them apart.
    bool QueryBoolean(const QString& SQL) override {
        QVariant v;
        return Ops->Scalar(SQL, v) && !kv::VarIsNull(v) && v.toDouble() != 0;
    }
    bool QueryString(const QString& SQL, QString& Value) override {
        QVariant v;
        const bool ok = Ops->Scalar(SQL, v);
        Value = kv::VarIsNull(v) ? QString() : v.toString();
        return ok;
    }
    bool QueryDateTime(const QString& SQL, QDateTime& Value) override {
        QVariant v;
        const bool ok = Ops->Scalar(SQL, v);
        Value = kv::VarIsNull(v) ? QDateTime() : v.toDateTime();
        return ok;
    }
    // The failure is counted in Ops in either case; RaiseErrors just decides whether the caller
    // sees the exception or false.
    bool ExecSQL(const QString& SQL, bool, bool RaiseErrors) override {
        try {
            Ops->Rows(SQL);
            return true;
        } catch (const std::exception&) {
            if (RaiseErrors) throw;
            return false;
        }
    }
};

// A clone of the main connection (the session controller's own connection).
class TestFactory : public SqlBackedOps<NullIkvDSFactory>, public NullIkvDSFactorySys {
public:
    using SqlBackedOps::SqlBackedOps;
    int LoginTimeout = 0;
    int Reconnects = 0, Disconnects = 0;
    bool Connected = true;
    void SetLoginTimeout(int Seconds) override { LoginTimeout = Seconds; }
    int GetLoginTimeout() override { return LoginTimeout; }
    bool GetConnected() override { return Connected; }
    // The attempt is counted before it can fail, so Reconnects includes the failed ones.
    void Reconnect() override {
        ++Reconnects;
        if (Ops->Lost) throw sqlclient::SqlError(QStringLiteral("Connection lost"), 0, 16, 0, -1, true);
    }
    void Disconnect() override { ++Disconnects; }
    QString ConnectedWith;
    void Connect(const QString& ConnectionString) override {
        ConnectedWith = ConnectionString;
        Connected = true;
    }
};

// The database service over a fresh embedded database.
class TestDB : public SqlBackedOps<NullIkvDB>, public NullIkvDBSys {
public:
    // CreateDatabase is static because it runs here before the members of this class exist.
    TestDB() : SqlBackedOps(std::make_shared<SqlConnectionOps>(CreateDatabase())) {}

    std::shared_ptr<TestFactory> LastClone;
    // The factory CreateFactory(2) hands out (the job run-now's scheduler connection).
    std::shared_ptr<TestFactory> SchedulerFactory;
    // Keys must be stored in upper case, because the lookup converts the code it is given.
    QHash<QString, QString> ConnectionStrings;

    std::shared_ptr<kv::IkvDSFactory> CloneFactory() override {
        // Each call makes a new clone with counters at zero; LastClone shows the latest.
        LastClone = std::make_shared<TestFactory>(Ops);
        return LastClone;
    }
    // Null until a test sets SchedulerFactory; the argument is ignored.
    std::shared_ptr<kv::IkvDSFactory> CreateFactory(quint8) override { return SchedulerFactory; }
    bool GetConnectionStringByCode(const QString& Code, QString& S) override {
        S = ConnectionStrings.value(Code.toUpper());
        return ConnectionStrings.contains(Code.toUpper());
    }
    kvdata::DataSet* GetLanguages() override {
        // Made and opened on the first call and then handed out again. This object keeps
        // ownership, so callers must not delete it.
        if (!m_languages) {
            m_languages.reset(
                Ops->MakeDataSet(QStringLiteral("SELECT * FROM _Language WHERE lngActive<>0"), false));
            m_languages->open();
        }
        return m_languages.get();
    }
    // A failing query comes back as null here, whereas Exec lets the exception through.
    QVariant Scalar(const QString& ASql) {
        QVariant v;
        Ops->Scalar(ASql, v);
        return v;
    }
    void Exec(const QString& ASql) { Ops->Rows(ASql); }

    static std::shared_ptr<sqlclient::Connection> CreateDatabase() {
        schema::registerRoutines();
        sqlclient::ConnectParams params;
        params.host = QStringLiteral(":memory:");
        params.database = QStringLiteral("Didizivuraz");
        std::shared_ptr<sqlclient::Connection> conn = sqlclient::createConnection(params);
        // The connection may come back open already; it is opened just when it is not.
        if (!conn->isOpen()) conn->open(params);
        schema::createSchema(*conn, kAdminPassword);
        return conn;
    }

private:
    // Destroyed before the base class releases Ops, which the provider of this data set points to.
    std::unique_ptr<kvdata::DataSet> m_languages;
};

} // namespace kvtest
