// SQL literals: the only way values become SQL text.
#include "core/util/kvSqlLiterals.h"

#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"

#include <QRegularExpression>

namespace kv {

namespace {

QString invalidFloat(const QString& text) {
    return QStringLiteral("'%1' is not a valid floating point value").arg(text);
}

} // namespace

QString VarToQuotedSQL(const QVariant& value) {
    const QString text = VarToStr(value);
    if (text.isEmpty()) return QStringLiteral("NULL");
    return QuoteString(text, true, true, QStringLiteral("'"), true);
}

QString VarToSQLNumber(const QVariant& value) {
    QString text = FormatVarDef(value, QStringLiteral("NULL"), QStringLiteral("%s"));
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    if (text == QLatin1String("NULL")) return text;
    // The text goes into SQL unquoted: only a plain number may pass.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?\\s*$"));
    if (!number.match(text).hasMatch()) throw kvp::Exception(invalidFloat(VarToStr(value)));
    return text.trimmed();
}

QString FormatVarDef(const QVariant& value, const QString& defaultText, const QString& fmt) {
    if (VarIsNull(value)) return defaultText;
    const QString text = VarToStr(value);
    if (text.isEmpty()) return defaultText;
    return Format(fmt, QVariantList{text});
}

} // namespace kv
