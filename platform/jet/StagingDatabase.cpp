/*
 * Keeps one in-memory SQLite connection and moves typed values in and out of it. loadFile fills it
 * either by copying a SQLite snapshot page by page or by handing this object to readJetFile as the
 * target. query and execute pass their text through rewriteJetSql and run it as a Statement, which
 * turns SQLite errors into JetError; query then lets applyTop trim the rows. The declared type of
 * a column is the only record of its kind: createTable writes it, and query and columns read it
 * back.
 */
#include "platform/jet/StagingDatabase.h"

#include "platform/common/Variants.h"
#include "platform/jet/JetReader.h"
#include "platform/jet/JetSql.h"
#include "platform/sqlite/SqliteQuery.h"

#include <QDateTime>
#include <QFile>
#include <sqlite3.h>

namespace jet {

namespace {

// Used for both writing and reading. It has the same shape as the literals rewriteJetSql produces,
// so a stored date equals a date literal as plain text, and text order is time order.
const char kDateFormat[] = "yyyy-MM-dd HH:mm:ss.zzz";

// Doubling inner quotes lets a name hold any character: a"b becomes "a""b".
QString quoteName(const QString& name) {
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// These words must stay in step with typeOfDeclared, which maps them back. The collation sits in
// the column definition, so comparisons and sorting on a text column ignore ASCII case without any
// change to the statements.
QString declaredType(ColumnType t) {
    switch (t) {
    case ColumnType::Boolean:
        return QStringLiteral("BOOLEAN");
    case ColumnType::Integer:
        return QStringLiteral("INTEGER");
    case ColumnType::Real:
        return QStringLiteral("REAL");
    case ColumnType::DateTime:
        return QStringLiteral("DATETIME");
    case ColumnType::Blob:
        return QStringLiteral("BLOB");
    case ColumnType::Text:
        break;
    }
    return QStringLiteral("TEXT COLLATE NOCASE");
}

// Matches by prefix after upper-casing. An unknown declaration, such as plain INT, counts as Text,
// and so does an empty one.
ColumnType typeOfDeclared(const QString& decl) {
    const QString d = decl.toUpper();
    if (d.startsWith(u"BOOLEAN")) return ColumnType::Boolean;
    if (d.startsWith(u"INTEGER")) return ColumnType::Integer;
    if (d.startsWith(u"REAL")) return ColumnType::Real;
    if (d.startsWith(u"DATETIME")) return ColumnType::DateTime;
    if (d.startsWith(u"BLOB")) return ColumnType::Blob;
    return ColumnType::Text;
}

// A statement of the staging database: the shared statement wrapper with JetError as its error
// and the staging forms of values.
class Statement : public kvsqlite::SqliteQuery {
public:
    // prepare is static because it runs before the base class exists.
    Statement(sqlite3* db, const QString& sql) : kvsqlite::SqliteQuery(prepare(db, sql)) {}
    bool step() {
        const int rc = stepCode();
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) throw JetError(QString::fromUtf8(sqlite3_errmsg(database())));
        return false;
    }
    void bind(int i, const QVariant& v) {
        // Must come before the type tests. In Qt 6 a variant holding a null QString is not itself
        // null, so it passes this test and ends up as empty text.
        if (v.isNull() || !v.isValid() || v.typeId() == QMetaType::Nullptr) {
            bindNull(i);
            return;
        }
        // Booleans are stored as 0 or 1 and read back by query as qint64, not as bool.
        if (v.typeId() == QMetaType::Bool || kvp::isIntegerType(v.typeId())) {
            SqliteQuery::bind(i, v.toLongLong());
            return;
        }
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            SqliteQuery::bind(i, v.toDouble());
            break;
        // A plain date is stored as midnight, for example "2021-03-07 00:00:00.000", so dates and
        // date-times share one form.
        case QMetaType::QDateTime:
        case QMetaType::QDate:
            bindText(i, v.toDateTime().toString(QLatin1String(kDateFormat)));
            break;
        case QMetaType::QByteArray:
            bindBlob(i, v.toByteArray());
            break;
        default:
            bindText(i, v.toString());
        }
    }

private:
    static kvsqlite::SqliteQuery prepare(sqlite3* db, const QString& sql) {
        auto query = kvsqlite::SqliteQuery::tryPrepare(db, sql.toUtf8());
        // The message carries the SQL as well, since SQLite's own text seldom shows which
        // statement failed.
        if (!query.valid())
            throw JetError(QStringLiteral("%1 (%2)").arg(QString::fromUtf8(sqlite3_errmsg(db)), sql));
        return query;
    }
    // Text is never NULL here: a null string binds the empty text.
    void bindText(int i, const QString& s) { SqliteQuery::bind(i, s.isNull() ? QByteArray("") : s.toUtf8()); }
};

} // namespace

