/*
 * Builds the items of the production-line stack through three factories: from a node and a day,
 * from a document, or as a sibling with or without a document. A document item also opens its own
 * dataset over the document's row through OpenTranCopy, which reads TrId, so that field has to be
 * set first.
 */
#include "domain/assets/kvStackItems.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvVariants.h"
#include "domain/assets/kvStackStatements.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace kv {

TkvProdLineItem::TkvProdLineItem() = default;
// Defined here because the unique_ptr member needs the complete DataSet type, which the header
// only declares.
TkvProdLineItem::~TkvProdLineItem() = default;

std::unique_ptr<TkvProdLineItem> TkvProdLineItem::CreateForNode(const QString& ACirID,
                                                                const QDateTime& ADate) {
    std::unique_ptr<TkvProdLineItem> item(new TkvProdLineItem);
    item->CirId = ACirID;
    // Null, since no document stands behind this item; TranCopy stays unset too.
    item->TrId = item->TtId = QVariant::fromValue(nullptr);
    item->ValidityDate = ADate;
    return item;
}

std::unique_ptr<TkvProdLineItem> TkvProdLineItem::CreateForTransaction(const QString& ATrID) {
    std::unique_ptr<TkvProdLineItem> item(new TkvProdLineItem);
    item->TrId = ATrID;
    item->TtId = QVariant::fromValue(nullptr);
    // The OLE zero date stands in until the row is read; a document that is not found keeps it,
    // with an empty CirId and a null type.
    item->ValidityDate = QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    std::unique_ptr<kvdata::DataSet> ds(
        DB()->CreateDataSet(Format(stacksql::TransactionSql, {VarToQuotedSQL(ATrID)}), false, true));
    ds->open();
    if (!ds->isEmpty()) {
        item->CirId = ds->fieldByName(QStringLiteral("tr_cirId")).asString().trimmed();
        item->TtId = ds->fieldByName(QStringLiteral("tr_ttId")).value();
        item->ValidityDate = ds->fieldByName(QStringLiteral("trADate")).asDateTime();
    }
    item->OpenTranCopy();
    return item;
}

std::unique_ptr<TkvProdLineItem> TkvProdLineItem::CreateSibling(const QString& ACirID, const QVariant& ATrID,
                                                                const QDateTime& ADate) {
    std::unique_ptr<TkvProdLineItem> item(new TkvProdLineItem);
    item->IsMain = false;
    item->CirId = ACirID;
    item->TrId = ATrID;
    item->TtId = QVariant::fromValue(nullptr);
    item->ValidityDate = ADate;
    if (!VarIsBlank(ATrID)) item->OpenTranCopy();
    return item;
}

void TkvProdLineItem::OpenTranCopy() {
    TranCopy.reset(DB()->CreateDataSet(
        Format(stacksql::TranCopySql, {VarToQuotedSQL(TrId), App()->GetLangID()}), false, true));
    TranCopy->open();
}

} // namespace kv
