/*
 * Writes orders from three starting points, the tasks due on a day, a request and a finished
 * report, and closes the orders that a report has overtaken. Each routine does its work inside
 * runAsOneStep, checks its arguments there, and collects the column values before it calls
 * writeDocument. Links, coactions and the group's status follow, since they need the document's
 * id. An external status of 7 or 9 takes an order out of the open ones, and a missing status
 * counts as 0, thus open.
 */
#include "schema/routines/OrderRoutines.h"
#include "platform/tsql/Runtime.h"
#include "schema/routines/CoactionRoutines.h"
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RightsRoutines.h"
#include "schema/routines/RoutineValues.h"
#include "schema/routines/RoutineWrites.h"
#include "schema/routines/UnitRoutines.h"
#include "schema/routines/VarianceRoutines.h"

namespace schema::routines {
namespace {

// A time of day is stored as a date-time on this fixed day; the base itself stands for midnight.
const QDateTime kTimeBase(QDate(2003, 1, 1), QTime(0, 0));

// Seconds are dropped: 14:35:50 becomes 2003-01-01 14:35.
QDateTime timeOfDay(const QTime& t) {
    return QDateTime(kTimeBase.date(), QTime(t.hour(), t.minute()));
}

Account requireAccount(sqlite3* db, const QString& id) {
    const auto user = accountById(db, id);
    // The line after this relies on refuse not returning, as do the checks in the routines below.
    if (!user) refuse(QStringLiteral("The user %1 does not exist").arg(id));
    return *user;
}

// Number, register, "Whom" and coordinator of a new document on the task.
void addNumberAndPeople(sqlite3* db, Columns& values, qint64 type, const QString& task,
                        const QString& sourceRegister) {
    // An empty number or register is passed on as NULL, whereas a missing "Whom" or coordinator is
    // left out of the values altogether.
    const auto number = nextDocumentNumber(db, type, sourceRegister);
    values << QPair<QString, QVariant>{QStringLiteral("tr_nrgId"),
                                       number.first.isEmpty() ? QVariant() : number.first}
           << QPair<QString, QVariant>{QStringLiteral("trADocNo"),
                                       number.second.isEmpty() ? QVariant() : number.second};
    const QString whom = assignedResource(db, task, "r2cDefault");
    const QString coordinator = assignedResource(db, task, "r2cCoordinator");
    if (!whom.isEmpty()) values << QPair<QString, QVariant>{QStringLiteral("trB_resId"), whom};
    if (!coordinator.isEmpty()) values << QPair<QString, QVariant>{QStringLiteral("trC_resId"), coordinator};
}

} // namespace

// The unary plus keeps SQLite from using an index on the type, so the search can go by the task.
// The automatic routines ask this first, so that a task with an open order gets no second one.
bool hasOpenOrder(sqlite3* db, const QString& task) {
    KeptQuery q(
        db, "SELECT 1 FROM Transactions WHERE tr_cirId=?1 AND +tr_ttId IN (302001, 302010, 302020, 301091)"
            " AND COALESCE(tr_tsetId, 0) NOT IN (7, 9) LIMIT 1");
    return q->bind(1, task).next();
}

// The task is read through the document's row, so the document has to be written before this is
// called. The resources are collected and the statement reset before the first coaction is made,
// because that adds documents to a table this query reads.
void writeTaskCoactions(sqlite3* db, const QString& document, const QString& userId) {
    KeptQuery q(db,
                "SELECT DISTINCT R.r2c_resId FROM Res2CatItemRole R INNER JOIN Transactions T"
                " ON T.tr_cirId=R.r2c_cirId WHERE T.trId=?1 AND R.r2cCoaction=1 AND R.r2c_resId IS NOT NULL");
    q->bind(1, document);
    QStringList resources;
    while (q->next())
        resources << q->text(0).trimmed();
    q->reset();
    for (const QString& resource : resources)
        generOrderCoaction(db, {document, resource, userId});
}

// Running it again for the same date adds nothing for a task that got its order the first time:
// that order has type 302001 and status 0, which hasOpenOrder finds until it is closed or
// cancelled.
Rows generOrders(sqlite3* db, const Args& a) {
    const QString userId = textArg(a.value(0)).trimmed();
    const auto date = dateArg(a.value(1));
    qint64 written = 0;
    runAsOneStep(db, QStringLiteral("Orders for %1 could not be generated").arg(textArg(a.value(1))), [&] {
        const Account user = requireAccount(db, userId);
        if (!date) refuse(QStringLiteral("No date to generate orders for"));
        const QDate day = date->date();
        // The last second of the day, so that work falling due at any hour of it is included.
        const QDateTime dueBy(day, QTime(23, 59, 59));
        // The list is complete and its statement released at the end of the block, before any
        // order is written.
        QStringList tasks;
        {
            KeptQuery q(
                db, "SELECT R.cirId FROM CatItemRole R WHERE R.cirAutoGen=1"
                    " AND EXISTS (SELECT 1 FROM CirFrequency F WHERE F.cirf_cirId=R.cirId) ORDER BY R.cirId");
            while (q->next())
                tasks << q->text(0).trimmed();
        }
        KeptQuery priority(db, "SELECT 1 FROM PriorityReg WHERE prgId=?1");
        for (const QString& task : tasks) {
            // From here each test passes over one task and goes on with the next: no production
            // line position on that day, an open order, read-only for the user, or nothing due.
            // None of them stops the run.
            if (positionAt(db, task, kProductionLine, QDateTime(day, QTime(0, 0))).isNull()) continue;
            if (hasOpenOrder(db, task)) continue;
            if (isCirReadOnly(db, {task, user.id, QDateTime(day, QTime(0, 0))}).toInt() == 1) continue;
            const Rows due = getCirVariance(db, {task, dueBy, QVariant(), 1, 0});
            if (due.isEmpty()) continue;
            // The first due row decides the priority. A value that PriorityReg does not know is
            // left out, and the order is written without one.
            const QVariant rowPriority = due.first().value(7);
            bool isPriority = false;
            if (!rowPriority.isNull()) {
                isPriority = priority->bind(1, rowPriority.toLongLong()).next();
                // The statement is shared by all turns of the loop and has to be reset before it
                // is bound again.
                priority->reset();
            }
            // Day and time are separate columns: the day at midnight, and the time on the fixed
            // base day, here midnight as well.
            Columns values{{QStringLiteral("tr_ttId"), 302001},
                           {QStringLiteral("tr_tsitId"), 0},
                           {QStringLiteral("tr_tsetId"), 0},
                           {QStringLiteral("tr_cirId"), task},
                           {QStringLiteral("trADate"), QDateTime(day, QTime(0, 0))},
                           {QStringLiteral("trATime"), kTimeBase},
                           {QStringLiteral("trBDate"), QDateTime(day, QTime(0, 0))},
                           {QStringLiteral("trDeadline"), 0},
                           {QStringLiteral("tr_prgId"), isPriority ? rowPriority : QVariant()},
                           {QStringLiteral("trAQuantity"), 100},
                           {QStringLiteral("trBQuantity"), 100},
                           {QStringLiteral("trAUom_uomId"), 0},
                           {QStringLiteral("trBUom_uomId"), 0},
                           {QStringLiteral("tr_usgID"), user.id}};
            addNumberAndPeople(db, values, 302001, task, QString());
            const QString order = writeDocument(db, QString(), values, user.name);
            writeTaskCoactions(db, order, user.id);
            ++written;
        }
    });
    return {{written}};
}

// The report need not be linked to the order: any report of the same task that is not cancelled
// will do, if it is not earlier than the order. An order of 1 May 10:00 is closed by a report of 1
// May 10:00, but not by one of 09:30. A missing time compares as an empty text, before every
// other, so an order without a time is closed by any such report of its day.
void closeOrdersToClose(sqlite3* db, const Args& a) {
    const QString name = textArg(a.value(0)).trimmed();
    runAsOneStep(db, QStringLiteral("The orders to close could not be closed for %1").arg(name), [&] {
        if (!accountByName(db, name)) refuse(QStringLiteral("The user %1 does not exist").arg(name));
        KeptQuery q(db,
                    "SELECT O.trId FROM Transactions O INNER JOIN CatItemRole C ON C.cirId=O.tr_cirId"
                    " WHERE O.tr_ttId IN (302001, 302010) AND COALESCE(O.tr_tsetId, 0) NOT IN (7, 9)"
                    " AND C.cirAutoGen=1 AND EXISTS (SELECT 1 FROM Transactions R WHERE R.tr_cirId=O.tr_cirId"
                    " AND R.tr_ttId IN (303001, 303010) AND COALESCE(R.tr_tsetId, 0)<>9"
                    " AND (R.trADate>O.trADate OR (R.trADate=O.trADate"
                    " AND COALESCE(R.trATime, '')>=COALESCE(O.trATime, ''))))");
        // Collected first, because the update below changes the very status this query selects by.
        QStringList orders;
        while (q->next())
            orders << q->text(0);
        q->reset();
        KeptQuery close(db,
                        "UPDATE Transactions SET tr_tsetId=7, trWhoChangedStatus=?2, trWhenChangedStatus=?3"
                        " WHERE trId=?1");
        for (const QString& order : orders) {
            close->bind(1, order).bind(2, name).bind(3, storedNow()).run();
            close->reset();
            touchEntity(db, order, name);
            // Comes after the update, since the group's status is made from the statuses of its
            // documents.
            recalcGroupOf(db, order);
        }
    });
}

// The refusals come before the first write: an unknown document, one that is no request, an
// unknown user, internal status 0, an order made already, and a task that is not writable.
void generOrderFromReq(sqlite3* db, const Args& a) {
    const QString request = textArg(a.value(0)).trimmed();
    const QString userId = textArg(a.value(1)).trimmed();
    const bool withCoactions = intArg(a.value(2)).value_or(0) == 1;
    runAsOneStep(db, QStringLiteral("Order from request %1 could not be generated").arg(request), [&] {
        KeptQuery q(
            db, "SELECT tr_ttId, COALESCE(tr_tsitId, 0), tr_cirId, tr_nrgId FROM Transactions WHERE trId=?1");
        if (request.isEmpty() || !q->bind(1, request).next())
            refuse(QStringLiteral("The request %1 does not exist").arg(request));
        const qint64 type = q->integer(0), status = q->integer(1);
        const QString task = q->text(2).trimmed(), reg = q->text(3).trimmed();
        q->reset();
        if (documentClass(type) != 1) refuse(QStringLiteral("The document %1 is not a request").arg(request));
        const Account user = requireAccount(db, userId);
        if (status == 0)
            refuse(
                QStringLiteral("The status of request %1 does not allow to generate an order").arg(request));
        // Documents of other classes derived from the request do not stand in the way. The order's
        // own status is not looked at, so a cancelled one still counts as existing.
        KeptQuery orders(db, "SELECT T.tr_ttId FROM EI2EI E INNER JOIN Transactions T ON T.trId=E.e2e_eitID"
                             " WHERE E.e2eParent_eitID=?1 AND E.e2e_esuID=47001");
        orders->bind(1, request);
        while (orders->next())
            if (documentClass(orders->integer(0)) == 2)
                refuse(QStringLiteral("An order for request %1 already exists").arg(request));
        orders->reset();
        requireWritable(db, task, user);
        const auto [orderType, orderStatus] = followUpType(db, type, 2, 302010);
        // Read once, so that the day and the time below belong to the same moment even around
        // midnight.
        const QDateTime now = QDateTime::currentDateTime();
        // The request goes to writeDocument as well, and columns not listed here, such as the
        // task, are left to it. The status change and the meter readings are set to NULL outright
        // instead.
        Columns values{{QStringLiteral("tr_ttId"), orderType},
                       {QStringLiteral("tr_tsitId"), orderStatus},
                       {QStringLiteral("tr_tsetId"), 0},
                       {QStringLiteral("trADate"), QDateTime(now.date(), QTime(0, 0))},
                       {QStringLiteral("trATime"), timeOfDay(now.time())},
                       {QStringLiteral("trAQuantity"), 100},
                       {QStringLiteral("tr_usgID"), user.id},
                       {QStringLiteral("trWhoChangedStatus"), QVariant()},
                       {QStringLiteral("trWhenChangedStatus"), QVariant()},
                       {QStringLiteral("trMetricsReading"), QVariant()},
                       {QStringLiteral("trMetricsReadingReset"), QVariant()}};
        // The request's register goes along, so the number is asked for with the register the
        // request was numbered in.
        addNumberAndPeople(db, values, orderType, task, reg);
        const QString order = writeDocument(db, request, values, user.name);
        // This is the link the check above looks for, so a second call for the same request is
        // refused.
        linkDocuments(db, order, request, 47001);
        if (withCoactions) writeTaskCoactions(db, order, user.id);
        // Last, when the order and its links are in place.
        recalcGroupOf(db, order);
    });
}

// Plans the next order of a task from the date of a report and the task's frequency. Wrong
// arguments are refused, but a task that needs no order, or whose frequency is missing or cannot
// be converted, ends the routine quietly with nothing written.
void generAutoOrder(sqlite3* db, const Args& a) {
    const QString report = textArg(a.value(0)).trimmed();
    const QString resource = textArg(a.value(1)).trimmed();
    runAsOneStep(
        db, QStringLiteral("The automatic order of report %1 could not be generated").arg(report), [&] {
            // The outer joins still find a report without an entity row or a task; the flag for
            // automatic orders then reads 0.
            KeptQuery q(
                db, "SELECT T.tr_ttId, T.tr_cirId, T.trADate, T.trATime, T.tr_usgID, T.tr_prgId, T.tr_wrtId,"
                    " E.eitWhoInserted, COALESCE(C.cirAutoGen, 0) FROM Transactions T"
                    " LEFT JOIN EntityItem E ON E.eitID=T.trId LEFT JOIN CatItemRole C ON C.cirId=T.tr_cirId"
                    " WHERE T.trId=?1");
            if (report.isEmpty() || !q->bind(1, report).next())
                refuse(QStringLiteral("The report %1 does not exist").arg(report));
            const qint64 type = q->integer(0);
            const QString task = q->text(1).trimmed();
            const QDateTime day = tsql::fromStoredDate(q->text(2));
            const QDateTime time = q->isNull(3) ? kTimeBase : tsql::fromStoredDate(q->text(3));
            const QVariant owner = q->isNull(4) ? QVariant() : QVariant(q->text(4));
            const QVariant priority = q->isNull(5) ? QVariant() : QVariant(q->integer(5));
            const QVariant workType = q->isNull(6) ? QVariant() : QVariant(q->text(6));
            const QString who = q->text(7);
            const bool automatic = q->integer(8) == 1;
            q->reset();
            if (documentClass(type) != 3)
                refuse(QStringLiteral("The document %1 is not a report").arg(report));
            if (!resource.isEmpty()) {
                KeptQuery known(db, "SELECT 1 FROM Resources WHERE resId=?1");
                if (!known->bind(1, resource).next())
                    refuse(QStringLiteral("The resource %1 does not exist").arg(resource));
            }
            if (!automatic || task.isEmpty() || hasOpenOrder(db, task) || !day.isValid()) return;
            // The lowest priority number wins, a frequency without a priority comes last, and
            // cirfId settles ties, so the choice is the same each time.
            KeptQuery f(db,
                        "SELECT cirfFrequency, cirf_uomId FROM CirFrequency WHERE cirf_cirId=?1"
                        " AND cirfType IN (1, 2, 4) AND cirfFrequency IS NOT NULL AND cirf_uomId IS NOT NULL"
                        " ORDER BY COALESCE(cirfPriority, 2147483647), cirfId LIMIT 1");
            if (!f->bind(1, task).next()) return;
            const QVariant minutes = convertUom(db, {f->real(0), f->integer(1), kMinuteUnit});
            f->reset();
            if (minutes.isNull()) return;
            // Counted from the report's day and time, to the nearest second. A report of 1 March
            // 08:00 with a frequency of 1.5 days gives 2160 minutes, or 129600 seconds, and the
            // order starts on 2 March at 20:00. The values below split that into the day and the
            // time of day.
            const QDateTime start =
                QDateTime(day.date(), time.time()).addSecs(qint64(minutes.toDouble() * 60.0 + 0.5));
            const auto [orderType, orderStatus] = followUpType(db, type, 2, 302001);
            Columns values{{QStringLiteral("tr_ttId"), orderType},
                           {QStringLiteral("tr_tsitId"), orderStatus},
                           {QStringLiteral("tr_tsetId"), 0},
                           {QStringLiteral("tr_cirId"), task},
                           {QStringLiteral("trADate"), QDateTime(start.date(), QTime(0, 0))},
                           {QStringLiteral("trATime"), timeOfDay(start.time())},
                           {QStringLiteral("trA_resId"), resource.isEmpty() ? QVariant() : resource},
                           {QStringLiteral("tr_prgId"), priority},
                           {QStringLiteral("tr_wrtId"), workType},
                           {QStringLiteral("trAQuantity"), 100},
                           {QStringLiteral("trBQuantity"), 100},
                           {QStringLiteral("tr_usgID"), owner}};
            addNumberAndPeople(db, values, orderType, task, QString());
            // Written under the name of whoever entered the report, and owned by the report's
            // owner, as this routine is given no user.
            const QString order = writeDocument(db, QString(), values, who);
            linkDocuments(db, order, report, 47001);
        });
}

} // namespace schema::routines