// The first match wins when a join returns two columns of the same name.
int Rows::column(const QString& name) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QVariant Rows::value(int row, const QString& name) const {
    const int c = column(name);
    // A missing column or a row out of range gives the same null as a stored NULL. Callers that
    // must tell them apart need column() and size().
    if (c < 0 || row < 0 || row >= rows.size()) return QVariant::fromValue(nullptr);
    return rows[row][c];
}

StagingDatabase::StagingDatabase() {
    // NOMUTEX turns off SQLite's own locking on this connection, so two threads must not use it at
    // the same time.
    if (sqlite3_open_v2(":memory:", &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK)
        throw JetError(QStringLiteral("Cannot create the staging database."));
}

StagingDatabase::~StagingDatabase() {
    // sqlite3_close refuses to close while statements are still open, so none made through
    // handle() may outlive this object.
    sqlite3_close(m_db);
}

// Runs the text as it is, without the Jet rewriting. SQLite allocates the error text, so it is
// copied into msg before being freed.
void StagingDatabase::execNative(const QString& sql) {
    char* err = nullptr;
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : "SQLite error");
        sqlite3_free(err);
        throw JetError(msg);
    }
}

void StagingDatabase::loadFile(const QString& path, const QString& password) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw JetError(QStringLiteral("Cannot open the package file %1: %2").arg(path, f.errorString()));
    // The first bytes decide the format. Anything without the SQLite signature, even an empty
    // file, goes to readJetFile.
    const QByteArray head = f.read(16);
    f.close();
    if (head.startsWith("SQLite format 3")) {
        sqlite3* src = nullptr;
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &src, SQLITE_OPEN_READONLY, nullptr);
        sqlite3_backup* b = rc == SQLITE_OK ? sqlite3_backup_init(m_db, "main", src, "main") : nullptr;
        // A step of -1 copies all pages in one call and replaces what the staging database held.
        // Only SQLITE_DONE means the copy is complete. The backup must be finished before its
        // source is closed.
        const bool ok = b && sqlite3_backup_step(b, -1) == SQLITE_DONE;
        if (b) sqlite3_backup_finish(b);
        sqlite3_close(src);
        if (!ok) throw JetError(QStringLiteral("The package file %1 is damaged.").arg(path));
        return;
    }
    readJetFile(path, password, *this);
}

void StagingDatabase::saveTo(const QString& path) {
    // VACUUM INTO fails when the target already exists with content, so an earlier snapshot is
    // removed first.
    QFile::remove(path);
    execNative(QStringLiteral("VACUUM INTO ") + u'\'' + QString(path).replace(u'\'', QStringLiteral("''")) +
               u'\'');
}

void StagingDatabase::createTable(const QString& table, const QVector<StagingColumn>& columns) {
    QStringList defs;
    for (const StagingColumn& c : columns)
        defs << quoteName(c.name) + u' ' + declaredType(c.type);
    // An existing table of that name, or an empty column list, makes SQLite reject the statement
    // and raises JetError.
    execNative(QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteName(table), defs.join(QStringLiteral(", "))));
}

void StagingDatabase::insertRow(const QString& table, const QStringList& columns,
                                const QVector<QVariant>& values) {
    // Columns and values are paired by position. Should values be shorter, the markers left over
    // stay unbound, which SQLite treats as NULL.
    QStringList names, marks;
    for (const QString& c : columns)
        names << quoteName(c), marks << QStringLiteral("?");
    Statement st(m_db, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                           .arg(quoteName(table), names.join(u','), marks.join(u',')));
    for (int i = 0; i < values.size(); ++i)
        st.bind(i + 1, values[i]);
    st.step();
}

