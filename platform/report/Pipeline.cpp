/*
 * Walks rows in memory with a single cursor, where first and next both go through seek to skip
 * rows that do not match the linked master's current value.
 */
#include "platform/report/Pipeline.h"

namespace kvreport {

TablePipeline::TablePipeline(const QString& name, const QStringList& fields, std::vector<QVariantList> rows)
    : m_name(name), m_fields(fields), m_rows(std::move(rows)) {
    for (int i = 0; i < fields.size(); ++i)
        m_index.insert(fields[i].toLower(), i);
    // The size comes from m_rows because the parameter has been moved from.
    m_current = m_rows.size();
}

void TablePipeline::linkTo(const Pipeline* master, const QString& masterField, const QString& detailField) {
    m_master = master;
    m_masterField = masterField;
    m_detailColumn = m_index.value(detailField.toLower(), -1);
}

bool TablePipeline::matches(size_t row) const {
    // Without a master, or with an unknown detail field, every row is walked.
    if (!m_master || m_detailColumn < 0) return true;
    return m_rows[row].value(m_detailColumn) == m_master->value(m_masterField);
}

// The row at from counts too: with matches at 1 and 3, first() stops at 1 and next() seeks from 2
// to 3.
bool TablePipeline::seek(size_t from) {
    m_current = from;
    while (m_current < m_rows.size() && !matches(m_current))
        ++m_current;
    return m_current < m_rows.size();
}

bool TablePipeline::first() {
    return seek(0);
}

bool TablePipeline::next() {
    return m_current < m_rows.size() && seek(m_current + 1);
}

QVariant TablePipeline::value(const QString& field) const {
    if (m_current >= m_rows.size()) return {};
    const int column = m_index.value(field.toLower(), -1);
    return column < 0 ? QVariant() : m_rows[m_current].value(column);
}

} // namespace kvreport
