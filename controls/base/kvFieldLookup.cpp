/*
 * Finds the dataset a bound field looks its values up in and the key field on either side, with
 * nullptr when the field or the dataset needed is absent.
 */
#include "controls/base/kvFieldLookup.h"

#include "platform/data/DataSet.h"

namespace kv {

kvdata::DataSet* LookupDataSetOf(const kvdata::Field* AField) {
    return AField && AField->isLookup() ? AField->lookupDataSet : nullptr;
}

kvdata::Field* LookupKeyFieldOf(kvdata::Field* AField, bool AListSide) {
    if (!AField) return nullptr;
    if (!AField->isLookup()) return AListSide ? nullptr : AField;
    // The first of the ";"-lists names the key.
    if (AListSide)
        return AField->lookupDataSet
                   ? AField->lookupDataSet->findField(AField->lookupKeyFields.section(u';', 0, 0))
                   : nullptr;
    // On the own side, keyFields "A;B" gives field "A".
    return AField->dataSet() ? AField->dataSet()->findField(AField->keyFields.section(u';', 0, 0)) : nullptr;
}

} // namespace kv
