/*
 * Adapts a SQL client cursor to the reader a dataset pulls from; each open() runs the opener once
 * and gives its cursor to a new reader, which owns it.
 */
#include "platform/data/SqlCursorRowProvider.h"

namespace kvdata {

namespace {

class CursorReader : public RowReader {
public:
    explicit CursorReader(std::unique_ptr<sqlclient::Cursor> cursor) : m_cursor(std::move(cursor)) {}
    ~CursorReader() override { close(); }
    const QVector<sqlclient::ColumnInfo>& columns() const override {
        return m_cursor ? m_cursor->columns() : m_none;
    }
    bool fetch(Row& row) override { return m_cursor && m_cursor->fetch(row); }
    bool fetchesInto() const override { return m_cursor && m_cursor->fetchesInto(); }
    bool fetchInto(sqlclient::RowSink& sink) override { return m_cursor && m_cursor->fetchInto(sink); }
    void close() override {
        // Dropping the cursor makes a second close, such as the destructor's, do nothing, and
        // later fetches report the end.
        if (m_cursor) {
            m_cursor->close();
            m_cursor.reset();
        }
    }

private:
    std::unique_ptr<sqlclient::Cursor> m_cursor;
    QVector<sqlclient::ColumnInfo> m_none;
};

} // namespace

std::unique_ptr<RowReader> SqlCursorRowProvider::open() {
    return std::make_unique<CursorReader>(m_opener());
}

} // namespace kvdata
