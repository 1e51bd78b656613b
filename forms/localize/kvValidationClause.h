#pragma once
// Validation clauses of form controls: expressions over the entered Value, evaluated by the
// expression evaluator (they compute a condition, never run code).
#include <QString>
#include <QVariant>

namespace kv {

enum class TkvClauseResult { Holds, Fails, Unparsable };

// Tests AClause for AValue. An empty value is not validated (Holds). On Fails, AError is
// "Wasn't satisfied the validation clause: %s." with every "Value" replaced by ACaption; on
// Unparsable, AError says why, with the control's name.
TkvClauseResult CheckValidationClause(const QString& AClause, const QVariant& AValue, const QString& ACaption,
                                      const QString& AControlName, QString& AError);

} // namespace kv
