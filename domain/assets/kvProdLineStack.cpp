/*
 * Fills the shared selection window with production-line nodes, either picked directly or taken
 * from a transaction, and optionally with their linked siblings. AddNode and AddTransaction follow
 * one path: check the owner, open the window or focus an entry already listed, append the main
 * item, then its siblings, and take ownership last. The window and its owner sit in one static
 * slot, so stacks of this class share them.
 */
#include "domain/assets/kvProdLineStack.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvVariants.h"
#include "domain/assets/kvStackItems.h"
#include "domain/assets/kvStackStatements.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace kv {

namespace {

// One slot for the class, not one per stack: this is how a second form's stack finds the window
// the first one opened.
TkvStackSlot s_slot;

} // namespace

TkvProdLineStack::TkvProdLineStack(QObject* AOwner, bool ANoNorm)
    : TkvOwnedStack(AOwner, s_slot), m_noNorm(ANoNorm) {}

TkvMultiSelectionWindow* TkvProdLineStack::Window() {
    return s_slot.Window;
}

QObject* TkvProdLineStack::CurrentOwner() {
    return const_cast<QObject*>(s_slot.Owner);
}

TkvProdLineItem* TkvProdLineStack::NodeItem(int AIndex) const {
    return qobject_cast<TkvProdLineItem*>(Item(AIndex));
}

int TkvProdLineStack::IndexOfNode(const QVariant& ACirID) const {
    const QString id = VarToStr(ACirID);
    // Ids are compared without regard to case, and the first match wins. The static_cast relies on
    // the window holding nothing but TkvProdLineItem objects.
    for (int i = 0; OpenWindow() && i < OpenWindow()->Count(); ++i)
        if (static_cast<TkvProdLineItem*>(OpenWindow()->Item(i))->CirId.compare(id, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TkvProdLineStack::IndexOfTransaction(const QVariant& ATrID) const {
    const QString id = VarToStr(ATrID);
    for (int i = 0; OpenWindow() && i < OpenWindow()->Count(); ++i) {
        auto* item = static_cast<TkvProdLineItem*>(OpenWindow()->Item(i));
        // Items without a transaction are passed over, so a plain node cannot match a blank id.
        if (!VarIsBlank(item->TrId) && VarToStr(item->TrId).compare(id, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

bool TkvProdLineStack::UnderPhantom(const QString& ACirID, const QDateTime& ADate) const {
    return DB()->QueryBoolean(
        Format(stacksql::PhantomParentSql, {VarToQuotedSQL(ACirID), DB()->DateToSQL(ADate)}));
}

// True means the node was already listed and now has the focus, so the caller adds nothing.
bool TkvProdLineStack::FocusListedNode(const QVariant& ACirID, const QDateTime& ADate) {
    // Under a phantom parent the same node may be listed again.
    if (UnderPhantom(VarToStr(ACirID), ADate)) return false;
    const int index = IndexOfNode(ACirID);
    if (index < 0) return false;
    OpenWindow()->Focus(index);
    return true;
}

void TkvProdLineStack::AppendItem(std::unique_ptr<TkvProdLineItem> AItem) {
    // The row's values first: a failing statement adds neither the row nor its item.
    std::unique_ptr<kvdata::DataSet> ds(
        DB()->CreateDataSet(Format(stacksql::NodeRowSql, {App()->GetLangID(), VarToQuotedSQL(AItem->CirId),
                                                          DB()->DateToSQL(AItem->ValidityDate)}),
                            false, true));
    ds->open();
    // When the statement finds no row, the item is still appended, with null values in its
    // columns.
    auto value = [&](const char* AField) {
        return ds->isEmpty() ? QVariant() : ds->fieldByName(QString::fromLatin1(AField)).value();
    };
    // IsMain is read here because AItem is empty once it has been moved into the window. The order
    // of the values is the order of the window's columns.
    const QVariantList values{value("cirPath"), value("cirNormQty"), value("uomName"), value("cirPathLong"),
                              AItem->IsMain ? 1 : 0};
    OpenWindow()->Append(std::move(AItem), values);
}

// A stack that is not the owner adds nothing and reports nothing.
void TkvProdLineStack::AddNode(const QVariant& ACirID, bool AWithSiblings, const QDateTime& ADate) {
    if (!IsOwner()) return;
    if (!OpenWindow())
        ShowWindow(TkvStackKind::ProdLine, m_noNorm);
    else if (FocusListedNode(ACirID, ADate))
        return;
    auto item = TkvProdLineItem::CreateForNode(VarToStr(ACirID), ADate);
    // The raw pointer is taken before the move, because the siblings need the main item after the
    // window has received it.
    TkvProdLineItem* main = item.get();
    AppendItem(std::move(item));
    // The null transaction id makes the siblings plain nodes, like the main item.
    if (AWithSiblings) AddLinkedSiblings(main, QVariant::fromValue(nullptr));
    // Comes last, so a statement that throws on the way leaves this step undone.
    TakeOwnership();
}

void TkvProdLineStack::AddTransaction(const QVariant& ATrID, bool AWithSiblings) {
    if (!IsOwner()) return;
    if (OpenWindow()) {
        // Duplicates are judged by transaction, not by node, so one node can be listed for several
        // transactions.
        const int index = IndexOfTransaction(ATrID);
        if (index >= 0) {
            OpenWindow()->Focus(index);
            return;
        }
    } else {
        ShowWindow(TkvStackKind::ProdLine, m_noNorm);
    }
    auto item = TkvProdLineItem::CreateForTransaction(VarToStr(ATrID));
    TkvProdLineItem* main = item.get();
    AppendItem(std::move(item));
    if (AWithSiblings) AddLinkedSiblings(main, ATrID);
    TakeOwnership();
}

// Siblings take the main item's date and point back to it through MainItem. Under a phantom parent
// none are added.
void TkvProdLineStack::AddLinkedSiblings(TkvProdLineItem* AMain, const QVariant& ATrID) {
    if (UnderPhantom(AMain->CirId, AMain->ValidityDate)) return;
    std::unique_ptr<kvdata::DataSet> ds(
        DB()->CreateDataSet(Format(stacksql::LinkedSiblingsSql,
                                   {VarToQuotedSQL(AMain->CirId), DB()->DateToSQL(AMain->ValidityDate)}),
                            false, true));
    ds->open();
    const QDateTime date = AMain->ValidityDate;
    for (; !ds->eof(); ds->next()) {
        const QString cirId = ds->fieldByName(QStringLiteral("cirId")).asString().trimmed();
        // Looked up afresh for each row, so plain siblings added by earlier rows count as listed
        // too.
        const int listed = IndexOfNode(cirId);
        // A node already listed as a plain node is not listed again.
        if (listed >= 0 && VarIsBlank(static_cast<TkvProdLineItem*>(OpenWindow()->Item(listed))->TrId))
            continue;
        auto sibling = TkvProdLineItem::CreateSibling(cirId, ATrID, date);
        sibling->MainItem = AMain;
        AppendItem(std::move(sibling));
    }
}

} // namespace kv
