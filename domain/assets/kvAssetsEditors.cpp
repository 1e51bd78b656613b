#include "domain/assets/kvAssetsEditors.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "domain/assets/kvAppUtils.h"
#include "domain/assets/kvCatg2Cat.h"
#include "domain/assets/kvCatGroupEdit.h"
#include "domain/assets/kvCatItemComponentEdit.h"
#include "domain/assets/kvCatItemTaskEdit.h"
#include "domain/assets/kvCatLocationsEdit.h"
#include "domain/assets/kvProdLineEdit.h"
#include "domain/assets/kvResourceEdit.h"

namespace kv {

void RegisterAssetsEditors(IkvForms* AForms) {
    if (!AForms) return;
    AForms->RegisterEditForm(QStringLiteral("frmProdLineEdit"), &TfrmProdLineEdit::staticMetaObject);
    AForms->RegisterEditForm(QStringLiteral("frmResourceEdit"), &TfrmResourceEdit::staticMetaObject);
    AForms->RegisterEditForm(QStringLiteral("frmCatItemComponentEdit"),
                             &TfrmCatItemComponentEdit::staticMetaObject);
    AForms->RegisterEditForm(QStringLiteral("frmCatItemTaskEdit"), &TfrmCatItemTaskEdit::staticMetaObject);
    AForms->RegisterEditForm(QStringLiteral("frmCatGroupEdit"), &TfrmCatGroupEdit::staticMetaObject);
    AForms->RegisterEditForm(QStringLiteral("frmCatLocationsEdit"), &TfrmCatLocationsEdit::staticMetaObject);
}

TkvFormClass AssetsSingleGridClass(const QString& AFormName) {
    if (AFormName == QStringLiteral("frmCatg2Cat")) return &TfrmCatg2Cat::staticMetaObject;
    return nullptr;
}

void RegisterAssetsMDIForms(IkvForms* AForms) {
    if (!AForms) return;
    AForms->RegisterMDIForm(QStringLiteral("frmAppUtils"), &TfrmAppUtils::staticMetaObject, true, nullptr);
}

} // namespace kv
