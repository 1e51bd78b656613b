/*
 * Adapts the node-path grid to measure definitions: the measured node's key column is hidden, the
 * document type is shown by name, and a new record starts only under a task. Initialize and
 * SizeFields let the base class work first and then adjust its result, while NewRecord checks the
 * master row before it calls the base.
 */
#include "domain/assets/kvMeasureDefinition.h"

#include "controls/editors/kvEditProperties.h"
#include "controls/grid/kvGridColumn.h"
#include "controls/grid/kvGridTableView.h"
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvTypes.h"
#include "core/util/kvVariants.h"
#include "forms/service/kvFormCall.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace kv {

void TfrmMeasureDefinition::Initialize(TkvParams* AParams) {
    TfrmNodePathGrid::Initialize(AParams);
    if (TkvGridColumn* measured = View()->GetColumnByFieldName(QStringLiteral("trmMeasure_cirId"))) {
        measured->setHidden(true);
        measured->setVisible(false);
    }
    TkvGridColumn* type = View()->GetColumnByFieldName(QStringLiteral("trm_ttId"));
    if (!type) return;
    type->SetPropertiesClassName(QStringLiteral("TkvImageComboBoxProperties"));
    type->Properties()->Alignment = TkvCustomEditProperties::taLeftJustify;
    // Null has a blank item of its own, so a row without a type matches an entry of the list too.
    Tools()->AddImageComboItem(type, Null(), QString(), 0);
    Tools()->AddImageComboItem(type, 301010, QStringLiteral("Request"), 0);
    Tools()->AddImageComboItem(type, 302001, QStringLiteral("Order"), 0);
    // Sent by hand once, after the last item is added.
    emit type->Properties()->PropertiesChanged();
}

void TfrmMeasureDefinition::SizeFields(kvdata::DataSet* ADataSet) {
    TfrmNodePathGrid::SizeFields(ADataSet);
    // The type's number is shown by its name, under a caption longer than the name.
    if (kvdata::Field* type = ADataSet->findField(QStringLiteral("trm_ttId"))) type->setDisplayWidth(18);
}

void TfrmMeasureDefinition::NewRecord() {
    // Only a task takes definitions; on its own, outside a container, the form has no task at all.
    TkvFormContainer* container = Container();
    // The order matters: the master field is read only when there is a container and this form is
    // not its master. The value is compared as text, so a master row with 7 in cc_cistId passes
    // and one with 5 gets the message.
    const bool onTask =
        container && !container->IsMasterForm(this) &&
        VarToStr(container->GetMasterFieldValue(QStringLiteral("cc_cistId"))) == QStringLiteral("7");
    if (!onTask) {
        Prompt(QStringLiteral("Measure definition is valid for tasks only."), mtInformation, {mbOK});
        return;
    }
    TfrmNodePathGrid::NewRecord();
}

void TfrmMeasureDefinition::SetPickerValues(IkvFormParamsHandler* AHandler) {
    // The locate key only where the call has none yet.
    bool hasLocate = false;
    // The key may sit in any of the bags, and a null bag is passed over.
    for (TkvParams* bag : AHandler->GetParams())
        if (bag && bag->Exists(QStringLiteral("LocateID"))) hasLocate = true;
    if (!hasLocate) AHandler->SetLocateID(RowValue(QStringLiteral("trmMeasure_cirId")));
    AHandler->SetMasterValue(QStringLiteral("ReturnValueFilter"), 1);
    AHandler->SetMasterValue(QStringLiteral("TranType"), RowValue(QStringLiteral("trm_ttId")));
    AHandler->SetMasterValue(QStringLiteral("MultiReturnAllowed"), false);
    // Today at midnight, the same value PathDate gives, so the picker and the paths shown in the
    // grid agree on the day.
    AHandler->SetMasterValue(QStringLiteral("ValidityDate"), QDateTime(QDate::currentDate(), QTime(0, 0)));
}

} // namespace kv
