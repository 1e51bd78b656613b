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
// through the literal formatter; when the executor binds values and a stand-in
// formatter is set, they are bound in place of stand-in literals instead, so
// that every row of a post sends the same text.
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
    // The stand-in literal of a value of `field` ('' for a text, 0, 0E0) and the value to bind
    // in its place; false for a value that must be written as a literal (NULL, binary, a value
    // the field's kind does not take).
    std::function<bool(const QVariant& value, const Field& field, QString& standIn, QVariant& bound)> standIn;
    // Whether the executor takes a text where values without a stand-in are written in among the
    // stand-ins. False: such a text is sent with every value written in (an engine that lifts
    // every literal of a text cannot tell the written values from the stand-ins).
    bool mixesLiterals = true;

    void apply(const RowChange& change) override;
    bool refreshRow(const RowChange& change, Row& row) override;
    // The statements `apply` sends for a change, in order.
    QStringList statements(const RowChange& change) const;

private:
    // A piece of SQL text and the values bound to its stand-in literals, in text order.
    struct Sql {
        QString text;
        QVector<QVariant> values;
        // A value without a stand-in (a decimal, a binary value) was written in as a literal.
        bool inlined = false;
        Sql& operator+=(const Sql& other) {
            text += other.text;
            values += other.values;
            inlined = inlined || other.inlined;
            return *this;
        }
        Sql& operator+=(QStringView more) {
            text += more;
            return *this;
        }
    };
    struct TablePlan {
        QString table;
        QVector<int> columns; // result columns written to this table (one per base column)
        QVector<int> keys;    // result columns of its primary key
        bool takesPart = false;
    };
    QVector<TablePlan> plan(const RowChange& change) const;
    QVector<Sql> build(const RowChange& change, const QVector<TablePlan>& tables, bool bind) const;
    Sql literal(const RowChange& change, int column, const QVariant& value, bool bind) const;
    Sql whereKey(const RowChange& change, const TablePlan& t, const Row& values, bool bind) const;
    bool binds() const { return standIn && m_executor.bindsValues(); }
    static bool anyInlined(const QVector<Sql>& AStatements);

    StatementExecutor& m_executor;
    LiteralFormatter m_formatter;
    QStringList m_tableOrder;
    // The plan apply made for the change refreshRow re-reads next (the same object, columns and
    // assigned columns), used once.
    const RowChange* m_plannedFor = nullptr;
    const QVector<sqlclient::ColumnInfo>* m_plannedColumns = nullptr;
    QBitArray m_plannedAssigned;
    QVector<TablePlan> m_planned;
};

} // namespace kvdata
