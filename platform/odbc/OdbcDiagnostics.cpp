/*
 * Turns the diagnostic records of an ODBC handle into one SqlError. A failed call goes through
 * check, which hands the handle to makeError; that reads the records and joins them. The records
 * belong to the last call on the handle, so check has to follow that call directly.
 */
#include "platform/odbc/OdbcDiagnostics.h"

#include "platform/odbc/OdbcText.h"

#include <sqlext.h>

namespace kvodbc {

QVector<DiagRecord> readDiagnostics(SQLSMALLINT handleType, SQLHANDLE handle) {
    QVector<DiagRecord> records;
    if (!handle) return records;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        // The first call has no buffer and only asks for the message's length. The second fetches
        // the text into length + 1 characters: a message of 40 gets 41, the last for the closing
        // NUL.
        SQLRETURN rc = SQLGetDiagRecW(handleType, handle, i, state, &native, nullptr, 0, &length);
        if (rc == SQL_NO_DATA || !succeeded(rc)) break;
        QVector<SQLWCHAR> text(length + 1);
        rc = SQLGetDiagRecW(handleType, handle, i, state, &native, text.data(), SQLSMALLINT(text.size()),
                            &length);
        if (!succeeded(rc)) break;
        DiagRecord r;
        r.sqlState = fromSqlWChar(state, 5);
        r.nativeError = int(native);
        // The length leaves out the NUL; the cap keeps the read inside the buffer should the
        // second call report more.
        r.message = fromSqlWChar(text.constData(), qMin<int>(length, text.size() - 1));
        records.append(r);
    }
    return records;
}

bool isLinkLostState(const QString& sqlState) {
    return sqlState == QLatin1String("08S01") || sqlState == QLatin1String("08003") ||
           sqlState == QLatin1String("08007");
}

sqlclient::SqlError makeError(SQLSMALLINT handleType, SQLHANDLE handle, const QString& fallback) {
    const QVector<DiagRecord> records = readDiagnostics(handleType, handle);
    QStringList texts;
    bool lost = false;
    for (const DiagRecord& r : records) {
        if (!r.message.isEmpty()) texts << r.message;
        // One record of a lost link is enough, wherever it stands in the list.
        lost = lost || isLinkLostState(r.sqlState);
    }
    const QString message = texts.isEmpty() ? fallback : texts.join(QLatin1Char('\n'));
    const int number = records.isEmpty() ? 0 : records.first().nativeError;
    return sqlclient::SqlError(message, number, 16, 0, -1, lost);
}

void check(SQLRETURN rc, SQLSMALLINT handleType, SQLHANDLE handle, const char* what) {
    if (succeeded(rc)) return;
    throw makeError(handleType, handle, QStringLiteral("ODBC call %1 failed").arg(QLatin1String(what)));
}

} // namespace kvodbc
