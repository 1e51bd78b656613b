#pragma once
// Reading a few metadata rows through the database service or a factory, and
// the literal forms of record identifiers and object-type numbers.
#include "core/interfaces/kvDataInterfaces.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

namespace kv {

// One row of a query: its values by column name (names compared ignoring case).
class TkvRow {
public:
    TkvRow() = default;
    TkvRow(QStringList ANames, QVector<QVariant> AValues)
        : m_names(std::move(ANames)), m_values(std::move(AValues)) {}
    bool Has(const QString& AName) const { return IndexOf(AName) >= 0; }
    // Null for a column the row does not have.
    QVariant Value(const QString& AName) const;
    // The value's text (empty for Null).
    QString Text(const QString& AName) const;

private:
    int IndexOf(const QString& AName) const;
    QStringList m_names;
    QVector<QVariant> m_values;
};

// Every row of the statement's first result set. The SQL Server factory (also
// when reached through the database service) reads them straight off its
// connection and reports the statement to the trace; any other back end goes
// through a client-side dataset. Errors are raised, never shown.
QList<TkvRow> ReadRows(IkvDBBase* ADB, const QString& ASQL);

// A record identifier in single quotes, quotes inside doubled; the empty
// identifier stays '' (the form the stored statements have always had).
QString IdLiteral(const QString& AID);

// An object-type number as it is; anything that is not an integer becomes a
// quoted literal, so it can never change what the statement does.
QString ObjectTypeLiteral(const QString& AObjectTypeID);

} // namespace kv
