/*
 * Keeps an in-memory copy of a target table in step with the SQL sent to the database, and gives
 * merge steps their common access to package, target, log and progress. TkvAxTarget reads its rows
 * once in the constructor; Locate then finds a row number by key, and Append, Update and Delete
 * run their statement first and change the copy only when it has succeeded. Lookups compare the
 * normalised text of KeyIndexText, not raw values. Row numbers stay valid until Delete or Forget
 * removes a row. TkvAxBase holds no data of its own here and passes its calls on to the shared
 * context.
 */
#include "orvex/kvAxBase.h"

#include "orvex/kvAxInterface.h"
#include "platform/sqlclient/SqlClient.h"

namespace orvex {

namespace {

Rows RowsOf(const sqlclient::BatchResult& r, QStringList* types = nullptr) {
    Rows rows;
    if (r.resultSets.isEmpty()) return rows;
    const sqlclient::ResultSet& rs = r.resultSets.first();
    for (const sqlclient::ColumnInfo& c : rs.columns) {
        rows.columns << c.name;
        if (types) *types << c.typeName.toLower();
    }
    rows.rows = rs.rows;
    return rows;
}

bool IsDateType(const QString& t) {
    // The substring also catches datetime2 and smalldatetime, while time is compared whole so that
    // timestamp, a binary row version, is not taken for a date.
    return t.contains(QLatin1String("date")) || t == QLatin1String("time");
}

// A package value in the shape the target column holds.
QVariant AsColumnValue(const QString& type, const QVariant& v) {
    if (IsNull(v)) return Null();
    // A text is tried with milliseconds first, then as ISO. One that fits neither is passed on
    // unchanged, which leaves the decision to the database.
    if (IsDateType(type) && v.typeId() == QMetaType::QString) {
        QDateTime dt = QDateTime::fromString(v.toString(), QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
        if (!dt.isValid()) dt = QDateTime::fromString(v.toString(), Qt::ISODate);
        return dt.isValid() ? QVariant(dt) : v;
    }
    // Any number but zero counts as true, which covers the -1 that Jet stores for True; of the
    // texts only "1" and "true" do.
    if (type == QLatin1String("bit") && v.typeId() != QMetaType::Bool) {
        if (v.typeId() == QMetaType::QString)
            return QVariant(v.toString() == QLatin1String("1") ||
                            v.toString().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
        return QVariant(v.toLongLong() != 0);
    }
    return v;
}

} // namespace

// Database engine messages are English and start on a new line after the lead; other messages
// continue the lead's sentence after a space.
QString WithError(const QString& lead, const std::exception& e) {
    const auto* kv = dynamic_cast<const kvp::Exception*>(&e);
    const QString text = kv ? kv->message() : QString::fromUtf8(e.what());
    return lead + (IsEnglishMessage(e) ? u'\n' : u' ') + text;
}

bool IsEnglishMessage(const std::exception& e) {
    return dynamic_cast<const sqlclient::SqlError*>(&e) || dynamic_cast<const jet::JetError*>(&e);
}

bool IsLockTimeout(const std::exception& e) {
    const auto* sql = dynamic_cast<const sqlclient::SqlError*>(&e);
    return sql && sql->number() == 1222;
}

// Makes keys comparable that arrive in different types or spellings: the double 5.0 and the
// integer 5 both give "5", and "Abc  " gives "abc". Null gets a mark of its own, so it differs
// from an empty text. A list is joined with the unit separator, so ("a", "bc") and ("ab", "c")
// stay apart.
QString KeyIndexText(const QVariant& key) {
    auto one = [](const QVariant& v) -> QString {
        if (IsNull(v)) return QStringLiteral("\x01");
        if (v.typeId() == QMetaType::QDateTime) return v.toDateTime().toString(Qt::ISODateWithMs);
        if (v.typeId() == QMetaType::Double) {
            const double d = v.toDouble();
            if (d == double(qint64(d))) return QString::number(qint64(d));
        }
        if (v.typeId() == QMetaType::Bool) return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
        QString s = v.toString();
        while (s.endsWith(u' '))
            s.chop(1);
        return s.toCaseFolded();
    };
    if (key.typeId() == QMetaType::QVariantList) {
        QStringList parts;
        for (const QVariant& v : key.toList())
            parts << one(v);
        return parts.join(QChar(0x1f));
    }
    return one(key);
}

// --- TkvAxTarget ---------------------------------------------------------------------

TkvAxTarget::TkvAxTarget(TkvAxInterface& context, const QString& table, const QString& selectSql,
                         const QString& keyFields)
    : m_context(context), m_table(table), m_keyFields(keyFields) {
    m_rows = RowsOf(context.TargetConnection().execute(selectSql), &m_types);
    for (int i = 0; i < m_rows.columns.size(); ++i)
        if (m_types[i] != QLatin1String("timestamp") && m_types[i] != QLatin1String("rowversion"))
            m_writable << m_rows.columns[i];
}

// Must give the same text as KeyIndexText gives for the key passed to Locate, with the values in
// the order of the field list. A field the table lacks (-1) counts as null.
QString TkvAxTarget::IndexKey(const Index& index, int row) const {
    if (index.columns.size() == 1)
        return KeyIndexText(index.columns[0] < 0 ? Null() : m_rows.rows[row][index.columns[0]]);
    QVariantList k;
    for (int c : index.columns)
        k << (c < 0 ? Null() : m_rows.rows[row][c]);
    return KeyIndexText(QVariant(k));
}

int TkvAxTarget::Locate(const QString& fields, const QVariant& key) {
    Index& index = m_indexes[fields.toLower()];
    if (index.dirty) {
        index.columns.clear();
        index.rows.clear();
        for (const QString& n : fields.split(u';', Qt::SkipEmptyParts))
            index.columns << m_rows.column(n.trimmed());
        // Runs from the last row to the first because insert overwrites: if rows 2 and 5 share a
        // key, 2 replaces 5. IndexAppended keeps the same rule by not replacing an existing entry.
        for (int r = m_rows.size() - 1; r >= 0; --r)
            index.rows.insert(IndexKey(index, r), r);
        index.dirty = false;
    }
    return index.rows.value(KeyIndexText(key), -1);
}

void TkvAxTarget::IndexAppended(int row) {
    for (Index& index : m_indexes)
        if (!index.dirty) {
            const QString k = IndexKey(index, row);
            if (!index.rows.contains(k)) index.rows.insert(k, row);
        }
}

// Marks only the indexes whose key text changed, for a rebuild at their next Locate; a change from
// "ABC" to "abc" costs nothing.
void TkvAxTarget::IndexChanged(const QVector<QVariant>& before, int row) {
    for (Index& index : m_indexes)
        for (int c : index.columns)
            if (c >= 0 && KeyIndexText(before[c]) != KeyIndexText(m_rows.rows[row][c])) {
                index.dirty = true;
                break;
            }
}

QString TkvAxTarget::ColumnLiteral(int column, const QVariant& value) const {
    const QString& type = m_types[column];
    const QVariant v = AsColumnValue(type, value);
    // Without the N prefix SQL Server converts the literal to the database's code page and loses
    // characters outside it.
    if (!IsNull(v) && v.typeId() == QMetaType::QString && type.startsWith(u'n') &&
        m_context.Kind() != kKindOracle)
        return u'N' + TextLiteral(v.toString());
    return ValueLiteral(v, m_context.Kind());
}

// Builds the condition from the row as it stands in memory, so it must run before the copy is
// changed. Null needs IS NULL, since a comparison with = NULL matches no row.
QString TkvAxTarget::RowCondition(int row) const {
    const QStringList fields = m_keyFields.split(u';', Qt::SkipEmptyParts);
    if (fields.isEmpty()) throw kvp::Exception(QStringLiteral("Tabulka %1 nemá klíč.").arg(m_table));
    QStringList parts;
    for (const QString& f : fields) {
        const int c = m_rows.column(f.trimmed());
        if (c < 0) throw kvp::Exception(QStringLiteral("Tabulka %1 nemá sloupec %2.").arg(m_table, f));
        const QVariant v = m_rows.rows[row][c];
        parts << QuoteName(m_rows.columns[c], m_context.Kind()) +
                     (IsNull(v) ? QStringLiteral(" IS NULL") : u'=' + ColumnLiteral(c, v));
    }
    return parts.join(QStringLiteral(" AND "));
}

// The keys of values must be lower-case column names; names the table lacks are ignored. Columns
// without a value are left out of the INSERT, so the database applies its defaults, while the copy
// holds null for them.
int TkvAxTarget::Append(const QHash<QString, QVariant>& values) {
    QStringList names, literals;
    QVector<QVariant> row(m_rows.columns.size(), Null());
    for (int c = 0; c < m_rows.columns.size(); ++c) {
        const auto it = values.constFind(m_rows.columns[c].toLower());
        if (it == values.constEnd()) continue;
        names << QuoteName(m_rows.columns[c], m_context.Kind());
        literals << ColumnLiteral(c, *it);
        row[c] = AsColumnValue(m_types[c], *it);
    }
    m_context.TargetConnection().execute(
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(QuoteName(m_table, m_context.Kind()), names.join(u','), literals.join(u',')));
    m_rows.rows << row;
    IndexAppended(m_rows.size() - 1);
    return m_rows.size() - 1;
}

void TkvAxTarget::Update(int row, const QHash<QString, QVariant>& values) {
    QStringList sets;
    // The new values are gathered in a separate row, so RowCondition below still sees the old key.
    // Changing a key from 4 to 9 thus sets 9 where the key is 4.
    QVector<QVariant> changed = m_rows.rows[row];
    for (int c = 0; c < m_rows.columns.size(); ++c) {
        const auto it = values.constFind(m_rows.columns[c].toLower());
        if (it == values.constEnd()) continue;
        sets << QuoteName(m_rows.columns[c], m_context.Kind()) + u'=' + ColumnLiteral(c, *it);
        changed[c] = AsColumnValue(m_types[c], *it);
    }
    if (sets.isEmpty()) return;
    const sqlclient::BatchResult r = m_context.TargetConnection().execute(
        QStringLiteral("UPDATE %1 SET %2 WHERE %3")
            .arg(QuoteName(m_table, m_context.Kind()), sets.join(u','), RowCondition(row)));
    // The row was read from the database; an update that finds none means another step of the
    // merge removed it, and the package's row would be lost without a word.
    if (r.rowsAffected == 0)
        throw kvp::Exception(
            QStringLiteral("Záznam tabulky %1 (%2) v databázi již není.").arg(m_table, RowCondition(row)));
    const QVector<QVariant> before = m_rows.rows[row];
    m_rows.rows[row] = changed;
    IndexChanged(before, row);
}

void TkvAxTarget::Delete(int row) {
    m_context.TargetConnection().execute(QStringLiteral("DELETE FROM %1 WHERE %2")
                                             .arg(QuoteName(m_table, m_context.Kind()), RowCondition(row)));
    m_rows.rows.remove(row);
    // The rows behind the removed one have moved up by one, so every stored row number may be
    // wrong.
    for (Index& index : m_indexes)
        index.dirty = true;
}

// Drops matching rows from the copy without touching the database, for rows that were deleted
// there by other means. All given values must match; an unknown column drops nothing, and an empty
// set matches every row.
void TkvAxTarget::Forget(const QHash<QString, QVariant>& values) {
    QVector<QPair<int, QString>> wanted;
    for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
        const int c = m_rows.column(it.key());
        if (c < 0) return;
        wanted.append({c, KeyIndexText(*it)});
    }
    bool dropped = false;
    // Going backwards keeps the numbers of the rows still to be checked unchanged by a removal.
    for (int r = m_rows.size() - 1; r >= 0; --r) {
        bool match = true;
        for (const auto& [c, text] : wanted)
            match = match && KeyIndexText(m_rows.rows[r][c]) == text;
        if (!match) continue;
        m_rows.rows.remove(r);
        dropped = true;
    }
    if (dropped)
        for (Index& index : m_indexes)
            index.dirty = true;
}

// --- TkvAxBase -----------------------------------------------------------------------

void TkvAxBase::GetTableInfo(const QString& table, TkvAxTableInfo& info) {
    m_context.GetTableInfo(table, info);
}
void TkvAxBase::CheckAbort() {
    m_context.CheckAbort();
}
void TkvAxBase::ProgressStart(int maximum) {
    m_context.ProgressStart(maximum);
}
void TkvAxBase::ProgressStep() {
    m_context.ProgressStep();
}
void TkvAxBase::Log(const QString& text) {
    m_context.Log(text);
}
int TkvAxBase::TargetKind() const {
    return m_context.Kind();
}

Rows TkvAxBase::Package(const QString& sql) {
    jet::StagingDatabase* db = m_context.PackageDb();
    if (!db) throw kvp::Exception(QStringLiteral("Balíček není otevřen."));
    return db->query(sql);
}

Rows TkvAxBase::Target(const QString& sql) {
    return RowsOf(m_context.TargetConnection().execute(sql));
}

void TkvAxBase::ExecSql(const QString& sql) {
    m_context.TargetConnection().execute(sql);
}

// Lets a step go on after a failed statement: the error is logged and noted in the context, and
// the caller sees false. Exceptions not derived from kvp::Exception pass through.
bool TkvAxBase::ExecSqlLogged(const QString& sql) {
    try {
        ExecSql(sql);
        return true;
    } catch (const kvp::Exception& e) {
        Log(e.message());
        m_context.NoteFailure();
        return false;
    }
}

} // namespace orvex
