/*
 * Turns tab-separated seed text into INSERT statements and sends them to a connection. parseSeed
 * yields a SeedTable of column names and optional text values; loadSeed finds each column's type
 * in the map from readColumnTypes and has seedLiteral write the value as a literal of that type.
 * The tables must exist before readColumnTypes runs, and its one result can serve many loadSeed
 * calls. Bad seed data leaves as SchemaError, its message gaining table and column on the way up.
 */
#include "schema/SeedLoader.h"
#include "schema/SchemaError.h"
#include <QRegularExpression>

namespace schema {
namespace {

// The NULL mark counts only as the whole field; an empty field stays an empty string.
std::optional<QString> unescape(const QString& field) {
    if (field == u"\\N") return std::nullopt;
    if (!field.contains(u'\\')) return field;
    QString out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const QChar c = field[i];
        // A backslash at the very end escapes nothing and is kept.
        if (c != u'\\' || i + 1 == field.size()) {
            out += c;
            continue;
        }
        // Stepping past the escaped character keeps it from being read twice: two backslashes and
        // a t give one backslash and a plain t, not a tab.
        const QChar n = field[++i];
        out += n == u't' ? QChar(u'\t') : n == u'n' ? QChar(u'\n') : n == u'r' ? QChar(u'\r') : n;
    }
    return out;
}

// Expects the name in lower case. A type not listed here is treated by seedLiteral as binary or as
// quoted text, which is how dates are written.
bool isNumericType(const QString& t) {
    static const QStringList numeric = {QStringLiteral("int"),     QStringLiteral("smallint"),
                                        QStringLiteral("tinyint"), QStringLiteral("bigint"),
                                        QStringLiteral("bit"),     QStringLiteral("float"),
                                        QStringLiteral("real"),    QStringLiteral("decimal"),
                                        QStringLiteral("numeric"), QStringLiteral("money")};
    return numeric.contains(t);
}

} // namespace

SeedTable parseSeed(const QString& table, const QString& text) {
    SeedTable seed;
    seed.table = table;
    const QStringList lines = text.split(u'\n');
    int lineNo = 0;
    for (QString line : lines) {
        ++lineNo;
        // With CRLF line ends the last value of each row would otherwise carry the carriage
        // return.
        if (line.endsWith(u'\r')) line.chop(1);
        // Blank lines are skipped but counted, so the number in an error matches the file.
        if (line.isEmpty()) continue;
        // Splitting comes before unescaping; an escaped tab inside a value therefore never
        // separates fields.
        const QStringList fields = line.split(u'\t');
        if (seed.columns.isEmpty()) {
            seed.columns = fields;
            continue;
        }
        if (fields.size() != seed.columns.size())
            throw SchemaError(QStringLiteral("Seed file of %1, line %2: %3 values for %4 columns.")
                                  .arg(table)
                                  .arg(lineNo)
                                  .arg(fields.size())
                                  .arg(seed.columns.size()));
        QVector<std::optional<QString>> row;
        row.reserve(fields.size());
        for (const QString& f : fields)
            row.push_back(unescape(f));
        seed.rows.push_back(std::move(row));
    }
    if (seed.columns.isEmpty())
        throw SchemaError(QStringLiteral("Seed file of %1 has no header row.").arg(table));
    return seed;
}

QString seedLiteral(const std::optional<QString>& value, const QString& dataType) {
    if (!value) return QStringLiteral("NULL");
    const QString type = dataType.toLower();
    if (isNumericType(type)) {
        // The value enters the SQL text unquoted, so its form is checked first: "-12.50" passes,
        // "1e3", "+5" and ".5" are refused.
        static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]+)?$"));
        if (!number.match(*value).hasMatch())
            throw SchemaError(
                QStringLiteral("\"%1\" is no number for a column of type %2.").arg(*value, dataType));
        return *value;
    }
    if (type == u"varbinary" || type == u"binary" || type == u"image") {
        // Digits must come in pairs: "0AFF" becomes 0x0AFF, "ABC" is refused, and empty text
        // becomes a bare 0x.
        static const QRegularExpression hex(QStringLiteral("^([0-9A-Fa-f]{2})*$"));
        if (!hex.match(*value).hasMatch())
            throw SchemaError(
                QStringLiteral("\"%1\" is no hexadecimal text for a binary column.").arg(*value));
        return value->isEmpty() ? QStringLiteral("0x") : QStringLiteral("0x") + *value;
    }
    QString quoted = *value;
    quoted.replace(u'\'', QStringLiteral("''"));
    return u'\'' + quoted + u'\'';
}

ColumnTypes readColumnTypes(sqlclient::Connection& conn) {
    const sqlclient::BatchResult r = conn.execute(
        QStringLiteral("SELECT TABLE_NAME, COLUMN_NAME, DATA_TYPE FROM INFORMATION_SCHEMA.COLUMNS"));
    ColumnTypes types;
    if (r.resultSets.isEmpty()) return types;
    for (const auto& row : r.resultSets.first().rows)
        types[row[0].toString().toLower()][row[1].toString().toLower()] = row[2].toString().toLower();
    return types;
}

// Sends the rows in batches, 450 rows as 200, 200 and 50. It opens no transaction, so undoing
// earlier batches after an error is up to the caller.
void loadSeed(sqlclient::Connection& conn, const SeedTable& seed, const ColumnTypes& types) {
    const auto table = types.constFind(seed.table.toLower());
    if (table == types.constEnd())
        throw SchemaError(QStringLiteral("The seed table %1 does not exist.").arg(seed.table));
    // Runs parallel to seed.columns, so index i below addresses value, type and name alike;
    // parseSeed ensures that rows have that length.
    QStringList columnTypes;
    for (const QString& c : seed.columns) {
        const auto t = table->constFind(c.toLower());
        if (t == table->constEnd())
            throw SchemaError(QStringLiteral("The seed of %1 names the column %2, which the table lacks.")
                                  .arg(seed.table, c));
        columnTypes << *t;
    }
    const QString head =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (").arg(seed.table, seed.columns.join(u','));
    constexpr int kRowsPerBatch = 200;
    QString batch;
    int inBatch = 0;
    for (const auto& row : seed.rows) {
        QStringList literals;
        for (qsizetype i = 0; i < row.size(); ++i) {
            try {
                literals << seedLiteral(row[i], columnTypes[i]);
            } catch (const SchemaError& e) {
                // seedLiteral knows neither table nor column, so the error is raised again with
                // both.
                throw SchemaError(QStringLiteral("Seed of %1, column %2: %3")
                                      .arg(seed.table, seed.columns[i], e.message()));
            }
        }
        batch += head + literals.join(u',') + QStringLiteral(")\n");
        if (++inBatch == kRowsPerBatch) {
            conn.execute(batch);
            batch.clear();
            inBatch = 0;
        }
    }
    if (inBatch > 0) conn.execute(batch);
}

} // namespace schema
