#pragma once
// Document-management documents made from templates (documents of a group of type 1).
#include "schema/routines/TreeRoutines.h"

namespace schema::routines {

// (template, master, master code, login): one new document from the template's current version:
// in the template group's target group, numbered by that group's register, named like the
// template followed by the master code (when given) in each of the template's languages, with
// the template's file name, type, data-set group and signing list, version 1 holding the
// template's content, created now (newer than any other document) by the user's sign; bound
// (1901) to the master when given. Refused: an unknown template, login or master, a document that
// is no template, a template group without target group, a template without current version.
void dmsGenerFromTemplate(sqlite3* db, const Args& a);
// (task, structure, document, number, login): a document from each template bound (1901) to the
// task, to a node above it in the structure today, to its catalogue item or to its component
// type, once each, bound to the document and named with its number. No template is no error.
// Refused: an unknown task, document or login, and what dmsGenerFromTemplate refuses.
void dmsGenerFromTemplates(sqlite3* db, const Args& a);

} // namespace schema::routines
