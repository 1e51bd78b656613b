/*
 * Shows catalogue source rows and blocks the return of those flagged as introduced.
 * FocusedRowIntroduced is the one test behind both the state of the return action and the return
 * itself, and ValidateMainDataSet turns down a statement that lacks the flag column.
 */
#include "domain/assets/kvCatSourceViewer.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvVariants.h"
#include "forms/viewer/kvViewerLevel.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace kv {

namespace {

const QString kIntroduced = QStringLiteral("Zavedeno");

} // namespace

TfrmCatSourceViewer::TfrmCatSourceViewer(QWidget* AParent) : TkvViewer(AParent) {}

bool TfrmCatSourceViewer::ValidateMainDataSet(kvdata::DataSet* ADataSet) {
    if (ADataSet && ADataSet->findField(kIntroduced)) return true;
    Prompt(QStringLiteral("Main grid query have to contain these fields:\r\n") + kIntroduced +
               QStringLiteral("\r\n"),
           mtInformation, {mbOK});
    return false;
}

// A missing list, an empty one, a missing column and a null flag give false, so a caller that
// needs a row must test for one itself, as UpdateFormActions does.
bool TfrmCatSourceViewer::FocusedRowIntroduced() const {
    kvdata::DataSet* rows = RootLevel() ? RootLevel()->DataSet.get() : nullptr;
    kvdata::Field* introduced =
        rows && rows->isActive() && !rows->isEmpty() ? rows->findField(kIntroduced) : nullptr;
    if (!introduced) return false;
    const QVariant value = introduced->value();
    return !VarIsNull(value) && value.toBool();
}

void TfrmCatSourceViewer::UpdateFormActions() {
    // A called list hands back the focused row unless it has become an item already.
    IkvAction* back = ToolBar() ? ToolBar()->GetReturnValueAction() : nullptr;
    // Outside a call the action keeps the state it has.
    if (!back || !IsCalled()) return;
    kvdata::DataSet* rows = RootLevel() ? RootLevel()->DataSet.get() : nullptr;
    back->SetVisible(true);
    back->SetEnabled(rows && rows->isActive() && !rows->isEmpty() && !FocusedRowIntroduced());
}

void TfrmCatSourceViewer::ReturnValueToCaller() {
    if (!FocusedRowIntroduced()) TkvViewer::ReturnValueToCaller();
}

} // namespace kv
