#pragma once
// Writes a dataset's changes to the base tables of its SELECT, by key.
//
// A base table takes part when all its primary-key columns are in the select
// list (from that table). Expression, derived-table and function columns (no
// base table) are never written.
//   insert: INSERT the assigned columns of the first table of FROM (a
//           duplicate key fails on the server); for each later taking-part
//           table, INSERT them when no row with its key exists, else UPDATE;
//   edit:   UPDATE the changed columns of each table WHERE its original key;
//   delete: DELETE from the first table of FROM only.
// After a post the written tables' columns are re-read by key, so values the
// server sets (defaults, triggers) show. Values reach the SQL text only
// through the literal formatter.
#include "platform/data/Resolver.h"
#include "platform/data/SqlLiteral.h"
#include "platform/data/StatementExecutor.h"

#include <functional>
#include <QStringList>

namespace kvdata {

class SqlResolver : public Resolver {
public:
    explicit SqlResolver(StatementExecutor& executor, LiteralFormatter formatter = defaultSqlLiteral);

    // Tables in FROM order; tables not named follow in select-list order.
    // Without it the select list's order is used.
    void setTableOrder(const QStringList& tables) { m_tableOrder = tables; }
    // A table's primary-key columns from the catalogue. Without it the result's
    // key columns of that table count as its whole key.
    std::function<QStringList(const QString& table)> primaryKey;
    bool refreshAfterPost = true;

    void apply(const RowChange& change) override;
    bool refreshRow(const RowChange& change, Row& row) override;
    // The statements `apply` sends for a change, in order.
    QStringList statements(const RowChange& change) const;

private:
    struct TablePlan {
        QString table;
        QVector<int> columns; // result columns written to this table (one per base column)
        QVector<int> keys;    // result columns of its primary key
        bool takesPart = false;
    };
    QVector<TablePlan> plan(const RowChange& change) const;
    QString literal(const RowChange& change, int column, const QVariant& value) const;
    QString whereKey(const RowChange& change, const TablePlan& t, const Row& values) const;

    StatementExecutor& m_executor;
    LiteralFormatter m_formatter;
    QStringList m_tableOrder;
};

} // namespace kvdata
