/*
 * Decides whether a set of positions may be put under a given parent and, if not, returns the
 * sentence to show the user. The parent's component is turned once into an SQL condition; each
 * position's component is then tested against the rules with it. The first position refused ends
 * the loop and gives its name to the message. The code only reads, so a caller can ask again just
 * before it moves anything.
 */
#include "domain/assets/kvResourcePlacement.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvVariants.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <memory>

namespace kv {

namespace {

// The resource of a position with its component and its name in the user's language.
const char* const kPlacedSql =
    "SELECT R.res_rcId,COALESCE(L.lntShortText,R.resCode) AS resName FROM EI2EI E INNER JOIN [Resources] R "
    "ON R.resId=E.e2e_eitID LEFT JOIN _LangText L ON L.lnt_obtID=123 AND L.lnt_lngID=%0:d AND "
    "L.lntObjectID=R.resId WHERE E.e2eID IN (%1:s)";

// The component rule of the structure together with the structure taking the component, as the
// editor's component list joins them.
const char* const kAllowedSql =
    "SELECT COUNT(*) FROM ResComponentRule RCR INNER JOIN ResComponent2ResStructure C2S ON "
    "C2S.rc2rs_rcId=RCR.rcrInferior_rcId AND C2S.rc2rs_rsId=RCR.rcr_rsId WHERE RCR.rcr_rsId=46001 AND "
    "RCR.rcrSuperior_rcId %0:s AND RCR.rcrInferior_rcId=%1:d";

} // namespace

QString ResourcePlacementRefusal(const QVariant& AParent, const QStringList& APositions) {
    // Nothing to place means no objection, and it keeps an empty IN () out of the SQL below.
    if (APositions.isEmpty()) return QString();
    const int lang = App()->GetLangID();
    QString parentName;
    // This text has three states: IS NULL for the top, =12 for a parent whose component is 12, and
    // empty for a parent that has no component or isn't found.
    QString parentCondition = QStringLiteral("IS NULL");
    if (!VarIsBlank(AParent)) {
        std::unique_ptr<kvdata::DataSet> parent(DB()->CreateDataSet(
            Format(QString::fromLatin1(kPlacedSql), {lang, DB()->VarToSQL(AParent)}), false, true));
        parent->open();
        const QVariant component = parent->isEmpty() ? QVariant() : parent->field(0)->value();
        parentName = parent->isEmpty() ? QString() : parent->field(1)->asString();
        parentCondition = VarIsBlank(component) ? QString() : QStringLiteral("=%1").arg(component.toInt());
    }
    QStringList literals;
    for (const QString& position : APositions)
        literals << VarToQuotedSQL(position);
    std::unique_ptr<kvdata::DataSet> placed(DB()->CreateDataSet(
        Format(QString::fromLatin1(kPlacedSql), {lang, literals.join(QLatin1Char(','))}), false, true));
    placed->open();
    for (; !placed->eof(); placed->next()) {
        // A blank component is refused before toInt() could turn it into 0 and ask the rules about
        // that number.
        const QVariant component = placed->field(0)->value();
        // Under a resource without a component nothing may stand.
        if (!VarIsBlank(component) && !parentCondition.isEmpty() &&
            DB()->QueryBoolean(
                Format(QString::fromLatin1(kAllowedSql), {parentCondition, component.toInt()})))
            continue;
        const QString name = placed->field(1)->asString();
        return VarIsBlank(AParent)
                   ? Format(QStringLiteral("'%s' may not stand at the top of the resource tree."), {name})
                   : Format(QStringLiteral("'%s' may not stand under '%s' in the resource tree."),
                            {name, parentName});
    }
    return QString();
}

} // namespace kv
