#pragma once
// An error raised while a batch runs, with what SQL Server keeps of it beyond
// the client's SqlError: its state, and whether RAISERROR, THROW or the engine
// raised it (which decides whether it ends the statement, the batch or nothing).
#include "platform/sqlclient/SqlClient.h"
#include <QVariant>
#include <QVector>

namespace tsql {

class RaisedError : public sqlclient::SqlError {
public:
    enum class Origin { Engine, Raiserror, Throw };
    RaisedError(const sqlclient::SqlError& e, int state = 1, Origin origin = Origin::Engine)
        : sqlclient::SqlError(e), m_state(state), m_origin(origin) {}
    int state() const { return m_state; }
    Origin origin() const { return m_origin; }

private:
    int m_state;
    Origin m_origin;
};

// True for the errors after which SQL Server ends the batch and rolls back the
// open transaction (conversion failures), where others end only the batch.
bool rollsBackTransaction(int number);

// RAISERROR's message: `format` with its printf-like format items
// (%[flags][width][.precision][h|l]{d|i|o|s|u|x|X}, '*' widths, %%) filled from
// `args` (qint64/double for numbers, QString for texts, null for NULL).
// Throws SqlError 2786 when an argument does not fit the type its format item asks for.
QString formatRaiserrorMessage(const QString& format, const QVector<QVariant>& args);

} // namespace tsql
