#include "domain/assets/kvCatalogueStack.h"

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

QPointer<TkvMultiSelectionWindow> s_window;
const QObject* s_owner = nullptr;

void ForgetWindow() {
    s_window = nullptr;
    s_owner = nullptr;
}

} // namespace

TkvCatalogueStack::TkvCatalogueStack(QObject* AEditForm) : m_owner(AEditForm) {
    if (AEditForm)
        connect(AEditForm, &QObject::destroyed, this, [AEditForm] {
            if (s_owner == AEditForm && s_window) s_window->CloseSilently();
        });
}

TkvCatalogueStack::~TkvCatalogueStack() {
    if (s_window && s_owner && s_owner == m_owner.data()) s_window->CloseSilently();
}

TkvMultiSelectionWindow* TkvCatalogueStack::Window() {
    return s_window;
}

QObject* TkvCatalogueStack::CurrentOwner() {
    return const_cast<QObject*>(s_owner);
}

bool TkvCatalogueStack::IsOwner() const {
    return !s_owner || s_owner == m_owner.data();
}

int TkvCatalogueStack::Count() const {
    return IsOwner() && s_window ? s_window->Count() : 0;
}

QObject* TkvCatalogueStack::Item(int AIndex) const {
    return IsOwner() && s_window ? s_window->Item(AIndex) : nullptr;
}

void TkvCatalogueStack::Delete(int AIndex) {
    if (!IsOwner() || !s_window) return;
    s_window->Remove(AIndex);
    QCoreApplication::processEvents();
}

void TkvCatalogueStack::Close() {
    if (!IsOwner() || !s_window) return;
    s_window->CloseSilently();
    QCoreApplication::processEvents();
}

void TkvCatalogueStack::SetModalOwner(IkvActionNotify* AForm) {
    if (IsOwner() && s_window) s_window->SetModalOwner(AForm);
}

void TkvCatalogueStack::ShowWindow() {
    if (!s_window) {
        s_window =
            new TkvMultiSelectionWindow(TkvStackKind::Catalogue, true, qobject_cast<QWidget*>(GetMainForm()));
        s_window->OnClosed = ForgetWindow;
    }
    s_window->show();
}

int TkvCatalogueStack::IndexOf(const QVariant& ACatID) const {
    const QString id = VarToStr(ACatID);
    for (int i = 0; s_window && i < s_window->Count(); ++i)
        if (s_window->Item(i)->ItemId().compare(id, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool TkvCatalogueStack::FocusListed(const QVariant& ACatID) {
    const int index = IndexOf(ACatID);
    if (index < 0) return false;
    s_window->Focus(index);
    return true;
}

void TkvCatalogueStack::Add(const QVariant& ACatID) {
    if (!IsOwner()) return;
    if (!s_window)
        ShowWindow();
    else if (FocusListed(ACatID))
        return;
    // The name first: a failing statement adds neither the row nor its item.
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(stacksql::CatalogueNameSql, {App()->GetLangID(), VarToQuotedSQL(ACatID)}), false, true));
    ds->open();
    const QString name =
        ds->isEmpty() ? QString() : ds->fieldByName(QStringLiteral("lntShortText")).asString();
    s_window->Append(std::make_unique<TkvCatStackItem>(VarToStr(ACatID)), {name.trimmed()});
    s_owner = m_owner.data();
}

} // namespace kv
