/*
 * Recalculates the rate stored on transactions of one kind from their resource's hourly rate,
 * expressed in the transaction's own unit. The rows are read first and the differing rates
 * collected; only then are they written, each followed by a touch in the user's name. Rows without
 * a resource or date, in status 7 or 9, or of a task read-only for the user keep their rate.
 */
#include "schema/routines/RateUpdateRoutines.h"
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RightsRoutines.h"
#include "schema/routines/RoutineValues.h"
#include "schema/routines/RoutineWrites.h"
#include "schema/routines/UnitRoutines.h"
#include <cmath>
#include <QHash>

namespace schema::routines {

void updTranResRate(sqlite3* db, const Args& a) {
    const QString kind = textArg(a.value(0)).trimmed().toUpper();
    const QString userId = textArg(a.value(1)).trimmed();
    runAsOneStep(db, QStringLiteral("The rates of kind %1 could not be updated").arg(kind), [&] {
        // The kind only picks one of three fixed conditions. A NULL tr_ttId meets none of them, as
        // NOT IN is not true for NULL.
        QByteArray types;
        if (kind == QLatin1String("O"))
            types = "tr_ttId IN (302001, 302010, 302020, 301091)";
        else if (kind == QLatin1String("R"))
            types = "tr_ttId IN (303001, 303010)";
        else if (kind == QLatin1String("X"))
            types = "tr_ttId NOT IN (302001, 302010, 302020, 301091, 303001, 303010)";
        else
            refuse(QStringLiteral("The kind %1 is none of O, R and X").arg(kind));
        const auto user = accountById(db, userId);
        if (!user) refuse(QStringLiteral("The user %1 does not exist").arg(userId));
        NativeQuery q(db, "SELECT trId, trB_resId, trADate, COALESCE(trNorm_uomID, 2), trRate, tr_cirId"
                          " FROM Transactions WHERE " +
                              types +
                              " AND trB_resId IS NOT NULL AND trADate IS NOT NULL"
                              " AND COALESCE(tr_tsetId, 0) NOT IN (7, 9)");
        struct Change {
            QString id;
            double rate;
        };
        QVector<Change> changes;
        // Rights are asked once per task, all at the same moment, since many rows share a task.
        QHash<QString, bool> readOnly;
        const QDateTime now = QDateTime::currentDateTime();
        while (q.next()) {
            const QString task = q.text(5).trimmed();
            if (!task.isEmpty()) {
                auto it = readOnly.find(task);
                if (it == readOnly.end())
                    it = readOnly.insert(task, isCirReadOnly(db, {task, user->id, now}).toInt() == 1);
                if (*it) continue;
            }
            const QVariant hourly = getRateByRes(db, {q.text(1), q.text(2), 1});
            // Without an hourly rate or a unit conversion the old rate stays; it is not cleared.
            if (hourly.isNull()) continue;
            const QVariant hours = convertUom(db, {1.0, q.integer(3), kHourUnit});
            if (hours.isNull()) continue;
            // Rounded to four decimals: an hourly 50 with a factor of 1/60 gives 0.8333.
            const double rate = std::round(hourly.toDouble() * hours.toDouble() * 10000.0) / 10000.0;
            // An equal rate is skipped, so its row is not touched either; a NULL rate is always
            // filled.
            if (!q.isNull(4) && std::abs(q.real(4) - rate) < 1e-9) continue;
            changes.push_back({q.text(0), rate});
        }
        KeptQuery write(db, "UPDATE Transactions SET trRate=?2 WHERE trId=?1");
        for (const Change& c : changes) {
            write->bind(1, c.id);
            write->SqliteQuery::bind(2, c.rate);
            write->run();
            write->reset();
            touchEntity(db, c.id, user->name);
        }
    });
}

} // namespace schema::routines
