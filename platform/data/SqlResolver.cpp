/*
 * Writes one change of a dataset as SQL and reads the written rows back. The result's columns are
 * first grouped by base table with the key of each (plan); from that come the statements (build),
 * with values bound or written as literals, which apply() runs one by one. refreshRow() then
 * selects the rows by their new key. apply() leaves its plan behind for a re-read of the same
 * change; any other re-read makes its own.
 */
#include "platform/data/SqlResolver.h"

#include "platform/data/DataError.h"
#include "platform/data/DataSet.h"
#include "platform/data/FieldFactory.h"

namespace kvdata {

namespace {

// Nulls are settled before ==: two of them count as unchanged, and a null against a value as
// changed.
bool sameValue(const QVariant& a, const QVariant& b) {
    const bool na = isNullValue(a), nb = isNullValue(b);
    if (na || nb) return na == nb;
    return a == b;
}

QString columnName(const sqlclient::ColumnInfo& c) {
    return quoteSqlIdentifier(c.baseColumn);
}

} // namespace

SqlResolver::SqlResolver(StatementExecutor& executor, LiteralFormatter formatter)
    : m_executor(executor), m_formatter(std::move(formatter)) {}

// A table whose key is not wholly in the result stays in the list with takesPart false, because
// build() gives the first place a meaning.
QVector<SqlResolver::TablePlan> SqlResolver::plan(const RowChange& change) const {
    const QVector<sqlclient::ColumnInfo>& cols = *change.columns;
    QVector<TablePlan> tables;
    // The returned reference holds only until another table is appended.
    auto tableOf = [&tables](const QString& name) -> TablePlan& {
        for (TablePlan& t : tables)
            if (t.table.compare(name, Qt::CaseInsensitive) == 0) return t;
        tables.append(TablePlan{name, {}, {}, false});
        return tables.last();
    };
    for (int i = 0; i < cols.size(); ++i) {
        const sqlclient::ColumnInfo& c = cols[i];
        // A column without a base, such as an expression, has nowhere to be written.
        if (c.baseTable.isEmpty() || c.baseColumn.isEmpty()) continue;
        TablePlan& t = tableOf(c.baseTable);
        // A base column named twice in the select list is written once: the
        // assigned occurrence wins, else the first.
        bool replaced = false;
        for (int& existing : t.columns)
            if (cols[existing].baseColumn.compare(c.baseColumn, Qt::CaseInsensitive) == 0) {
                if (!change.assigned.testBit(existing) && change.assigned.testBit(i)) existing = i;
                replaced = true;
            }
        if (!replaced) t.columns.append(i);
    }
    for (TablePlan& t : tables) {
        QStringList pk;
        // When the callback is set it alone names the key; the columns' isKey flags count only
        // without it.
        if (primaryKey)
            pk = primaryKey(t.table);
        else
            for (int i : t.columns)
                if (cols[i].isKey) pk.append(cols[i].baseColumn);
        // A table with no known key must stay out, as its WHERE would be empty.
        t.takesPart = !pk.isEmpty();
        for (const QString& k : pk) {
            int found = -1;
            for (int i : t.columns)
                if (cols[i].baseColumn.compare(k, Qt::CaseInsensitive) == 0) found = i;
            if (found < 0) {
                // Keys found before the missing one remain in t.keys, so takesPart must be tested
                // before the keys are used.
                t.takesPart = false;
                break;
            }
            t.keys.append(found);
        }
    }
    // FROM order: the named tables first, in their order.
    QVector<TablePlan> ordered;
    // takeAt removes what it places, so the rest follows in select-list order: tables A, B, C with
    // the order C, A come out as C, A, B.
    for (const QString& name : m_tableOrder)
        for (int i = 0; i < tables.size(); ++i)
            if (tables[i].table.compare(name, Qt::CaseInsensitive) == 0) {
                ordered.append(tables.takeAt(i));
                break;
            }
    ordered += tables;
    return ordered;
}

SqlResolver::Sql SqlResolver::literal(const RowChange& change, int column, const QVariant& value,
                                      bool bind) const {
    // Declared out here because f may point to it until the value is formatted.
    std::unique_ptr<Field> made;
    const Field* f = change.dataSet ? change.dataSet->fieldForColumn(column) : nullptr;
    if (!f) { // a column no field shows: a field of its column's kind
        made = FieldFactory::create(fieldDefFromColumn(change.columns->at(column)));
        f = made.get();
    }
    Sql out;
    QVariant bound;
    if (bind && standIn(value, *f, out.text, bound)) {
        out.values.append(bound);
        return out;
    }
    out.text = m_formatter(value, *f);
    // Marks a value that should have been bound but went into the text. NULL does not count, so it
    // can stand beside bound values.
    out.inlined = bind && !isNullValue(value);
    return out;
}

bool SqlResolver::anyInlined(const QVector<Sql>& AStatements) {
    for (const Sql& s : AStatements)
        if (s.inlined) return true;
    return false;
}

SqlResolver::Sql SqlResolver::whereKey(const RowChange& change, const TablePlan& t, const Row& values,
                                       bool bind) const {
    Sql out;
    for (int k : t.keys) {
        if (!out.text.isEmpty()) out += u" AND ";
        out += columnName(change.columns->at(k));
        // In SQL a comparison with NULL is not true, so `=` would miss the row. Keys A = 5 and B
        // null give A=5 AND B IS NULL with the default formatter.
        if (isNullValue(values[k])) {
            out += u" IS NULL";
        } else {
            out += u"=";
            out += literal(change, k, values[k], bind);
        }
    }
    return out;
}

// Built without binding, so each text is complete by itself.
QStringList SqlResolver::statements(const RowChange& change) const {
    QStringList out;
    for (const Sql& s : build(change, plan(change), false))
        out.append(s.text);
    return out;
}

QVector<SqlResolver::Sql> SqlResolver::build(const RowChange& change, const QVector<TablePlan>& tables,
                                             bool bind) const {
    QVector<Sql> out;
    if (change.kind == RowChange::Kind::Delete) {
        // Only the first table loses its row; joined tables are left alone, even when their keys
        // are known.
        if (tables.isEmpty() || !tables.first().takesPart)
            throw DataSetError(
                QStringLiteral("The record cannot be deleted: the key of its table is not in the result"));
        const TablePlan& t = tables.first();
        Sql del{QStringLiteral("DELETE FROM ") + quoteSqlIdentifier(t.table) + QStringLiteral(" WHERE "), {}};
        del += whereKey(change, t, change.oldValues, bind);
        out.append(del);
        return out;
    }
    bool anyTable = false;
    for (const TablePlan& t : tables) {
        // The record's own row goes to the first table of FROM: a row with
        // its key already there is a duplicate the server must refuse, never
        // one to overwrite. Joined tables may name a row that exists.
        const bool ownRow = &t == &tables.first();
        if (!t.takesPart) continue;
        anyTable = true;
        const QString table = quoteSqlIdentifier(t.table);
        if (change.kind == RowChange::Kind::Update) {
            Sql sets;
            for (int c : t.columns)
                if (!sameValue(change.oldValues[c], change.newValues[c])) {
                    if (!sets.text.isEmpty()) sets += u",";
                    sets += columnName(change.columns->at(c)) + QLatin1Char('=');
                    sets += literal(change, c, change.newValues[c], bind);
                }
            if (!sets.text.isEmpty()) {
                Sql update{QStringLiteral("UPDATE ") + table + QStringLiteral(" SET "), {}};
                update += sets;
                update += u" WHERE ";
                // The row is found by its old key, since the key may be among the columns being
                // changed.
                update += whereKey(change, t, change.oldValues, bind);
                out.append(update);
            }
            continue;
        }
        Sql names, values, sets;
        bool keyKnown = true;
        for (int c : t.columns) {
            // An insert goes by the assigned bits: a column set to null is written as NULL, while
            // one never touched is left out, so that a server default can apply.
            if (!change.assigned.testBit(c)) continue;
            const QString name = columnName(change.columns->at(c));
            const Sql value = literal(change, c, change.newValues[c], bind);
            if (!names.text.isEmpty()) {
                names += u",";
                values += u",";
            }
            names += name;
            values += value;
            // An existing row is found by its key, so setting the key again would change nothing.
            if (!t.keys.contains(c)) {
                if (!sets.text.isEmpty()) sets += u",";
                sets += name + QLatin1Char('=');
                sets += value;
            }
        }
        if (names.text.isEmpty()) continue;
        for (int k : t.keys)
            keyKnown = keyKnown && !isNullValue(change.newValues[k]);
        Sql insert{QStringLiteral("INSERT INTO ") + table + QStringLiteral(" ("), {}};
        insert += names;
        insert += u") VALUES (";
        insert += values;
        insert += u")";
        if (!keyKnown || ownRow) {
            // The record's own row, or no key value yet (the server makes it).
            out.append(insert);
            continue;
        }
        const Sql where = whereKey(change, t, change.newValues, bind);
        // Only key columns were assigned, so a row that exists needs no update and just a missing
        // one is inserted.
        if (sets.text.isEmpty()) {
            Sql s{QStringLiteral("IF NOT EXISTS (SELECT * FROM ") + table + QStringLiteral(" WHERE "), {}};
            s += where;
            s += u") ";
            s += insert;
            out.append(s);
        } else {
            // Other columns were assigned too: a joined row that exists takes them, a missing one
            // is inserted with them.
            Sql s{QStringLiteral("IF EXISTS (SELECT * FROM ") + table + QStringLiteral(" WHERE "), {}};
            s += where;
            s += QStringLiteral(") UPDATE ") + table + QStringLiteral(" SET ");
            s += sets;
            s += u" WHERE ";
            s += where;
            s += u" ELSE ";
            s += insert;
            out.append(s);
        }
    }
    // An update that changes nothing returns an empty list and is no error; only a result in which
    // no table takes part is refused.
    if (!anyTable)
        throw DataSetError(
            QStringLiteral("The record cannot be written: no table of the result has its key in it"));
    return out;
}

void SqlResolver::apply(const RowChange& change) {
    bool bind = binds();
    // Cleared first, so that if planning or a statement throws, a later refreshRow cannot take
    // this plan for that of a written change.
    m_plannedFor = nullptr;
    m_planned = plan(change);
    QVector<Sql> sqls = build(change, m_planned, bind);
    // Unless the two may be mixed, one value that could not be bound turns the whole change to
    // literals: with one of five inlined, all five are written as text.
    if (bind && !mixesLiterals && anyInlined(sqls)) {
        bind = false;
        sqls = build(change, m_planned, false);
    }
    for (const Sql& s : sqls) {
        if (bind)
            m_executor.execute(s.text, s.values);
        else
            m_executor.execute(s.text);
    }
    m_plannedFor = &change; // written: the re-read comes next
    // The address alone proves little, as a later change may lie at the same one; the columns and
    // assigned bits, on which the plan depends, are compared too.
    m_plannedColumns = change.columns;
    m_plannedAssigned = change.assigned;
}

bool SqlResolver::refreshRow(const RowChange& change, Row& row) {
    const bool planned =
        m_plannedFor == &change && m_plannedColumns == change.columns && m_plannedAssigned == change.assigned;
    // Taken out and cleared whether it fits or not, so a plan serves one re-read at most.
    QVector<TablePlan> tables = std::move(m_planned);
    m_plannedFor = nullptr;
    m_planned.clear();
    if (!refreshAfterPost || change.kind == RowChange::Kind::Delete) return false;
    if (!planned) tables = plan(change);
    // Columns of tables that are not read back keep their posted values.
    row = change.newValues;
    const bool bind = binds();
    bool read = false;
    for (const TablePlan& t : tables) {
        if (!t.takesPart) continue;
        bool keyKnown = true;
        for (int k : t.keys)
            keyKnown = keyKnown && !isNullValue(change.newValues[k]);
        // A key still null, such as one the server makes, cannot find the new row.
        if (!keyKnown) continue;
        Sql head{QStringLiteral("SELECT "), {}};
        for (int i = 0; i < t.columns.size(); ++i) {
            if (i > 0) head += u",";
            head += columnName(change.columns->at(t.columns[i]));
        }
        head += QStringLiteral(" FROM ") + quoteSqlIdentifier(t.table) + QStringLiteral(" WHERE ");
        Sql select = head;
        select += whereKey(change, t, change.newValues, bind);
        // The choice is made for each SELECT by itself; head is kept apart so the WHERE can be
        // built again with literals.
        const bool bound = bind && (mixesLiterals || !select.inlined);
        if (!bound) {
            select = head;
            select += whereKey(change, t, change.newValues, false);
        }
        const QVector<Row> rows =
            bound ? m_executor.select(select.text, select.values) : m_executor.select(select.text);
        if (rows.isEmpty()) continue;
        const Row& fresh = rows.first();
        // The select list follows t.columns, so with columns {4, 1} fresh[0] goes to row[4] and
        // fresh[1] to row[1].
        for (int i = 0; i < t.columns.size() && i < fresh.size(); ++i)
            row[t.columns[i]] = fresh[i];
        read = true;
    }
    return read;
}

// Reached when an executor without binding is handed values; throwing keeps the statement from
// running with its placeholders unfilled.
void StatementExecutor::execute(const QString&, const QVector<QVariant>&) {
    throw DataSetError(QStringLiteral("The connection cannot bind values to a statement."));
}

QVector<Row> StatementExecutor::select(const QString&, const QVector<QVariant>&) {
    throw DataSetError(QStringLiteral("The connection cannot bind values to a statement."));
}

} // namespace kvdata
