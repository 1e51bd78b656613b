/*
 * Forwards changes of a master data source to the detail dataset and hands out the master values
 * the detail depends on. Both name lists come from semicolon-separated text; "Id; Code" gives "Id"
 * and "Code".
 */
#include "platform/data/MasterLink.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"

namespace kvdata {

namespace {
QStringList splitNames(const QString& names) {
    QStringList list;
    for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts))
        list.append(n.trimmed());
    return list;
}
} // namespace

MasterLink::MasterLink(DataSet& detail, DataSource* source, const QString& masterFields,
                       const QString& detailFields)
    : m_detail(detail), m_source(source), m_masterFields(splitNames(masterFields)),
      m_detailFields(splitNames(detailFields)) {
    connect(source, &DataSource::dataChanged, this, &MasterLink::onDataChanged);
    connect(source, &DataSource::stateChanged, this, [this] { m_detail.masterChanged(); });
}

void MasterLink::onDataChanged(Field* field) {
    // A null field means the change is not tied to one field, so the detail is always told.
    if (field) {
        // Only a change of a linked master field matters.
        if (!m_masterFields.contains(field->fieldName(), Qt::CaseInsensitive)) return;
    }
    m_detail.masterChanged();
}

bool MasterLink::masterValues(QVariantList& values) const {
    values.clear();
    DataSet* master = m_source ? m_source->dataSet() : nullptr;
    // The source pointer turns null when the source is destroyed. On false, values is left empty;
    // otherwise it follows the order of m_masterFields.
    if (!master || !m_source->isEnabled() || !master->isActive() || master->isEmpty()) return false;
    for (const QString& name : m_masterFields)
        values.append(master->fieldByName(name).value());
    return true;
}

} // namespace kvdata
