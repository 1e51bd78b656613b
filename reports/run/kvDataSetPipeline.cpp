/*
 * Lets the report engine read a dataset row by row: first and next move the dataset's own cursor,
 * and value reads whatever row that cursor stands on.
 */
#include "reports/run/kvDataSetPipeline.h"

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"

namespace kv {

TkvDataSetPipeline::TkvDataSetPipeline(const QString& AName, kvdata::DataSet* ADataSet)
    : m_name(AName), m_dataSet(ADataSet) {}

QStringList TkvDataSetPipeline::fieldNames() const {
    QStringList names;
    for (kvdata::Field* f : m_dataSet->fields())
        names << f->fieldName();
    return names;
}

bool TkvDataSetPipeline::first() {
    if (!m_dataSet->isActive()) m_dataSet->open();
    m_dataSet->first();
    return !m_dataSet->eof() && !m_dataSet->isEmpty();
}

bool TkvDataSetPipeline::next() {
    m_dataSet->next();
    return !m_dataSet->eof();
}

QVariant TkvDataSetPipeline::value(const QString& AField) const {
    kvdata::Field* f = m_dataSet->findField(AField);
    // An unknown field or empty dataset gives an invalid QVariant, a NULL field a valid one
    // holding nullptr.
    if (!f || m_dataSet->isEmpty()) return {};
    const QVariant v = f->value();
    return v.isNull() ? QVariant::fromValue(nullptr) : v;
}

} // namespace kv
