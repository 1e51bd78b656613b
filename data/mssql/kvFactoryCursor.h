#pragma once
// A client cursor of a factory that can take in its unread rows at once. A
// SQL Server connection serves one statement at a time: before the factory
// sends another statement on it, every open cursor reads the rest of its rows
// into memory (the dataset keeps reading them on demand from there).
#include "platform/sqlclient/SqlClient.h"

#include <deque>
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
    bool atEnd() const override { return m_buffer.empty() && (!m_inner || m_inner->atEnd()); }
    void close() override;

    // Reads every unread row into memory and lets go of the connection.
    void Spill();

private:
    void finish();

    std::unique_ptr<sqlclient::Cursor> m_inner;
    TDone m_onDone;
    QVector<sqlclient::ColumnInfo> m_columns; // kept once the inner cursor is gone
    std::deque<QVector<QVariant>> m_buffer;
};

} // namespace kv
