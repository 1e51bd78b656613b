// Statements that put rows into a table made or filled on the way:
// SELECT ... INTO creates its table from the query's columns, then fills it.
// OUTPUT of INSERT, UPDATE and DELETE: the statement returns the rows it writes,
// they fill the TEMP tables standing for inserted and deleted, and the OUTPUT's
// query over those goes to the client or INTO a table. One atomic step: when the
// OUTPUT INTO fails, the change is undone with it.
#include "platform/common/ScopeExit.h"
#include "platform/tsql/Ast.h"
#include "platform/tsql/BatchCompiler.h"
#include "platform/tsql/BatchInterpreter.h"
#include "platform/tsql/DdlExecutor.h"
#include "platform/tsql/EngineErrors.h"
#include "platform/tsql/EngineSession.h"
#include "platform/tsql/ResultReader.h"
#include "platform/tsql/SchemaCache.h"
#include "platform/tsql/SqliteStatement.h"
#include "platform/tsql/TransactionState.h"
#include "platform/tsql/Translator.h"
#include <sqlite3.h>

namespace tsql {

using namespace ast;
using sqlclient::BatchResult;

// Describes the query, builds a table definition from its columns, then creates and fills that
// table in one atomic step, so a failing insert takes the new table away too. The described
// columns and the rows must come from the same query, because the insert matches them by position.
void BatchInterpreter::runSelectInto(const Name& table, TranslatedQuery& q) {
    m_session.transactions().refuseIfDoomed();
    // The new table's columns: the query's, with their SQL Server types.
    CreateTableStmt create;
    create.name = table;
    {
        // The statement is borrowed only to learn its columns; it is neither bound nor stepped,
        // and goes back before the table is created. A query already described keeps its earlier
        // description.
        bool shared = false;
        auto st = acquire(q, shared);
        if (!q.described) describeResult(q, st->get(), m_session.schema());
        release(q, st, shared);
    }
    for (const sqlclient::ColumnInfo& c : q.clientColumns) {
        if (c.name.isEmpty())
            throw makeError(
                1038, QStringLiteral("An object or column name is missing or empty. For SELECT INTO "
                                     "statements, verify each column has a name. For other statements, "
                                     "look for empty alias names. Aliases defined as \"\" or [] are not "
                                     "allowed. Change the alias to a valid name."));
        ColumnDef col;
        col.name = c.name;
        col.type.name = c.typeName.isEmpty() ? QStringLiteral("sql_variant") : c.typeName;
        // A negative size means max, and a positive one becomes the length, so nvarchar with size
        // 50 gets the parameter 50. Precision and scale count only for decimal and numeric: 10 and
        // 2 give decimal(10, 2). Other types are declared without parameters.
        if (c.size < 0)
            col.type.max = true;
        else if (c.size > 0)
            col.type.params << c.size;
        else if (c.precision > 0 && (c.typeName == u"decimal" || c.typeName == u"numeric"))
            col.type.params << c.precision << c.scale;
        col.nullability = c.nullable ? Nullability::Null : Nullability::NotNull;
        create.table.columns.push_back(std::move(col));
    }
    AtomicStep step(m_session.db());
    DdlExecutor(m_session).run(create);
    m_session.schemaChanged();
    TranslatedQuery insert;
    // The prefix holds no parameter marks, so the query's own parameters still line up with its
    // marks.
    insert.sql = "INSERT INTO " + Translator::quote(Translator::tableName(table)).toUtf8() + ' ' + q.sql;
    insert.params = q.params;
    insert.verb = QStringLiteral("INSERT");
    BatchResult ignored;
    dml(insert, ignored);
    step.done();
}

// Every row of a query as raw SQLite values.
QVector<QVector<QVariant>> BatchInterpreter::allRows(TranslatedQuery& q) {
    QVector<QVector<QVariant>> rows;
    bool shared = false;
    auto st = acquire(q, shared);
    kvp::ScopeExit giveBack([&] { release(q, st, shared); });
    bind(*st, q);
    while (st->step()) {
        QVector<QVariant> row(st->columnCount());
        for (int i = 0; i < row.size(); ++i)
            row[i] = readValue(st->get(), i, TypeKind::Unknown);
        rows.append(std::move(row));
    }
    return rows;
}

// Rows of (rowid, columns...) into a pseudo table as (columns..., rowid).
void BatchInterpreter::fillPseudoTable(const QString& table, const QVector<QVector<QVariant>>& rows) {
    const TableInfo* info = m_session.schema().table(table);
    const QByteArray name = "temp." + Translator::quote(table).toUtf8();
    if (!m_tempTables.contains(table)) {
        QStringList cols;
        for (const TableColumn& c : info->columns)
            cols << Translator::quote(c.name);
        execNative(m_session.db(), "DROP TABLE IF EXISTS " + name);
        execNative(m_session.db(), "CREATE TEMP TABLE " + Translator::quote(table).toUtf8() + " (" +
                                       cols.join(QStringLiteral(", ")).toUtf8() + ")");
        m_tempTables << table;
    }
    // Emptied before the early return below, so a run without rows doesn't show the rows of the
    // run before.
    execNative(m_session.db(), "DELETE FROM " + name);
    if (rows.isEmpty()) return;
    QStringList marks;
    for (qsizetype i = 0; i < info->columns.size(); ++i)
        marks << QStringLiteral("?");
    SqliteStatement st(m_session.db(), "INSERT INTO " + name + " VALUES (" + marks.join(u',').toUtf8() + ")");
    for (const auto& row : rows) {
        // Value 0, the rowid, is bound last: (7, a, b) becomes (a, b, 7). The table's column list
        // therefore has to include the rowid's column, at the end, or marks and values would
        // differ in number.
        for (int i = 1; i < row.size(); ++i)
            st.bind(i, row[i]);
        st.bind(int(row.size()), row[0]);
        while (st.step()) {
        }
        // SQLite refuses new bindings on a statement that has been stepped until it is reset.
        st.reset();
    }
}

// Writes ready-made rows into a named table or a table variable, which lives in a TEMP table found
// by its lower-case name. With no column list the values go in by table position. The width is
// passed separately because the rows may be empty, and the statement is prepared even then.
void BatchInterpreter::insertRows(const DmlTarget& target, const QStringList& columns,
                                  const QVector<QVector<QVariant>>& rows, int width) {
    const QString table =
        target.variable.isEmpty()
            ? Translator::quote(Translator::tableName(target.name))
            : QStringLiteral("temp.") +
                  Translator::quote(m_batch->tableVariables.value(target.variable.toLower()));
    QStringList cols, marks;
    for (const QString& c : columns)
        cols << Translator::quote(c);
    for (int i = 0; i < width; ++i)
        marks << QStringLiteral("?");
    // One arg() call replaces all three places in a single pass, so a column name containing %3 is
    // left as it is; chained calls would substitute inside it.
    const QString sql =
        QStringLiteral("INSERT INTO %1%2 VALUES (%3)")
            .arg(table, cols.isEmpty() ? QString() : QStringLiteral(" (") + cols.join(u',') + u')',
                 marks.join(u','));
    SqliteStatement st(m_session.db(), sql.toUtf8());
    st.setStatementKind(QStringLiteral("INSERT"));
    for (const auto& row : rows) {
        for (int i = 0; i < row.size(); ++i)
            st.bind(i + 1, row[i]);
        while (st.step()) {
        }
        st.reset();
    }
}

void BatchInterpreter::dmlOutput(const Stmt& s, TranslatedQuery& q, const OutputClause& clause,
                                 BatchResult& out) {
    m_session.transactions().refuseIfDoomed();
    const bool insert = q.verb == u"INSERT";
    if (insert) {
        checkIdentityInsert(q);
        m_session.startInsert();
    }
    sqlite3* db = m_session.db();
    AtomicStep step(db);
    QVector<QVector<QVariant>> before;
    // Old values have to be read before the next line runs the change, after which they are gone.
    if (q.oldRows) before = allRows(*q.oldRows);
    const QVector<QVector<QVariant>> written = allRows(q);
    m_rowCount = written.size();
    // Taken now because filling the pseudo tables and OUTPUT INTO insert rows of their own, which
    // can move the connection's last rowid.
    const qint64 lastRowid = sqlite3_last_insert_rowid(db);
    // A DELETE returns the rows it removed, so they go to the deleted table and inserted stays
    // empty. For other verbs the returned rows are the new ones, and deleted gets what was read
    // beforehand, if anything.
    fillPseudoTable(q.outputDeleted, q.verb == u"DELETE" ? written : before);
    fillPseudoTable(q.outputInserted, q.verb == u"DELETE" ? QVector<QVector<QVariant>>{} : written);

    // The OUTPUT's rows, without the pseudo tables' pairing column.
    TranslatedQuery& oq = query(&s, 1);
    sqlclient::ResultSet rs;
    QVector<QVector<QVariant>> raw;
    {
        bool shared = false;
        auto st = acquire(oq, shared);
        kvp::ScopeExit giveBack([&] { release(oq, st, shared); });
        bind(*st, oq);
        if (!oq.described) describeResult(oq, st->get(), m_session.schema());
        rs.columns = runColumns(oq);
        // A copy, so that kinds settled from this run's first row don't alter the query's cached
        // ones.
        QVector<TypeKind> kinds = oq.kinds;
        bool first = true;
        while (st->step()) {
            if (first && hasUnknownKinds(kinds)) resolveFromRow(rs.columns, kinds, st->get());
            first = false;
            QVector<QVariant> row;
            // Rows for a table keep their raw SQLite values; rows for the client are converted by
            // column kind.
            if (clause.hasInto()) {
                row.resize(st->columnCount());
                for (int i = 0; i < row.size(); ++i)
                    row[i] = readValue(st->get(), i, TypeKind::Unknown);
                raw.append(std::move(row));
            } else {
                readRow(st->get(), kinds, row);
                rs.rows.append(std::move(row));
            }
        }
    }
    QVector<int> keep;
    // Positions are kept instead of names, so one list serves both columns and rows: for id, name
    // and the pairing column it is 0, 1.
    for (int i = 0; i < rs.columns.size(); ++i)
        if (rs.columns[i].name != QLatin1String(OutputClause::kPairColumn)) keep << i;
    auto strip = [&](QVector<QVariant>& row) {
        QVector<QVariant> kept;
        for (int i : keep)
            kept << row.value(i);
        row = std::move(kept);
    };
    if (clause.hasInto()) {
        for (auto& row : raw)
            strip(row);
        // Runs before step.done(), so an error here also undoes the change itself.
        insertRows(clause.into, clause.intoColumns, raw, int(keep.size()));
    } else {
        QVector<sqlclient::ColumnInfo> cols;
        for (int i : keep)
            cols << rs.columns[i];
        rs.columns = std::move(cols);
        for (auto& row : rs.rows)
            strip(row);
        out.resultSets.append(std::move(rs));
    }
    step.done();
    // Counts the rows the statement changed, whether or not the OUTPUT went into a table.
    out.rowsAffected = m_rowCount;
    if (insert && !q.identityTable.isEmpty() && m_rowCount > 0) m_scopeIdentity = QVariant(lastRowid);
}

} // namespace tsql
