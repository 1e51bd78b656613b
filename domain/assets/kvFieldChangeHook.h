#pragma once

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <functional>
#include <QString>
#include <utility>

namespace kv {

// Runs AHandler after every assignment to the field AField of ADataSet, after whatever already
// listened there: a field has one change slot, shared by its bound editors and the edit form.
// A field the dataset lacks is skipped.
inline void ChainFieldChange(kvdata::DataSet* ADataSet, const QString& AField,
                             std::function<void()> AHandler) {
    kvdata::Field* field = ADataSet->findField(AField);
    if (!field) return;
    field->onChange = [previous = std::move(field->onChange),
                       AHandler = std::move(AHandler)](kvdata::Field& AChanged) {
        if (previous) previous(AChanged);
        AHandler();
    };
}

} // namespace kv
