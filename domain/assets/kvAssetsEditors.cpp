#include "domain/assets/kvAssetsEditors.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "domain/assets/kvCatItemComponentEdit.h"
#include "domain/assets/kvCatItemTaskEdit.h"
#include "domain/assets/kvCirFrequencyEdit.h"
#include "domain/assets/kvMeasureDefinition.h"
#include "domain/assets/kvProdLineEdit.h"
#include "domain/assets/kvProjectPath.h"
#include "domain/assets/kvResourceEdit.h"

namespace kv {

void RegisterAssetsEditors(IkvForms* AForms) {
    if (!AForms) return;
    AForms->RegisterEditForm(QStringLiteral("frmProdLineEdit"), &TfrmProdLineEdit::staticMetaObject);
    AForms->RegisterEditForm(QStringLiteral("frmCirFrequencyEdit"), &TfrmCirFrequencyEdit::staticMetaObject);
    AForms->RegisterEditForm(QStringLiteral("frmResourceEdit"), &TfrmResourceEdit::staticMetaObject);
    AForms->RegisterEditForm(QStringLiteral("frmCatItemComponentEdit"),
                             &TfrmCatItemComponentEdit::staticMetaObject);
    AForms->RegisterEditForm(QStringLiteral("frmCatItemTaskEdit"), &TfrmCatItemTaskEdit::staticMetaObject);
}

const QMetaObject* AssetsSingleGridClass(const QString& AFormName) {
    if (AFormName.compare(QStringLiteral("frmProjectPath"), Qt::CaseInsensitive) == 0)
        return &TfrmProjectPath::staticMetaObject;
    if (AFormName.compare(QStringLiteral("frmMeasureDefinition"), Qt::CaseInsensitive) == 0)
        return &TfrmMeasureDefinition::staticMetaObject;
    return nullptr;
}

} // namespace kv
