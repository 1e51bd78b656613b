#include "domain/common/kvDomainGlobals.h"

#include "platform/data/DataSet.h"

namespace kv {

namespace {

IkvDomainGlobals* g_globals = nullptr;

// The one place where the domain's look-up names meet the data module's.
const char* const kLookupNames[] = {
    "dstCatStructures",          // Structures
    "dstCatStructureTypes",      // StructureTypes
    "dstStructureCatComponents", // StructureComponents
    "dstCatComponentForms",      // Components
    "dstCatComponents",          // ComponentListForms
    "dstCatItemStandTypes",      // StandTypes
    "dstCatItemUserTypes",       // UserTypes
    "dstResStructures",          // ResStructures
    "dstResStructureTypes",      // ResStructureTypes
    "dstStructureResComponents", // ResStructureComponents
    "dstResComponents",          // ResComponents
    "dstResStandTypes",          // ResStandTypes
    "dstUoms",                   // Unit
    "dstCostCentres",            // CostCentre
    "dstUsers",                  // User
    "dstSubStandTypes",          // SubjectTypes
    "dstSub2CatTypes",           // Sub2CatTypes
    "dstTranTypes",              // TranType
    "dstTranStatusIntTypes",     // IntStatus
    "dstTranStatusExtTypes",     // ExtStatus
    "dstPriorities",             // Priority
    "dstWorkTypes",              // WorkType
    "dstWorkTypeReasons",        // WorkTypeReason
};
static_assert(std::size(kLookupNames) == size_t(TkvSharedLookup::WorkTypeReason) + 1);

} // namespace

QString SharedLookupName(TkvSharedLookup ALookup) {
    return QString::fromLatin1(kLookupNames[size_t(ALookup)]);
}

kvdata::DataSet* IkvDomainGlobals::TranTypeLookup() const {
    kvdata::DataSet* ds = Lookup(TkvSharedLookup::TranType);
    if (ds && !ds->isActive()) ds->open();
    return ds;
}

IkvDomainGlobals* DomainGlobals() {
    return g_globals;
}

void SetDomainGlobals(IkvDomainGlobals* AGlobals) {
    g_globals = AGlobals;
}

} // namespace kv
