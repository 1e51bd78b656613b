/*
 * Parses a clause, tests it against one value and turns the outcome into a result and a message
 * for the caller to show.
 */
#include "forms/localize/kvValidationClause.h"

#include "platform/expr/Expression.h"

#include <QRegularExpression>

namespace kv {

TkvClauseResult CheckValidationClause(const QString& AClause, const QVariant& AValue, const QString& ACaption,
                                      const QString& AControlName, QString& AError) {
    AError.clear();
    if (!AValue.isValid() || AValue.isNull() || AValue.toString().isEmpty()) return TkvClauseResult::Holds;
    const kvexpr::Expression expression = kvexpr::Expression::parse(AClause);
    if (!expression.isValid()) {
        AError = QStringLiteral("The validation clause of %1 cannot be evaluated: %2")
                     .arg(AControlName, expression.parseError()->text());
        return TkvClauseResult::Unparsable;
    }
    // A clause that parses can still fail to evaluate for this value, so the error is checked
    // again here.
    const kvexpr::TestResult result = expression.test(AValue);
    if (!result.ok()) {
        AError = QStringLiteral("The validation clause of %1 cannot be evaluated: %2")
                     .arg(AControlName, result.error->text());
        return TkvClauseResult::Unparsable;
    }
    if (result.holds) return TkvClauseResult::Holds;
    // Whole words only, in any case: with the caption Amount, "value > MinValue" becomes "Amount >
    // MinValue".
    QString shown = AClause;
    shown.replace(
        QRegularExpression(QStringLiteral("\\bValue\\b"), QRegularExpression::CaseInsensitiveOption),
        ACaption);
    AError = QStringLiteral("Wasn't satisfied the validation clause: %1.").arg(shown);
    return TkvClauseResult::Fails;
}

} // namespace kv
