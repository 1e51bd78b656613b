// SQL literals: the only way values become SQL text.
#include "core/util/kvSqlLiterals.h"

#include "core/util/kvFormat.h"
#include "core/util/kvStrings.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"

#include <QRegularExpression>

namespace kv {

namespace {

QString invalidFloat(const QString& AText) {
    return QStringLiteral("'%1' is not a valid floating point value").arg(AText);
}

} // namespace

// O'Neil becomes 'O''Neil'. Empty text leaves as the bare word NULL, so this routine does not
// produce the literal ''.
QString VarToQuotedSQL(const QVariant& AValue) {
    const QString text = VarToStr(AValue);
    if (text.isEmpty()) return QStringLiteral("NULL");
    return QuoteString(text, true, true, QStringLiteral("'"), true);
}

QString VarToSQLNumber(const QVariant& AValue) {
    QString text = FormatVarDef(AValue, QStringLiteral("NULL"), QStringLiteral("%s"));
    // "1,5" becomes "1.5", while "1,234.5" becomes "1.234.5", which the pattern below rejects.
    text.replace(QLatin1Char(','), QLatin1Char('.'));
    // Lets the default for Null and empty values past the number check; a value whose text is NULL
    // takes the same way.
    if (text == QLatin1String("NULL")) return text;
    // The text goes into SQL unquoted: only a plain number may pass.
    static const QRegularExpression number(
        QStringLiteral("^\\s*[-+]?(\\d+\\.?\\d*|\\.\\d+)([eE][-+]?\\d+)?\\s*$"));
    // The message shows the value's own text, before commas were replaced.
    if (!number.match(text).hasMatch()) throw kvp::Exception(invalidFloat(VarToStr(AValue)));
    return text.trimmed();
}

QString FormatVarDef(const QVariant& AValue, const QString& ADefaultText, const QString& AFmt) {
    if (VarIsNull(AValue)) return ADefaultText;
    const QString text = VarToStr(AValue);
    // Tested apart from Null because a value that is not Null can still have an empty text.
    if (text.isEmpty()) return ADefaultText;
    return Format(AFmt, QVariantList{text});
}

} // namespace kv
