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

bool TfrmCatSourceViewer::FocusedRowIntroduced() const {
    kvdata::DataSet* rows = RootLevel() ? RootLevel()->DataSet.get() : nullptr;
    kvdata::Field* introduced =
        rows && rows->isActive() && !rows->isEmpty() ? rows->findField(kIntroduced) : nullptr;
    if (!introduced) return false;
    const QVariant value = introduced->value();
    return !VarIsNull(value) && value.toBool();
}

void TfrmCatSourceViewer::UpdateFormActions() {
    IkvAction* action = ToolBar() ? ToolBar()->GetReturnValueAction() : nullptr;
    if (action && action->GetEnabled() && FocusedRowIntroduced()) action->SetEnabled(false);
}

void TfrmCatSourceViewer::ReturnValueToCaller() {
    if (!FocusedRowIntroduced()) TkvViewer::ReturnValueToCaller();
}

} // namespace kv
