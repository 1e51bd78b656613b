/*
 * Puts resources into a selection window shared by all stacks of this kind through one slot, which
 * holds the window and its owner. Add checks ownership, then looks for an existing row, reads the
 * paths and appends; ownership is taken as the last step.
 */
#include "domain/assets/kvResourceStack.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "core/util/kvVariants.h"
#include "domain/assets/kvStackItems.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <memory>

namespace kv {

namespace {

// Being file-wide, it lets the static Window and CurrentOwner answer without a stack object.
TkvStackSlot s_slot;

const char* const kPathsSql =
    "SELECT dbo.GetResPathPri(%1:s,%0:d,1) AS Path,dbo.GetResPathPri(%1:s,%0:d,2) AS PathLong";

} // namespace

TkvResourceStack::TkvResourceStack(QObject* AViewer) : TkvOwnedStack(AViewer, s_slot) {}

TkvMultiSelectionWindow* TkvResourceStack::Window() {
    return s_slot.Window;
}

QObject* TkvResourceStack::CurrentOwner() {
    return const_cast<QObject*>(s_slot.Owner);
}

// Gives -1 when no window is open; items of another type are passed over.
int TkvResourceStack::IndexOf(const QVariant& AResID) const {
    for (int i = 0; OpenWindow() && i < OpenWindow()->Count(); ++i)
        if (auto* item = qobject_cast<TkvResourceStackItem*>(OpenWindow()->Item(i));
            item && VarSameValue(item->ResId, AResID))
            return i;
    return -1;
}

void TkvResourceStack::Add(const QVariant& AResID) {
    if (!IsOwner()) return;
    if (OpenWindow()) {
        if (const int index = IndexOf(AResID); index >= 0) {
            OpenWindow()->Focus(index);
            return;
        }
    } else {
        // A window opened just now needs no search for an existing row.
        ShowWindow(TkvStackKind::Resource, true);
    }
    // The paths first: a failing statement adds neither the row nor its item.
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(
        Format(QString::fromLatin1(kPathsSql), {App()->GetLangID(), VarToQuotedSQL(AResID)}), false, true));
    ds->open();
    const QString path = ds->isEmpty() ? QString() : ds->fieldByName(QStringLiteral("Path")).asString();
    const QString longPath =
        ds->isEmpty() ? QString() : ds->fieldByName(QStringLiteral("PathLong")).asString();
    OpenWindow()->Append(std::make_unique<TkvResourceStackItem>(AResID),
                         {path.trimmed(), longPath.trimmed()});
    // Reached only after the row is in, so a failed path query leaves the ownership unchanged.
    TakeOwnership();
}

} // namespace kv
