#pragma once
// Reads the list of tables and columns of tests/schema/data/schema-index-tables.md and the
// SQL Server type each column must have in the schema.
#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QVector>

namespace schematest {

struct IndexColumn {
    QString name;
    QString type; // "varchar(100)", "char(32)", "int", "varbinary(max)", ...
};

struct IndexTable {
    QString name;
    QVector<IndexColumn> columns;
};

// The type a column's index entry asks for: the inferred type after "~" where
// there is one, else the stated type, with the kinds that name no SQL type mapped.
inline QString expectedType(const QString& table, const QString& column, QString raw) {
    // Where the index names conflicting types, the schema takes the one its joins need.
    static const QHash<QString, QString> resolved = {
        {QStringLiteral("transactions.tr_wrtid"), QStringLiteral("char(32)")},
        {QStringLiteral("transactions.tr_worid"), QStringLiteral("char(32)")},
        {QStringLiteral("entityextenders.eex_entid"), QStringLiteral("int")},
        {QStringLiteral("_usersgroups.usgpass"), QStringLiteral("varchar(200)")},
        {QStringLiteral("_usersgroups.usginternal"), QStringLiteral("varchar(200)")},
    };
    const auto r = resolved.constFind((table + u'.' + column).toLower());
    if (r != resolved.constEnd()) return *r;
    raw = raw.trimmed();
    if (raw.contains(u'~')) return raw.section(u'~', 1).trimmed();
    if (raw == u"blob") return QStringLiteral("varbinary(max)");
    if (raw == u"text") return QStringLiteral("varchar(10)");
    if (raw.startsWith(QStringLiteral("datetime"))) return QStringLiteral("datetime");
    if (raw.startsWith(QStringLiteral("integer"))) return QStringLiteral("int");
    return raw;
}

// Tables of the list; generic ones ("<T>Log", "<eexTableName>") are left out and
// the unnamed catalogue source table is the schema's CatalogueSource.
inline QVector<IndexTable> readIndexTables(const QString& path) {
    QFile f(path);
    QVector<IndexTable> tables;
    if (!f.open(QIODevice::ReadOnly)) return tables;
    static const QRegularExpression row(
        QStringLiteral("^\\| `?([^`|\\s]+)`?(?: \\(also [^)]*\\))? \\| ([^|]+) \\|$"));
    bool skip = false;
    for (const QString& line : QString::fromUtf8(f.readAll()).split(u'\n')) {
        if (line.startsWith(QStringLiteral("### "))) {
            QString name = line.mid(4).trimmed();
            skip = name.startsWith(u'<');
            if (name.startsWith(u'(')) name = QStringLiteral("CatalogueSource");
            if (!skip) tables.push_back({name, {}});
            continue;
        }
        const auto m = row.match(line);
        if (skip || tables.isEmpty() || !m.hasMatch() || m.captured(1) == u"Column" ||
            m.captured(1).startsWith(u'-'))
            continue;
        tables.back().columns.push_back(
            {m.captured(1), expectedType(tables.back().name, m.captured(1), m.captured(2))});
    }
    return tables;
}

} // namespace schematest
