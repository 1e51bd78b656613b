#pragma once
// The entity extender as a dataset component sees it: the user-defined extra
// fields of an entity kept in a dataset of their own, keyed by the master
// record's key. The form framework implements it; the dataset component only
// tells it when the master record opens, inserts, posts, cancels, deletes and
// closes. Not owned by the dataset component.
#include "core/util/kvTypes.h"

#include <QString>

namespace kvdata {
class Field;
}

namespace kv {

class IkvEntityExtender : public virtual IInterface {
public:
    static constexpr const char* IID = "{3AD53AC4-AC55-4AB0-9C69-091AC72FD4AE}";
    // Opens the extension rows of the master record AID.
    virtual void Open(const QString& AID) = 0;
    virtual void Append() = 0;
    virtual void Post() = 0;
    virtual void Delete() = 0;
    virtual void Close() = 0;
    virtual void MasterFieldChanged(kvdata::Field* AField) = 0;
    virtual void RememberValues() = 0;
    virtual void RestoreValues() = 0;
    // CR LF and the caption of every empty mandatory item; empty when all are filled.
    virtual QString GetMissingMandatory() = 0;
};

} // namespace kv
