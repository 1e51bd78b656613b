#include "platform/tsql/EngineSession.h"
#include "platform/tsql/BatchCompiler.h"
#include "platform/tsql/BatchCursors.h"
#include "platform/tsql/BatchInterpreter.h"
#include "platform/tsql/Catalog.h"
#include "platform/tsql/Parser.h"
#include <algorithm>
#include <sqlite3.h>

namespace tsql {

EngineSession::EngineSession(sqlite3* db, int spid) : m_db(db), m_spid(spid), m_tx(db), m_schema(db) {
    addRowChangeListener(m_db, &EngineSession::onRowChange, this);
}

EngineSession::~EngineSession() {
    removeRowChangeListener(m_db, &EngineSession::onRowChange, this);
    for (StreamingCursor* c : m_streaming)
        c->orphan();
}

// Called for every row an insert writes, triggers' included. Nothing may run on
// the connection here: tables not yet known wait in m_pending for lastIdentity().
void EngineSession::onRowChange(void* self, int op, const char*, const char* table, qint64 rowid) {
    if (op != SQLITE_INSERT) return;
    auto* s = static_cast<EngineSession*>(self);
    if (s->m_lastTable != table) {
        s->m_lastTable = table;
        s->m_lastTableKnown = s->m_identityTables.contains(s->m_lastTable);
        s->m_lastTableHasIdentity = s->m_lastTableKnown && s->m_identityTables.value(s->m_lastTable);
        if (!s->m_lastTableKnown) s->m_pending.append({s->m_lastTable, rowid});
    } else if (!s->m_lastTableKnown) {
        if (s->m_pending.isEmpty() || s->m_pending.last().first != s->m_lastTable)
            s->m_pending.append({s->m_lastTable, rowid});
        else
            s->m_pending.last().second = rowid;
    }
    if (s->m_lastTableHasIdentity) {
        s->m_pending.clear();
        s->m_lastIdentity = rowid;
        s->m_hasIdentity = true;
    }
}

void EngineSession::startInsert() {
    m_pending.clear();
    m_hasIdentity = false;
}

QVariant EngineSession::lastIdentity() {
    for (qsizetype i = m_pending.size() - 1; i >= 0; --i) {
        const QByteArray& table = m_pending[i].first;
        auto known = m_identityTables.constFind(table);
        bool identity = false;
        if (known != m_identityTables.constEnd()) {
            identity = *known;
        } else {
            if (const TableInfo* info = m_schema.table(QString::fromUtf8(table)))
                for (const TableColumn& c : info->columns)
                    identity = identity || c.identity;
            m_identityTables.insert(table, identity);
        }
        if (identity) {
            m_lastIdentity = m_pending[i].second;
            m_hasIdentity = true;
            break;
        }
    }
    m_pending.clear();
    m_lastTable.clear();
    return m_hasIdentity ? QVariant(m_lastIdentity) : nullValue();
}

void EngineSession::removeStreaming(StreamingCursor* c) {
    m_streaming.erase(std::remove(m_streaming.begin(), m_streaming.end(), c), m_streaming.end());
}

void EngineSession::detachStreaming() {
    const std::vector<StreamingCursor*> open = m_streaming;
    for (StreamingCursor* c : open)
        c->detach();
}

void EngineSession::schemaChanged() {
    m_identityTables.clear();
    m_lastTable.clear();
    m_schema.invalidate();
    m_cache.clear();
    if (Catalog* c = Catalog::of(m_db)) c->invalidate();
}

CompiledBatchPtr EngineSession::compile(const QString& text, LiftedLiterals& lifted) {
    if (m_depth <= 0 && m_schema.refreshIfChanged()) // another connection changed the schema
        m_cache.clear();
    const int level = std::max(m_depth, 0); // table variables are named per nesting level
    if (CompiledBatchPtr hit = m_cache.findExact(level, text, lifted)) return hit;
    lifted = liftLiterals(text);
    if (level > 0) lifted.key.prepend(QString::number(level) + u':');
    CompiledBatchPtr batch = m_cache.find(lifted);
    if (!batch) {
        BatchCompiler compiler(m_schema, lifted, m_depth);
        batch = compiler.compile(text);
        if (!batch->cacheable) return batch;
        m_cache.insert(lifted, batch);
    }
    m_cache.remember(level, text, lifted, batch);
    return batch;
}

// A text with GO lines (a script) runs as its batches in turn.
static bool splitScript(const QString& text, std::vector<ScriptBatch>& batches) {
    // GO stands on a line of its own: a text of one line is one batch (most texts; checked first
    // because the search for one character is far cheaper than the case-blind one).
    if (!text.contains(u'\n') || !text.contains(QLatin1String("go"), Qt::CaseInsensitive)) return false;
    batches = splitBatches(text);
    return batches.size() > 1;
}

sqlclient::BatchResult EngineSession::execute(const QString& text) {
    std::vector<ScriptBatch> script;
    if (splitScript(text, script)) {
        sqlclient::BatchResult all;
        for (const ScriptBatch& b : script) {
            sqlclient::BatchResult r = execute(b.text);
            all.resultSets += r.resultSets;
            all.messages += r.messages;
            if (r.rowsAffected >= 0) all.rowsAffected = r.rowsAffected;
        }
        return all;
    }
    DepthGuard depth(*this);
    LiftedLiterals lifted;
    CompiledBatchPtr batch = compile(text, lifted);
    if (batch->writes) detachStreaming();
    BatchInterpreter interpreter(*this, std::move(batch), std::move(lifted.values));
    sqlclient::BatchResult out;
    interpreter.run(out);
    return out;
}

sqlclient::BatchResult EngineSession::executeWithValues(const QString& text,
                                                        const QVector<QVariant>& values) {
    DepthGuard depth(*this);
    LiftedLiterals lifted;
    CompiledBatchPtr batch = compile(text, lifted);
    // Each literal a bound parameter (none written into the SQL), one value for each.
    if (lifted.values.size() != values.size() || !batch->inlineLiterals.isEmpty())
        throw sqlclient::SqlError(
            QStringLiteral("The values do not fit the literals of the statement: %1").arg(text));
    QVector<QVariant> bound(values.size());
    for (qsizetype i = 0; i < values.size(); ++i) {
        // As the literal would have been read: text, a whole number or a float.
        const QVariant& v = values[i];
        switch (lifted.values[i].typeId()) {
        case QMetaType::QString:
            bound[i] = v.toString();
            break;
        case QMetaType::LongLong:
            bound[i] = v.toLongLong();
            break;
        default:
            bound[i] = v.toDouble();
            break;
        }
    }
    if (batch->writes) detachStreaming();
    BatchInterpreter interpreter(*this, std::move(batch), std::move(bound));
    sqlclient::BatchResult out;
    interpreter.run(out);
    return out;
}

std::unique_ptr<sqlclient::Cursor> EngineSession::openCursor(const QString& text) {
    auto depth = std::make_unique<DepthGuard>(*this);
    LiftedLiterals lifted;
    CompiledBatchPtr batch = compile(text, lifted);
    if (batch->writes) detachStreaming();
    auto interpreter = std::make_unique<BatchInterpreter>(*this, std::move(batch), std::move(lifted.values));
    sqlclient::BatchResult before;
    for (size_t i = 0; i < interpreter->statementCount() && !interpreter->returned(); ++i) {
        if (interpreter->isPlainSelect(i)) {
            depth.reset(); // the rest of the batch runs at this level again when the cursor ends
            return std::make_unique<StreamingCursor>(*this, std::move(interpreter), i);
        }
        interpreter->runStatement(i, before);
        if (!before.resultSets.isEmpty()) { // rows from inside a block or a procedure: read them all
            for (size_t j = i + 1; j < interpreter->statementCount() && !interpreter->returned(); ++j)
                interpreter->runStatement(j, before);
            interpreter->finish();
            return std::make_unique<MaterializedCursor>(std::move(before.resultSets.first()));
        }
    }
    interpreter->finish();
    return nullptr;
}

} // namespace tsql
