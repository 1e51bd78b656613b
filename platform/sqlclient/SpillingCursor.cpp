#include "platform/sqlclient/SpillingCursor.h"

namespace sqlclient {

bool SpillingCursor::fetch(QVector<QVariant>& row) {
    if (!m_buffer.empty()) {
        row = std::move(m_buffer.front());
        m_buffer.pop_front();
        return true;
    }
    if (!m_inner) return false;
    if (m_inner->fetch(row)) return true;
    finish();
    return false;
}

void SpillingCursor::spill() {
    if (!m_inner) return;
    QVector<QVariant> row;
    while (m_inner->fetch(row)) // moved: the next fetch starts on a fresh row, no copy
        m_buffer.push_back(std::move(row));
    finish();
}

void SpillingCursor::close() {
    m_buffer.clear();
    finish();
}

void SpillingCursor::finish() {
    if (!m_inner) return;
    m_columns = m_inner->columns();
    std::unique_ptr<Cursor> inner = std::move(m_inner);
    try {
        inner->close();
    } catch (const std::exception&) {
        // The rows read so far stay; a dead link shows at the next statement.
    }
    if (m_onDone) m_onDone(this);
}

} // namespace sqlclient
