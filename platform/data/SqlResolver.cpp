#include "platform/data/SqlResolver.h"

#include "platform/data/DataError.h"
#include "platform/data/DataSet.h"
#include "platform/data/FieldFactory.h"

namespace kvdata {

namespace {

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

QVector<SqlResolver::TablePlan> SqlResolver::plan(const RowChange& change) const {
    const QVector<sqlclient::ColumnInfo>& cols = *change.columns;
    QVector<TablePlan> tables;
    auto tableOf = [&tables](const QString& name) -> TablePlan& {
        for (TablePlan& t : tables)
            if (t.table.compare(name, Qt::CaseInsensitive) == 0) return t;
        tables.append(TablePlan{name, {}, {}, false});
        return tables.last();
    };
    for (int i = 0; i < cols.size(); ++i) {
        const sqlclient::ColumnInfo& c = cols[i];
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
        if (primaryKey)
            pk = primaryKey(t.table);
        else
            for (int i : t.columns)
                if (cols[i].isKey) pk.append(cols[i].baseColumn);
        t.takesPart = !pk.isEmpty();
        for (const QString& k : pk) {
            int found = -1;
            for (int i : t.columns)
                if (cols[i].baseColumn.compare(k, Qt::CaseInsensitive) == 0) found = i;
            if (found < 0) {
                t.takesPart = false;
                break;
            }
            t.keys.append(found);
        }
    }
    // FROM order: the named tables first, in their order.
    QVector<TablePlan> ordered;
    for (const QString& name : m_tableOrder)
        for (int i = 0; i < tables.size(); ++i)
            if (tables[i].table.compare(name, Qt::CaseInsensitive) == 0) {
                ordered.append(tables.takeAt(i));
                break;
            }
    ordered += tables;
    return ordered;
}

QString SqlResolver::literal(const RowChange& change, int column, const QVariant& value) const {
    if (const Field* f = change.dataSet ? change.dataSet->fieldForColumn(column) : nullptr)
        return m_formatter(value, *f);
    // A column no field shows: format it as a field of its column's kind.
    std::unique_ptr<Field> f = FieldFactory::create(fieldDefFromColumn(change.columns->at(column)));
    return m_formatter(value, *f);
}

QString SqlResolver::whereKey(const RowChange& change, const TablePlan& t, const Row& values) const {
    QStringList parts;
    for (int k : t.keys) {
        const QString name = columnName(change.columns->at(k));
        parts.append(isNullValue(values[k]) ? name + QStringLiteral(" IS NULL")
                                            : name + QLatin1Char('=') + literal(change, k, values[k]));
    }
    return parts.join(QStringLiteral(" AND "));
}

QStringList SqlResolver::statements(const RowChange& change) const {
    const QVector<TablePlan> tables = plan(change);
    QStringList out;
    if (change.kind == RowChange::Kind::Delete) {
        if (tables.isEmpty() || !tables.first().takesPart)
            throw DataSetError(
                QStringLiteral("The record cannot be deleted: the key of its table is not in the result"));
        const TablePlan& t = tables.first();
        out.append(QStringLiteral("DELETE FROM %1 WHERE %2")
                       .arg(quoteSqlIdentifier(t.table), whereKey(change, t, change.oldValues)));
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
            QStringList sets;
            for (int c : t.columns)
                if (!sameValue(change.oldValues[c], change.newValues[c]))
                    sets.append(columnName(change.columns->at(c)) + QLatin1Char('=') +
                                literal(change, c, change.newValues[c]));
            if (!sets.isEmpty())
                out.append(
                    QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                        .arg(table, sets.join(QLatin1Char(',')), whereKey(change, t, change.oldValues)));
            continue;
        }
        QStringList names, values, sets;
        bool keyKnown = true;
        for (int c : t.columns) {
            if (!change.assigned.testBit(c)) continue;
            const QString name = columnName(change.columns->at(c));
            const QString value = literal(change, c, change.newValues[c]);
            names.append(name);
            values.append(value);
            if (!t.keys.contains(c)) sets.append(name + QLatin1Char('=') + value);
        }
        if (names.isEmpty()) continue;
        for (int k : t.keys)
            keyKnown = keyKnown && !isNullValue(change.newValues[k]);
        const QString insert = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                   .arg(table, names.join(QLatin1Char(',')), values.join(QLatin1Char(',')));
        if (!keyKnown || ownRow) {
            // The record's own row, or no key value yet (the server makes it).
            out.append(insert);
            continue;
        }
        const QString where = whereKey(change, t, change.newValues);
        if (sets.isEmpty())
            out.append(
                QStringLiteral("IF NOT EXISTS (SELECT * FROM %1 WHERE %2) %3").arg(table, where, insert));
        else
            out.append(
                QStringLiteral("IF EXISTS (SELECT * FROM %1 WHERE %2) UPDATE %1 SET %3 WHERE %2 ELSE %4")
                    .arg(table, where, sets.join(QLatin1Char(',')), insert));
    }
    if (!anyTable)
        throw DataSetError(
            QStringLiteral("The record cannot be written: no table of the result has its key in it"));
    return out;
}

void SqlResolver::apply(const RowChange& change) {
    for (const QString& sql : statements(change))
        m_executor.execute(sql);
}

bool SqlResolver::refreshRow(const RowChange& change, Row& row) {
    if (!refreshAfterPost || change.kind == RowChange::Kind::Delete) return false;
    row = change.newValues;
    bool read = false;
    for (const TablePlan& t : plan(change)) {
        if (!t.takesPart) continue;
        bool keyKnown = true;
        for (int k : t.keys)
            keyKnown = keyKnown && !isNullValue(change.newValues[k]);
        if (!keyKnown) continue;
        QStringList names;
        for (int c : t.columns)
            names.append(columnName(change.columns->at(c)));
        const QVector<Row> rows =
            m_executor.select(QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                                  .arg(names.join(QLatin1Char(',')), quoteSqlIdentifier(t.table),
                                       whereKey(change, t, change.newValues)));
        if (rows.isEmpty()) continue;
        const Row& fresh = rows.first();
        for (int i = 0; i < t.columns.size() && i < fresh.size(); ++i)
            row[t.columns[i]] = fresh[i];
        read = true;
    }
    return read;
}

} // namespace kvdata
