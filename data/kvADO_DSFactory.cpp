/*
 * Serves one ODBC connection to the rest of the program: it opens and clones the connection,
 * counts nested transactions, reads single values, runs statements, answers catalogue questions
 * and creates datasets. Connect must succeed first, because queries, statements, transactions and
 * catalogue calls reach the server through Connection(), which raises until then. Scalar reads
 * share ReadFirstRow and differ in how they convert the value and what they give for a missing
 * one. The dialect kept here shapes the SQL literals and the server time query. The factory also
 * tracks its datasets without owning them, so that it can detach them when it goes.
 */
#include "data/kvADO_DSFactory.h"

#include "core/kvFormat.h"
#include "core/kvMsgDialog.h"
#include "core/kvUtils.h"
#include "data/kvADO_DSImpl.h"
#include "data/kvSQLDialect.h"
#include "platform/odbc/OdbcConnectionString.h"

namespace kv::ado {

namespace {

// Gives nullptr when there is no database service or it lacks this interface; the constructor and
// destructor then skip the registration.
IkvDBSys* dbSys() {
    return HasDB() ? Supports<IkvDBSys>(DB()) : nullptr;
}

QString trimRight(const QString& s) {
    qsizetype n = s.size();
    while (n > 0 && s.at(n - 1).isSpace())
        --n;
    return s.left(n);
}

// Converts by the type the driver delivered: a floating 2.5 is rounded to 3, the text " 42 " gives
// 42, while the text "4.5" raises. Other types are left to QVariant's own conversion.
qint64 toInt64(const QVariant& v) {
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) return qRound64(v.toDouble());
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (!ok) throw Exception(Format(QStringLiteral("'%s' is not a valid integer value"), {v.toString()}));
        return n;
    }
    return v.toLongLong();
}

// The platform's date-time of a Null value: its day zero.
QDateTime dayZero() {
    return QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

} // namespace

// One handler shared by all factories of the process. It may be replaced, or emptied to suppress
// messages: both places that call it test it first.
std::function<void(const QString&)> TkvDSFactory::ShowError = [](const QString& AMessage) {
    MsgDialogHelp(AMessage, mtError, {mbOK}, 0, QString());
};

TkvDSFactory::TkvDSFactory() {
    if (IkvDBSys* s = dbSys()) s->RegisterFactory(this);
}

TkvDSFactory::~TkvDSFactory() {
    if (IkvDBSys* s = dbSys()) s->UnregisterFactory(this);
    // Datasets still alive belong to their owners: they are closed and cut off.
    const QList<TkvDS*> dataSets = m_dataSets;
    // Walks a copy, so the loop stays valid even if a detaching dataset takes itself off the list.
    // The order is the reverse of registration, latest first.
    for (auto it = dataSets.rbegin(); it != dataSets.rend(); ++it)
        (*it)->DetachFactory();
    m_dataSets.clear();
}

// --- literals: the dialect's forms -----------------------------------------------------

QString TkvDSFactory::DateVarToSQL(const QVariant& Value) {
    return SQLDateVarLiteral(m_dialect, Value);
}

QString TkvDSFactory::DateTimeVarToSQL(const QVariant& Value) {
    return SQLDateTimeVarLiteral(m_dialect, Value);
}

QString TkvDSFactory::DateToSQL(const QDateTime& Value) {
    return SQLDateLiteral(m_dialect, Value.date());
}

// Unlike DateToSQL, which passes on only the day, this keeps the time of Value.
QString TkvDSFactory::DateTimeToSQL(const QDateTime& Value) {
    return SQLDateTimeLiteral(m_dialect, Value);
}

QString TkvDSFactory::FieldValueToSQL(const QVariant& Value, kvdata::FieldType FieldType) {
    return SQLFieldValueLiteral(m_dialect, Value, FieldType);
}

QString TkvDSFactory::VarToSQL(const QVariant& Value) {
    return SQLVarLiteral(m_dialect, Value);
}

QString TkvDSFactory::QuoteName(const QString& Name) {
    return Name.isEmpty() ? Name : QLatin1Char('[') + Name + QLatin1Char(']');
}

