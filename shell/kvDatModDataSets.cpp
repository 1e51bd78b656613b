// The datasets of the domain's single-grid forms: statement, key, numbering, table and the rules
// each form's rows follow (automatic values, language texts, look-ups, checks before saving).
#include "core/interfaces/kvDataInterfaces.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvTypes.h"
#include "data/dataset/kvDataSet.h"
#include "platform/common/Exception.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "shell/kvDatMod.h"

#include <QDate>

namespace kv {

namespace {

// The language-text columns the code lists join to their rows.
#define KV_LANG_COLUMNS "lnt_obtID,lnt_lngID,lntObjectID,lntShortCut,lntShortText,lntLastUpdated"

// A code list joined to its texts of AType (the language id in %d).
#define KV_CODE_LIST(TABLE, LANG_ID_FIELD, TYPE, KEY_FILTER)                                                 \
    "SELECT " TABLE ".*," KV_LANG_COLUMNS "  FROM " TABLE " INNER JOIN _LangText ON " TABLE                  \
    "." LANG_ID_FIELD " = [_LangText].lntObjectID WHERE [_LangText].lnt_obtID=" TYPE                         \
    " AND [_LangText].lnt_lngID=%d" KEY_FILTER

// Column lists for the look-ups' shown text, separated by semicolons. The order matters: this one
// puts the shortcut before the text, the next one the text before the shortcut.
const char* const kCodeShort = "lntShortCut;lntShortText";
const char* const kShortCode = "lntShortText;lntShortCut";
const char* const kShort = "lntShortText";

// What a form's settings need of the module: its look-ups.
struct Context {
    // Supplies the look-ups while a form's settings run. The hooks left on the dataset are plain
    // functions that cannot hold it, so they fetch the module through dmoGlobal() when they fire.
    TdmoGlobal* Module;
    // The dataset under construction. BuildDataSet owns it, so a settings function must neither
    // delete it nor keep the Context beyond its call.
    TkvDataSet* DS;

