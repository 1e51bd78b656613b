#pragma once
// A syntax error in a batch, reported as SQL Server does (message 102
// "Incorrect syntax near '...'.", 105 for an unclosed quotation mark), with the
// line (1-based), the character position in the line (1-based) and the offset.
#include "platform/sqlclient/SqlClient.h"
#include <QStringView>

namespace tsql {

class ParseError : public sqlclient::SqlError {
public:
    ParseError(QString message, int number, int line, int column, int offset)
        : sqlclient::SqlError(std::move(message), number, 15, line, offset), m_column(column) {}
    int column() const { return m_column; }

    // "Incorrect syntax near '<near>'." at `offset` of `text`.
    static ParseError near(QStringView text, int offset, QStringView nearText);
    // "Unclosed quotation mark after the character string '<rest>'." at `offset`.
    static ParseError unclosed(QStringView text, int offset);
    // Any other message at `offset` of `text`.
    static ParseError at(QStringView text, int offset, const QString& message, int number = 102);

private:
    int m_column;
};

} // namespace tsql