// --- connection ------------------------------------------------------------------------

void TkvDSFactory::SetDialect(quint8 Dialect) {
    // For another kind of back end the call is silently ignored and the dialect stays as it was.
    if (GetBackEndKind() == 1) m_dialect = Dialect;
}

void TkvDSFactory::Connect(const QString& ConnectionString) {
    m_connectionString = ConnectionString;
    // Lowered before the old connection closes and raised only after the new one is open: if
    // connect raises, Connection() refuses to work instead of handing out a dead connection. The
    // cached keys go too, since they describe the previous database.
    m_hasSharedDataSet = false;
    m_primaryKeys.clear();
    m_connection.close();
    m_connection.connect(kvodbc::odbcConnectionString(ConnectionString));
    m_hasSharedDataSet = true;
}

kvodbc::OdbcConnection& TkvDSFactory::Connection() {
    if (!m_hasSharedDataSet) throw Exception(QStringLiteral("Unsupported IkvDS typecast."));
    return m_connection;
}

// The clone opens a connection of its own with the same string and dialect. It starts with its own
// transaction counter and key cache, so its statements don't take part in a transaction open here.
std::shared_ptr<IkvDSFactory> TkvDSFactory::Clone() {
    auto clone = std::make_shared<TkvDSFactory>();
    clone->SetDialect(m_dialect);
    clone->Connect(m_connectionString);
    return clone;
}

void TkvDSFactory::Reconnect() {
    if (!m_connection.isOpen()) m_connection.connect(kvodbc::odbcConnectionString(m_connectionString));
}

// Keeps the connection string, which Reconnect needs to open the same database again.
void TkvDSFactory::Disconnect() {
    m_connection.close();
}

// --- transactions: a counter per factory, joining an open transaction -----------------

void TkvDSFactory::BeginTransaction() {
    // Only the outermost level talks to the server. Two nested calls bring the counter to 2; the
    // inner commit just lowers it to 1, and the outer commit, finding 1, sends the real one and
    // ends at 0. A transaction already open on the connection is joined, as a second one is not
    // started.
    ++m_counter;
    kvodbc::OdbcConnection& conn = Connection();
    if (!conn.inTransaction()) conn.beginTransaction();
}

void TkvDSFactory::CommitTransaction() {
    // A failing commit leaves the counter as it was.
    if (m_counter < 2) Connection().commit();
    --m_counter;
}

// At a nested level this only lowers the counter and undoes nothing on the server. With a counter
// of 2 the work stays pending until the outer level ends, so the outer caller must roll back as
// well if the inner work has to vanish.
void TkvDSFactory::RollbackTransaction() {
    const int before = m_counter--;
    if (before == 1) Connection().rollback();
}

// Proc has two ways to refuse: returning false rolls back and gives false, while an exception
// rolls back and passes on unchanged. Inside an outer transaction the rollback is a nested one, so
// the caller has to act on the false result.
bool TkvDSFactory::RunInTransaction(const TkvTransactionProc& Proc) {
    BeginTransaction();
    bool ok = false;
    try {
        ok = Proc();
    } catch (...) {
        RollbackTransaction();
        throw;
    }
    if (!ok) {
        RollbackTransaction();
        return false;
    }
    CommitTransaction();
    return true;
}

// --- scalar queries and statements -------------------------------------------------------

void TkvDSFactory::ReadFirstRow(const QString& SQL, const std::function<void(const QVariant*)>& ARead) {
    kvodbc::OdbcConnection& conn = Connection();
    QVariant first;
    bool hasRow = false;
    if (std::unique_ptr<sqlclient::Cursor> cursor = conn.openCursor(SQL)) {
        QVector<QVariant> row;
        if (cursor->fetch(row) && !row.isEmpty()) {
            first = row.first();
            hasRow = true;
        }
        // The cursor is closed before ARead runs, so a conversion error raised there leaves no
        // open cursor behind.
        cursor->close();
    }
    ARead(hasRow ? &first : nullptr);
}

// Always returns false, so a catch block can report the error and fail in one statement.
bool TkvDSFactory::ShowQueryError(const std::exception& AError) {
    if (ShowError) ShowError(QString::fromUtf8(AError.what()));
    return false;
}

