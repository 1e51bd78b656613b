/*
 * The shared ground for routines that change documents: running a body as one undoable step,
 * refusing with an error, finding accounts, checking rights, and writing documents with their
 * entity row, number and links. A routine puts its work into runAsOneStep and calls the other
 * helpers from that body, so an error thrown by one of them takes back what the earlier ones
 * wrote. Keys and times are made here too, so that the rows share one format.
 */
#include "schema/routines/RoutineWrites.h"
#include "platform/sqlclient/SqlClient.h"
#include "platform/tsql/Runtime.h"
#include "schema/routines/DocumentRoutines.h"
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RightsRoutines.h"
#include "schema/routines/RoutineValues.h"
#include <QStringList>
#include <QUuid>

namespace schema::routines {
namespace {

// A savepoint around one call: released on success, undone when an error leaves it.
class Step {
public:
    explicit Step(sqlite3* db) : m_db(db) { NativeQuery(db, "SAVEPOINT kv_routine").run(); }
    // ROLLBACK TO undoes the changes but leaves the savepoint on the stack, hence the RELEASE
    // after it. Plain sqlite3_exec is used because this runs while an exception unwinds, when
    // another one would end the program.
    ~Step() {
        if (m_open) {
            sqlite3_exec(m_db, "ROLLBACK TO kv_routine", nullptr, nullptr, nullptr);
            sqlite3_exec(m_db, "RELEASE kv_routine", nullptr, nullptr, nullptr);
        }
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    // The flag is cleared only after the release, so a release that throws still leads to the
    // rollback.
    void done() {
        NativeQuery(m_db, "RELEASE kv_routine").run();
        m_open = false;
    }

private:
    sqlite3* m_db;
    bool m_open = true;
};

QStringList transactionColumns(sqlite3* db) {
    KeptQuery q(db, "SELECT name FROM pragma_table_info('Transactions')");
    QStringList columns;
    while (q->next())
        columns << q->text(0);
    return columns;
}

} // namespace

// The step is declared outside the try, so the rollback happens as the rewritten error leaves the
// function. Errors of other types pass with their own text but are undone too. Calls may nest:
// SQLite resolves the repeated savepoint name to the innermost one.
void runAsOneStep(sqlite3* db, const QString& failure, const std::function<void()>& body) {
    Step step(db);
    try {
        body();
    } catch (const sqlclient::SqlError& e) {
        throw sqlclient::SqlError(failure + QStringLiteral(": ") + e.message(), 50000, 16);
    } catch (const kvp::Exception& e) {
        throw sqlclient::SqlError(failure + QStringLiteral(": ") + e.message(), 50000, 16);
    }
    step.done();
}

void refuse(const QString& message) {
    throw sqlclient::SqlError(message, 50000, 16);
}

QString newKey() {
    return QUuid::createUuid().toString(QUuid::Id128).toUpper();
}

QString storedNow() {
    return tsql::toStoredDate(QDateTime::currentDateTime());
}

QString storedToday() {
    return dayStart(QDate::currentDate());
}

namespace {

std::optional<Account> accountFrom(NativeQuery& q) {
    if (!q.next()) return std::nullopt;
    return Account{q.text(0).trimmed(), q.text(1), q.text(2)};
}

} // namespace

std::optional<Account> accountById(sqlite3* db, const QString& id) {
    if (id.trimmed().isEmpty()) return std::nullopt;
    KeptQuery q(db, "SELECT usgID, usgLoginName, usgName FROM _UsersGroups WHERE usgID=?1 AND usgType=1");
    return accountFrom(q->bind(1, id.trimmed()));
}

std::optional<Account> accountByName(sqlite3* db, const QString& nameOrLogin) {
    if (nameOrLogin.trimmed().isEmpty()) return std::nullopt;
    KeptQuery q(
        db, "SELECT usgID, usgLoginName, usgName FROM _UsersGroups WHERE usgType=1"
            " AND (lower(usgLoginName)=lower(?1) OR lower(usgName)=lower(?1)) ORDER BY usgLoginName LIMIT 1");
    return accountFrom(q->bind(1, nameOrLogin.trimmed()));
}

// An empty node has nothing to check. A NULL answer from isCirReadOnly, as for an unknown node,
// converts to 0 and so does not refuse; existence has to be checked elsewhere.
void requireWritable(sqlite3* db, const QString& node, const Account& user) {
    if (node.isEmpty()) return;
    if (isCirReadOnly(db, {node, user.id, QDateTime::currentDateTime()}).toInt() == 1)
        refuse(QStringLiteral("The node %1 is read-only for the user %2").arg(node, user.login));
}

// Dates are bound as stored text and booleans as 0 or 1, so written values compare correctly with
// the text the queries bind.
void bindValue(NativeQuery& q, int index, const QVariant& value) {
    if (isNullArg(value)) {
        q.bindNull(index);
        return;
    }
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Bool:
        q.bind(index, value.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        q.SqliteQuery::bind(index, value.toDouble());
        break;
    case QMetaType::QDateTime:
        q.bind(index, tsql::toStoredDate(value.toDateTime()));
        break;
    case QMetaType::QDate:
        q.bind(index, dayStart(value.toDate()));
        break;
    default:
        q.bind(index, value.toString());
    }
}

// Inserts a document and returns its new key. With a source, the columns not named in values are
// copied from that document; without one, they take the table's defaults. The two inserts have no
// savepoint of their own, so a caller that needs both or neither wraps the call in runAsOneStep.
QString writeDocument(sqlite3* db, const QString& source, const Columns& values, const QString& who) {
    const QString key = newKey();
    QStringList columns{QStringLiteral("trId")}, picks{QStringLiteral("?1")};
    QStringList given;
    for (const auto& v : values) {
        given << v.first.toLower();
        columns << v.first;
        // picks already holds ?1 for the key, so the first value becomes ?2. With two values these
        // are ?2 and ?3, and the source is bound as ?4, which is values.size() + 2.
        picks << QStringLiteral("?%1").arg(picks.size() + 1);
    }
    if (!source.isEmpty()) {
        for (const QString& c : transactionColumns(db)) {
            if (c.compare(QLatin1String("trId"), Qt::CaseInsensitive) == 0 || given.contains(c.toLower()))
                continue;
            columns << c;
            picks << c;
        }
    }
    const QString sql =
        source.isEmpty()
            ? QStringLiteral("INSERT INTO Transactions (%1) VALUES (%2)")
                  .arg(columns.join(u','), picks.join(u','))
            : QStringLiteral("INSERT INTO Transactions (%1) SELECT %2 FROM Transactions WHERE trId=?%3")
                  .arg(columns.join(u','), picks.join(u','))
                  .arg(values.size() + 2);
    NativeQuery insert(db, sql.toUtf8());
    insert.bind(1, key);
    for (int i = 0; i < values.size(); ++i)
        bindValue(insert, i + 2, values[i].second);
    if (!source.isEmpty()) insert.bind(int(values.size()) + 2, source);
    insert.run();
    // The INSERT from SELECT adds no row when the source does not exist, and SQLite reports no
    // error for that.
    if (sqlite3_changes(db) != 1) refuse(QStringLiteral("The document %1 could not be copied").arg(source));
    KeptQuery entity(db,
                     "INSERT INTO EntityItem (eitID, eit_entID, eitWhoInserted, eitWhenInserted, eitValid)"
                     " VALUES (?1, 470, ?2, ?3, 1)");
    entity->bind(1, key).bind(2, who).bind(3, storedNow()).run();
    return key;
}

int documentClass(qint64 type) {
    switch (type) {
    case 301010:
        return 1;
    case 302001:
    case 302010:
    case 302020:
    case 301091:
        return 2;
    case 303001:
    case 303010:
        return 3;
    case 304010:
        return 4;
    default:
        return 0;
    }
}

// Takes the first rule, in row order, whose inferior type is of the wanted class. With inferior
// types 302001 and then 303010 and class 3, the first is class 2 and is passed over, and 303010 is
// returned with its own ttrInferior_tsitId, or 0 when that is NULL.
QPair<qint64, qint64> followUpType(sqlite3* db, qint64 superior, int wantedClass, qint64 fallback) {
    KeptQuery q(db, "SELECT ttrInferior_ttId, COALESCE(ttrInferior_tsitId, 0) FROM TranTypeRule"
                    " WHERE ttrSuperior_ttId=?1 AND ttrInferior_ttId IS NOT NULL ORDER BY ttrRowNo, ttrId");
    q->bind(1, superior);
    while (q->next())
        if (documentClass(q->integer(0)) == wantedClass) return {q->integer(0), q->integer(1)};
    return {fallback, 0};
}

// Without a source register the default one is looked up; IS NULL sorts as 0 before 1, so a
// register made for this type wins over one for all types. The highest number is read from the
// stored documents, so the new document must be written before the next number is asked for. No
// register gives a pair of null strings.
QPair<QString, QString> nextDocumentNumber(sqlite3* db, qint64 type, const QString& sourceRegister) {
    QString reg = sourceRegister.trimmed();
    if (reg.isEmpty()) {
        KeptQuery q(db, "SELECT R.nrgID FROM _NumReg R INNER JOIN _NumRegDefinition D ON R.nrg_nrdID=D.nrdID"
                        " INNER JOIN _Tables T ON D.nrd_tblID=T.tblID WHERE T.tblName='Transactions'"
                        " AND R.nrgDefault=1 AND R.nrgValid<>0 AND COALESCE(R.nrgClosed,0)=0"
                        " AND (R.nrgValidityDateFrom IS NULL OR R.nrgValidityDateFrom<=?2)"
                        " AND (R.nrgValidityDateTo IS NULL OR R.nrgValidityDateTo>=?2)"
                        " AND (R.nrgDecompValInt IS NULL OR R.nrgDecompValInt=?1)"
                        " ORDER BY R.nrgDecompValInt IS NULL, R.nrgID LIMIT 1");
        reg = firstText(q->bind(1, type).bind(2, storedNow()));
    }
    if (reg.isEmpty()) return {};
    KeptQuery highest(db, "SELECT MAX(trADocNo) FROM Transactions WHERE tr_nrgId=?1");
    const QString last = firstText(highest->bind(1, reg));
    return {reg, generDocNum(db, {reg, last}).toString()};
}

// roleFlag becomes part of the SQL text, so it must be a column name fixed in the code. Among
// several resources the lowest r2cId wins.
QString assignedResource(sqlite3* db, const QString& node, const char* roleFlag) {
    const QByteArray sql = QByteArray("SELECT r2c_resId FROM Res2CatItemRole WHERE r2c_cirId=?1 AND ") +
                           roleFlag + "=1 AND r2c_resId IS NOT NULL ORDER BY r2cId LIMIT 1";
    KeptQuery q(db, sql);
    return firstText(q->bind(1, node)).trimmed();
}

void linkDocuments(sqlite3* db, const QString& child, const QString& parent, qint64 kind) {
    KeptQuery q(db,
                "INSERT INTO EI2EI (e2eID, e2e_eitID, e2eParent_eitID, e2e_esuID) VALUES (?1, ?2, ?3, ?4)");
    q->bind(1, newKey()).bind(2, child).bind(3, parent).bind(4, kind).run();
}

void touchEntity(sqlite3* db, const QString& id, const QString& who) {
    KeptQuery q(db, "UPDATE EntityItem SET eitWhoUpdated=?2, eitWhenUpdated=?3 WHERE eitID=?1");
    q->bind(1, id).bind(2, who).bind(3, storedNow()).run();
}

// A document that is unknown or has no group is left alone. The reset ends the read before the
// recalculation starts on the same connection.
void recalcGroupOf(sqlite3* db, const QString& document) {
    KeptQuery q(db, "SELECT tr_tseId FROM Transactions WHERE trId=?1");
    q->bind(1, document);
    if (!q->next() || q->isNull(0)) return;
    const qint64 group = q->integer(0);
    q->reset();
    recalcDocTset(db, {group});
}

} // namespace schema::routines
