// The forms the application data module registers when the main window exists.
#include "shell/kvDatMod.h"

#include "domain/assets/kvAssetsEditors.h"
#include "domain/assets/kvAssetsViewers.h"
#include "forms/settings/kvKioskConfigPage.h"
#include "forms/settings/kvPlantConfigPage.h"
#include "forms/settings/kvTranConfigPage.h"

namespace kv {

namespace {

// The single-grid forms of the domain and the field that links each to its master record.
// The module builds their datasets.
const std::pair<const char*, const char*> kSingleGridForms[] = {
    {"frmCatItemStandType", ""},
    {"frmCatItemUserType", ""},
    {"frmCat2Cat", "cat2catSuperior_catId"},
    {"frmWorkType2Catg", "wt2catg_catgId"},
    {"frmWorkTypeReason2Catg", "wor2catg_catgId"},
    {"frmCostCenters", ""},
    {"frmTranTypeStatus", ""},
    {"frmReservedIntStatus", "r2c_cirId=cirId"},
    {"frmCirDefResource", "r2c_cirId=cirId"},
    {"frmProjectPath", "e2eParent_eitID=trId"},
    {"frmCatg2Cat", "c2c_catId=catId"},
    {"frmCatg2User", "c2u_catgId=catgId"},
    {"frmMeasureDefinition", "trm_cirId=cirId"},
    {"frmTranTypeRule", ""},
    {"frmTranStructure", ""},
    {"frmUOM", ""},
    {"frmUOMStandType", ""},
    {"frmU2U", ""},
    {"frmUom2Uomst", ""},
    {"frmCatStructureType", ""},
    {"frmResStructureType", ""},
    {"frmResStandType", ""},
    {"frmResourceRate", "rr_resId=resId"},
    {"frmTranType", ""},
    {"frmTranStatusIntType", ""},
    {"frmTranActionException", ""},
    {"frmWorkType", ""},
    {"frmWorkTypeReason", ""},
    {"frmPriorityReg", ""},
    {"frmSubStandType", ""},
    {"frmSub2CatType", ""},
    {"frmStatusInt", ""},
    {"frmCatStatus", ""},
};

// A settings page shown only to users who may open a form of the page's name.
template <class TPage> TfrmConfig::PageFactory GuardedPage(const char* AFormName) {
    return [name = QString::fromLatin1(AFormName)](QWidget* AParent) -> TkvConfigPage* {
        if (!Forms() || !Forms()->HasAccess(name, true)) return nullptr;
        return new TPage(AParent);
    };
}

void RegisterConfigPages() {
    // The dialog's page list lives as long as the program: the pages go in once.
    static bool registered = false;
    if (registered) return;
    registered = true;
    TfrmConfig::RegisterConfigPage(GuardedPage<TfrmKTPConfig>("frmKTPConfig"));
    TfrmConfig::RegisterConfigPage(GuardedPage<TfrmKTPTranConfig>("frmKTPTranConfig"));
    TfrmConfig::RegisterConfigPage(GuardedPage<TfrmKTPThinConfig>("frmKTPThinConfig"));
}

} // namespace

void TdmoGlobal::RegisterForms() {
    IkvForms* forms = Forms();
    if (!forms) return;
    for (const auto& [name, detail] : kSingleGridForms)
        forms->RegisterSingleGridForm(QString::fromLatin1(name), this, QString::fromLatin1(detail),
                                      AssetsSingleGridClass(QString::fromLatin1(name)));
    RegisterAssetsViewers(forms);
    RegisterAssetsEditors(forms);
    RegisterAssetsMDIForms(forms);
    RegisterConfigPages();
}

QStringList TdmoGlobal::SingleGridFormNames() {
    QStringList names;
    for (const auto& entry : kSingleGridForms)
        names << QString::fromLatin1(entry.first);
    return names;
}

} // namespace kv
