#pragma once
// Orders the database makes and closes on its own: from frequencies that fall due, from requests
// and after reports, and the closing of orders the work was reported for.
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

// (user id, date) -> one row GeneratedOrders: for every task marked "Automatic Order" (cirAutoGen)
// placed in the production line that day, without an open order (of class 2, external status
// neither 7 nor 9) and with a frequency due by the end of the day (getCirVariance, tolerance
// included; the first due row counts), an order 302001 of that day with the row's priority (when
// it is a priority), "Whom" and coordinator from the task's assignments, a number from the
// register and the coactions of the task's coaction resources. Tasks read-only for the user are
// left out; a second run the same day writes nothing. Refused: an unknown user.
Rows generOrders(sqlite3* db, const Args& a);
// (user name or login): every open order (302001, 302010) of a task marked "Automatic Order" for
// which a report (303001, 303010, not cancelled) starting at or after the order's start exists is
// closed (external status 7, the user as who changed the status, now) and its group status made
// again. Refused: an unknown user.
void closeOrdersToClose(sqlite3* db, const Args& a);
// (request, user id, with coactions): an order for the request: the type and internal status of
// the type rules for a request (else 302010, status 0), the request's fields, today's start, the
// request's group status, "Whom" and coordinator from the task's assignments (else the
// request's), a number from the register, derived from the request (47001); with 1 also the
// coactions of the task's coaction resources. Refused: an unknown request, user or a document
// that is no request, a request in status 0 or with an order already, a task read-only for the
// user.
void generOrderFromReq(sqlite3* db, const Args& a);
// (report, resource): when the report's task is marked "Automatic Order", has a calendar-time
// frequency (types 1, 2, 4) and no open order, its next order: starting one frequency after the
// report's start, of the type rules' follow-up of order class (else 302001), the resource as
// "Who", "Whom" and coordinator from the assignments, the report's owner, priority and work type,
// derived from the report (47001). Otherwise nothing. Refused: an unknown report, a document
// that is no report, an unknown resource (NULL is none).
void generAutoOrder(sqlite3* db, const Args& a);

// The open-order test and the coactions, shared with the coaction procedures.
bool hasOpenOrder(sqlite3* db, const QString& task);
void writeTaskCoactions(sqlite3* db, const QString& document, const QString& userId);

} // namespace schema::routines
