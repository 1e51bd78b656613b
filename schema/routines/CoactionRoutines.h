#pragma once
// Documents made beside a document: coactions for other resources and the measures a report asks.
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

// (order, resource, user id): a coaction of the order for the resource: a copy of the order with
// the resource as "Whom", a number from the order's register and the user as owner, linked to it
// (47005), to the order's source (47001) and downtime (47002); an order 302010 then shares the
// requested quantity of its source (100 when none) with its coactions, the remainder its own.
// The group status is made again. A coaction the order has for the resource already is left as
// it is and none is added. Refused: an unknown order, resource or user, a document that is no
// order or is a coaction itself, a task read-only for the user.
void generOrderCoaction(sqlite3* db, const Args& a);
// (document, resource, user id): the same for a document of another class (request, report,
// fourth class), linked with 47009 and to its downtime, without a quantity split.
void generRepCoaction(sqlite3* db, const Args& a);
// (report): for every measure definition of the report's task (`TranMeasure`), a document of its
// type (a request when none) on the node to measure, with the report's start, "Who" and owner,
// "Whom" and coordinator from the measured node's assignments, a number from the register, linked
// to the report as its measure (47007 for an order, 47008 otherwise). A measure the report has for
// that node and type already is not written again. Refused: an unknown report or a document that
// is no report.
void generTranMeasure(sqlite3* db, const Args& a);

} // namespace schema::routines
