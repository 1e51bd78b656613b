#include "domain/assets/kvAssetsEditors.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "domain/assets/kvCatItemComponentEdit.h"
#include "domain/assets/kvCatItemTaskEdit.h"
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
}

} // namespace kv
