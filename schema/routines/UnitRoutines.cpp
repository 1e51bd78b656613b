/*
 * Converts amounts between units and finds a resource's hourly rate. Both rest on unitRatio, which
 * treats the factors of U2U as a graph and multiplies along the path it finds. An absent path is
 * an empty optional, not a ratio of 0, and ends as NULL for the caller. getRateByRes asks ownRate
 * for the resource first and, if inheriting is wanted, for the resources above it until one has a
 * rate.
 */
#include "schema/routines/UnitRoutines.h"
#include "schema/routines/NativeQuery.h"
#include "schema/routines/RoutineValues.h"
#include <optional>
#include <QHash>
#include <QQueue>

namespace schema::routines {
namespace {

// How many `to` make one `from` (60 for hour to minute); nullopt without a chain of factors.
std::optional<double> unitRatio(sqlite3* db, qint64 from, qint64 to) {
    // A unit converts to itself even when U2U has no row for it.
    if (from == to) return 1.0;
    struct Edge {
        qint64 unit;
        double ratio;
    };
    QHash<qint64, QVector<Edge>> edges;
    // Zero factors are left out because the reverse edge divides by the factor.
    KeptQuery q(db, "SELECT u2u_uomId, u2uParent_uomId, u2uFactor FROM U2U"
                    " WHERE u2uFactor IS NOT NULL AND u2uFactor<>0");
    while (q->next()) {
        if (q->isNull(0) || q->isNull(1)) continue;
        const qint64 child = q->integer(0), parent = q->integer(1);
        const double factor = q->real(2);
        edges[parent].push_back({child, factor});       // one parent is `factor` children
        edges[child].push_back({parent, 1.0 / factor}); // one child is 1/factor of a parent
    }
    // Holds how many of a unit make one `from`, and also marks the units already visited. The
    // search goes breadth first, so the path with the fewest steps decides. With 24 hours to a day
    // and 60 minutes to an hour, day to minute reaches hour with 24, then minute with 24 * 60 =
    // 1440.
    QHash<qint64, double> reached{{from, 1.0}};
    QQueue<qint64> open;
    open.enqueue(from);
    while (!open.isEmpty()) {
        const qint64 unit = open.dequeue();
        for (const Edge& e : edges.value(unit)) {
            // Keeps the first ratio found and ends the search where factors form a loop, as every
            // edge here also has its reverse.
            if (reached.contains(e.unit)) continue;
            reached.insert(e.unit, reached.value(unit) * e.ratio);
            if (e.unit == to) return reached.value(e.unit);
            open.enqueue(e.unit);
        }
    }
    return std::nullopt;
}

// NULL and text that is not a number both give nullopt, so convertUom answers NULL for either
// instead of calculating with 0.
std::optional<double> numberArg(const QVariant& v) {
    if (isNullArg(v)) return std::nullopt;
    bool ok = false;
    const double d = v.toDouble(&ok);
    return ok ? std::optional<double>(d) : std::nullopt;
}

// Two kinds of absence are kept apart: without `found` the search may go on to a resource above,
// while `found` with an empty perHour ends it with NULL.
struct OwnRate {
    bool found = false;            // the resource has a rate on the day
    std::optional<double> perHour; // nullopt when its unit has no factor to hours
};

OwnRate ownRate(sqlite3* db, const QString& resource, const QDate& day) {
    // A rate without a unit is taken as hourly (2 is kHourUnit). A row without a start date sorts
    // behind the dated ones, since '' is the lowest text, and the higher rrId wins between equal
    // starts.
    KeptQuery q(db,
                "SELECT rrRate, COALESCE(rr_uomId, 2) FROM ResRate WHERE rr_resId=?1 AND rrRate IS NOT NULL"
                " AND (rrValidFrom IS NULL OR rrValidFrom<=?2) AND (rrValidTo IS NULL OR rrValidTo>=?3)"
                " ORDER BY COALESCE(rrValidFrom, '') DESC, rrId DESC LIMIT 1");
    q->bind(1, resource).bind(2, dayEnd(day)).bind(3, dayStart(day));
    if (!q->next()) return {};
    const double rate = q->real(0);
    const qint64 unit = q->integer(1);
    q->reset();
    // A rate per unit: one hour is `hourInUnits` of it.
    const std::optional<double> hourInUnits = unitRatio(db, kHourUnit, unit);
    if (!hourInUnits) return {true, std::nullopt};
    // A rate of 2 per minute gives 2 * 60 = 120 per hour; 480 per day of 24 hours gives 480 / 24 =
    // 20.
    return {true, rate * *hourInUnits};
}

} // namespace

QVariant convertUom(sqlite3* db, const Args& a) {
    const std::optional<double> value = numberArg(a.value(0));
    const auto from = intArg(a.value(1));
    const auto to = intArg(a.value(2));
    if (!value || !from || !to) return {};
    const std::optional<double> ratio = unitRatio(db, *from, *to);
    if (!ratio) return {};
    return *value * *ratio;
}

QVariant getRateByRes(sqlite3* db, const Args& a) {
    const QString resource = textArg(a.value(0)).trimmed();
    const auto day = dateArg(a.value(1));
    if (resource.isEmpty() || !day) return {};
    // A rate of the resource's own decides, even one that cannot be had per hour.
    if (const OwnRate own = ownRate(db, resource, day->date()); own.found)
        return own.perHour ? QVariant(*own.perHour) : QVariant();
    if (intArg(a.value(2)).value_or(0) != 1) return {};
    const QString position = positionAt(db, resource, kResourceTree, a.value(1));
    if (position.isNull()) return {};
    // The highest level comes first, which is taken as the nearest resource above; the loop below
    // stops at the first with a rate, so this order decides the result.
    KeptQuery up(
        db, "SELECT erefTop_eitId FROM EntityReferences WHERE eref_e2eID=?1 ORDER BY erefTopLevelId DESC");
    up->bind(1, position);
    QStringList ancestors;
    while (up->next())
        ancestors << up->text(0);
    for (const QString& above : ancestors)
        if (const OwnRate own = ownRate(db, above, day->date()); own.found)
            return own.perHour ? QVariant(*own.perHour) : QVariant();
    return {};
}

} // namespace schema::routines
