#pragma once
// A client cursor of a factory, known to the factory while it is open: when the
// factory's connection goes (a reconnect, a disconnect) it ends every open one.
// (A connection that serves one statement at a time keeps the rows of its open
// cursor itself: sqlclient::SpillingCursor.)
#include "platform/sqlclient/SqlClient.h"

#include <functional>
#include <memory>

namespace kv {

class TkvFactoryCursor : public sqlclient::Cursor {
public:
    using TDone = std::function<void(TkvFactoryCursor*)>;
    TkvFactoryCursor(std::unique_ptr<sqlclient::Cursor> AInner, TDone AOnDone)
        : m_inner(std::move(AInner)), m_onDone(std::move(AOnDone)) {}
    ~TkvFactoryCursor() override { finish(); }

    const QVector<sqlclient::ColumnInfo>& columns() const override {
        return m_columns.isEmpty() && m_inner ? m_inner->columns() : m_columns;
    }
    bool fetch(QVector<QVariant>& row) override;
    bool fetchesInto() const override { return m_inner && m_inner->fetchesInto(); }
    bool fetchInto(sqlclient::RowSink& sink) override;
    bool atEnd() const override { return !m_inner || m_inner->atEnd(); }
    void close() override;

private:
    void finish();

    std::unique_ptr<sqlclient::Cursor> m_inner;
    TDone m_onDone;
    QVector<sqlclient::ColumnInfo> m_columns; // kept once the inner cursor is gone
};

} // namespace kv
