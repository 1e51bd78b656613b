#pragma once
// The lookup side of a bound field, as the tools service asks it of any bound control:
// a lookup field's list dataset, and its key field on the list side or on the own side;
// a plain field is its own key and has no list side.
namespace kvdata {
class DataSet;
class Field;
} // namespace kvdata

namespace kv {

kvdata::DataSet* LookupDataSetOf(const kvdata::Field* AField);
kvdata::Field* LookupKeyFieldOf(kvdata::Field* AField, bool AListSide);

} // namespace kv