    // Uses fill mode 0, which takes no value here. It serves text ids and also the keys of the
    // forms with KeyMode 0.
    void NewId(const char* AField, bool AShown = false) const {
        DS->SetAutoFill(QString::fromLatin1(AField), 0, QVariant(), AShown);
    }
    // Uses fill mode 1, where the third argument is the constant itself. In mode 2 the same
    // argument carries the name of another field, as frmTranStructure does.
    void Value(const char* AField, const QVariant& AValue, bool AShown = false) const {
        DS->SetAutoFill(QString::fromLatin1(AField), 1, AValue, AShown);
    }
    // AType and AField must agree with the form's statement: the type it compares with lnt_obtID
    // and the column it joins to lntObjectID. For frmUOM that is 109 and the uom text id; with
    // another pair, the texts set up here would not be the ones the list reads.
    void Texts(const char* AType, const char* AField) const {
        DS->SetupLangText(QString::fromLatin1(AType), QString::fromLatin1(AField), true, false);
    }
    // Joins the row's AKeyField to the look-up's own key, which comes from LookupKeyField, so a
    // form names only its side of the link. An omitted ADefault is passed on as an empty QVariant,
    // which is different from the 0 that some forms give.
    void Lookup(const char* ALookupField, const char* AKeyField, const char* ALookup, const char* AShown,
                const QVariant& ADefault = QVariant()) const {
        const QString name = QString::fromLatin1(ALookup);
        kvdata::DataSet* lookup = Module->Lookup(name);
        // LoadLookups keeps going when one look-up fails, so a missing one can surface here. The
        // exception leaves BuildDataSet, whose unique_ptr frees the half-built dataset, and no
        // form gets a dataset lacking a look-up.
        if (!lookup) throw kvp::Exception(QStringLiteral("The look-up %1 is not loaded.").arg(name));
        DS->AddLookupOn(QString::fromLatin1(ALookupField), QString::fromLatin1(AKeyField), lookup,
                        TdmoGlobal::LookupKeyField(name), QString::fromLatin1(AShown), ADefault);
    }
};

// One row of the form table. Its members are plain pointers and numbers, so the settings must be
// lambdas without captures; whatever they need reaches them through Context.
struct FormDataSet {
    // Compared without regard to letter case; the first matching row wins, so a name may stand in
    // the table only once.
    const char* Form;
    // Goes through Format before use, so the language id and other arguments are marked by
    // placeholders. With KeyMode 1 it must also contain " FROM " followed by the table name,
    // because BuildDataSet cuts the name out of it.
    const char* Sql;
    const char* Key;
    // Decides where a new row's key comes from. With 0 the settings must call NewId on the key,
    // with 1 BuildDataSet adds the numbering itself, and 2 is handed to the dataset together with
    // a table name.
    quint8 KeyMode;
    const char* Table; // "" none
    bool KeyShown;
    // Called without a null test, so each row needs a function, even an empty one.
    void (*Settings)(const Context&);
    // The statement takes today's date and the machinery path type besides the language id.
    bool PathArgs = false;
};

// Fills the Settings place for a form that has no automatic values, texts or look-ups.
void NoSettings(const Context&) {}

// A missing field and a null both count as false. For a type flag this means that a look-up
// without the column forbids the role instead of allowing it.
bool IsTrue(kvdata::DataSet* ADataSet, const char* AField) {
    const kvdata::Field* f = ADataSet->findField(QString::fromLatin1(AField));
    return f && !f->isNull() && f->value().toBool();
}

// Does not return: once the message is closed, Abort is thrown and leaves the calling check.
// Anything that must change in the row has to be done before the call.
void Refuse(const QString& AText) {
    Prompt(AText, mtInformation, {mbOK});
    throw kvp::Abort();
}

// A resource may hold the assignee or coordinator role only when its standard type allows it, and
// a role row needs at least one flag.
void CheckRoles(kvdata::DataSet* ADataSet) {
    // The same five columns that the statements of frmCirDefResource and frmReservedIntStatus
    // test, so a flag added here belongs in both of them and in RoleFlags too.
    static const char* const kFlags[] = {"r2cDefault", "r2cCoordinator", "r2cCoaction", "r2cApproveStart",
                                         "r2cApproveFinish"};
    const kvdata::Field* resource = ADataSet->findField(QStringLiteral("r2c_resId"));
    TdmoGlobal* module = dmoGlobal();
    kvdata::DataSet* resources = module ? module->Lookup(QStringLiteral("dstResources")) : nullptr;
    // Without a chosen resource or without the look-up the type test is skipped, but the test for
    // at least one flag below still applies.
    if (resource && !resource->isNull() && resources) {
        if (!resources->isActive()) resources->open();
        // Moves the shared look-up to the resource's row, and the type flags are then read from
        // that current row. A resource that is not found there passes without a type test.
        if (resources->locate(QStringLiteral("resId"), resource->value())) {
            // Refuses only when the row's flag is set and the type's flag is not. With r2cDefault
            // true and rsdtIsTrRes false, r2cDefault is cleared and the save stops; with
            // r2cDefault false the type does not matter.
            const auto check = [&](const char* AFlag, const char* ATypeFlag, const QString& ARole) {
                if (!IsTrue(ADataSet, AFlag) || IsTrue(resources, ATypeFlag)) return;
                // The flag is cleared first because Refuse throws; afterwards the row stays in
                // editing without the forbidden role.
                ADataSet->fieldByName(QString::fromLatin1(AFlag)).setValue(false);
                Refuse(Format(
                    QStringLiteral(
                        "Selected Organization subject cannot hold the position %s. It is not allowed in "
                        "definition."),
                    {ARole}));
            };
            check("r2cDefault", "rsdtIsTrRes", QStringLiteral("Assignee"));
            check("r2cCoordinator", "rsdtIsTrGroup", QStringLiteral("Coordinator"));
        }
    }
    // One set flag is enough. A row with none would satisfy the statement of frmReservedIntStatus
    // and vanish from frmCirDefResource at the next read.
    for (const char* flag : kFlags)
        if (IsTrue(ADataSet, flag)) return;
    Refuse(QStringLiteral("At least one flag must be set."));
}

// Runs before a row of frmCatg2User is saved. A missing field is refused just like an empty one,
// so no row is saved without its group.
void CheckUserGroup(kvdata::DataSet* ADataSet) {
    const kvdata::Field* group = ADataSet->findField(QStringLiteral("c2u_usgID"));
    if (!group || group->isNull())
        Refuse(QStringLiteral("These database fields must be filled:") + QLatin1Char('\n') +
               QStringLiteral("Users group"));
}

// While the resource drop-down of a role form is open it lists only the resources placed in the
// resource tree today; closing it gives every other user of the look-up all resources again.
void FilterResources(TkvDataSet*, const QString& AFormName, const QString& AFieldName, bool AOpening) {
    // The handler is called for the form's other look-ups too; only the resource column may change
    // the shared statement.
    if (AFieldName.compare(QStringLiteral("r2c_rLook"), Qt::CaseInsensitive) != 0) return;
    if (AFormName.compare(QStringLiteral("frmReservedIntStatus"), Qt::CaseInsensitive) != 0 &&
        AFormName.compare(QStringLiteral("frmCirDefResource"), Qt::CaseInsensitive) != 0)
        return;
    TdmoGlobal* module = dmoGlobal();
    kvdata::DataSet* resources = module ? module->Lookup(QStringLiteral("dstResources")) : nullptr;
    // When the look-up does not offer IkvDS its statement cannot be exchanged, and the drop-down
    // keeps the full list.
    IkvDS* ds = resources ? AsDS(resources, true) : nullptr;
    if (!ds) return;
    // Read at each call, so the restored statement also follows the language in use at that
    // moment.
    const int lang = App()->GetLangID();
    if (AOpening) {
        // The type flags stay among the columns because CheckRoles reads them from this same
        // dataset. The day is today at midnight, as an empty QTime gives with a valid date, and
        // BETWEEN includes both ends of the validity.
        ds->SetSQL(Format(
            QStringLiteral(
                "SELECT resId,lntShortText,lntShortCut,rsdtIsTrGroup,rsdtIsTrRes,rsdtIsTrInstanceRes FROM "
                "Resources "
                "INNER JOIN _LangText ON resId=lntObjectID AND lnt_obtID=123 AND lnt_lngID=%d INNER JOIN "
                "EI2EI ON "
                "e2e_eitID=resId AND e2e_esuID=46001 INNER JOIN ResComponent ON res_rcId=rcId INNER JOIN "
                "ResStandType ON rc_rsdtId=rsdtId WHERE %s BETWEEN e2eFrom AND e2eTo"),
            {lang, DB()->DateToSQL(QDateTime(QDate::currentDate(), QTime()))}));
        ds->Requery(false, true);
        return;
    }
    // The full statement is built anew from the look-up's definition, not remembered from before
    // the opening, so repeated openings cannot leave the filtered one behind as the normal one.
    ds->SetSQL(TdmoGlobal::LookupStatement(QStringLiteral("dstResources"), lang));
    ds->Requery(true, true);
}

// The common part of the two forms on Res2CatItemRole. AShown is true where the user is to set
// flags and false where they must remain off.
void RoleFlags(const Context& C, bool AShown) {
    // The key is a hidden identifier the user never types: a new row gets one, as the column's
    // database default would give it.
    C.NewId("r2cId");
    // All five start as false, not null: the statement of frmReservedIntStatus compares each with
    // 0, and a null would fail that comparison and hide the row.
    for (const char* flag :
         {"r2cDefault", "r2cCoordinator", "r2cCoaction", "r2cApproveStart", "r2cApproveFinish"})
        C.Value(flag, false, AShown);
    C.Lookup("r2c_rLook", "r2c_resId", "dstResources", kShortCode);
    // Set on both role forms, as they share the one resource look-up with the rest of the program.
    C.DS->OnLookup = FilterResources;
}

// Drives DataSetFormNames, DataSetStatement and BuildDataSet alike, so a row added here is known
// to all three. The list statements use inner joins to _LangText: a row without a text in the
// chosen language does not appear in its form.
const FormDataSet kForms[] = {
    {"frmCatItemStandType", KV_CODE_LIST("CatItemStandType", "cistLangTextId", "104", " AND cistId > 0"),
     "cistId", 2, "CatItemStandType", true,
     [](const Context& C) {
         // The id links the row to its texts and is separate from the key cistId, which KeyMode 2
         // provides.
         C.NewId("cistLangTextID");
         C.Texts("104", "cistLangTextID");
         C.Lookup("cist_uomstLook", "cist_uomstId", "dstUomStandTypes", kCodeShort, 0);
     }},
    {"frmCatItemUserType", KV_CODE_LIST("CatItemUserType", "ciutLangTextId", "106", " AND ciutId > 0"),
     "ciutId", 2, "CatItemUserType", true,
     [](const Context& C) {
         C.NewId("ciutLangTextID");
         C.Texts("106", "ciutLangTextID");
     }},
    {"frmCat2Cat", "SELECT * FROM Cat2Cat", "cat2catId", 1, "Cat2Cat", false,
     [](const Context& C) {
         C.Lookup("cat2catInferiorLook", "cat2catInferior_catId", "dstTaskItems", kShortCode);
     }},
    {"frmUOM", KV_CODE_LIST("UOM", "uomLangTextId", "109", " AND uomId > 0"), "uomId", 2, "UOM", true,
     [](const Context& C) {
         C.NewId("uomLangTextID");
         C.Texts("109", "uomLangTextID");
     }},
    {"frmUOMStandType", KV_CODE_LIST("UOMStandType", "uomstLangTextId", "110", " AND uomstId > 0"), "uomstId",
     2, "UOMStandType", true,
     [](const Context& C) {
         C.NewId("uomstLangTextID");
         C.Texts("110", "uomstLangTextID");
     }},
    {"frmU2U", "SELECT * FROM U2U", "u2uId", 1, "", false,
     [](const Context& C) {
         C.Lookup("u2u_uomLook", "u2u_uomId", "dstUoms", kCodeShort, 0);
         C.Lookup("u2u_uomParentLook", "u2uParent_uomId", "dstUoms", kCodeShort, 0);
     }},
    {"frmUom2Uomst", "SELECT * FROM Uom2UomStandType", "uom2uomstId", 1, "", false,
     [](const Context& C) {
         C.Lookup("uom2uomst_uomLook", "uom2uomst_uomId", "dstUoms", kCodeShort, 0);
         C.Lookup("uom2uomst_uomstLook", "uom2uomst_uomstId", "dstUomStandTypes", kCodeShort, 0);
     }},
    {"frmCatStructureType",
     "SELECT CatStructureType.* ," KV_LANG_COLUMNS
     " FROM CatStructureType INNER JOIN _LangText ON CatStructureType.cstLangTextId = "
     "[_LangText].lntObjectID WHERE "
     "[_LangText].lnt_obtID=103 AND [_LangText].lnt_lngID=%d AND cstId > 0",
     "cstId", 2, "CatStructureType", true,
     [](const Context& C) {
         C.NewId("cstLangTextID");
         C.Texts("103", "cstLangTextID");
     }},
    {"frmResStructureType", KV_CODE_LIST("ResStructureType", "rstLangTextId", "120", ""), "rstId", 2,
     "ResStructureType", true,
     [](const Context& C) {
         C.NewId("rstLangTextID");
         C.Texts("120", "rstLangTextID");
     }},
    {"frmResStandType", KV_CODE_LIST("ResStandType", "rsdtLangTextId", "127", ""), "rsdtId", 2,
     "ResStandType", true,
     [](const Context& C) {
         C.NewId("rsdtLangTextID");
         C.Texts("127", "rsdtLangTextID");
     }},
    // The key of a transaction type is a hidden number the program refers to by value: a new type
    // takes the highest plus one, so that the existing numbers stay as they are.
    {"frmTranType", KV_CODE_LIST("TranType", "ttLangTextId", "125", ""), "ttId", 2, "TranType", false,
     [](const Context& C) {
         C.NewId("ttLangTextID");
         C.Texts("125", "ttLangTextID");
     }},
    {"frmTranStatusIntType", KV_CODE_LIST("TranStatusIntType", "tsitLangTextId", "126", ""), "tsitId", 2,
     "TranStatusIntType", true,
     [](const Context& C) {
         C.NewId("tsitLangTextID");
         C.Texts("126", "tsitLangTextID");
     }},
    {"frmTranActionException", "SELECT * FROM TranActionException", "tactId", 1, "TranActionException", false,
     [](const Context& C) {
         C.Lookup("tact_ttLook", "tact_ttId", "dstTranTypes", kCodeShort);
         C.Lookup("tact_tsitLook", "tact_tsitId", "dstTranStatusIntTypes", kCodeShort);
         C.Lookup("tact_tsetLook", "tact_tsetId", "dstTranStatusExtTypes", kCodeShort);
     }},
    {"frmPriorityReg",
     "SELECT * FROM PriorityReg P INNER JOIN _LangText L ON P.prgLangTextID=L.lntObjectID WHERE "
     "L.lnt_obtID=113 AND "
     "L.lnt_lngID=%d",
     "prgId", 2, "PriorityReg", true,
     [](const Context& C) {
         // A constant the user does not pick; the priority rows made here all start with 0.
         C.Value("prg_prgtId", 0);
         C.NewId("prgLangTextID");
         C.Texts("113", "prgLangTextID");
     }},
    {"frmWorkType",
     "SELECT * FROM WorkType R INNER JOIN _LangText L ON R.wrtID=L.lntObjectID WHERE L.lnt_obtID=119 AND "
     "L.lnt_lngID=%d",
     "wrtId", 0, "", true,
     [](const Context& C) {
         // Here the key itself is joined to lntObjectID, so one new id serves as both the row's
         // key and the link to its texts.
         C.NewId("wrtID", true);
         C.Value("wrtPrevention", false, true);
         C.Texts("119", "wrtID");
     }},
    {"frmWorkTypeReason",
     "SELECT * FROM WorkTypeReason R INNER JOIN _LangText L ON R.worID=L.lntObjectID WHERE L.lnt_obtID=114 "
     "AND "
     "L.lnt_lngID=%d",
     "worID", 0, "", true,
     [](const Context& C) {
         C.NewId("worID", true);
         C.Lookup("WorkTypeLook", "wor_wrtID", "dstWorkTypes", kShort);
         C.Texts("114", "worID");
     }},
    {"frmWorkType2Catg", "SELECT * FROM WorkType2Catg", "wt2catgID", 0, "", false,
     [](const Context& C) {
         C.NewId("wt2catgID");
         C.Lookup("wt2catg_eitLook", "wt2catg_wrtID", "dstWorkTypes", kShort);
     }},
    {"frmWorkTypeReason2Catg", "SELECT * FROM WorkTypeReason2Catg", "wor2catgID", 0, "", false,
     [](const Context& C) {
         C.NewId("wor2catgID");
         C.Lookup("wor2catg_worLook", "wor2catg_worID", "dstSpecialWorkTypeReasons", kShort);
     }},
    {"frmSubStandType",
     "SELECT * FROM SubStandType INNER JOIN _LangText ON substLangTextId=lntObjectID WHERE lnt_obtID=116 AND "
     "lnt_lngID=%d",
     "substId", 2, "SubStandType", true,
     [](const Context& C) {
         C.NewId("substLangTextId");
         C.Texts("116", "substLangTextId");
     }},
    {"frmSub2CatType",
     "SELECT * FROM Sub2CatType INNER JOIN _LangText ON s2ctLangTextId=lntObjectID WHERE lnt_obtID=117 AND "
     "lnt_lngID=%d",
     "s2ctId", 2, "Sub2CatType", true,
     [](const Context& C) {
         C.NewId("s2ctLangTextId");
         C.Texts("117", "s2ctLangTextId");
     }},
    {"frmCostCenters",
     "SELECT * FROM CostCentre INNER JOIN _LangText ON cocId=lntObjectID WHERE lnt_obtID=118 AND "
     "lnt_lngID=%d",
     "cocId", 0, "", false,
     [](const Context& C) {
         // As with work types, the key doubles as the text id; there is no separate text column to
         // fill.
         C.NewId("cocId");
         C.Texts("118", "cocId");
     }},
    {"frmTranTypeStatus",
     "SELECT * FROM TranStatusExtType INNER JOIN _LangText ON TranStatusExtType.tsetLangTextId = "
     "[_LangText].lntObjectID WHERE [_LangText].lnt_obtID=132 AND [_LangText].lnt_lngID=%d",
     "tsetId", 2, "TranStatusExtType", true,
     [](const Context& C) {
         C.NewId("tsetLangTextID");
         C.Texts("132", "tsetLangTextID");
     }},
    {"frmCirDefResource",
     "SELECT * FROM Res2CatItemRole WHERE r2cDefault<>0 OR r2cCoordinator<>0 OR r2cApproveStart<>0 OR "
     "r2cApproveFinish<>0 OR r2cCoaction<>0",
     "r2cId", 0, "", false,
     [](const Context& C) {
         RoleFlags(C, true);
         // A document type's shortcut is its number: the name comes first.
         C.Lookup("r2c_ttLook", "r2c_ttId", "dstTranTypes", kShortCode);
         C.Lookup("r2c_tsitLook", "r2c_tsitId", "dstTranStatusIntTypes", kShortCode);
         // Keeps a saved row within this form's own statement, which lists only rows with at least
         // one flag set.
         C.DS->OnBeforePost = CheckRoles;
     }},
    {"frmReservedIntStatus",
     "SELECT * FROM Res2CatItemRole WHERE r2cDefault=0 AND r2cCoordinator=0 AND r2cApproveStart=0 AND "
     "r2cApproveFinish=0 AND r2cCoaction=0",
     "r2cId", 0, "", false,
     [](const Context& C) {
         // The flags stay false, which is what this form's statement selects. CheckRoles must not
         // be attached here: it would refuse each row for having no flag.
         RoleFlags(C, false);
         C.Lookup("r2c_ttLook", "r2c_ttId", "dstTranTypes", kShortCode);
         C.Lookup("r2c_tsitLook", "r2c_tsitId", "dstRestrictedTranStatuses", kShortCode);
     }},
    {"frmTranStructure",
     "SELECT * FROM TranStructure INNER JOIN EntityStruct ON tsId=esuID INNER JOIN _LangText ON "
     "tsLangTextId=lntObjectID AND lnt_obtID=131 AND lnt_lngID=%d",
     "tsId", 2, "TranStructure", true,
     [](const Context& C) {
         C.NewId("tsLangTextID");
         // Mode 2 names a source field instead of a value: esuID follows tsId, because the
         // statement joins the two tables on their equality. A row with tsId 12 needs esuID 12 to
         // be listed.
         C.DS->SetAutoFill(QStringLiteral("esuID"), 2, QStringLiteral("tsId"), false);
         C.Value("esuGroup", QStringLiteral("470"));
         // A listed row spans TranStructure and EntityStruct, while the form's table names only
         // the first. This extra statement removes the other half, which would otherwise remain
         // without its partner.
         C.DS->AddDeleteStatement(false, QStringLiteral("DELETE FROM EntityStruct WHERE esuID=#esuID#"));
         C.Texts("131", "tsLangTextID");
     }},
    {"frmTranTypeRule", "SELECT * FROM TranTypeRule", "ttrId", 1, "", false,
     [](const Context& C) {
         // The superior and the inferior type use the same look-up through two different key
         // fields, so both columns offer the same list.
         C.Lookup("ttrSuperior_ttLook", "ttrSuperior_ttId", "dstTranTypes", kCodeShort);
         C.Lookup("ttrInferior_ttLook", "ttrInferior_ttId", "dstTranTypes", kCodeShort);
         C.Lookup("ttrBalCompleted_tsetLook", "ttrBalCompleted_tsetId", "dstTranStatusExtTypes", kCodeShort);
         C.Lookup("ttrBalIncompleted_tsetLook", "ttrBalIncompleted_tsetId", "dstTranStatusExtTypes",
                  kCodeShort);
         C.Lookup("ttrInferior_tsitLook", "ttrInferior_tsitId", "dstTranStatusIntTypes", kShort);
     }},
    {"frmResourceRate", "SELECT * FROM ResRate", "rrId", 1, "", false, NoSettings},
    {"frmProjectPath",
     "SELECT *,dbo.GetCirPath(dbo.GetE2eFromCir(e2e_eitID,%0:s),%1:d,%2:d) AS CirPath FROM EI2EI WHERE "
     "e2e_esuID=47101",
     "e2eID", 0, "", false,
     [](const Context& C) {
         C.NewId("e2eID");
         // Must equal the number in the statement's WHERE; a new row with another value would be
         // saved but not listed.
         C.Value("e2e_esuID", QStringLiteral("47101"));
         C.DS->SetAutoFill(QStringLiteral("e2eLastUpdated"), 5, QVariant(), false);
         // The default validity runs from 1 January 2000 to 1 January 2100, so a new link is valid
         // at once without the user entering dates.
         C.Value("e2eFrom", QDateTime(QDate(2000, 1, 1), QTime()));
         C.Value("e2eTo", QDateTime(QDate(2100, 1, 1), QTime()));
     },
     true},
    {"frmCatg2Cat", "SELECT *,dbo.GetCatGroupPath(c2c_catgId,%0:d,2) AS CatgPath FROM Catg2Cat", "c2cID", 0,
     "", false, [](const Context& C) { C.NewId("c2cID"); }},
    {"frmMeasureDefinition",
     "SELECT *,dbo.GetCirPath(dbo.GetE2eFromCir(trmMeasure_cirId,%0:s),%1:d,%2:d) AS CirPath FROM "
     "TranMeasure",
     "trmId", 0, "", false, [](const Context& C) { C.NewId("trmId"); }, true},
    {"frmCatg2User", "SELECT * FROM Catg2Usg", "c2uID", 0, "", false,
     [](const Context& C) {
         C.NewId("c2uID");
         C.Value("c2uEditable", true, true);
         C.Value("c2uVisible", true, true);
         // User groups are shown by their own name column, not by the language texts the other
         // look-ups show.
         C.Lookup("c2u_usgLook", "c2u_usgID", "dstUserGroups", "usgName");
         // The look-up alone does not force a choice; this check does, before the row is saved.
         C.DS->OnBeforePost = CheckUserGroup;
     }},
    {"frmStatusInt",
     "SELECT * FROM StatusInt INNER JOIN _LangText ON stiId=lntObjectID AND lnt_obtID=126 AND lnt_lngID=%d",
     "stiId", 0, "", false,
     [](const Context& C) {
         // The texts have the same type 126 as those of frmTranStatusIntType, but are joined by
         // the key stiId instead of a separate text id.
         C.NewId("stiId");
         C.Texts("126", "stiId");
     }},
    {"frmCatStatus",
     "SELECT * FROM CatStatus INNER JOIN _LangText ON catsId=lntObjectID AND lnt_obtID=107 AND lnt_lngID=%d",
     "catsId", 0, "", false,
     [](const Context& C) {
         C.NewId("catsId");
         C.Texts("107", "catsId");
     }},
};

#undef KV_CODE_LIST
#undef KV_LANG_COLUMNS

} // namespace

// Gives the names in table order and in the table's spelling.
QStringList TdmoGlobal::DataSetFormNames() {
    QStringList names;
    for (const FormDataSet& f : kForms)
        names << QString::fromLatin1(f.Form);
    return names;
}

// Builds text only and touches no database, so the caller supplies the day already written as SQL.
QString TdmoGlobal::DataSetStatement(const QString& AFormName, int ALangID, const QString& ADateSql,
                                     int APathType) {
    for (const FormDataSet& f : kForms) {
        if (AFormName.compare(QLatin1String(f.Form), Qt::CaseInsensitive) != 0) continue;
        // With PathArgs the places are %0:s the day, %1:d the language and %2:d the path type.
        // Otherwise the language is the sole argument: frmUOM in language 1 gives "lnt_lngID=1 AND
        // uomId > 0". frmCatg2Cat calls a path function too, but needs only the language and so
        // leaves PathArgs off.
        return f.PathArgs ? Format(QString::fromLatin1(f.Sql), {ADateSql, ALangID, APathType})
                          : Format(QString::fromLatin1(f.Sql), {ALangID});
    }
    return {};
}

TkvDataSet* TdmoGlobal::BuildDataSet(const QString& AFormName) {
    for (const FormDataSet& f : kForms) {
        if (AFormName.compare(QLatin1String(f.Form), Qt::CaseInsensitive) != 0) continue;
        // The day is converted only for statements that use it. MachineryPathType() is evaluated
        // for each form, though, so this call can be the first use that reads the kept settings.
        const QString sql = DataSetStatement(
            QString::fromLatin1(f.Form), App()->GetLangID(),
            f.PathArgs ? DB()->VarToSQL(QDateTime(QDate::currentDate(), QTime())) : QString(),
            MachineryPathType());
        // Held by unique_ptr until the end, since the settings below may throw when a look-up is
        // missing.
        auto ds = std::make_unique<TkvDataSet>(sql, QString::fromLatin1(f.Key), true, f.KeyMode,
                                               QString::fromLatin1(f.Table), true);
        ds->HideKeyField = !f.KeyShown;
        // The link tables' keys are hidden numbers with no default in the database: a new row takes
        // the highest plus one, or it could never be saved.
        if (f.KeyMode == 1) {
            // Takes the word after " FROM ": "SELECT * FROM Uom2UomStandType" gives
            // "Uom2UomStandType". The Table member cannot serve here, as several forms with
            // KeyMode 1 leave it empty.
            const QString table =
                QString::fromLatin1(f.Sql).section(QStringLiteral(" FROM "), 1).section(u' ', 0, 0);
            ds->AddAutoInc({table, QString::fromLatin1(f.Key), QString(), 1});
        }
        // The Context is a temporary that ends with this call; only what the settings store on the
        // dataset remains.
        f.Settings(Context{this, ds.get()});
        // Ownership passes to the caller, complete with key, numbering, look-ups and hooks.
        return ds.release();
    }
    return nullptr;
}

} // namespace kv
