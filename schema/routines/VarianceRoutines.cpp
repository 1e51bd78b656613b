/*
 * Works out for each frequency row of a node how much is left before the task falls due.
 * getCirVariance reads the rows and hands each to measure, which counts from the last report or
 * order found by lastDocument and measures elapsed time, meter growth or the latest reading,
 * depending on the type. The variance is the frequency minus that amount, and comparing it with
 * the tolerance gives the due flag. As the variance exists only after this calculation, filtering
 * by due and sorting happen in memory, not in SQL.
 */
#include "schema/routines/VarianceRoutines.h"
#include "platform/tsql/Runtime.h"
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RoutineValues.h"
#include "schema/routines/UnitRoutines.h"
#include <algorithm>
#include <limits>
#include <optional>
#include <tuple>

namespace schema::routines {
namespace {

// Day and time of day lie in two columns. A missing or unreadable time counts as midnight; an
// unreadable day gives an invalid result.
QDateTime dateAndTime(NativeQuery& q, int dateColumn, int timeColumn) {
    const QDateTime day = tsql::fromStoredDate(q.text(dateColumn));
    const QDateTime time = q.isNull(timeColumn) ? QDateTime() : tsql::fromStoredDate(q.text(timeColumn));
    return QDateTime(day.date(), time.isValid() ? time.time() : QTime(0, 0));
}

// Start of the task's last report (or order) not after `at`, cancelled ones aside.
std::optional<QDateTime> lastDocument(sqlite3* db, const QString& node, bool order, const QDateTime& at) {
    // "+tr_ttId": always the node's documents by the node's index, newest first.
    KeptQuery q(db, "SELECT trADate, trATime FROM Transactions WHERE tr_cirId=?1 AND +tr_ttId IN (?2, ?3)"
                    " AND COALESCE(tr_tsetId, 0)<>9 AND trADate<=?4 ORDER BY trADate DESC, trATime DESC");
    q->bind(1, node).bind(2, qint64(order ? 302001 : 303001)).bind(3, qint64(order ? 302010 : 303010));
    q->bind(4, tsql::toStoredDate(at));
    // The SQL compares the date column alone, so a document of the same day with a later time can
    // still come through: at 10:00 one dated today with the time 14:00 is passed over here. The
    // rows come newest first, so the first that fits is the answer.
    while (q->next()) {
        const QDateTime start = dateAndTime(*q, 0, 1);
        if (start.isValid() && start <= at) return start;
    }
    return std::nullopt;
}

// Minutes of downtime of the node or a node above it between `from` and `to`, overlaps once.
double downtimeMinutes(sqlite3* db, const QString& node, const QDateTime& from, const QDateTime& to) {
    // The node itself is in the scope from the start, so its own downtimes count even when it has
    // no place in the production line.
    QStringList scope{node};
    const QString position = positionAt(db, node, kProductionLine, to);
    if (!position.isNull()) {
        KeptQuery up(db, "SELECT erefTop_eitId FROM EntityReferences WHERE eref_e2eID=?1");
        up->bind(1, position);
        while (up->next())
            scope << up->text(0).trimmed();
    }
    QVector<QPair<QDateTime, QDateTime>> spans;
    // The date conditions select roughly; the exact cut to the period follows in the loop. A
    // downtime with neither end date nor end time gets midnight of its start day as its end, so it
    // fails `start < end` and adds nothing.
    KeptQuery q(db, "SELECT trADate, trATime, COALESCE(trBDate, trADate), trBTime FROM Transactions"
                    " WHERE tr_cirId=?1 AND +tr_ttId=305010 AND COALESCE(tr_tsetId, 0)<>9 AND trADate<=?3"
                    " AND COALESCE(trBDate, trADate)>=?2");
    for (const QString& item : scope) {
        q->bind(1, item).bind(2, dayStart(from.date())).bind(3, tsql::toStoredDate(to));
        while (q->next()) {
            const QDateTime start = std::max(dateAndTime(*q, 0, 1), from);
            const QDateTime end = std::min(dateAndTime(*q, 2, 3), to);
            if (start < end) spans.push_back({start, end});
        }
        q->reset();
    }
    // The sum below needs the spans by their start, as it goes through them once and remembers
    // only how far it has counted.
    std::sort(spans.begin(), spans.end());
    double minutes = 0;
    QDateTime reached = from;
    // Counts what lies beyond `reached`. Spans 8:00 to 10:00 and 9:00 to 11:00 give 120 minutes
    // and then 60 from 10:00 on, 180 in all and not 240. A span inside an earlier one adds
    // nothing, and the maximum keeps `reached` from moving back.
    for (const auto& span : spans) {
        const QDateTime start = std::max(span.first, reached);
        if (start < span.second) minutes += double(start.secsTo(span.second)) / 60.0;
        reached = std::max(reached, span.second);
    }
    return minutes;
}

// One meter reading; with `reset` set, its value is itself the growth, without subtracting the
// reading before.
struct Reading {
    QDateTime when;
    double value;
    bool reset;
};

// The readings up to `at`, oldest first. measure relies on this order for the differences between
// neighbours and, read from the back, for the latest one.
QVector<Reading> readings(sqlite3* db, const QString& meter, const QDateTime& at) {
    KeptQuery q(db, "SELECT trADate, trATime, trMetricsReading, COALESCE(trMetricsReadingReset, 0)"
                    " FROM Transactions WHERE tr_cirId=?1 AND trMetricsReading IS NOT NULL"
                    " AND COALESCE(tr_tsitId, 0)<>4 AND COALESCE(tr_tsetId, 0)<>9 AND trADate<=?2"
                    " ORDER BY trADate, trATime");
    q->bind(1, meter).bind(2, tsql::toStoredDate(at));
    QVector<Reading> list;
    while (q->next()) {
        const QDateTime when = dateAndTime(*q, 0, 1);
        if (when <= at) list.push_back({when, q->real(2), q->integer(3) != 0});
    }
    return list;
}

// The unit belongs to the meter's catalogue item, not to the meter node. An unknown meter and an
// item without a reading unit both give NULL.
QVariant meterUnit(sqlite3* db, const QString& meter) {
    KeptQuery q(db, "SELECT C.catMetricsReadings_uomId FROM CatItemRole R INNER JOIN CatalogueItem C"
                    " ON R.cir_catId=C.catId WHERE R.cirId=?1");
    q->bind(1, meter);
    return q->next() && !q->isNull(0) ? QVariant(q->integer(0)) : QVariant();
}

QVariant unitText(sqlite3* db, const QVariant& unit, qint64 language) {
    if (unit.isNull()) return {};
    KeptQuery q(db, "SELECT L.lntShortcut FROM UOM U INNER JOIN _LangText L ON L.lntObjectID=U.uomLangTextId"
                    " AND L.lnt_obtID=?2 AND L.lnt_lngID=?3 WHERE U.uomId=?1");
    const QString text = firstText(q->bind(1, unit.toLongLong()).bind(2, kUnitTexts).bind(3, language));
    return text.isNull() ? QVariant() : QVariant(text);
}

// A null variance means that nothing could be measured, which is not the same as 0: a row with a
// null variance is never due.
struct Measured {
    QVariant variance, unit, lastDate;
};

Measured measure(sqlite3* db, const QString& node, qint64 type, double frequency, const QVariant& periodUnit,
                 const QString& meter, const QDateTime& at) {
    const bool fromOrder = type == 4 || type == 5 || type == 7;
    const std::optional<QDateTime> since = lastDocument(db, node, fromOrder, at);
    Measured m;
    // Set before the types part ways, so the date is reported even when the variance stays NULL
    // for want of a unit, a conversion or a meter.
    if (since) m.lastDate = *since;
    if (type == 1 || type == 2 || type == 4) {
        m.unit = periodUnit;
        if (!since) {
            m.variance = 0.0; // never done: due now
            return m;
        }
        double minutes = double(since->secsTo(at)) / 60.0;
        // The downtime is taken off while both amounts are still in minutes, before the conversion
        // to the row's unit.
        if (type == 2) minutes -= downtimeMinutes(db, node, *since, at);
        if (periodUnit.isNull()) return m;
        // With a frequency of 10 hours and 720 minutes passed, 12 hours have elapsed and the
        // variance is -2, overdue by two hours. Units that no chain of factors joins leave it
        // NULL.
        const QVariant elapsed = convertUom(db, {minutes, kMinuteUnit, periodUnit.toLongLong()});
        if (!elapsed.isNull()) m.variance = frequency - elapsed.toDouble();
        return m;
    }
    if (meter.isEmpty()) return m;
    m.unit = meterUnit(db, meter);
    // Takes in the readings before `since` as well, because the first growth after it is measured
    // against the last reading before it.
    const QVector<Reading> list = readings(db, meter, at);
    if (type == 3 || type == 5) {
        double grown = 0;
        std::optional<double> previous;
        for (const Reading& r : list) {
            // Say `since` lies between the readings 100 and 130, followed by a reset reading of 5
            // and then 12: the growth is 30 + 5 + 7 = 42, and a frequency of 50 leaves 8. The very
            // first reading has nothing to compare with and adds 0 unless it is marked as a reset.
            const double step = r.reset ? r.value : previous ? r.value - *previous : 0.0;
            if (!since || r.when > *since) grown += step;
            previous = r.value;
        }
        m.variance = frequency - grown;
        return m;
    }
    // The reading itself is compared here, not its growth: a frequency of 80 and a last reading of
    // 85 give -5. Types not handled above end here too.
    for (auto it = list.crbegin(); it != list.crend(); ++it) // the last measurement since then
        if (!since || it->when > *since) {
            m.variance = frequency - it->value;
            break;
        }
    return m;
}

} // namespace

Rows getCirVariance(sqlite3* db, const Args& a) {
    const QString node = textArg(a.value(0)).trimmed();
    if (node.isEmpty()) return {};
    const auto date = dateArg(a.value(1));
    const QDateTime at = date ? *date : QDateTime::currentDateTime();
    const auto onlyType = intArg(a.value(2));
    const bool dueOnly = intArg(a.value(3)).value_or(0) == 1;
    const qint64 language = intArg(a.value(4)).value_or(0);
    KeptQuery q(
        db, "SELECT cirfId, cirf_cirId, cirfType, cirfFrequency, cirfFrequency2, cirf_uomId, cirfTolerance,"
            " cirfPriority, cirfMetricsReadings_cirId FROM CirFrequency WHERE cirf_cirId=?1");
    q->bind(1, node);
    // The output values together with typed copies of the sort keys, so that sorting need not
    // unpack the variants.
    struct Row {
        QVector<QVariant> values;
        bool negative;
        qint64 priority, type;
        QString id;
    };
    QVector<Row> found;
    // These three read the row the query stands on, so they must be called before the next
    // q->next(). They pass NULL on as NULL, while the calculation below uses 0 for a missing
    // frequency or tolerance.
    auto value = [&](int c) { return q->isNull(c) ? QVariant() : QVariant(q->text(c)); };
    auto number = [&](int c) { return q->isNull(c) ? QVariant() : QVariant(q->real(c)); };
    auto integer = [&](int c) { return q->isNull(c) ? QVariant() : QVariant(q->integer(c)); };
    while (q->next()) {
        const qint64 type = q->isNull(2) ? 0 : q->integer(2);
        if (onlyType && *onlyType != type) continue;
        const double frequency = q->isNull(3) ? 0.0 : q->real(3);
        const double tolerance = q->isNull(6) ? 0.0 : q->real(6);
        const Measured m = measure(db, node, type, frequency, integer(5), q->text(8).trimmed(), at);
        // The tolerance makes a task due early: with a tolerance of 2, a variance of 1.5 is
        // already due though not yet negative.
        const bool due = !m.variance.isNull() && m.variance.toDouble() <= tolerance;
        if (dueOnly && !due) continue;
        Row row;
        row.values = {value(0),   value(1),   integer(2), number(3),
                      number(4),  integer(5), number(6),  integer(7),
                      value(8),   m.variance, m.unit,     unitText(db, m.unit, language),
                      m.lastDate, due};
        row.negative = !m.variance.isNull() && m.variance.toDouble() < 0;
        // A row without a priority goes behind those that have one, within its group of negative
        // or other variances.
        row.priority = q->isNull(7) ? std::numeric_limits<qint64>::max() : q->integer(7);
        row.type = type;
        row.id = q->text(0);
        found.push_back(row);
    }
    // `negative` is compared with x and y swapped, which puts true before false; the other keys
    // ascend. The key is compared as text, so "10" comes before "9".
    std::sort(found.begin(), found.end(), [](const Row& x, const Row& y) {
        return std::tie(y.negative, x.priority, x.type, x.id) <
               std::tie(x.negative, y.priority, y.type, y.id);
    });
    Rows rows;
    for (const Row& r : found)
        rows.push_back(r.values);
    return rows;
}

} // namespace schema::routines
