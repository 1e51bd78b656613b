#pragma once
// The row writer of the dataset base sends an insert of a keyed row as one
// T-SQL statement that tests for the row first:
//   IF NOT EXISTS (SELECT * FROM t WHERE k) INSERT ...
//   IF EXISTS (SELECT * FROM t WHERE k) UPDATE ... ELSE INSERT ...
// Jet, Oracle and the other ODBC databases know no IF, so this back end splits
// such a statement and makes the decision itself: the test query first, then
// the branch it chose.
#include <optional>
#include <QString>

namespace kv::ado {

struct TkvConditionalStatement {
    QString Query; // SELECT * FROM t WHERE k
    bool WhenRows; // the Then branch runs when the query gives rows (IF EXISTS)
    QString Then;
    QString Else; // empty when there is none
};

// The parts of an "IF [NOT] EXISTS (...) ... [ELSE ...]" statement; nothing for
// any other text. Quoted texts and names are skipped when looking for the
// closing parenthesis and ELSE.
std::optional<TkvConditionalStatement> SplitConditionalStatement(const QString& ASQL);

} // namespace kv::ado
