#pragma once
// Units and rates: conversions through the factors of `U2U` and the resources' rates of `ResRate`.
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

inline constexpr qint64 kHourUnit = 2;

// (value, from unit, to unit): the value in the other unit through the factors of `U2U` (a row
// says how many u2u_uomId make one u2uParent_uomId), both directions and over several steps;
// NULL for a NULL argument or when no chain of factors joins the two units.
QVariant convertUom(sqlite3* db, const Args& a);
// (resource, date, inherit): the resource's rate per hour on that day: of the rows valid then,
// the one that started last, converted from its unit; with inherit 1 a resource without a rate
// takes the rate of the nearest resource above it in the resource tree (a crew's rate for its
// people). NULL for a NULL or unknown resource, a NULL date, no rate, or a unit without a factor.
QVariant getRateByRes(sqlite3* db, const Args& a);

} // namespace schema::routines
