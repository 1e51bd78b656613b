// What an error does to the batch by SQL Server's rules, and the statements that
// handle and raise errors: TRY ... CATCH, RAISERROR, THROW.
//
// Outside TRY: an error that ends only its statement (a constraint violation,
// divide by zero) lets the batch go on and reaches the client at its end;
// RAISERROR ends nothing; any other error ends the batch, and a conversion
// failure also rolls the open transaction back. SET XACT_ABORT ON makes every
// error but RAISERROR's end the batch and roll the transaction back.
// Inside TRY: every error of severity 11 or more goes to the CATCH block; with
// XACT_ABORT ON (or after a conversion failure) an open transaction is doomed:
// it can only be rolled back.
#include "platform/tsql/BatchInterpreter.h"
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/EngineSession.h"
#include "platform/tsql/RaisedError.h"
#include "platform/tsql/Runtime.h"
#include <QScopeGuard>

namespace tsql {

using namespace ast;
using sqlclient::BatchResult;

BatchInterpreter::Flow BatchInterpreter::failed(const RaisedError& e) {
    if (e.connectionLost()) throw e;
    m_error = e.number();
    m_rowCount = 0;
    if (m_tryDepth > 0) throw e; // the CATCH block takes it
    auto defer = [&] {
        if (!m_deferred) m_deferred = e;
        return Flow::Normal;
    };
    if (e.origin() == RaisedError::Origin::Raiserror) return defer();
    TransactionState& tx = m_session.transactions();
    const bool rollBack = m_session.xactAbort ||
                          (e.origin() == RaisedError::Origin::Engine && rollsBackTransaction(e.number()));
    if (!m_session.xactAbort && e.origin() == RaisedError::Origin::Engine &&
        isStatementLevelError(e.number()))
        return defer();
    if (rollBack && tx.count() > 0) {
        tx.rollbackIfOpen();
        m_session.schemaChanged(); // the rollback may have undone DDL
    }
    throw e;
}

BatchInterpreter::Flow BatchInterpreter::tryCatch(const TryCatchStmt& t, BatchResult& out) {
    HandledError caught;
    {
        ++m_tryDepth;
        auto leave = qScopeGuard([this] { --m_tryDepth; });
        try {
            return executeList(t.tryBody, out);
        } catch (const RaisedError& e) {
            if (e.connectionLost()) throw;
            caught.number = e.number();
            caught.message = e.message();
            caught.severity = e.severity();
            caught.state = e.state();
            caught.line = e.line();
            const bool dooms = e.origin() == RaisedError::Origin::Raiserror
                                   ? false
                                   : m_session.xactAbort || (e.origin() == RaisedError::Origin::Engine &&
                                                             rollsBackTransaction(e.number()));
            if (dooms) m_session.transactions().doom();
        }
    }
    m_error = caught.number;
    m_handling.push_back(caught);
    auto done = qScopeGuard([this] { m_handling.pop_back(); });
    return executeList(t.catchBody, out);
}

void BatchInterpreter::raiserror(const RaiserrorStmt& r, BatchResult& out) {
    const QVector<QVariant> v = values(&r);
    const QVariant format = v.value(0);
    int severity = v.value(1).toInt();
    int state = v.value(2).toInt();
    if (state < 0) state = 1;
    if (state > 255) state = 255;
    const bool log = r.options.contains(QStringLiteral("LOG"));
    const bool setError = r.options.contains(QStringLiteral("SETERROR"));
    if (severity < 0) severity = 0;
    if (severity > 18 && !log)
        throw makeError(2754, QStringLiteral("Error severity levels greater than 18 can only be specified by "
                                             "members of the sysadmin role, using the WITH LOG option."));
    if (severity > 25) severity = 25;
    int number = 50000;
    QString message;
    if (!isNull(format) && format.typeId() != QMetaType::QString &&
        format.typeId() != QMetaType::QByteArray) {
        // A message number: only sp_addmessage's messages have one, and the engine keeps none.
        number = format.toInt();
        if (number == 50000 || number < 13000)
            throw makeError(
                2732, QStringLiteral("Error number %1 is invalid. The number must be from 13000 through "
                                     "2147483647 and it cannot be 50000.")
                          .arg(number));
        message = QStringLiteral(
                      "Error %1, severity %2, state %3 was raised, but no message with that error number "
                      "was found in sys.messages. If error is larger than 50000, make sure the "
                      "user-defined message is added using sp_addmessage.")
                      .arg(number)
                      .arg(severity)
                      .arg(state);
        number = 18054;
    } else {
        message = formatRaiserrorMessage(isNull(format) ? QString() : format.toString(), v.mid(3));
    }
    const int line = m_batch->lineOf(r.offset);
    if (severity <= 10) { // a message, not an error: no CATCH, @@ERROR stays 0
        sqlclient::ServerMessage m;
        m.number = number;
        m.severity = severity;
        m.text = message;
        out.messages.append(m);
        m_session.message(m);
        m_error = setError ? number : 0;
        return;
    }
    throw RaisedError(sqlclient::SqlError(message, number, severity, line, r.offset), state,
                      RaisedError::Origin::Raiserror);
}

void BatchInterpreter::throwError(const ThrowStmt& t) {
    if (!t.number) { // re-raise what the CATCH block handles
        if (m_handling.empty())
            throw makeError(10704,
                            QStringLiteral("To rethrow an error, a THROW statement must be used inside a "
                                           "CATCH block. Insert the THROW statement inside a CATCH block, "
                                           "or add error parameters to the THROW statement."),
                            t.offset);
        const HandledError& h = m_handling.back();
        throw RaisedError(sqlclient::SqlError(h.message, h.number, h.severity, h.line, t.offset), h.state,
                          RaisedError::Origin::Throw);
    }
    const QVector<QVariant> v = values(&t);
    const qint64 number = v.value(0).toLongLong();
    const qint64 state = v.value(2).toLongLong();
    if (number < 50000 || number > 2147483647)
        throw makeError(35100,
                        QStringLiteral("Error number %1 in the THROW statement is outside the valid range. "
                                       "Specify an error number in the valid range of 50000 to 2147483647.")
                            .arg(number));
    if (state < 0 || state > 255)
        throw makeError(35101,
                        QStringLiteral("State %1 in the THROW statement is outside the valid range. Specify "
                                       "a state in the valid range of 0 to 255.")
                            .arg(state));
    throw RaisedError(
        sqlclient::SqlError(v.value(1).toString(), int(number), 16, m_batch->lineOf(t.offset), t.offset),
        int(state), RaisedError::Origin::Throw);
}

QVariant BatchInterpreter::sessionValue(SessionValue v) const {
    const HandledError* h = m_handling.empty() ? nullptr : &m_handling.back();
    switch (v) {
    case SessionValue::ErrorNumber:
        return h ? QVariant(qint64(h->number)) : nullValue();
    case SessionValue::ErrorMessage:
        return h ? QVariant(h->message) : nullValue();
    case SessionValue::ErrorSeverity:
        return h ? QVariant(qint64(h->severity)) : nullValue();
    case SessionValue::ErrorState:
        return h ? QVariant(qint64(h->state)) : nullValue();
    case SessionValue::ErrorLine:
        return h ? QVariant(qint64(h->line)) : nullValue();
    case SessionValue::ErrorProcedure: // batches and dynamic SQL are no procedures
        return nullValue();
    case SessionValue::XactState:
        return QVariant(qint64(m_session.transactions().xactState()));
    case SessionValue::ScopeIdentity:
        return m_scopeIdentity.isValid() ? m_scopeIdentity : nullValue();
    case SessionValue::Identity:
        return m_session.lastIdentity();
    }
    return nullValue();
}

} // namespace tsql
