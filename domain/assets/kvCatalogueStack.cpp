/*
 * Collects catalogue items in a multi-selection window that the stacks of this class share through
 * the static s_slot, which holds the window and its owner. Add tests ownership first, then opens
 * the window or looks for a duplicate, and only then reads the item's name and appends the row.
 */
#include "domain/assets/kvCatalogueStack.h"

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

TkvStackSlot s_slot;

} // namespace

TkvCatalogueStack::TkvCatalogueStack(QObject* AEditForm) : TkvOwnedStack(AEditForm, s_slot) {}

TkvMultiSelectionWindow* TkvCatalogueStack::Window() {
    return s_slot.Window;
}

QObject* TkvCatalogueStack::CurrentOwner() {
    return const_cast<QObject*>(s_slot.Owner);
}

// Ids compare as text without regard to case, so "ab12" finds "AB12". Without an open window the
// loop ends at once and the result is -1.
int TkvCatalogueStack::IndexOf(const QVariant& ACatID) const {
    const QString id = VarToStr(ACatID);
    for (int i = 0; OpenWindow() && i < OpenWindow()->Count(); ++i)
        if (OpenWindow()->Item(i)->ItemId().compare(id, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

bool TkvCatalogueStack::FocusListed(const QVariant& ACatID) {
    const int index = IndexOf(ACatID);
    if (index < 0) return false;
    OpenWindow()->Focus(index);
    return true;
}

void TkvCatalogueStack::Add(const QVariant& ACatID) {
    if (!IsOwner()) return;
    if (!OpenWindow())
        ShowWindow(TkvStackKind::Catalogue, true);
    else if (FocusListed(ACatID))
        return;
    // The name first: a failing statement adds neither the row nor its item.
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(stacksql::CatalogueNameSql, {App()->GetLangID(), VarToQuotedSQL(ACatID)}), false, true));
    ds->open();
    // An item without a text in the current language is still added, with an empty name.
    const QString name =
        ds->isEmpty() ? QString() : ds->fieldByName(QStringLiteral("lntShortText")).asString();
    OpenWindow()->Append(std::make_unique<TkvCatStackItem>(VarToStr(ACatID)), {name.trimmed()});
    TakeOwnership();
}

} // namespace kv
