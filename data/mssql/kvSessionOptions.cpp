/*
 * Holds the fixed list of SET statements and runs them one by one on a connection that is already
 * open.
 */
#include "data/mssql/kvSessionOptions.h"

#include "platform/sqlclient/SqlClient.h"

namespace kv {

const QStringList& SessionOptionStatements() {
    static const QStringList statements{
        QStringLiteral("SET QUOTED_IDENTIFIER ON"),
        QStringLiteral("SET ARITHABORT ON"),
        QStringLiteral("SET ANSI_WARNINGS ON"),
        QStringLiteral("SET ANSI_PADDING ON"),
        QStringLiteral("SET ANSI_NULLS ON"),
        QStringLiteral("SET CONCAT_NULL_YIELDS_NULL ON"),
        QStringLiteral("SET TRANSACTION ISOLATION LEVEL READ COMMITTED"),
    };
    return statements;
}

void ApplySessionOptions(sqlclient::Connection& AConnection) {
    for (const QString& s : SessionOptionStatements()) {
        // The try stands inside the loop, so a refused option does not keep the later ones from
        // being sent; only SqlError is swallowed, other exceptions pass.
        try {
            AConnection.execute(s);
        } catch (const sqlclient::SqlError&) {
            // The outcome is not looked at.
        }
    }
}

} // namespace kv
