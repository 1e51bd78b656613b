#pragma once
// The "#name#" parameters of a dataset's statement and filter, and their substitution.
// A value is either an SQL literal the caller already made (put in as it stands) or a plain
// value (put in as the literal the connection's formatter makes of it).
#include "core/interfaces/kvDataInterfaces.h"
#include "core/interfaces/kvFormInterfaces.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

namespace kv {

struct TkvSQLParam {
    QString Name;
    QVariant Value;          // Unassigned = no value
    bool FromFilter = false; // named in the filter, not in the statement
    bool IsLiteral = false;  // Value is SQL text made by the caller
};

class TkvSQLParams {
public:
    int Count() const { return int(m_items.size()); }
    const TkvSQLParam& Item(int AIndex) const { return m_items[size_t(AIndex)]; }
    // Case-insensitive; -1 when missing.
    int IndexOf(const QString& AName) const;

    // Exactly these names, without values.
    void Reset(const QStringList& ANames);
    // Drops the filter's parameters, then adds the names of the filter not yet present.
    void RefreshFilterNames(const QStringList& ANames);

    // False when there is no parameter of that name.
    bool SetLiteral(const QString& AName, const QString& ALiteral);
    bool SetValue(const QString& AName, const QVariant& AValue);
    // The value as text; empty without a value.
    QString GetText(const QString& AName) const;

    // AText with every "#name#" of a parameter that has a value replaced, in one pass over
    // AText (a value put in is never searched again).
    QString Substitute(const QString& AText, IkvSQLFormatter* AFormatter) const;

private:
    std::vector<TkvSQLParam> m_items;
};

// The characters of a macro name.
bool IsMacroNameChar(QChar c);

} // namespace kv
