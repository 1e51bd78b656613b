#pragma once
// The cursors openCursor hands out: one that steps the first SELECT of a batch
// row by row (the statements after it run when it ends), and one over rows
// already read.
#include "platform/tsql/BatchInterpreter.h"
#include <memory>

namespace tsql {

class EngineSession;

class StreamingCursor : public sqlclient::Cursor {
public:
    StreamingCursor(EngineSession& session, std::unique_ptr<BatchInterpreter> interpreter, size_t statement);
    ~StreamingCursor() override;
    const QVector<sqlclient::ColumnInfo>& columns() const override { return m_stream.columns; }
    bool fetch(QVector<QVariant>& row) override;
    bool fetchesInto() const override { return true; }
    bool fetchInto(sqlclient::RowSink& sink) override;
    bool atEnd() const override {
        return m_finished || (m_detached ? m_bufferPos >= m_buffer.size() : !m_hasRow);
    }
    void close() override;

    // Reads the remaining rows into memory and lets go of the statement.
    void detach();
    // The connection closed under the cursor: nothing more runs.
    void orphan();

private:
    void step();
    // False at the end; else the rows read ahead are done with or a row is ready.
    bool nextRowReady();
    void finishBatch();
    void readRemaining();

    EngineSession& m_session;
    std::unique_ptr<BatchInterpreter> m_interpreter;
    size_t m_next;
    BatchInterpreter::Stream m_stream;
    bool m_hasRow = false;
    bool m_finished = false;
    bool m_orphaned = false;
    qint64 m_rows = 0;
    bool m_detached = false;
    QVector<QVector<QVariant>> m_buffer; // rows read ahead by detach()
    qsizetype m_bufferPos = 0;
};

class MaterializedCursor : public sqlclient::Cursor {
public:
    explicit MaterializedCursor(sqlclient::ResultSet rs) : m_rs(std::move(rs)) {}
    const QVector<sqlclient::ColumnInfo>& columns() const override { return m_rs.columns; }
    bool fetch(QVector<QVariant>& row) override;
    bool atEnd() const override { return m_pos >= m_rs.rows.size(); }
    void close() override { m_pos = m_rs.rows.size(); }

private:
    sqlclient::ResultSet m_rs;
    qsizetype m_pos = 0;
};

} // namespace tsql
