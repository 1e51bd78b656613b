#pragma once
// Reading the metadata rows the shell builds from: a read-only client-side dataset of the main
// connection, and its values by field name (a missing field reads as unassigned).
#include "core/interfaces/kvCore_Interfaces.h"
#include "core/util/kvTypes.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

#include <memory>

namespace kv {

inline std::unique_ptr<kvdata::DataSet> OpenReadOnly(const QString& ASql) {
    std::unique_ptr<kvdata::DataSet> ds(DB()->CreateDataSet(ASql, false, true));
    ds->open();
    return ds;
}

inline QVariant FieldValue(kvdata::DataSet& ADs, const char* AName) {
    kvdata::Field* f = ADs.findField(QString::fromLatin1(AName));
    return f ? f->value() : QVariant();
}

// The value as text; Null and unassigned give the empty text.
inline QString FieldText(kvdata::DataSet& ADs, const char* AName) {
    const QVariant v = FieldValue(ADs, AName);
    return VarIsClear(v) ? QString() : v.toString();
}

// A bit or number other than 0.
inline bool FieldIsSet(kvdata::DataSet& ADs, const char* AName) {
    const QVariant v = FieldValue(ADs, AName);
    return !VarIsBlank(v) && v.toInt() != 0;
}

} // namespace kv
