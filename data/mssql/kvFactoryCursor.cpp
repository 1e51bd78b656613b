#include "data/mssql/kvFactoryCursor.h"

namespace kv {

bool TkvFactoryCursor::fetch(QVector<QVariant>& row) {
    if (!m_inner) return false;
    if (m_inner->fetch(row)) return true;
    finish();
    return false;
}

bool TkvFactoryCursor::fetchInto(sqlclient::RowSink& sink) {
    if (!m_inner) return false;
    if (m_inner->fetchInto(sink)) return true;
    finish();
    return false;
}

void TkvFactoryCursor::close() {
    finish();
}

void TkvFactoryCursor::finish() {
    if (!m_inner) return;
    m_columns = m_inner->columns();
    std::unique_ptr<sqlclient::Cursor> inner = std::move(m_inner);
    try {
        inner->close();
    } catch (const std::exception&) {
        // The rows read so far stay; a dead link shows at the next statement.
    }
    if (m_onDone) m_onDone(this);
}

} // namespace kv