Rows StagingDatabase::query(const QString& jetSql) {
    const RewrittenSql rw = rewriteJetSql(jetSql);
    Statement st(m_db, rw.sql);
    Rows r;
    const int n = sqlite3_column_count(st.get());
    QVector<bool> dates(n);
    for (int i = 0; i < n; ++i) {
        r.columns << QString::fromUtf8(sqlite3_column_name(st.get(), i));
        // Only a result column that comes straight from a table column has a declared type. For an
        // expression such as Max(D) this is null, and the date comes back as text.
        const char* decl = sqlite3_column_decltype(st.get(), i);
        dates[i] = decl && typeOfDeclared(QString::fromUtf8(decl)) == ColumnType::DateTime;
    }
    while (st.step()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i) {
            sqlite3_stmt* s = st.get();
            // SQLite types each value rather than each column, so the stored type decides and one
            // column may yield different variant types.
            switch (sqlite3_column_type(s, i)) {
            case SQLITE_NULL:
                row[i] = QVariant::fromValue(nullptr);
                break;
            case SQLITE_INTEGER:
                row[i] = qint64(sqlite3_column_int64(s, i));
                break;
            case SQLITE_FLOAT:
                row[i] = sqlite3_column_double(s, i);
                break;
            case SQLITE_BLOB:
                // SQLite's buffer is valid only until the next step, so the bytes are copied.
                row[i] = QByteArray(static_cast<const char*>(sqlite3_column_blob(s, i)),
                                    sqlite3_column_bytes(s, i));
                break;
            default: {
                const QString text = QString::fromUtf8(
                    reinterpret_cast<const char*>(sqlite3_column_text(s, i)), sqlite3_column_bytes(s, i));
                if (dates[i]) {
                    QDateTime dt = QDateTime::fromString(text, QLatin1String(kDateFormat));
                    // Second try for text in another ISO form, such as "2021-03-07T09:05:00". Text
                    // that is no date at all is handed over unchanged instead of being lost.
                    if (!dt.isValid()) dt = QDateTime::fromString(text, Qt::ISODate);
                    row[i] = dt.isValid() ? QVariant(dt) : QVariant(text);
                } else {
                    row[i] = text;
                }
            }
            }
        }
        r.rows << row;
    }
    // Has to wait until all rows are read, because ties lie beyond the first n.
    applyTop(rw, r);
    return r;
}

void StagingDatabase::execute(const QString& jetSql) {
    Statement st(m_db, rewriteJetSql(jetSql).sql);
    // Stepping to the end carries the statement out; rows it may return are dropped.
    while (st.step()) {
    }
}

QStringList StagingDatabase::tableNames() const {
    QStringList names;
    Statement st(m_db, QStringLiteral("SELECT name FROM sqlite_schema WHERE type='table' ORDER BY name"));
    while (st.step())
        names << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    return names;
}

bool StagingDatabase::hasTable(const QString& table) const {
    Statement st(m_db,
                 QStringLiteral("SELECT 1 FROM sqlite_schema WHERE type='table' AND name=?1 COLLATE NOCASE"));
    st.bind(1, table);
    // One row is enough to answer, so the statement is stepped once.
    return st.step();
}

QVector<StagingColumn> StagingDatabase::columns(const QString& table) const {
    QVector<StagingColumn> cols;
    Statement st(m_db, QStringLiteral("SELECT name, type FROM pragma_table_info(?1)"));
    st.bind(1, table);
    while (st.step())
        cols << StagingColumn{
            QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0))),
            typeOfDeclared(
                QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1))))};
    return cols;
}

void StagingDatabase::indexColumnsEndingWith(const QString& suffix) {
    // Index names are shared by the whole database, so the counter runs on across tables. With the
    // suffix "ID", CustomerID gets an index, but a column named just ID does not.
    int n = 0;
    for (const QString& table : tableNames())
        for (const StagingColumn& c : columns(table))
            if (c.name.endsWith(suffix) && c.name.size() > suffix.size())
                execNative(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                               .arg(quoteName(QStringLiteral("kv_ix%1").arg(++n)), quoteName(table),
                                    quoteName(c.name)));
}

} // namespace jet
