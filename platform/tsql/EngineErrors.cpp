/*
 * Turns a failure reported by SQLite into an SqlError with a SQL Server number and wording.
 * sqliteError() copies the connection's message and extended code first, then tries its tests in
 * order: lost file, foreign-key marker, missing names, constraints, value errors and locks. What
 * none of them recognizes ends as kGeneric with SQLite's own text. Foreign-key details travel
 * through SQLite as one '|'-separated string, written by foreignKeyMarker() and read back here.
 * Key violations need further queries on the same connection to tell a primary key from another
 * unique index and to find its name.
 */
#include "platform/tsql/EngineErrors.h"
#include "platform/sqlite/SqliteQuery.h"
#include "platform/tsql/Catalog.h"
#include "platform/tsql/ValueErrors.h"
#include <optional>
#include <QRegularExpression>
#include <QStringList>
#include <sqlite3.h>

namespace tsql {

// Severity 16 with state 1 is an ordinary error; the lost-file error in sqliteError() is built
// separately because it needs severity 20 and the extra flag.
sqlclient::SqlError makeError(int number, const QString& message, int position) {
    return sqlclient::SqlError(message, number, 16, 1, position);
}

// The low byte of an extended code is its primary code, so SQLITE_IOERR_READ (266) & 0xff gives
// SQLITE_IOERR (10) and all I/O variants match. SQLITE_READONLY_DBMOVED is compared whole, because
// its primary code SQLITE_READONLY also covers plain write refusals on an intact file.
bool isFileLost(int extendedCode) {
    const int primary = extendedCode & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB || primary == SQLITE_IOERR ||
           extendedCode == SQLITE_READONLY_DBMOVED;
}

bool isStatementLevelError(int number) {
    switch (number) {
    case 544:  // explicit identity value while IDENTITY_INSERT is OFF
    case 545:  // no identity value while it is ON
    case 8101: // ... or without a column list
    case 8134: // divide by zero
        return true;
    default:
        break;
    }
    // Reached by numbers without a case label above. What neither list names, a syntax error (102)
    // for example, gives false.
    return number == err::kDuplicateKey || number == err::kDuplicateIndexKey ||
           number == err::kNullNotAllowed || number == err::kForeignKey || number == err::kTruncated ||
           number == err::kArithmeticOverflow || number == err::kDivideByZero;
}

sqlclient::SqlError foreignKeyError(const QString& statementKind, bool reference, const QString& constraint,
                                    const QString& database, const QString& table, const QString& column) {
    // One arg() call with all six strings fills the places in a single pass, so a name that itself
    // contains "%1" is not taken for a place to fill.
    return makeError(err::kForeignKey,
                     QStringLiteral("The %1 statement conflicted with the %2 constraint \"%3\". The conflict "
                                    "occurred in database \"%4\", table \"dbo.%5\", column '%6'.")
                         .arg(statementKind,
                              reference ? QStringLiteral("REFERENCE") : QStringLiteral("FOREIGN KEY"),
                              constraint, database, table, column));
}

// First field of the message and the sign by which sqliteError() knows it, so writer and reader
// must share this constant.
static constexpr QLatin1StringView kForeignKeyMarker("__kv_fk");

QString foreignKeyMarker(const QString& statementKind, bool reference, const QString& constraint,
                         const QString& table, const QString& column) {
    // The order of the fields is a contract with foreignKeyFromMarker(), which reads them by
    // index. Example: __kv_fk|INSERT|FOREIGN KEY|FK_Order_Cust|Cust|Id.
    return QStringList{kForeignKeyMarker,
                       statementKind,
                       reference ? QStringLiteral("REFERENCE") : QStringLiteral("FOREIGN KEY"),
                       constraint,
                       table,
                       column}
        .join(u'|');
}

// The error a foreign-key trigger raised, in the words of the connection's database.
static std::optional<sqlclient::SqlError> foreignKeyFromMarker(sqlite3* db, const QString& msg) {
    const QStringList f = msg.split(u'|');
    // Any other shape gives nullopt, and sqliteError() goes on with its remaining tests.
    if (f.size() != 6 || f[0] != kForeignKeyMarker) return std::nullopt;
    // The marker carries no database name, as its text is fixed when the trigger is created; the
    // name comes from the connection that reports the error.
    const Catalog* cat = db ? Catalog::of(db) : nullptr;
    return foreignKeyError(f[1], f[2] == u"REFERENCE", f[3],
                           cat ? cat->databaseName() : QStringLiteral("main"), f[4], f[5]);
}

// SQLite names columns as "table.column": for "Orders.Id" this gives "Id" and tableOf() gives
// "Orders". A name without a dot comes back whole from both.
static QString unqualified(const QString& name) {
    const qsizetype dot = name.lastIndexOf(u'.');
    return dot < 0 ? name : name.mid(dot + 1);
}

static QString tableOf(const QString& qualified) {
    const qsizetype dot = qualified.indexOf(u'.');
    return dot < 0 ? qualified : qualified.left(dot);
}

// Whether the failing column list is the primary key of the table (2627), not
// another unique index (2601): SQLite names the columns, the catalogue the key.
static bool isPrimaryKeyViolation(sqlite3* db, const QString& table, const QStringList& columns) {
    auto st = kvsqlite::SqliteQuery::tryPrepare(db, "SELECT name FROM pragma_table_info(?) WHERE pk>0");
    // If the key columns cannot be read, the violation counts as one of the primary key.
    if (!st.valid()) return true;
    st.bind(1, table);
    QStringList pk;
    while (st.step())
        pk << st.text(0).toLower();
    QStringList cols;
    for (const QString& c : columns)
        cols << unqualified(c).toLower();
    // Both lists are lower-cased and sorted, so neither case nor column order matters: a message
    // naming "T.B, T.A" matches a key declared (a, b). A table without a primary key never
    // matches.
    pk.sort();
    cols.sort();
    return !pk.isEmpty() && pk == cols;
}

// The key's constraint name as the catalogue keeps it, "PK_<table>" otherwise.
static QString primaryKeyName(sqlite3* db, const QString& table) {
    QString name = QStringLiteral("PK_") + table;
    // __kv_objects is joined to itself: k is the key's own row, t the user table it hangs from.
    // With no such row, or a failed prepare, the built name stays.
    auto st = kvsqlite::SqliteQuery::tryPrepare(
        db, "SELECT k.name FROM __kv_objects k JOIN __kv_objects t ON k.parent_id=t.id "
            "WHERE k.xtype='PK' AND t.xtype='U' AND t.name=?1");
    if (st.valid() && st.bind(1, table).step()) name = st.text(0);
    return name;
}

sqlclient::SqlError sqliteError(sqlite3* db, int rc, const QString& statementKind) {
    // Message and code are copied before anything else, because the key lookups further down run
    // statements on this connection and would replace them. Without a handle, only the general
    // text for `rc` is available.
    const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    // Tested before the rest, since no statement-level wording fits a lost file. Both codes count:
    // the handle's and the one the caller passed.
    if (isFileLost(ext) || isFileLost(rc)) {
        // SQLite gives a null or empty file name for a memory or temporary database, shown as
        // "(memory)".
        const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
        // Severity 20 as a server's fatal error: the session ends, the program reports a lost link.
        return sqlclient::SqlError(
            QStringLiteral("The database file %1 is damaged, cut short or gone (%2).")
                .arg(file && *file ? QString::fromUtf8(file) : QStringLiteral("(memory)"), msg),
            err::kDatabaseLost, 20, 0, -1, true);
    }
    const QString kind = statementKind.isEmpty() ? QStringLiteral("INSERT") : statementKind;
    // The schema prefix stays out of the captured name: "no such table: main.Orders" gives
    // "Orders".
    static const QRegularExpression noTable(QStringLiteral("^no such table: (?:main\\.|temp\\.)?(.+)$"));
    static const QRegularExpression noColumn(QStringLiteral("^no such column: (.+)$"));
    // RAISE(ABORT) reports SQLITE_CONSTRAINT_TRIGGER, which none of the constraint tests below
    // handles; without this step the raw marker would reach the user as a generic error.
    if (msg.startsWith(kForeignKeyMarker))
        if (auto fk = foreignKeyFromMarker(db, msg)) return *fk;
    if (auto m = noTable.match(msg); m.hasMatch())
        return makeError(err::kInvalidObject, QStringLiteral("Invalid object name '%1'.").arg(m.captured(1)));
    if (auto m = noColumn.match(msg); m.hasMatch()) {
        const QString name = m.captured(1);
        // SQL Server has a separate error for qualified names: "o.Price" gives 4104, "Price" gives
        // 207.
        if (name.contains(u'.'))
            return makeError(
                4104, QStringLiteral("The multi-part identifier \"%1\" could not be bound.").arg(name));
        return makeError(err::kInvalidColumn, QStringLiteral("Invalid column name '%1'.").arg(name));
    }
    static const QRegularExpression noFunction(QStringLiteral("^no such function: (.+)$"));
    if (auto m = noFunction.match(msg); m.hasMatch())
        return makeError(
            err::kUnknownFunction,
            QStringLiteral("'%1' is not a recognized built-in function name.").arg(m.captured(1)));
    if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || ext == SQLITE_CONSTRAINT_UNIQUE) {
        // "UNIQUE constraint failed: T.a, T.b" leaves "T.a, T.b" after the first colon; the table
        // is then taken from the first entry.
        const QString cols = msg.section(u':', 1).trimmed();
        const QStringList list = cols.split(u',', Qt::SkipEmptyParts);
        const QString table = list.isEmpty() ? QString() : tableOf(list.first().trimmed());
        QStringList trimmed;
        for (const QString& c : list)
            trimmed << c.trimmed();
        // SQLITE_CONSTRAINT_UNIQUE alone does not settle it, because the key may be held by a
        // unique index; only then are the columns compared with the catalogue's key.
        if (ext == SQLITE_CONSTRAINT_PRIMARYKEY || isPrimaryKeyViolation(db, table, trimmed))
            return makeError(
                err::kDuplicateKey,
                QStringLiteral("Violation of PRIMARY KEY constraint '%1'. Cannot insert duplicate key "
                               "in object 'dbo.%2'.")
                    .arg(primaryKeyName(db, table), table));
        return makeError(
            err::kDuplicateIndexKey,
            QStringLiteral("Cannot insert duplicate key row in object 'dbo.%1' with unique index.")
                .arg(table));
    }
    if (ext == SQLITE_CONSTRAINT_NOTNULL) {
        // "NOT NULL constraint failed: T.c" leaves "T.c", which is split into column and table for
        // the message.
        const QString col = msg.section(u':', 1).trimmed();
        return makeError(
            err::kNullNotAllowed,
            QStringLiteral("Cannot insert the value NULL into column '%1', table 'dbo.%2'; column does "
                           "not allow nulls. %3 fails.")
                .arg(unqualified(col), tableOf(col), kind));
    }
    // SQLite's built-in foreign-key check names neither constraint nor table, so this wording has
    // to do without them.
    if (ext == SQLITE_CONSTRAINT_FOREIGNKEY)
        return makeError(
            err::kForeignKey,
            QStringLiteral("The %1 statement conflicted with a FOREIGN KEY constraint.").arg(kind));
    if (msg.contains(u"syntax error"))
        return makeError(err::kSyntax, QStringLiteral("Incorrect syntax: %1").arg(msg));
    // A nonzero number means the text is already a known value error, so it is passed on
    // unchanged.
    if (const int number = numberOfValueMessage(msg)) return makeError(number, msg);
    if (msg.startsWith(u"misuse of window function"))
        return makeError(
            4108, QStringLiteral("Windowed functions can only appear in the SELECT or ORDER BY clauses."));
    if (msg == u"integer overflow") // SQLite's sum() of integers
        return makeError(
            err::kArithmeticOverflow,
            QStringLiteral("Arithmetic overflow error converting expression to data type bigint."));
    // Masking to the primary code also catches variants such as SQLITE_BUSY_SNAPSHOT (517 & 0xff =
    // 5).
    if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED)
        return makeError(1222, QStringLiteral("Lock request time out period exceeded."));
    return makeError(err::kGeneric, msg);
}

} // namespace tsql
