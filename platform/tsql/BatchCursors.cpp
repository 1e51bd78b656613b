/*
 * Serves rows straight from a running SQLite statement, kept one step ahead so that the end is
 * known before the caller asks for another row. Construction opens the stream and takes the first
 * step; each fetch copies out the current row and steps again. detach() drains what is left into
 * m_buffer and gives the statement back, and later fetches read from there. When the rows run out
 * or the cursor is closed, finishBatch() runs the rest of the batch; orphan() drops it instead.
 */
#include "platform/tsql/BatchCursors.h"
#include "platform/tsql/EngineSession.h"
#include "platform/tsql/ResultReader.h"
#include "platform/tsql/SqliteStatement.h"

namespace tsql {

StreamingCursor::StreamingCursor(EngineSession& session, std::unique_ptr<BatchInterpreter> interpreter,
                                 size_t statement)
    : m_session(session), m_interpreter(std::move(interpreter)), m_next(statement + 1) {
    m_stream = m_interpreter->openStream(statement);
    step(); // the first row tells the types nobody declared
    if (m_hasRow && hasUnknownKinds(m_stream.kinds))
        resolveFromRow(m_stream.columns, m_stream.kinds, m_stream.statement->get());
    // Registered last: if step() throws, the constructor fails and the destructor does not run, so
    // an earlier registration would leave the session with a pointer to a dead cursor.
    if (!m_finished) m_session.addStreaming(this);
}

StreamingCursor::~StreamingCursor() {
    try {
        close();
    } catch (...) { // an error of the statements after the rows has nobody to go to
    }
    if (!m_orphaned) m_session.removeStreaming(this);
}

void StreamingCursor::orphan() {
    m_orphaned = true;
    m_finished = true;
    m_stream.statement.reset();
    m_interpreter.reset();
}

void StreamingCursor::readRemaining() {
    while (m_hasRow) {
        QVector<QVariant> row;
        readRow(m_stream.statement->get(), m_stream.kinds, row);
        m_buffer.append(std::move(row));
        step();
    }
}

void StreamingCursor::detach() {
    if (m_finished || m_detached) return;
    readRemaining();
    // The row count must cover rows the caller has not seen yet: with 3 rows fetched and 5
    // buffered, the statements after the SELECT find 8 in @@ROWCOUNT.
    m_interpreter->closeStream(m_stream, m_rows + m_buffer.size());
    m_detached = true;
    m_session.removeStreaming(this);
}

void StreamingCursor::step() {
    try {
        m_hasRow = m_stream.statement->step();
    } catch (...) {
        m_hasRow = false;
        m_interpreter->closeStream(m_stream, m_rows);
        m_finished = true;
        throw;
    }
}

bool StreamingCursor::nextRowReady() {
    if (m_finished) return false;
    if (m_detached ? m_bufferPos < m_buffer.size() : m_hasRow) return true;
    finishBatch();
    return false;
}

bool StreamingCursor::fetch(QVector<QVariant>& row) {
    if (!nextRowReady()) return false;
    if (m_detached) {
        row = std::move(m_buffer[m_bufferPos++]);
        return true;
    }
    readRow(m_stream.statement->get(), m_stream.kinds, row);
    ++m_rows;
    step();
    return true;
}

bool StreamingCursor::fetchInto(sqlclient::RowSink& sink) {
    if (!nextRowReady()) return false;
    if (m_detached) {
        for (const QVariant& v : std::as_const(m_buffer[m_bufferPos]))
            if (!sqlclient::sendValue(v, sink)) sink.null();
        ++m_bufferPos;
        return true;
    }
    readRowInto(m_stream.statement->get(), m_stream.kinds, sink);
    ++m_rows;
    step();
    return true;
}

void StreamingCursor::close() {
    if (!m_finished) finishBatch();
}

void StreamingCursor::finishBatch() {
    // Set before anything that can throw, so that an error in the trailing statements does not
    // make a later close(), or the destructor, run them a second time.
    m_finished = true;
    m_buffer.clear();
    if (!m_detached) m_interpreter->closeStream(m_stream, m_rows);
    m_session.removeStreaming(this);
    EngineSession::DepthGuard depth(m_session);
    sqlclient::BatchResult rest;
    for (size_t i = m_next; i < m_interpreter->statementCount() && !m_interpreter->returned(); ++i)
        m_interpreter->runStatement(i, rest);
    m_interpreter->finish();
}

bool MaterializedCursor::fetch(QVector<QVariant>& row) {
    if (m_pos >= m_rs.rows.size()) return false;
    row = m_rs.rows[m_pos++];
    return true;
}

} // namespace tsql
