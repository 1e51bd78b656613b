// The forms the application data module registers when the main window exists.
#include "shell/kvDatMod.h"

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

} // namespace

void TdmoGlobal::RegisterForms() {
    IkvForms* forms = Forms();
    if (!forms) return;
    for (const auto& [name, detail] : kSingleGridForms)
        forms->RegisterSingleGridForm(QString::fromLatin1(name), this, QString::fromLatin1(detail), nullptr);
}

QStringList TdmoGlobal::SingleGridFormNames() {
    QStringList names;
    for (const auto& entry : kSingleGridForms)
        names << QString::fromLatin1(entry.first);
    return names;
}

} // namespace kv