// No row and NULL both succeed with IsNull set and Value 0. On failure Value is not assigned. As
// in the other Query methods, Abort passes to the caller without a message, while other standard
// exceptions become a message and false.
bool TkvDSFactory::QueryIntegerEx(const QString& SQL, int& Value, bool& IsNull) {
    try {
        ReadFirstRow(SQL, [&](const QVariant* v) {
            IsNull = !v || VarIsClear(*v);
            Value = IsNull ? 0 : int(toInt64(*v));
        });
        return true;
    } catch (const kvp::Abort&) {
        throw;
    } catch (const std::exception& e) {
        return ShowQueryError(e);
    }
}

// A failed query gives -1, which a stored -1 also gives; callers that must tell them apart, or
// tell NULL from 0, need QueryIntegerEx.
int TkvDSFactory::QueryInteger(const QString& SQL) {
    int value = 0;
    bool isNull = false;
    return QueryIntegerEx(SQL, value, isNull) ? value : -1;
}

// False also stands for no row, NULL, empty text and a failed query.
bool TkvDSFactory::QueryBoolean(const QString& SQL) {
    bool result = false;
    try {
        ReadFirstRow(SQL, [&](const QVariant* v) {
            if (!v || VarIsClear(*v)) return;
            const QString text = VarToStr(*v);
            result = !text.isEmpty() && TextToBool(text);
        });
        return result;
    } catch (const kvp::Abort&) {
        throw;
    } catch (const std::exception& e) {
        return ShowQueryError(e);
    }
}

bool TkvDSFactory::QueryString(const QString& SQL, QString& Value) {
    Value.clear();
    try {
        QString text;
        ReadFirstRow(SQL, [&](const QVariant* v) {
            // Cuts trailing white space, such as the padding of fixed-length columns: "AB  "
            // becomes "AB". Leading blanks stay.
            if (v) text = trimRight(VarToStr(*v));
        });
        Value = text;
        return true;
    } catch (const kvp::Abort&) {
        throw;
    } catch (const std::exception& e) {
        return ShowQueryError(e);
    }
}

bool TkvDSFactory::QueryDateTime(const QString& SQL, QDateTime& Value) {
    // After a failure the caller holds the local clock's time, whereas a successful read of no row
    // or NULL gives day zero. Only the return value tells a server time from the local substitute.
    Value = QDateTime::currentDateTime();
    try {
        QDateTime read = dayZero();
        ReadFirstRow(SQL, [&](const QVariant* v) {
            if (!v || VarIsClear(*v)) return;
            QDateTime dt;
            if (v->typeId() == QMetaType::QDate)
                dt = QDateTime(v->toDate(), QTime(0, 0));
            else if (v->typeId() == QMetaType::QString) // drivers without a date type give text
                dt = QDateTime::fromString(v->toString().trimmed(), Qt::ISODateWithMs);
            else
                dt = v->toDateTime();
            if (!dt.isValid())
                throw Exception(Format(QStringLiteral("'%s' is not a valid date and time"), {VarToStr(*v)}));
            read = dt;
        });
        Value = read;
        return true;
    } catch (const kvp::Abort&) {
        throw;
    } catch (const std::exception& e) {
        return ShowQueryError(e);
    }
}

bool TkvDSFactory::QueryFloat(const QString& SQL, double& Value) {
    Value = 0;
    try {
        // Read into a local first, so a text that is no number leaves Value at 0 rather than half
        // converted.
        double read = 0;
        ReadFirstRow(SQL, [&](const QVariant* v) {
            if (!v || VarIsClear(*v)) return;
            bool ok = false;
            read = v->toDouble(&ok);
            if (!ok)
                throw Exception(
                    Format(QStringLiteral("'%s' is not a valid floating point value"), {VarToStr(*v)}));
        });
        Value = read;
        return true;
    } catch (const kvp::Abort&) {
        throw;
    } catch (const std::exception& e) {
        return ShowQueryError(e);
    }
}

