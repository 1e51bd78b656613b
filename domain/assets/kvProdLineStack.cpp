#include "domain/assets/kvProdLineStack.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvVariants.h"
#include "domain/assets/kvMultiSelectionWindow.h"
#include "domain/assets/kvStackItems.h"
#include "domain/assets/kvStackStatements.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <QCoreApplication>

namespace kv {

namespace {

// One window and one owner of the kind for the whole program. The owner is kept by identity
// (the form may be gone) and by a guard that tells whether it still lives.
QPointer<TkvMultiSelectionWindow> s_window;
const QObject* s_owner = nullptr;

void ForgetWindow() {
    s_window = nullptr;
    s_owner = nullptr;
}

} // namespace

TkvProdLineStack::TkvProdLineStack(QObject* AOwner, bool ANoNorm) : m_owner(AOwner), m_noNorm(ANoNorm) {
    // An owner that goes while it holds the window takes the window with it.
    if (AOwner)
        connect(AOwner, &QObject::destroyed, this, [AOwner] {
            if (s_owner == AOwner && s_window) s_window->CloseSilently();
        });
}

TkvProdLineStack::~TkvProdLineStack() {
    if (s_window && s_owner && s_owner == m_owner.data()) s_window->CloseSilently();
}

TkvMultiSelectionWindow* TkvProdLineStack::Window() {
    return s_window;
}

QObject* TkvProdLineStack::CurrentOwner() {
    return const_cast<QObject*>(s_owner);
}

bool TkvProdLineStack::IsOwner() const {
    return !s_owner || s_owner == m_owner.data();
}

int TkvProdLineStack::Count() const {
    return IsOwner() && s_window ? s_window->Count() : 0;
}

QObject* TkvProdLineStack::Item(int AIndex) const {
    return IsOwner() && s_window ? s_window->Item(AIndex) : nullptr;
}

TkvProdLineItem* TkvProdLineStack::NodeItem(int AIndex) const {
    return qobject_cast<TkvProdLineItem*>(Item(AIndex));
}

void TkvProdLineStack::Delete(int AIndex) {
    if (!IsOwner() || !s_window) return;
    s_window->Remove(AIndex);
    QCoreApplication::processEvents();
}

void TkvProdLineStack::Close() {
    if (!IsOwner() || !s_window) return;
    s_window->CloseSilently();
    QCoreApplication::processEvents();
}

void TkvProdLineStack::SetModalOwner(IkvActionNotify* AForm) {
    if (IsOwner() && s_window) s_window->SetModalOwner(AForm);
}

void TkvProdLineStack::ShowWindow() {
    if (!s_window) {
        s_window = new TkvMultiSelectionWindow(TkvStackKind::ProdLine, m_noNorm,
                                               qobject_cast<QWidget*>(GetMainForm()));
        s_window->OnClosed = ForgetWindow;
    }
    s_window->show();
}

int TkvProdLineStack::IndexOfNode(const QVariant& ACirID) const {
    const QString id = VarToStr(ACirID);
    for (int i = 0; s_window && i < s_window->Count(); ++i)
        if (static_cast<TkvProdLineItem*>(s_window->Item(i))->CirId.compare(id, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int TkvProdLineStack::IndexOfTransaction(const QVariant& ATrID) const {
    const QString id = VarToStr(ATrID);
    for (int i = 0; s_window && i < s_window->Count(); ++i) {
        auto* item = static_cast<TkvProdLineItem*>(s_window->Item(i));
        if (!VarIsBlank(item->TrId) && VarToStr(item->TrId).compare(id, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
}

bool TkvProdLineStack::UnderPhantom(const QString& ACirID, const QDateTime& ADate) const {
    return DB()->QueryBoolean(
        Format(stacksql::PhantomParentSql, {VarToQuotedSQL(ACirID), DB()->DateToSQL(ADate)}));
}

bool TkvProdLineStack::FocusListedNode(const QVariant& ACirID, const QDateTime& ADate) {
    // Under a phantom parent the same node may be listed again.
    if (UnderPhantom(VarToStr(ACirID), ADate)) return false;
    const int index = IndexOfNode(ACirID);
    if (index < 0) return false;
    s_window->Focus(index);
    return true;
}

void TkvProdLineStack::AppendItem(std::unique_ptr<TkvProdLineItem> AItem) {
    // The row's values first: a failing statement adds neither the row nor its item.
    std::unique_ptr<kvdata::DataSet> ds(
        DB()->CreateDataSet(Format(stacksql::NodeRowSql, {App()->GetLangID(), VarToQuotedSQL(AItem->CirId),
                                                          DB()->DateToSQL(AItem->ValidityDate)}),
                            false, true));
    ds->open();
    auto value = [&](const char* AField) {
        return ds->isEmpty() ? QVariant() : ds->fieldByName(QString::fromLatin1(AField)).value();
    };
    const QVariantList values{value("cirPath"), value("cirNormQty"), value("uomName"), value("cirPathLong"),
                              AItem->IsMain ? 1 : 0};
    s_window->Append(std::move(AItem), values);
}

void TkvProdLineStack::AddNode(const QVariant& ACirID, bool AWithSiblings, const QDateTime& ADate) {
    if (!IsOwner()) return;
    if (!s_window)
        ShowWindow();
    else if (FocusListedNode(ACirID, ADate))
        return;
    auto item = TkvProdLineItem::CreateForNode(VarToStr(ACirID), ADate);
    TkvProdLineItem* main = item.get();
    AppendItem(std::move(item));
    if (AWithSiblings) AddLinkedSiblings(main, QVariant::fromValue(nullptr));
    s_owner = m_owner.data();
}

void TkvProdLineStack::AddTransaction(const QVariant& ATrID, bool AWithSiblings) {
    if (!IsOwner()) return;
    if (s_window) {
        const int index = IndexOfTransaction(ATrID);
        if (index >= 0) {
            s_window->Focus(index);
            return;
        }
    } else {
        ShowWindow();
    }
    auto item = TkvProdLineItem::CreateForTransaction(VarToStr(ATrID));
    TkvProdLineItem* main = item.get();
    AppendItem(std::move(item));
    if (AWithSiblings) AddLinkedSiblings(main, ATrID);
    s_owner = m_owner.data();
}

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
        const int listed = IndexOfNode(cirId);
        // A node already listed as a plain node is not listed again.
        if (listed >= 0 && VarIsBlank(static_cast<TkvProdLineItem*>(s_window->Item(listed))->TrId)) continue;
        auto sibling = TkvProdLineItem::CreateSibling(cirId, ATrID, date);
        sibling->MainItem = AMain;
        AppendItem(std::move(sibling));
    }
}

} // namespace kv
