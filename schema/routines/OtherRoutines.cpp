/*
 * Small look-ups and value builders working on positional arguments: a form's id from its name,
 * the next number of a register, and two date-time helpers. Nothing here writes to the database,
 * so a number made here is not reserved by making it.
 */
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RoutineValues.h"
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

QVariant formName2FormId(sqlite3* db, const Args& a) {
    const QString name = textArg(a.value(0));
    if (name.isNull()) return {};
    // Several groups may hold a valid form of this name; the lowest otgLevel wins.
    KeptQuery q(db, "SELECT F.frmID FROM _Forms F INNER JOIN _ObjectGroup G ON F.frm_otgID=G.otgID"
                    " WHERE F.frmName=?1 AND F.frmValid<>0"
                    " AND (G.otgID=(SELECT sogID FROM _Organization ORDER BY rowid LIMIT 1) OR G.otgLevel>1)"
                    " ORDER BY G.otgLevel LIMIT 1");
    const QString id = firstText(q->bind(1, name));
    return id.isNull() ? QVariant() : QVariant(id);
}

QVariant generDocNum(sqlite3* db, const Args& a) {
    const QString reg = textArg(a.value(0));
    KeptQuery q(db, "SELECT nrgPrefix, nrgLenght, nrgMinValue FROM _NumReg WHERE nrgID=?1");
    if (reg.isNull() || !q->bind(1, reg).next()) return QStringLiteral("UNK");
    const QString prefix = q->text(0);
    const qint64 length = q->integer(1);
    const qint64 minimum = q->isNull(2) ? 1 : q->integer(2);
    qint64 counter = minimum;
    const QString highest = textArg(a.value(1)).trimmed();
    // A highest number with another prefix or a tail that is no number leaves the counter at the
    // minimum.
    if (!highest.isEmpty() && highest.startsWith(prefix, Qt::CaseInsensitive)) {
        bool ok = false;
        const qint64 n = highest.mid(prefix.size()).toLongLong(&ok);
        if (ok) counter = qMax(n + 1, minimum);
    }
    // The length counts the prefix: prefix "A", length 6 and highest "A00041" give width 5 and
    // "A00042". A counter wider than that is not cut.
    const int width = int(qMax<qint64>(length - prefix.size(), 0));
    return prefix + QStringLiteral("%1").arg(counter, width, 10, QLatin1Char('0'));
}

QVariant combineDateAndTime(const Args& a) {
    const auto date = dateArg(a.value(0));
    if (!date) return {};
    const auto time = dateArg(a.value(1));
    return QDateTime(date->date(), time ? time->time() : QTime(0, 0));
}

QVariant timeOf(const Args& a) {
    const auto value = dateArg(a.value(0));
    if (!value) return {};
    // One fixed day for every value, so results differ by time alone.
    return QDateTime(QDate(1900, 1, 1), value->time());
}

} // namespace schema::routines
