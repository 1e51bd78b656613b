#pragma once
// Runs T-SQL DDL: creates, alters and drops the SQLite objects and keeps the
// engine's catalogue (the SQL Server types, keys, indexes and references SQLite
// does not keep) in step. Each statement is one atomic step.
#include "platform/tsql/Ast.h"
#include <QString>

namespace tsql {

class EngineSession;

class DdlExecutor {
public:
    explicit DdlExecutor(EngineSession& session) : m_session(session) {}
    void run(const ast::Stmt& s);

    // SQLite's name for index `index` of `table` (SQLite index names are global).
    static QString indexName(const QString& table, const QString& index);

private:
    void createTable(const ast::CreateTableStmt& s);
    void alterTable(const ast::AlterTableStmt& s);
    void createIndex(const ast::CreateIndexStmt& s);
    void dropIndex(const ast::DropIndexStmt& s);
    void dropTable(const ast::DropTableStmt& s);
    void createView(const ast::CreateViewStmt& s);
    void createTrigger(const ast::CreateTriggerStmt& s);
    void dropTrigger(const ast::DropTriggerStmt& s);
    void setTriggersEnabled(const QString& table, const QStringList& names, bool enabled);
    void rebuildTable(const QString& table);
    QString columnSql(const ast::ColumnDef& c, bool identityKey, bool inKey);
    QString defaultSql(const ast::Expr& e);
    bool tableExists(const QString& name);

    EngineSession& m_session;
};

} // namespace tsql
