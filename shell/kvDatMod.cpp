/*
 * Holds the data the forms share: the look-up data sets, the settings, the user's resource and the
 * pictures of the component trees. Notify() drives it: when the main window has been created, the
 * forms are registered and LoadLookups() fills the module step by step, collecting failures
 * instead of stopping. Settings are read at first use and again after they were saved.
 * GetParamValue() then answers named parameters from these settings, from the user's rights and
 * from the resource found during loading.
 */
#include "shell/kvDatMod.h"

#include "core/interfaces/kvNotifications.h"
#include "core/services/kvPrompter.h"
#include "core/util/kvFormat.h"
#include "core/util/kvSqlLiterals.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "shell/kvSplash.h"

#include <QPixmap>

namespace kv {

namespace {

// Not an owner: the module clears this pointer itself in its destructor.
TdmoGlobal* g_module = nullptr;

// One row of the look-up table below. Sql is a template whose first number is the language ID, and
// Key names the column that identifies a record of the result.
struct RawLookup {
    const char* Name;
    const char* Sql; // nullptr: the catalogue item statement of standard type 7
    const char* Key;
    bool SecondNumber; // a template whose second number is 0
};

// LookupDefinitions turns these rows into statements, and LoadLookups makes one data set from
// each. The lower-case name is the key in m_lookups, so two rows must not differ only in case. A
// row whose template holds two numbers needs SecondNumber set to true, or the second one gets no
// value.
const RawLookup kLookups[] = {
    {"dstRestrictedTranStatuses",
     "SELECT tsitId,lntShortCut,lntShortText FROM TranStatusIntType INNER JOIN _LangText ON "
     "tsitLangTextId=lntObjectID WHERE lnt_obtID=126 AND lnt_lngID=%d AND tsitRestrictedUse=1",
     "tsitId", false},
    {"dstUserGroups", "SELECT usgID,usgName FROM _UsersGroups WHERE usgType=2", "usgID", false},
    {"dstStructureResComponents",
     "select * from ResComponent INNER JOIN ResComponent2ResStructure ON rcId = rc2rs_rcId INNER JOIN "
     "_LangText ON rcLangTextId = [_LangText].lntObjectID WHERE [_LangText].lnt_obtID=122 AND "
     "[_LangText].lnt_lngID=%d AND rc2rs_rsId=%d",
     "rcId", true},
    {"dstCatComponentForms",
     "SELECT ccId,lntShortCut,lntShortText,cistCatgListFormName FROM CatComponent INNER JOIN _LangText ON "
     "ccLangTextId=lntObjectID INNER JOIN CatItemStandType ON cc_cistId=cistId WHERE lnt_obtID=100 AND "
     "lnt_lngID=%d",
     "ccId", false},
    {"dstCatStructures",
     "SELECT csId,csPrimary,cs_cstId,L.* from CatStructure INNER JOIN _LangText L ON "
     "csLangTextId=lntObjectID AND lnt_obtID=102 AND lnt_lngID=%d ORDER BY csOrder",
     "csId", false},
    {"dstCatComponents",
     "SELECT ccId,lntShortCut,lntShortText,cistListFormName,ccIsVariant,cc_cistId FROM CatComponent INNER "
     "JOIN CatItemStandType ON cc_cistId=cistId INNER JOIN _LangText ON ccLangTextId=lntObjectID WHERE "
     "lnt_obtID=100 AND lnt_lngID=%d",
     "ccId", false},
    {"dstTaskItems", nullptr, "catId", false},
    {"dstCatItemStandTypes",
     "select cistId, [_LangText].* from CatItemStandType INNER JOIN _LangText ON cistLangTextId = "
     "[_LangText].lntObjectID WHERE [_LangText].lnt_obtID=104 AND [_LangText].lnt_lngID=%d ORDER BY "
     "lntShortText",
     "cistId", false},
    {"dstCatItemUserTypes",
     "select ciutId, [_LangText].* from CatItemUserType INNER JOIN _LangText ON ciutLangTextId = "
     "[_LangText].lntObjectID WHERE [_LangText].lnt_obtID=106 AND [_LangText].lnt_lngID=%d ORDER BY "
     "lntShortCut",
     "ciutId", false},
    {"dstUoms",
     "SELECT U.uomId,L.lntShortCut,L.lntShortText FROM UOM U INNER JOIN _LangText L ON "
     "U.uomLangTextId=L.lntObjectID WHERE L.lnt_obtID=109 AND L.lnt_lngID=%d",
     "uomId", false},
    {"dstCatStructureTypes",
     "SELECT cstId, [_LangText].* FROM CatStructureType INNER JOIN _LangText ON cstLangTextId = "
     "[_LangText].lntObjectID WHERE [_LangText].lnt_obtID=103 AND [_LangText].lnt_lngID=%d",
     "cstId", false},
    {"dstUomStandTypes",
     "select uomstId, [_LangText].* from UOMStandType INNER JOIN _LangText ON uomstLangTextId = "
     "[_LangText].lntObjectID WHERE [_LangText].lnt_obtID=110 AND [_LangText].lnt_lngID=%d ORDER BY "
     "lntShortCut",
     "uomstId", false},
    {"dstTranTypes",
     "SELECT * FROM TranType INNER JOIN _LangText ON TranType.ttLangTextId=[_LangText].lntObjectID WHERE "
     "[_LangText].lnt_obtID=125 AND [_LangText].lnt_lngID=%d",
     "ttId", false},
    {"dstTranStatusIntTypes",
     "SELECT * FROM TranStatusIntType INNER JOIN _LangText ON tsitLangTextId=lntObjectID AND lnt_obtID=126 "
     "AND lnt_lngID=%0:d",
     "tsitId", false},
    {"dstResStructureTypes",
     "SELECT * FROM ResStructureType INNER JOIN _LangText ON ResStructureType.rstLangTextId = "
     "[_LangText].lntObjectID WHERE [_LangText].lnt_obtID=120 AND [_LangText].lnt_lngID=%d",
     "rstId", false},
    {"dstResStructures",
     "SELECT rsId,rsPrimary,rs_rstId,L.* from ResStructure INNER JOIN _LangText L ON "
     "rsLangTextId=lntObjectID AND lnt_obtID=121 AND lnt_lngID=%d ORDER BY rsOrder",
     "rsId", false},
    {"dstResComponents",
     "SELECT * FROM ResComponent INNER JOIN _LangText ON rcLangTextId = lntObjectID WHERE lnt_obtID=122 AND "
     "lnt_lngID=%d",
     "rcId", false},
    {"dstResources",
     "SELECT resId,lntShortText,lntShortCut,rsdtIsTrGroup,rsdtIsTrRes,rsdtIsTrInstanceRes FROM Resources "
     "INNER JOIN _LangText ON resId=lntObjectID INNER JOIN ResComponent ON res_rcId=rcId INNER JOIN "
     "ResStandType ON rc_rsdtId=rsdtId WHERE lnt_obtID=123 AND lnt_lngID=%d",
     "resId", false},
    {"dstResStandTypes",
     "SELECT * FROM ResStandType INNER JOIN _LangText ON ResStandType.rsdtLangTextId = "
     "[_LangText].lntObjectID WHERE [_LangText].lnt_obtID=127 AND [_LangText].lnt_lngID=%d ORDER BY "
     "lntShortCut",
     "rsdtId", false},
    {"dstUsers", "SELECT * FROM [_UsersGroups] WHERE usgType = 1 ORDER BY usgName", "usgId", false},
    {"dstTranStatusExtTypes",
     "SELECT * FROM TranStatusExtType INNER JOIN _LangText ON TranStatusExtType.tsetLangTextId = "
     "[_LangText].lntObjectID WHERE [_LangText].lnt_obtID=132 AND [_LangText].lnt_lngID=%d",
     "tsetId", false},
    {"dstSubStandTypes",
     "SELECT substId,lntShortCut,lntShortText FROM SubStandType INNER JOIN _LangText ON "
     "substLangTextId=lntObjectID WHERE lnt_obtID=116 AND lnt_lngID=%d",
     "substId", false},
    {"dstSub2CatTypes",
     "SELECT s2ctId,lntShortCut,lntShortText FROM Sub2CatType INNER JOIN _LangText ON "
     "s2ctLangTextId=lntObjectID WHERE lnt_obtID=117 AND lnt_lngID=%d",
     "s2ctId", false},
    {"dstCostCentres",
     "SELECT cocId,lntShortCut,lntShortText FROM CostCentre INNER JOIN _LangText ON cocId=lntObjectID WHERE "
     "lnt_obtID=118 AND lnt_lngID=%d",
     "cocId", false},
    {"dstPriorities",
     "SELECT * FROM PriorityReg P INNER JOIN _LangText L ON P.prgLangTextID=L.lntObjectID WHERE "
     "L.lnt_obtID=113 AND L.lnt_lngID=%d",
     "prgId", false},
    {"dstWorkTypes",
     "SELECT * FROM WorkType R INNER JOIN _LangText L ON R.wrtID=L.lntObjectID WHERE L.lnt_obtID=119 AND "
     "L.lnt_lngID=%d",
     "wrtID", false},
    {"dstSpecialWorkTypeReasons",
     "SELECT worID,lntShortText,lntShortcut FROM WorkTypeReason R INNER JOIN _LangText L ON "
     "R.worID=L.lntObjectID WHERE L.lnt_obtID=114 AND L.lnt_lngID=%d AND worSpecial=1",
     "worID", false},
    {"dstWorkTypeReasons",
     "SELECT worID,lntShortText,lntShortcut FROM WorkTypeReason R INNER JOIN _LangText L ON "
     "R.worID=L.lntObjectID WHERE L.lnt_obtID=114 AND L.lnt_lngID=%d",
     "worID", false},
    {"dstStructureCatComponents",
     "select * from CatComponent INNER JOIN CatComponent2CatStructure ON ccId = cc2cs_ccId INNER JOIN "
     "_LangText ON ccLangTextId = [_LangText].lntObjectID WHERE [_LangText].lnt_obtID=100 AND "
     "[_LangText].lnt_lngID=%d AND cc2cs_csId=%d ORDER BY lntShortCut",
     "ccId", true},
    {"dstObjectTypes", "SELECT * FROM _ObjectType WHERE obtID > 99", "obtID", false},
};

// Codes of the kept settings among the application parameters of group 0.
constexpr int kPathTypeCodes[4] = {7711, 7712, 7713, 7714};
constexpr int kDefaultValidityFromCode = 7726;
constexpr int kUniqueProducerMarkLabelCode = 7727;
// Not among the codes ReadSettings fetches: GetParamValue asks for this one anew at each request.
constexpr int kExtendedQuickDMSCode = 7723;
// The right to edit documents other users own.
const char* const kEditUnownedTranRight = "6EAB4B55406B4345BD958DA8A751B72A";

// Treats a parameter that gave no value and one that holds null alike, so that callers can put the
// default in either case.
bool IsUnset(const QVariant& AValue) {
    return !AValue.isValid() || AValue.isNull();
}

// Reads a single parameter of group 0 as it stands at this moment, past the kept settings.
QVariant TodaysParam(int ACode) {
    return App()->GetParamValue(0, ACode, QDateTime::currentDateTime());
}

// The numbered placeholders let the language serve twice, for the unit's name and for the item's
// texts. With language 2 and type 7 both lnt_lngID conditions become 2 and cat_cistId becomes 7.
// The LEFT JOIN keeps items that have no default unit, with Uom null.
const char* kCatalogueItems =
    "SELECT catID,catUserCode,catCode,catCode2,catName3,catTechParam1,lntShortCut,lntShortText,lntLongText,"
    "catDrawingNumber,catPrice,catRepas,catBalance,catMinBalance,catDefault_uomId,LU.uomName AS Uom FROM "
    "CatalogueItem CI INNER JOIN [_LangText] ON CI.catId=[_LangText].lntObjectID LEFT JOIN (SELECT "
    "uomId,lntShortCut AS uomName FROM Uom INNER JOIN [_LangText] ON uomLangTextId=lntObjectID AND "
    "lnt_obtID=109 AND "
    "lnt_lngID=%0:d) LU ON CI.catDefault_uomId=LU.uomId WHERE [_LangText].lnt_obtID=101 AND "
    "[_LangText].lnt_lngID=%0:d AND (CI.cat_cistId=%1:s) ORDER BY lntShortText";

} // namespace

// Gives null before a module was set and after it was destroyed.
TdmoGlobal* dmoGlobal() {
    return g_module;
}
// Sets the module pointer and the domain globals together, so that both name the same module or
// both are null.
void SetDmoGlobal(TdmoGlobal* AModule) {
    g_module = AModule;
    SetDomainGlobals(AModule);
}

TdmoGlobal::TdmoGlobal(QObject* AParent) : QObject(AParent) {
    setObjectName(QStringLiteral("dmoGlobal"));
    // The data sets of this module are made through this function object, so replacing it
    // redirects all of them. The caller owns the result, and the uses below put it in a unique_ptr
    // at once.
    CreateDataSet = [](const QString& ASql) { return DB()->CreateDataSet(ASql, false, true); };
    CreateStyleSheets();
}

TdmoGlobal::~TdmoGlobal() {
    // Only the module that is currently set clears the pointers. Destroying another instance
    // leaves the current one in place.
    if (g_module == this) SetDmoGlobal(nullptr);
    // The tools may already be gone when the module is destroyed, hence the test. Where they
    // exist, the module must be taken off their list before its memory is released.
    if (HasTools()) Tools()->UnregisterParamProvider(this);
}

// Builds the statements of all look-ups for one language without touching the database. A row
// without SQL gets the catalogue statement for type 7. A row with a second number gets 0 there:
// for language 3, dstStructureResComponents ends in lnt_lngID=3 AND rc2rs_rsId=0.
QList<TkvLookupDef> TdmoGlobal::LookupDefinitions(int ALangID) {
    QList<TkvLookupDef> defs;
    for (const RawLookup& r : kLookups) {
        QString sql;
        if (!r.Sql)
            sql = Format(QString::fromLatin1(kCatalogueItems), {ALangID, QStringLiteral("7")});
        else if (r.SecondNumber)
            sql = Format(QString::fromLatin1(r.Sql), {ALangID, 0});
        else
            sql = Format(QString::fromLatin1(r.Sql), {ALangID});
        defs << TkvLookupDef{r.Name, sql, r.Key};
    }
    return defs;
}

// Ignores case and gives an empty string for an unknown name.
QString TdmoGlobal::LookupKeyField(const QString& AName) {
    for (const RawLookup& r : kLookups)
        if (AName.compare(QLatin1String(r.Name), Qt::CaseInsensitive) == 0) return QString::fromLatin1(r.Key);
    return {};
}

// Formats the whole table on each call and picks one statement from it, so a caller in a loop had
// better keep the result. An unknown name gives an empty string.
QString TdmoGlobal::LookupStatement(const QString& AName, int ALangID) {
    for (const TkvLookupDef& def : LookupDefinitions(ALangID))
        if (AName.compare(QLatin1String(def.Name), Qt::CaseInsensitive) == 0) return def.Sql;
    return {};
}

void TdmoGlobal::Notify(const QString& AEvent, QObject*) {
    if (AEvent.compare(kvnPlantConfigSaved, Qt::CaseInsensitive) == 0) {
        // Reads at once instead of marking the settings as unread, so the next use already finds
        // the new values.
        ReadSettings();
        return;
    }
    if (AEvent.compare(kvnMainFrmCreated, Qt::CaseInsensitive) != 0) return;
    RegisterForms();
    LoadLookups();
}

// Const, although it replaces m_settings, because KeptSettings() is const and reads on demand.
void TdmoGlobal::ReadSettings() const {
    const int defaults[4] = {kvDefaultMachineryPathType, kvDefaultResourcePathType, kvDefaultGroupPathType,
                             kvDefaultLocationPathType};
    // Cleared before the query, so a failing read is not tried again at each later use.
    // LoadLookups sets the flag anew.
    m_settingsToRead = false;
    // One statement for all of them: the module reads them again whenever the settings are saved.
    const QList<QVariant> values =
        App()->GetParamValues(0,
                              {kPathTypeCodes[0], kPathTypeCodes[1], kPathTypeCodes[2], kPathTypeCodes[3],
                               kDefaultValidityFromCode, kUniqueProducerMarkLabelCode},
                              QDateTime::currentDateTime());
    // Filled apart from m_settings and assigned as a whole at the end, so an exception on the way
    // leaves the earlier settings complete.
    TkvKeptSettings read;
    // The values come in the order of the codes requested above, so a change to that list must be
    // matched by the indexes here. If only kPathTypeCodes[1] is unset, PathTypes[1] becomes
    // kvDefaultResourcePathType and the other three keep their stored numbers.
    for (int i = 0; i < 4; ++i)
        read.PathTypes[i] = IsUnset(values[i]) ? defaults[i] : values[i].toInt();
    const QVariant& validity = values[4];
    // Both kinds of unset value become one null variant, so users of the setting meet a single
    // form of "no date".
    read.DefaultValidityFrom = IsUnset(validity) ? QVariant::fromValue(nullptr) : validity;
    const QVariant& unique = values[5];
    read.UniqueProducerMarkLabel = !IsUnset(unique) && unique.toBool();
    m_settings = read;
}

// Reads the settings when they are first asked for after LoadLookups. A failure is reported here
// and not thrown, so callers get usable settings in either case.
const TdmoGlobal::TkvKeptSettings& TdmoGlobal::KeptSettings() const {
    if (m_settingsToRead) {
        try {
            ReadSettings();
        } catch (const std::exception& E) {
            // After a failure the defaults of the structure apply. The message appears once,
            // because ReadSettings cleared the flag before it failed.
            m_settings = TkvKeptSettings();
            Prompt(QStringLiteral("Some data could not be loaded:\nsettings: ") + QString::fromUtf8(E.what()),
                   mtError, {mbOK});
        }
    }
    return m_settings;
}

// Answers parameters by name, colon included and case ignored. True means that the name belongs to
// this module and AValue was set. False leaves AValue untouched.
bool TdmoGlobal::GetParamValue(const QString& AName, QVariant& AValue) {
    const auto is = [&AName](const char* AParam) {
        return AName.compare(QLatin1String(AParam), Qt::CaseInsensitive) == 0;
    };
    const char* const pathTypes[4] = {":PathTypeMachinery", ":PathTypeResource", ":PathTypeGroup",
                                      ":PathTypeLocation"};
    for (int i = 0; i < 4; ++i)
        if (is(pathTypes[i])) {
            // This may be the first use of the settings and may therefore run a query. The path
            // type is returned as a number, unlike the "1" and "0" texts of the flags below.
            AValue = KeptSettings().PathTypes[i];
            return true;
        }
    if (is(":ExtendedQuickDMS")) {
        // An unset parameter counts as switched off and gives "0".
        const QVariant value = TodaysParam(kExtendedQuickDMSCode);
        AValue = QString(!IsUnset(value) && value.toBool() ? QStringLiteral("1") : QStringLiteral("0"));
        return true;
    }
    if (is(":CanEditUnownedTran")) {
        // Any right level other than 0 gives "1".
        AValue = App()->GetRightLevel(QString::fromLatin1(kEditUnownedTranRight), false) != 0
                     ? QStringLiteral("1")
                     : QStringLiteral("0");
        return true;
    }
    if (is(":UserResID") || is(":UserResGUID")) {
        // Both names give the same value, already converted to SQL text. It comes from
        // m_userResourceID, which LoadLookups sets.
        AValue = DB()->VarToSQL(m_userResourceID);
        return true;
    }
    return false;
}

// Null means an unknown name or a look-up that could not be made. The module keeps ownership, and
// a further LoadLookups replaces the data set, so the pointer must not be kept beyond that.
kvdata::DataSet* TdmoGlobal::Lookup(const QString& AName) const {
    auto it = m_lookups.find(AName.toLower());
    return it == m_lookups.end() ? nullptr : it->second.get();
}

// Runs each step under its own guard and returns the list of failures, which is empty when all
// went well. The user sees them in one message at the end and not one by one.
QStringList TdmoGlobal::LoadLookups() {
    QStringList failures;
    // A step's exception becomes a line such as "user resource: " followed by its text, and the
    // next step still runs. Only exceptions derived from std::exception are caught.
    auto guarded = [&](const QString& AWhat, const std::function<void()>& AStep) {
        try {
            AStep();
        } catch (const std::exception& E) {
            failures << AWhat + QStringLiteral(": ") + QString::fromUtf8(E.what());
        }
    };
    SetSplashStatus(QStringLiteral("Loading datasets"));
    // The kept settings are read at their first use: none is needed to show the main window.
    m_settingsToRead = true;
    guarded(QStringLiteral("root components"), [this] {
        std::unique_ptr<kvdata::DataSet> ds(
            CreateDataSet(QStringLiteral("SELECT ccId FROM CatComponent WHERE ccIsUserRoot = 1")));
        ds->open();
        QStringList ids;
        // Joins the IDs with commas: roots 4 and 9 give "4,9", and no root at all gives an empty
        // string.
        for (ds->first(); !ds->eof(); ds->next())
            ids << ds->findField(QStringLiteral("ccId"))->asString();
        m_rootComponents = ids.join(QLatin1Char(','));
    });
    guarded(QStringLiteral("user resource"), [this] {
        std::unique_ptr<kvdata::DataSet> ds(CreateDataSet(Format(
            QStringLiteral(
                "SELECT resId,lntShortText FROM [Resources] INNER JOIN _LangText ON resId=lntObjectID AND "
                "lnt_obtID=123 AND lnt_lngID=%d WHERE res_usgID=%s"),
            {App()->GetLangID(), VarToQuotedSQL(App()->GetUserID())})));
        ds->open();
        // Reset after the query has opened, so a user without a resource ends with null and not
        // with the values of an earlier load. If several resources belong to him, the first row
        // counts.
        m_userResourceID = QVariant::fromValue(nullptr);
        m_userResourceName = QVariant::fromValue(nullptr);
        if (!ds->isEmpty()) {
            ds->first();
            m_userResourceID = ds->findField(QStringLiteral("resId"))->value();
            m_userResourceName = ds->findField(QStringLiteral("lntShortText"))->value();
        }
    });
    // Each look-up on its own: one that cannot be made leaves the others usable.
    for (const TkvLookupDef& def : LookupDefinitions(App()->GetLangID()))
        guarded(QString::fromLatin1(def.Name), [&] {
            // Only made here: unlike the other steps, this one does not call open(). If making it
            // throws, an entry from an earlier load stays in m_lookups.
            std::unique_ptr<kvdata::DataSet> ds(CreateDataSet(def.Sql));
            m_lookups[QString::fromLatin1(def.Name).toLower()] = std::move(ds);
        });
    SetSplashStatus(QStringLiteral("Loading icons of trees"));
    // Both picture steps share LoadPictures, which expects the columns under the aliases xID and
    // xImage.
    guarded(QStringLiteral("component pictures"), [this] {
        LoadPictures(QStringLiteral("SELECT ccId AS xID,ccImage AS xImage FROM CatComponent"),
                     m_linkEntityTreeImages, m_componentImageKeys);
    });
    guarded(QStringLiteral("resource component pictures"), [this] {
        LoadPictures(QStringLiteral("SELECT rcId AS xID,rcImage AS xImage FROM ResComponent"),
                     m_resourceTreeImages, m_resComponentImageKeys);
    });
    if (!failures.isEmpty())
        Prompt(QStringLiteral("Some data could not be loaded:\n") + failures.join(QLatin1Char('\n')), mtError,
               {mbOK});
    return failures;
}

// Fills two parallel lists: AKeys[i] is the ID of the record whose picture is AImages[i]. They are
// emptied before the query runs, so a failed load leaves no old pictures behind.
void TdmoGlobal::LoadPictures(const QString& ASql, QList<QIcon>& AImages, QStringList& AKeys) {
    AImages.clear();
    AKeys.clear();
    std::unique_ptr<kvdata::DataSet> ds(CreateDataSet(ASql));
    ds->open();
    for (ds->first(); !ds->eof(); ds->next()) {
        kvdata::Field* image = ds->findField(QStringLiteral("xImage"));
        // Records without a usable picture are skipped, so positions in the lists differ from row
        // numbers. If 1, 2 and 3 are read and 2 has no picture, the keys are 1 and 3 and the
        // picture of 3 stands at index 1. A picture must be found through its key.
        if (!image || image->isNull()) continue;
        const QByteArray bytes = image->value().toByteArray();
        QPixmap pm;
        if (bytes.isEmpty() || !pm.loadFromData(bytes)) continue;
        // Magenta (255, 0, 255) marks the background in the stored pictures. The mask makes these
        // pixels transparent.
        pm.setMask(pm.createMaskFromColor(QColor(255, 0, 255)));
        // The key and the icon are added together, after the last check that could skip the
        // record. A skip between the two would shift all later pairs.
        AKeys << ds->findField(QStringLiteral("xID"))->asString();
        AImages << QIcon(pm);
    }
}

} // namespace kv
