#pragma once
// Foreign keys enforced by SQLite triggers, one set per constraint of the
// catalogue. SQLite's own foreign-key checking is not used: its switch (PRAGMA
// foreign_keys) cannot change inside a transaction, while NOCHECK CONSTRAINT
// may. Each trigger first reads the constraint's `enabled` flag in
// __kv_references, so NOCHECK/CHECK only flip that flag.
//
//   child  AFTER INSERT, AFTER UPDATE OF the key columns: a row whose key columns
//          are all non-NULL must find a parent row (547 "FOREIGN KEY")
//   parent AFTER DELETE, AFTER UPDATE OF the referenced columns: rows still
//          pointing at the old key fail (547 "REFERENCE"), or are deleted/updated
//          when ON DELETE/ON UPDATE CASCADE, SET NULL or SET DEFAULT was declared
//
// The probes compare the parent's columns with the child's values, so they use
// the parent's key index. Triggers are named "__kv_fk<constraint id>$<event>".
// Checks run per row, not at the end of the statement as on SQL Server: a single
// statement that removes a parent row before its self-referencing children fails.
#include "platform/tsql/Catalog.h"

struct sqlite3;

namespace tsql::fk {

// (Re)creates the triggers of reference `r`.
void createTriggers(sqlite3* db, Catalog& cat, const CatalogReference& r);
void dropTriggers(sqlite3* db, qint64 constraintId);
// The triggers of every reference of the catalogue that has none (databases
// written before foreign keys were enforced).
void ensureTriggers(sqlite3* db, Catalog& cat);
// Throws 547 ("The ALTER TABLE statement conflicted ...") when a row of r.table
// names no parent row: the validation of WITH CHECK.
void validate(sqlite3* db, Catalog& cat, const CatalogReference& r);

} // namespace tsql::fk
