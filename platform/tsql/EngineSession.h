#pragma once
// The engine behind one embedded connection: the SQLite handle with its
// transaction state, schema knowledge and translation cache, and the entry
// points that compile and run batches (also for routines running T-SQL on the
// same connection, nested inside the batch that called them).
#include "platform/tsql/ConnectionHooks.h"
#include "platform/tsql/SchemaCache.h"
#include "platform/tsql/TransactionState.h"
#include "platform/tsql/TranslationCache.h"
#include <functional>
#include <memory>
#include <vector>

struct sqlite3;

namespace tsql {

class EngineSession : public ConnectionHooks {
public:
    EngineSession(sqlite3* db, int spid);
    ~EngineSession() override;

    sqlite3* db() const { return m_db; }
    TransactionState& transactions() { return m_tx; }
    SchemaCache& schema() { return m_schema; }
    TranslationCache& cache() { return m_cache; }
    int spid() const { return m_spid; }
    int depth() const { return m_depth; }

    sqlclient::BatchResult execute(const QString& batch) override;
    std::unique_ptr<sqlclient::Cursor> openCursor(const QString& batch);
    // Runs a batch of one text whose literals stand in for `values`, in their order: the text
    // is found in the cache as any other, and the values are bound where its literals would be.
    sqlclient::BatchResult executeWithValues(const QString& batch, const QVector<QVariant>& values);

    // Parses and translates a batch, or finds it in the cache.
    CompiledBatchPtr compile(const QString& text, LiftedLiterals& lifted);
    // DDL ran: cached translations and schema knowledge are stale.
    void schemaChanged();

    // Cursors stepping a statement keep a read snapshot open; before this
    // connection writes they read their remaining rows into memory, so the write
    // never meets a stale snapshot (or a table locked by its own reader). Reads
    // beside an open cursor share its snapshot: another connection's commits
    // show once the cursor ends.
    void addStreaming(class StreamingCursor* c) { m_streaming.push_back(c); }
    void removeStreaming(class StreamingCursor* c);
    void detachStreaming();

    void message(const sqlclient::ServerMessage& m) {
        if (onMessage) onMessage(m);
    }
    std::function<void(const sqlclient::ServerMessage&)> onMessage;

    // SET XACT_ABORT ON: an error ends the batch and rolls the transaction back.
    bool xactAbort = false;
    // SET IDENTITY_INSERT t ON: the one table (as the catalogue names it) taking
    // explicit identity values; empty when none.
    QString identityInsertTable;
    // @@IDENTITY: the last value an insert into a table with an identity column
    // generated on this connection, by any statement or trigger; null before any.
    QVariant lastIdentity();
    void startInsert(); // an INSERT statement begins: @@IDENTITY tells of it alone

    // Nesting of batches run by routines (table variables are named per level).
    struct DepthGuard {
        explicit DepthGuard(EngineSession& s) : s(s) { ++s.m_depth; }
        ~DepthGuard() { --s.m_depth; }
        EngineSession& s;
    };

private:
    sqlite3* m_db;
    int m_spid;
    int m_depth = -1;
    TransactionState m_tx;
    SchemaCache m_schema;
    TranslationCache m_cache;
    std::vector<class StreamingCursor*> m_streaming;
    // What the insert hook saw last: identity tables by name, the last identity row.
    static void onRowChange(void* self, int op, const char* database, const char* table, qint64 rowid);
    QHash<QByteArray, bool> m_identityTables;     // table -> has an identity column
    QVector<QPair<QByteArray, qint64>> m_pending; // rows of tables not yet in m_identityTables
    QByteArray m_lastTable;
    bool m_lastTableKnown = false;
    bool m_lastTableHasIdentity = false;
    qint64 m_lastIdentity = 0;
    bool m_hasIdentity = false;
};

} // namespace tsql