bool TkvDSFactory::QueryVariant(const QString& SQL, QVariant& Value) {
    Value = Null();
    try {
        QVariant read = Null();
        ReadFirstRow(SQL, [&](const QVariant* v) {
            if (v) read = *v;
        });
        Value = read;
        return true;
    } catch (const kvp::Abort&) {
        throw;
    } catch (const std::exception& e) {
        return ShowQueryError(e);
    }
}

bool TkvDSFactory::ExecSQL(const QString& SQL, bool Silent, bool RaiseErrors) {
    try {
        Connection().execute(SQL);
        return true;
    } catch (const kvp::Abort&) {
        throw;
    } catch (const std::exception& e) {
        // RaiseErrors wins over Silent: the exception goes on with its original type and no
        // message is shown here. Silent matters only when errors are not raised.
        if (RaiseErrors) throw;
        if (!Silent && ShowError) ShowError(QString::fromUtf8(e.what()));
        return false;
    }
}

// An empty table yields NULL, hence 0. Errors pass to the caller instead of becoming a message, so
// a failure can't be mistaken for a maximum.
int TkvDSFactory::GetMaxValue(const QString& TableName, const QString& FieldName) {
    int value = 0;
    ReadFirstRow(
        Format(QStringLiteral("SELECT MAX(%s) FROM %s"), {QuoteName(FieldName), QuoteName(TableName)}),
        [&](const QVariant* v) { value = (!v || VarIsClear(*v)) ? 0 : int(toInt64(*v)); });
    return value;
}

QDateTime TkvDSFactory::GetServerDateTime() {
    QDateTime value;
    // Falls back to the local clock when the query fails, after the error has been shown.
    if (!QueryDateTime(SQLServerTimeQuery(m_dialect), value)) return QDateTime::currentDateTime();
    return value;
}

QDateTime TkvDSFactory::GetServerDate() {
    const QDateTime now = GetServerDateTime();
    return QDateTime(now.date(), QTime(0, 0));
}

// --- catalogue ---------------------------------------------------------------------------

QString TkvDSFactory::GetKeyFields(const QString& TableName) {
    return Connection().primaryKeyColumns(TableName).join(QLatin1Char(';'));
}

void TkvDSFactory::GetTableNames(QStringList& List) {
    List.clear();
    List << Connection().tableNames();
}

QStringList TkvDSFactory::PrimaryKey(const QString& TableName) {
    // Lower-cased so that spellings of a name that differ only in case share one entry. Entries,
    // including empty lists for tables without a key, last until the next Connect; a key changed
    // meanwhile is not noticed. GetKeyFields bypasses this cache.
    const QString key = TableName.toLower();
    auto it = m_primaryKeys.constFind(key);
    if (it != m_primaryKeys.constEnd()) return *it;
    const QStringList columns = Connection().primaryKeyColumns(TableName);
    m_primaryKeys.insert(key, columns);
    return columns;
}

// --- datasets --------------------------------------------------------------------------

kvdata::DataSet* TkvDSFactory::CreateDataSet(const QString& SQL, bool Editable, bool ClientSide) {
    auto* ds = new TkvDS(this);
    ds->CommandTimeout = 300;
    ds->ParamCheck = false;
    ds->SetLockType(Editable ? TkvDS::ltOptimistic : TkvDS::ltReadOnly);
    ds->CursorLocation = ClientSide ? TkvDS::clUseClient : TkvDS::clUseServer;
    ds->GetDS()->SetSQL(SQL);
    return ds;
}

void TkvDSFactory::AddDataSet(TkvDS* ADataSet) {
    // Ignoring a second registration means the destructor detaches each dataset once.
    if (!m_dataSets.contains(ADataSet)) m_dataSets.append(ADataSet);
}

// Must happen before a dataset is freed, otherwise the destructor would call DetachFactory on a
// dead object. An unlisted dataset is ignored.
void TkvDSFactory::RemoveDataSet(TkvDS* ADataSet) {
    m_dataSets.removeAll(ADataSet);
}

// The new factory is not connected yet; the caller has to call Connect before using it for
// queries.
std::shared_ptr<IkvDSFactory> CreateADOFactory() {
    return std::make_shared<TkvDSFactory>();
}

} // namespace kv::ado
