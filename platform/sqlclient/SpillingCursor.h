#pragma once
// A cursor that can take in its unread rows at once. A connection that serves one statement at a
// time (a SQL Server through FreeTDS) spills its open cursor before it sends another batch: the
// rest of the rows go into memory, the link is free, and the cursor keeps handing out the rows.
#include "platform/sqlclient/SqlClient.h"

#include <deque>
#include <functional>
#include <memory>

namespace sqlclient {

class SpillingCursor : public Cursor {
public:
    // Called once when the inner cursor is finished (read to its end, spilled or closed).
    using Done = std::function<void(SpillingCursor*)>;
    SpillingCursor(std::unique_ptr<Cursor> inner, Done onDone)
        : m_inner(std::move(inner)), m_onDone(std::move(onDone)) {}
    ~SpillingCursor() override { finish(); }

    const QVector<ColumnInfo>& columns() const override {
        return m_columns.isEmpty() && m_inner ? m_inner->columns() : m_columns;
    }
    bool fetch(QVector<QVariant>& row) override;
    bool atEnd() const override { return m_buffer.empty() && (!m_inner || m_inner->atEnd()); }
    void close() override;

    // Reads every unread row into memory and lets go of the link. Errors of the inner cursor pass on.
    void spill();
    // Forgets the done callback (its owner is going away).
    void release() { m_onDone = nullptr; }

private:
    void finish();

    std::unique_ptr<Cursor> m_inner;
    Done m_onDone;
    QVector<ColumnInfo> m_columns; // kept once the inner cursor is gone
    std::deque<QVector<QVariant>> m_buffer;
};

} // namespace sqlclient
