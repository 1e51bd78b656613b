/*
 * Narrows a component look-up step by step, running small queries on the way and leaving the
 * caller one finished SELECT. AllowedComponentsForItems first asks whether the items' nodes occur
 * in EI2EI, then has AllowedComponentsInStructure add the rule queries of each structure to one
 * shared string, and at last turns the combined query into a plain list of ccId values. The keys
 * put into the templates must already be SQL literals, because the templates add no quotes of
 * their own.
 */
#include "domain/assets/kvAllowedComponents.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvVariants.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <memory>
#include <QStringList>

namespace kv {

namespace {

// The column list is a parameter, so the same joins and filter serve the COUNT(*) test and the
// DISTINCT fetch after it.
const QString kItemsInStructures = QStringLiteral(
    "SELECT %s FROM CatItemRole C INNER JOIN EI2EI E ON C.cirId=E.e2e_eitID WHERE C.cir_catId IN(%s)");
const QString kStandTypeComponents =
    QStringLiteral("SELECT ccId,lntShortText,lntShortcut FROM CatComponent INNER JOIN _LangText ON "
                   "ccLangTextId=lntObjectID AND lnt_lngID=%d AND lnt_obtID=100 WHERE cc_cistId=%s");
// C is joined on the parent side while the filter is on the child side, so C.cir_ccId is the
// parent's component, not the item's own. kChildNodes swaps the two sides.
const QString kParentNodes = QStringLiteral(
    "SELECT %s FROM EI2EI A INNER JOIN CatItemRole C ON C.cirId=A.e2eParent_eitID WHERE A.e2e_eitID "
    "IN(SELECT cirId FROM CatItemRole WHERE cir_catId IN(%s)) AND A.e2e_esuID=%s");
// The alias ccId matters: kRuleComponents joins the finished chain on I.ccId, and kSuperiorRules
// has to give the same column name.
const QString kInferiorRules =
    QStringLiteral("SELECT ccrInferior_ccId AS ccId FROM CatComponentRule WHERE ccr_csId=%s AND "
                   "ccrSuperior_ccId IN(%s)");
const QString kChildNodes = QStringLiteral(
    "SELECT %s FROM EI2EI A INNER JOIN CatItemRole C ON C.cirId=A.e2e_eitID WHERE A.e2eParent_eitID "
    "IN(SELECT cirId FROM CatItemRole WHERE cir_catId IN(%s)) AND A.e2e_esuID=%s");
const QString kSuperiorRules =
    QStringLiteral("SELECT ccrSuperior_ccId AS ccId FROM CatComponentRule WHERE ccr_csId=%s AND "
                   "ccrInferior_ccId IN(%s)");
const QString kRuleComponents = QStringLiteral(
    "SELECT C.ccId FROM CatComponent C INNER JOIN (%s) I ON I.ccId=C.ccId WHERE C.cc_cistId=%s");
const QString kChosenComponents =
    QStringLiteral("SELECT ccId,lntShortText,lntShortcut FROM CatComponent INNER JOIN _LangText ON "
                   "ccLangTextId=lntObjectID AND lnt_lngID=%d AND lnt_obtID=100 WHERE ccId IN(%s)");
// The condition is never true, so the look-up keeps its three columns but shows no rows.
const QString kNoComponent =
    QStringLiteral("SELECT ccId,lntShortText,lntShortcut FROM CatComponent INNER JOIN _LangText ON "
                   "ccLangTextId=lntObjectID AND lnt_lngID=%d AND lnt_obtID=100 WHERE 1<>1");

// The first column of every row of ASQL, each as an SQL literal. One dataset serves every list.
QStringList Literals(kvdata::DataSet* AList, const QString& ASQL) {
    QStringList values;
    if (IkvDS* ds = AsDS(AList)) ds->SetSQL(ASQL);
    AList->open();
    for (AList->first(); !AList->eof(); AList->next())
        values << DB()->VarToSQL(AList->fields().at(0)->value());
    // Closed before returning, as callers pass the same dataset in again with another statement.
    AList->close();
    return values;
}

// Two calls with Q1 and Q2 leave "Q1 INTERSECT Q2"; the first query gets no separator.
void Append(QString& ARules, const QString& AQuery) {
    if (!ARules.isEmpty()) ARules += QStringLiteral(" INTERSECT ");
    ARules += AQuery;
}

std::unique_ptr<kvdata::DataSet> MakeList() {
    return std::unique_ptr<kvdata::DataSet>(DB()->CreateDataSet(QString(), false, true));
}

} // namespace

void AllowedComponentsInStructure(const QString& AStructure, QString& ARules, const QString& AItemKeys) {
    const std::unique_ptr<kvdata::DataSet> list = MakeList();
    if (DB()->QueryBoolean(Format(kParentNodes, {QStringLiteral("COUNT(*)"), AItemKeys, AStructure}))) {
        const QStringList parents = Literals(
            list.get(), Format(kParentNodes, {QStringLiteral("DISTINCT C.cir_ccId"), AItemKeys, AStructure}));
        for (const QString& parent : parents)
            Append(ARules, Format(kInferiorRules, {AStructure, parent}));
    }
    // The mirror case: a child is the inferior side of a rule, so what is asked for here is the
    // superior side.
    if (DB()->QueryBoolean(Format(kChildNodes, {QStringLiteral("COUNT(*)"), AItemKeys, AStructure}))) {
        const QStringList children = Literals(
            list.get(), Format(kChildNodes, {QStringLiteral("DISTINCT C.cir_ccId"), AItemKeys, AStructure}));
        for (const QString& child : children)
            Append(ARules, Format(kSuperiorRules, {AStructure, child}));
    }
}

void AllowedComponentsForItems(const QString& AItemKeys, const QString& AStandType, bool& ARestricted,
                               QString& AStatement) {
    const int lang = App()->GetLangID();
    const QString everyComponent = Format(kStandTypeComponents, {lang, AStandType});
    if (!DB()->QueryBoolean(Format(kItemsInStructures, {QStringLiteral("COUNT(*)"), AItemKeys}))) {
        AStatement = everyComponent;
        return;
    }
    const std::unique_ptr<kvdata::DataSet> list = MakeList();
    QString rules;
    // The same rules string goes into each round, so the conditions of all structures end up in
    // one INTERSECT chain rather than one list per structure.
    for (const QString& structure : Literals(
             list.get(), Format(kItemsInStructures, {QStringLiteral("DISTINCT E.e2e_esuID"), AItemKeys})))
        AllowedComponentsInStructure(structure, rules, AItemKeys);
    // Nodes with neither a parent nor a child anywhere: no rule binds them.
    if (rules.isEmpty()) {
        AStatement = everyComponent;
        return;
    }
    const QStringList allowed = Literals(list.get(), Format(kRuleComponents, {rules, AStandType}));
    // Rules exist but no component meets all of them. This needs its own statement, since an empty
    // "IN()" is not valid SQL.
    if (allowed.isEmpty()) {
        AStatement = Format(kNoComponent, {lang});
        return;
    }
    // With the literals 4 and 9 allowed, the statement ends in "ccId IN(4,9)"; the rule queries
    // themselves are no longer part of it.
    AStatement = Format(kChosenComponents, {lang, allowed.join(QLatin1Char(','))});
    ARestricted = true;
}

} // namespace kv
