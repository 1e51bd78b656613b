// The node editor's deletion: a node goes with every node below it; the last primary position of
// an item takes the item with it, with its links, resources, frequencies, measures and texts.
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "domain/assets/kvProdLineEdit.h"
#include "domain/assets/kvProdLineEditStatements.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace kv {

namespace {

const QString kTreeChildren = QStringLiteral("TreeChildren");

// The list of child bags a delete check keeps under "TreeChildren".
class TChildBags : public QObject {
public:
    std::vector<TkvParams*> Bags; // owned by the editor's check-delete list
};

// Positions below any position of the item: the closure names them.
const QString kDeleteSubtreesSql = QStringLiteral(
    "DELETE FROM EI2EI WHERE e2eID IN(SELECT eref_e2eID FROM EntityReferences WHERE erefTop_eitId=%0:s)");
const QString kDeleteMeasuresSql =
    QStringLiteral("DELETE FROM TranMeasure WHERE trm_cirId=%0:s OR trmMeasure_cirId=%0:s");

} // namespace

bool TfrmProdLineEdit::CheckDelete(TkvParams* AParams) {
    return CheckDeleteNode(AParams);
}

bool TfrmProdLineEdit::DeleteRecord(TkvParams* AParams) {
    return DeleteNode(AParams);
}

bool TfrmProdLineEdit::CheckDeleteNode(TkvParams* AParams) {
    // The date of the host's call: the children's rights are those of the day the user looks at,
    // never of whatever record the editor read before (nothing at all on a first delete).
    QVariant validityDate = AParams->GetValue(QStringLiteral("Platnost"));
    if (VarIsBlank(validityDate)) validityDate = m_bag->GetValue(QStringLiteral("Platnost"));
    std::unique_ptr<kvdata::DataSet> children(
        DB()->CreateDataSet(Format(prodlinesql::ChildrenSql,
                                   {DB()->VarToSQL(AParams->GetValue(QStringLiteral("ID"))),
                                    VarToQuotedSQL(App()->GetUserID()), DB()->DateVarToSQL(validityDate)}),
                            false, true));
    children->open();
    TChildBags* list = nullptr;
    if (!children->isEmpty()) {
        auto holder = std::make_unique<TkvParams>();
        list = new TChildBags;
        list->setParent(holder.get());
        m_checkDeleteBags.push_back(std::move(holder));
        for (; !children->eof(); children->next()) {
            auto bag = std::make_unique<TkvParams>();
            bag->Assign(AParams);
            bag->SetValue(QStringLiteral("ID"), children->fieldByName(QStringLiteral("e2eID")).value());
            bag->SetValue(QStringLiteral("ReadOnly"),
                          children->fieldByName(QStringLiteral("IsReadOnly")).value());
            bag->SetObject(kTreeChildren, nullptr);
            if (!CheckDeleteNode(bag.get())) return false;
            list->Bags.push_back(bag.get());
            m_checkDeleteBags.push_back(std::move(bag));
        }
    }
    if (!LoadParameters(AParams, TLoadMode::CheckDelete)) return false;
    if (m_readOnly) {
        Warn(QStringLiteral("You do not have edit rights to delete selected item or its child items."));
        return false;
    }
    const QVariant cascade = m_bag->GetValue(QStringLiteral("CascadeDelete"));
    if (IsPrimary() && !(!VarIsBlank(cascade) && cascade.toBool()) && !CheckUsage(false)) return false;
    for (int i = 0; i < m_bag->Count(); ++i)
        AParams->SetValue(m_bag->GetName(i), m_bag->GetValue(m_bag->GetName(i)));
    AParams->SetObject(kTreeChildren, list);
    return true;
}

bool TfrmProdLineEdit::CheckUsage(bool ASilent) {
    const QString item = DB()->VarToSQL(m_bag->GetValue(QStringLiteral("CirID")));
    const QString structure = DB()->VarToSQL(m_bag->GetValue(QStringLiteral("StructID")));
    auto used = [&](const QString& ASql, const QString& AMessage) {
        if (DB()->QueryInteger(ASql) <= 0) return false;
        if (!ASilent) Warn(AMessage);
        return true;
    };
    if (used(Format(prodlinesql::UsageDocumentsSql, {item}),
             Format(QStringLiteral("Record is used in %s and cannot be deleted."),
                    {QStringLiteral("Transactions")})))
        return false;
    if (used(Format(prodlinesql::UsageAlternativeSql, {item, structure}),
             QStringLiteral("Record is used in Alternative structure and cannot be deleted.")))
        return false;
    if (used(Format(prodlinesql::UsageMeterSql, {item}),
             QStringLiteral("Record is used in Line structure frequences and cannot be deleted.")))
        return false;
    return true;
}

bool TfrmProdLineEdit::DeleteNode(TkvParams* AParams) {
    if (auto* list = dynamic_cast<TChildBags*>(AParams->GetObject(kTreeChildren)))
        for (TkvParams* child : list->Bags)
            if (!DeleteNode(child)) return false;
    LoadParameters(AParams, TLoadMode::Delete);
    try {
        auto exec = [](const QString& ASql) { DB()->ExecSQL(ASql, true, true); };
        exec(Format(prodlinesql::DeletePositionSql, {DB()->VarToSQL(m_bag->GetValue(QStringLiteral("ID")))}));
        const QString item = DB()->VarToSQL(m_bag->GetValue(QStringLiteral("CirID")));
        if (IsPrimary() && DB()->QueryInteger(Format(
                               prodlinesql::PositionsLeftSql,
                               {item, DB()->VarToSQL(m_bag->GetValue(QStringLiteral("StructID")))})) == 0) {
            // The item goes: first whatever still hangs below its links, so that no position is
            // left without its parent, then its links and rows.
            exec(Format(kDeleteSubtreesSql, {item}));
            exec(Format(prodlinesql::DeleteLinksSql, {item}));
            exec(Format(prodlinesql::DeleteResourcesSql, {item}));
            exec(Format(prodlinesql::DeleteFrequenciesSql, {item}));
            exec(Format(kDeleteMeasuresSql, {item}));
            exec(Format(prodlinesql::DeleteEntitySql, {item}));
            exec(Format(prodlinesql::DeleteNodeSql, {item}));
            exec(Format(prodlinesql::DeleteTextsSql, {QStringLiteral("112"), item}));
        }
        return true;
    } catch (const kvp::Abort&) {
        throw;
    } catch (const std::exception& e) {
        Warn(QString::fromUtf8(e.what()));
        return false;
    }
}

} // namespace kv
