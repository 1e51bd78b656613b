/*
 * Ties the names of the assets forms to their classes, so that a form can be asked for by text
 * alone. Two of the functions push name and class pairs into the registry they are given, while
 * AssetsSingleGridClass answers one name on request and stores nothing. Only meta-objects are
 * handed over and no form is created here.
 */
#include "domain/assets/kvAssetsEditors.h"

#include "core/interfaces/kvCore_Interfaces.h"
#include "domain/assets/kvAppUtils.h"
#include "domain/assets/kvCatg2Cat.h"
#include "domain/assets/kvCatGroupEdit.h"
#include "domain/assets/kvCatItemComponentEdit.h"
#include "domain/assets/kvCatItemTaskEdit.h"
#include "domain/assets/kvCatLocationsEdit.h"
#include "domain/assets/kvCirFrequencyEdit.h"
#include "domain/assets/kvComponentGrid.h"
#include "domain/assets/kvMeasureDefinition.h"
#include "domain/assets/kvProdLineEdit.h"
#include "domain/assets/kvProjectPath.h"
#include "domain/assets/kvResourceEdit.h"
#include "domain/assets/kvStructureMD.h"

namespace kv {

// The name is the key and the meta-object stands for the class. Static meta-objects live as long
// as the program, so the registry may keep the pointers. A null registry registers nothing.
void RegisterAssetsEditors(IkvForms* AForms) {
    if (!AForms) return;
    AForms->RegisterEditForm(QStringLiteral("frmProdLineEdit"), &TfrmProdLineEdit::staticMetaObject);
    AForms->RegisterEditForm(QStringLiteral("frmCirFrequencyEdit"), &TfrmCirFrequencyEdit::staticMetaObject);
    AForms->RegisterEditForm(QStringLiteral("frmResourceEdit"), &TfrmResourceEdit::staticMetaObject);
    AForms->RegisterEditForm(QStringLiteral("frmCatItemComponentEdit"),
                             &TfrmCatItemComponentEdit::staticMetaObject);
    AForms->RegisterEditForm(QStringLiteral("frmCatItemTaskEdit"), &TfrmCatItemTaskEdit::staticMetaObject);
    AForms->RegisterEditForm(QStringLiteral("frmCatGroupEdit"), &TfrmCatGroupEdit::staticMetaObject);
    AForms->RegisterEditForm(QStringLiteral("frmCatLocationsEdit"), &TfrmCatLocationsEdit::staticMetaObject);
}

void RegisterAssetsMDIForms(IkvForms* AForms) {
    if (!AForms) return;
    // TfrmAppUtils marks its constructor Q_INVOKABLE, which Qt requires for creating an object
    // from its meta-object.
    AForms->RegisterMDIForm(QStringLiteral("frmAppUtils"), &TfrmAppUtils::staticMetaObject, true, nullptr);
    AForms->RegisterMDIForm(QStringLiteral("frmStructureMD"), &TfrmStructureMD::staticMetaObject, true,
                            nullptr);
    AForms->RegisterMDIForm(QStringLiteral("frmResStructureMD"), &TfrmResStructureMD::staticMetaObject, true,
                            nullptr);
    AForms->RegisterMDIForm(QStringLiteral("frmComponent"), &TfrmComponent::staticMetaObject, true, nullptr);
    AForms->RegisterMDIForm(QStringLiteral("frmResComp"), &TfrmResComp::staticMetaObject, true, nullptr);
}

// Compares the whole name without regard to case: "FRMCATG2CAT" finds TfrmCatg2Cat, while
// "frmCatg" finds nothing.
const QMetaObject* AssetsSingleGridClass(const QString& AFormName) {
    if (AFormName.compare(QStringLiteral("frmProjectPath"), Qt::CaseInsensitive) == 0)
        return &TfrmProjectPath::staticMetaObject;
    if (AFormName.compare(QStringLiteral("frmMeasureDefinition"), Qt::CaseInsensitive) == 0)
        return &TfrmMeasureDefinition::staticMetaObject;
    if (AFormName.compare(QStringLiteral("frmCatg2Cat"), Qt::CaseInsensitive) == 0)
        return &TfrmCatg2Cat::staticMetaObject;
    return nullptr;
}

} // namespace kv
