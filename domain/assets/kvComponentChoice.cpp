/*
 * Builds a look-up statement by turning each structure into up to two rules, one from the parents'
 * types and one from the children's, and intersecting them. A type must pass every rule to be
 * offered.
 */
#include "domain/assets/kvComponentChoice.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "domain/assets/kvProdLineMassUpdateStatements.h"
#include "platform/data/DataSet.h"

#include <memory>
#include <QStringList>

namespace kv {

namespace {

namespace sql = massupdatesql;

QStringList Column(const QString& ASql) {
    std::unique_ptr<kvdata::DataSet> rows(DB()->CreateDataSet(ASql, false, true));
    rows->open();
    QStringList values;
    for (; !rows->eof(); rows->next())
        values << rows->field(0)->asString();
    return values;
}

} // namespace

QString ComponentChoiceSQL(const QString& AKeys, int AType) {
    QStringList structures = {QStringLiteral("45001")};
    // 45001 is always examined, first and once, even if the query names it again.
    for (const QString& s : Column(Format(sql::OtherStructures, {AKeys})))
        if (!structures.contains(s.trimmed())) structures << s.trimmed();
    QStringList chain;
    for (const QString& structure : structures) {
        const struct {
            const QString& Nodes;
            const QString& Rule;
        } sides[] = {{sql::ParentTypes, sql::RuleBelow}, {sql::ChildTypes, sql::RuleAbove}};
        for (const auto& side : sides) {
            // A side without nodes, such as the children of a leaf, adds no rule; an empty one
            // would void the whole intersection.
            if (DB()->QueryInteger(Format(side.Nodes, {QStringLiteral("COUNT(*)"), AKeys, structure})) <= 0)
                continue;
            QStringList types =
                Column(Format(side.Nodes, {QStringLiteral("DISTINCT C.cir_ccId"), AKeys, structure}));
            // Empty entries would break the IN list: types 3 and 8 must join as "3,8".
            types.removeAll(QString());
            if (types.isEmpty()) continue;
            chain << Format(side.Rule, {structure, types.join(QLatin1Char(','))});
        }
    }
    QStringList allowed;
    if (!chain.isEmpty())
        allowed = Column(Format(sql::SameStandType, {chain.join(QStringLiteral(" INTERSECT ")), AType}));
    // Rules that name nothing still leave the selection its own type.
    if (allowed.isEmpty()) allowed << QString::number(AType);
    return Format(sql::ComponentChoice, {App()->GetLangID(), allowed.join(QLatin1Char(','))});
}

} // namespace kv
